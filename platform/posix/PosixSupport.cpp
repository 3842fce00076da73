#include "PosixSupport.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "FileSystem.h"
#include "Translation.h"

namespace kiln::posix {

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

std::string WithSlashes(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c == '\\') c = '/';
  return r;
}

}  // namespace

bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

bool MapToNative(const std::string& path, std::string& native) {
  std::string_view rest(path);
  if (rest.empty()) return false;
  // The long form of a drive path (\\?\Z:\a) names what the drive path names,
  // as under Wine.
  if (rest.size() >= 7 && rest.substr(0, 4) == "\\\\?\\" && rest[5] == ':' && rest[6] == '\\')
    rest.remove_prefix(4);
  if (rest.size() >= 2 && rest[1] == ':') {
    if (rest[0] != 'Z' && rest[0] != 'z') return false;
    rest.remove_prefix(2);
    if (rest.empty()) {
      native = ".";  // "Z:" alone is the current folder of drive Z:
      return true;
    }
  } else if (rest.size() >= 2 && IsSeparator(rest[0]) && IsSeparator(rest[1])) {
    return false;  // a network path, or a long or device form of something else
  }
  native = WithSlashes(rest);
  return true;
}

std::string UnmappedFailure(const std::string& path) {
  if (IsNetworkPath(path))
    return std::string(DoubleBackslashRoot(path)) + ": " + PlatformText("the network path is not available");
  return path + ": " + ::strerror(ENOENT);
}

bool IsWritable(const struct stat& st, const std::string& native) {
  // The suite never changes its user, so the question is asked once.
  static const bool isRoot = ::geteuid() == 0;
  if (isRoot) return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
  return ::access(native.c_str(), W_OK) == 0;
}

mode_t NewFileMode() {
  // umask can only be read by setting it, so it is read once, before any
  // thread of ours could race with it.
  static const mode_t mode = [] {
    mode_t mask = ::umask(022);
    ::umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
  }();
  return mode;
}

bool ReplaceFileAtomically(const std::string& native, std::string_view data, mode_t mode, bool replacing) {
  return ReplaceFileAtomically(native, [&](int fd) { return WriteAll(fd, data); }, mode, replacing);
}

bool ReplaceFileAtomically(const std::string& native, const std::function<bool(int fd)>& fill, mode_t mode,
                           bool replacing) {
  size_t slash = native.rfind('/');
  std::string folder = slash == std::string::npos ? std::string() : native.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? native : native.substr(slash + 1);
  if (name.empty()) return false;
  // A dot-name, so a temporary file left by a crash stays hidden.
  std::string temp = folder + "." + name + ".kiln-XXXXXX";
  // A new name has nothing to lose: waiting for the disk there would only
  // make copying a large tree slow.
  int fd = ::mkstemp(temp.data());
  if (fd < 0) return false;
  bool ok = fill(fd) && ::fchmod(fd, mode) == 0 && (!replacing || ::fsync(fd) == 0);
  int error = ok ? 0 : errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (ok && ::rename(temp.c_str(), native.c_str()) != 0) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    ::unlink(temp.c_str());
    errno = error;  // the reason of the failure, not of the clean-up
  }
  return ok;
}

std::string RegistryFolder() {
  const char* folder = ::getenv("KILNWORKS_REGISTRY");
  if (folder != nullptr && *folder != '\0') {
    std::string mapped;
    std::string value(folder);
    // The folder may be given in either form.
    if (value.size() >= 2 && value[1] == ':' && MapToNative(value, mapped)) return mapped;
    return value;
  }
  const char* config = ::getenv("XDG_CONFIG_HOME");
  std::string base;
  if (config != nullptr && *config == '/') {
    base = config;
  } else {
    const char* home = ::getenv("HOME");
    base = std::string(home != nullptr ? home : "") + "/.config";
  }
  return base + "/kilnworks-registry";
}

bool MakeNativeDirectories(const std::string& native, size_t* failedLength, int* error) {
  auto failed = [&](size_t length, int number) {
    if (failedLength != nullptr) *failedLength = length;
    if (error != nullptr) *error = number;
    return false;
  };
  if (native.empty()) return failed(0, ENOENT);
  // As a rule the parent is there (a copy makes a folder inside the one it
  // just made): one call, instead of a look at every level from the root.
  if (::mkdir(native.c_str(), 0777) == 0) return true;
  struct stat st;
  if (errno != ENOENT) {
    const int refused = errno;
    if (::stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return true;
    if (refused != ENOTDIR) return failed(native.size(), refused);
    // A level above is not a folder: found by the walk below.
  }
  for (size_t pos = 1; pos <= native.size(); ++pos) {
    if (pos != native.size() && native[pos] != '/') continue;
    std::string prefix = native.substr(0, pos);
    if (::stat(prefix.c_str(), &st) == 0) {
      if (!S_ISDIR(st.st_mode)) return failed(pos, pos == native.size() ? EEXIST : ENOTDIR);
      continue;
    }
    if (::mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST) return failed(pos, errno);
  }
  return ::stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? true : failed(native.size(), errno);
}

}  // namespace kiln::posix
