// The project configuration (.sconf) on arbitrary bytes: the load, its
// version-1 upgrade in memory, the language packages and the locales.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "SconfFormat.h"

using kiln::TSconfFormat;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::string path = kiln::fuzz::WriteScratchFile("project.sconf", bytes);

  TSconfFormat sconf;
  sconf.Load(path);
  sconf.LocalesSection->Locales();
  sconf.ParseLangPackages(bytes);
  sconf.ParseProjectType(bytes);
  return 0;
}
