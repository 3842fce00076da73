// The Windows lock of a path: the lock file opened without sharing, which the
// system deletes when the handle closes. A second opener meets a sharing
// violation and tries again a little later, for as long as the holder holds
// it; a denied access (the file being deleted, or a folder closed to us) is
// tried for a short while only.
#include "WinApi.h"

#include "FileSystem.h"
#include "WidePaths.h"

namespace kiln {

struct TFileLock::Impl {
  win32::THandle File;
};

TFileLock::TFileLock(const std::string& path) : Impl_(std::make_unique<Impl>()) {
  const std::wstring file = win32::LongPath(path);
  if (file.empty()) return;
  int deniedTries = 100;
  for (;;) {
    Impl_->File.Reset(CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                  OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    if (Impl_->File.Valid()) return;
    const DWORD error = GetLastError();
    if (error == ERROR_ACCESS_DENIED ? --deniedTries <= 0 : error != ERROR_SHARING_VIOLATION) return;
    Sleep(20);
  }
}

TFileLock::~TFileLock() = default;

bool TFileLock::Locked() const { return Impl_->File.Valid(); }

}  // namespace kiln
