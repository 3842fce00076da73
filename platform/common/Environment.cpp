/*
 * Which backend was compiled in, and its executable file suffix.
 */
#include "Environment.h"

namespace kiln {

bool IsPosixBackend() {
#ifdef _WIN32
  return false;
#else
  return true;
#endif
}

std::string ExecutableSuffix() { return IsPosixBackend() ? "" : ".exe"; }

}  // namespace kiln
