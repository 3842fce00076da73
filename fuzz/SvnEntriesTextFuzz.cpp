// The Subversion reader on arbitrary administrative files: the format file
// (the input's first piece) and the entries file (the rest), read as a working
// copy of that format, and the rest read in the plain-text entries form.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "SvnInfoReader.h"

using namespace kiln;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kiln::fuzz::TInputPieces input(data, size);
  const std::string format = input.Piece();
  const std::string entries = input.Rest();
  const std::string dir = kiln::fuzz::ScratchFolder() + "wc\\";
  kiln::fuzz::WriteScratchFile("wc\\.svn\\format", format);
  const std::string entriesPath = kiln::fuzz::WriteScratchFile("wc\\.svn\\entries", entries);

  TSvnInfoReader reader;
  reader.GetRevision(dir);
  reader.ReadTextEntries(entriesPath, 8);
  return 0;
}
