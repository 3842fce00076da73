/*
 * Returns the process's arguments read from /proc/self/cmdline, with the final NUL dropped and
 * each NUL separator turned into a space.
 */
#include <fstream>
#include <iterator>

#include "CommandLine.h"

namespace kiln {

std::string GetProcessCommandLine() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!raw.empty() && raw.back() == '\0') raw.pop_back();
  for (char& c : raw)
    if (c == '\0') c = ' ';
  return raw;
}

}  // namespace kiln
