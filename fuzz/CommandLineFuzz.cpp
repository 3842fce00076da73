// The option reader on arbitrary arguments (the input's pieces), asked for the
// options the tools read and for names the input chooses.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "FuzzSupport.h"

using namespace kiln;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kiln::fuzz::TInputPieces input(data, size);
  std::vector<std::string> args;
  while (!input.Empty() && args.size() < 64) args.push_back(input.Piece());
  TApplication app;
  app.Initialize(args, "Z:\\suite\\bin\\Tool");
  static const char* const kNames[] = {"h", "help", "?", "v", "version", "s", "silent", "p", "pause",
                                       "filepath", "n", "nocachewrite", "FilesDir", "OutputDir",
                                       "ArchiveFormart", "", "-", "="};
  for (const char* name : kNames) {
    app.HasOption(name);
    app.GetOptionValue(name);
  }
  for (const std::string& arg : args) {
    app.HasOption(arg);
    app.GetOptionValue(arg);
    if (arg.size() > 1) app.GetOptionValue(arg.substr(1));
  }
  return 0;
}
