/*
 * Hands out the arguments without the program's name, the executable's path in Windows form, and
 * absolute POSIX values in that form.
 */
#include "CommandLine.h"

#include <unistd.h>

#include <vector>

#include "FileSystem.h"

namespace kiln {

std::vector<std::string> GetProgramArguments(int argc, char** argv, std::string& unheld) {
  unheld.clear();
  // With argc 0 both ends are argv, so the list is empty.
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0));
}

std::string GetProgramFilePath() {
  std::vector<char> buffer(4096);
  for (;;) {
    ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) return {};
    // A result that fills the buffer may be cut short, so the buffer doubles and readlink runs
    // again.
    if (static_cast<size_t>(n) < buffer.size()) return FromNativePath(std::string(buffer.data(), static_cast<size_t>(n)));
    buffer.resize(buffer.size() * 2);
  }
}

std::string CommandLineValue(const std::string& value) {
  return !value.empty() && value[0] == '/' ? FromNativePath(value) : value;
}

}  // namespace kiln
