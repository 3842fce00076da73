// The POSIX lock of a path: flock on a lock file. The holder removes the file
// before it lets go, so a waiter that wakes on a removed file tries again on
// the file the name now gives.
#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "FileSystem.h"
#include "PosixSupport.h"

namespace kiln {

struct TFileLock::Impl {
  int Fd = -1;
  std::string Native;
};

namespace {

bool SameFile(int fd, const std::string& native) {
  struct stat held, named;
  return ::fstat(fd, &held) == 0 && ::stat(native.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
         held.st_ino == named.st_ino;
}

}  // namespace

TFileLock::TFileLock(const std::string& path) : Impl_(std::make_unique<Impl>()) {
  if (!posix::MapToNative(path, Impl_->Native)) return;
  for (;;) {
    int fd = ::open(Impl_->Native.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return;
    int locked;
    do {
      locked = ::flock(fd, LOCK_EX);
    } while (locked != 0 && errno == EINTR);
    if (locked == 0 && SameFile(fd, Impl_->Native)) {
      Impl_->Fd = fd;
      return;
    }
    ::close(fd);
    if (locked != 0) return;
  }
}

TFileLock::~TFileLock() {
  if (Impl_->Fd < 0) return;
  ::unlink(Impl_->Native.c_str());
  ::close(Impl_->Fd);
}

bool TFileLock::Locked() const { return Impl_->Fd >= 0; }

}  // namespace kiln
