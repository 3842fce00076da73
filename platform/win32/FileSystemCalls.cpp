// Windows puts files in place with its own replace and move; the kernel copy
// between descriptors is POSIX's, so here it reports that it is not there and
// a caller copies through a buffer.
#include "FileSystemCalls.h"

#include <errno.h>

#include "WinApi.h"

namespace kiln {

namespace {
// The error of a call that failed; never 0, which would read as success.
uint32_t Failed() {
  const DWORD error = GetLastError();
  return error != 0 ? error : ERROR_GEN_FAILURE;
}
}  // namespace

uint32_t TFileSystemCalls::Replace(const std::wstring& replaced, const std::wstring& replacement,
                                   const std::wstring& backup) {
  if (ReplaceFileW(replaced.c_str(), replacement.c_str(), backup.empty() ? nullptr : backup.c_str(),
                   REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr))
    return 0;
  return Failed();
}

uint32_t TFileSystemCalls::Move(const std::wstring& from, const std::wstring& to, uint32_t flags) {
  return MoveFileExW(from.c_str(), to.c_str(), flags) ? 0 : Failed();
}

int64_t TFileSystemCalls::KernelCopy(int, int, size_t) {
  errno = ENOSYS;
  return -1;
}

}  // namespace kiln
