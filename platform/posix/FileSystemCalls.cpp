// The POSIX backend copies with the kernel; replacing and moving by Windows'
// calls is not its way (it renames), so those two report that they do nothing.
#include "FileSystemCalls.h"

#include <errno.h>
#include <unistd.h>

namespace kiln {

namespace {
constexpr uint32_t kCallNotImplemented = 120;  // Windows' ERROR_CALL_NOT_IMPLEMENTED
}

uint32_t TFileSystemCalls::Replace(const std::wstring&, const std::wstring&, const std::wstring&) {
  return kCallNotImplemented;
}

uint32_t TFileSystemCalls::Move(const std::wstring&, const std::wstring&, uint32_t) { return kCallNotImplemented; }

int64_t TFileSystemCalls::KernelCopy(int in, int out, size_t count) {
  return ::copy_file_range(in, nullptr, out, nullptr, count, 0);
}

}  // namespace kiln
