// The .mo catalogue reader on arbitrary bytes, in memory and as the catalogue
// file of a translator, with lookups of keys the catalogue holds or not.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "MOExtractor.h"
#include "MoFile.h"
#include "PlatformErrors.h"

using namespace kiln;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  try {
    TMOFile catalogue = TMOFile::FromBytes(bytes);
    catalogue.Translate("");
    catalogue.Translate("Done.");
    catalogue.Translate(bytes.substr(0, 16));
  } catch (const EMoFileError&) {
  }

  // The translator reads its catalogue file and swallows a bad one.
  kiln::fuzz::WriteScratchFile("xx.mo", bytes);
  TMOExtractor extractor(kiln::fuzz::ScratchFolder(), "", "xx");
  extractor._("Done.");
  extractor._(bytes.substr(0, 32));
  extractor.GetCurrLang();
  return 0;
}
