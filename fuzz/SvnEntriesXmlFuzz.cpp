// The Subversion reader on an arbitrary entries file in the XML form, as the
// working-copy formats that name the folder "svn:this_dir" and those that give
// it the empty name read it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "SvnInfoReader.h"

using namespace kiln;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::string path = kiln::fuzz::WriteScratchFile("entries.xml", bytes);
  TSvnInfoReader reader;
  reader.ReadXmlEntries(path, 2);
  reader.ReadXmlEntries(path, 4);
  return 0;
}
