#include "WinApi.h"

#include "CommandLine.h"

namespace kiln {

std::string GetProgramFilePath() {
  std::string path(MAX_PATH, '\0');
  for (;;) {
    DWORD n = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n < path.size()) {
      path.resize(n);
      return path;
    }
    path.resize(path.size() * 2);  // truncated: try a larger buffer
  }
}

// A Windows command line holds Windows paths already.
std::string CommandLineValue(const std::string& value) { return value; }

}  // namespace kiln
