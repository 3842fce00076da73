// The file system of the POSIX backend: the suite's Windows-form paths mapped to
// native ones, with Windows' rules for attributes, read-only files and searches.
// A name is its bytes, handed over unchanged: no code page stands between the
// suite and the file system here, so every name can be held, and a search never
// fails for a name.
#include "FileSystem.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "FileSystemCalls.h"
#include "PlatformErrors.h"
#include "PosixSupport.h"
#include "RtlStrings.h"
#include "Translation.h"

namespace kiln {

namespace {

using posix::IsWritable;
using posix::MapToNative;

bool StatNative(const std::string& native, struct stat& st) { return ::stat(native.c_str(), &st) == 0; }

bool IsDotName(std::string_view name) { return !name.empty() && name[0] == '.' && name != "." && name != ".."; }

// Windows' attribute bits of an entry.
int32_t AttributesOf(const struct stat& st, const std::string& native, std::string_view name) {
  int32_t attr = 0;
  if (S_ISDIR(st.st_mode)) {
    attr = faDirectory;
  } else {
    attr = faArchive;
    if (!IsWritable(st, native)) attr |= faReadOnly;
  }
  if (IsDotName(name)) attr |= faHidden;
  return attr;
}

std::string LastComponent(const std::string& native) {
  std::string s = native;
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  size_t slash = s.rfind('/');
  return slash == std::string::npos ? s : s.substr(slash + 1);
}

// A file that exists and may not be replaced or deleted (Windows refuses both
// for a read-only file).
bool IsReadOnlyFile(const std::string& native) {
  struct stat st;
  return StatNative(native, st) && !S_ISDIR(st.st_mode) && !IsWritable(st, native);
}

bool ReadAllFromFd(int fd, std::string& out) {
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) return true;
    out.append(buffer, static_cast<size_t>(n));
  }
}

// Opens a regular file (or anything but a folder) for reading; -1 on failure.
// St receives the open file's status.
int OpenForReading(const std::string& path, struct stat& st) {
  std::string native;
  if (!MapToNative(path, native)) return -1;
  int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Copies the open file In into the open file Out: by the kernel's copy where
// both file systems allow it, else through a buffer. Size is In's size when it
// was opened, and the copy must have that length: a file that changed
// meanwhile gives no copy. A kernel copy that stops before the end (kernels
// 5.3 to 5.18 end some file systems' copies at once with 0) hands the rest to
// the buffer. An empty file may be one whose content only reading shows (a
// pseudo-file), so it is read, and takes the length reading gives.
bool CopyContent(int in, int out, int64_t size) {
  int64_t copied = 0;
  if (size > 0) {
    for (;;) {
      const int64_t n = FileSystemCalls().KernelCopy(in, out, size_t{1} << 30);
      if (n > 0) {
        copied += n;
        continue;
      }
      if (n == 0) {
        if (copied >= size) return copied == size;
        break;
      }
      if (errno == EINTR) continue;
      // Another file system, or one that cannot: the buffer goes on from here.
      if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP && errno != EBADF)
        return false;
      break;
    }
  }
  // One buffer for every copy: clearing a megabyte for each file of a large
  // tree costs more than copying its small files.
  constexpr size_t kBufferSize = 1 << 20;
  thread_local const std::unique_ptr<char[]> buffer(new char[kBufferSize]);
  for (;;) {
    const ssize_t n = ::read(in, buffer.get(), kBufferSize);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return size == 0 || copied == size;
    if (!posix::WriteAll(out, std::string_view(buffer.get(), static_cast<size_t>(n)))) return false;
    copied += n;
  }
}

// The permission bits of a copy: those of a new file, and the program bits of
// the source.
mode_t CopyMode(const struct stat& source) {
  return posix::NewFileMode() | (source.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH));
}

// The file a native path names, its symbolic links followed (a dangling link
// gives the path it points to). False for links that lead round in a circle.
bool FollowLinks(std::string& native) {
  constexpr int kMaxLinks = 40;  // as the kernel's own limit
  for (int hop = 0; hop < kMaxLinks; ++hop) {
    struct stat st;
    if (::lstat(native.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
    char target[PATH_MAX];
    const ssize_t n = ::readlink(native.c_str(), target, sizeof target);
    if (n <= 0 || static_cast<size_t>(n) >= sizeof target) return false;
    std::string next(target, static_cast<size_t>(n));
    if (next[0] != '/') {
      const size_t slash = native.rfind('/');
      if (slash != std::string::npos) next.insert(0, native, 0, slash + 1);
    }
    native = next;
  }
  return false;
}

std::string OpenErrorText(const std::string& path) { return "Unable to open file \"" + path + "\""; }

// Whether the current user may write the file Name of the open folder DirFd,
// by the rule of IsWritable; Gone when it is not there any more.
bool IsWritableAt(int dirFd, const char* name, bool& gone) {
  static const bool isRoot = ::geteuid() == 0;
  gone = false;
  if (!isRoot) {
    if (::faccessat(dirFd, name, W_OK, 0) == 0) return true;
    gone = errno == ENOENT;
    return false;
  }
  struct stat st;
  if (::fstatat(dirFd, name, &st, 0) != 0) {
    gone = errno == ENOENT;
    return false;
  }
  return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
}

// Set by SetListingKindsUnknown: every entry's d_type read as DT_UNKNOWN.
bool ListingKindsUnknown = false;

unsigned char ListedType(const dirent& e) {
  return ListingKindsUnknown ? static_cast<unsigned char>(DT_UNKNOWN) : e.d_type;
}

bool DeleteNativeTree(const std::string& native, bool onlyChildren) {
  DIR* dir = ::opendir(native.c_str());
  if (dir == nullptr) return false;
  const int dirFd = ::dirfd(dir);
  // The names first: a folder changed while it is read may skip or repeat entries.
  struct TChild {
    std::string Name;
    unsigned char Type;
  };
  std::vector<TChild> children;
  while (dirent* e = ::readdir(dir)) {
    std::string_view name = e->d_name;
    if (name != "." && name != "..") children.push_back({std::string(name), ListedType(*e)});
  }
  bool ok = true;
  for (const TChild& child : children) {
    unsigned char type = child.Type;
    if (type == DT_UNKNOWN) {
      // The listing does not tell this entry's kind: a look at the entry itself.
      struct stat st;
      if (::fstatat(dirFd, child.Name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
      type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISLNK(st.st_mode) ? DT_LNK : DT_REG;
    }
    bool gone = false;
    if (type == DT_DIR) {
      ok = DeleteNativeTree(native + "/" + child.Name, false) && ok;
    } else if (type != DT_LNK && !IsWritableAt(dirFd, child.Name.c_str(), gone)) {
      if (!gone) ok = false;  // a read-only file is not deleted, as on Windows
    } else {
      ok = (::unlinkat(dirFd, child.Name.c_str(), 0) == 0) && ok;
    }
  }
  ::closedir(dir);
  if (!onlyChildren && ok) ok = ::rmdir(native.c_str()) == 0;
  return ok;
}

// The running search: every entry of the folder, in NTFS order.
struct TFindState {
  struct Entry {
    std::string Name;
    int32_t Attr;
    int64_t Size;
    std::string Key;  // the upper-cased name the order compares first
  };
  std::vector<Entry> Entries;
  size_t Next = 0;
  std::string Mask;
  int32_t SearchAttr = 0;
};

// Whether the open folder Native is the root of the file system. Only a folder
// that is the root's own inode can be; the path is resolved only for those.
bool IsRootFolder(int dirFd, const std::string& native) {
  static const struct stat root = [] {
    struct stat st{};
    ::stat("/", &st);
    return st;
  }();
  struct stat st;
  if (::fstat(dirFd, &st) != 0 || st.st_dev != root.st_dev || st.st_ino != root.st_ino) return false;
  char resolved[PATH_MAX];
  return ::realpath(native.c_str(), resolved) != nullptr && std::string(resolved) == "/";
}

constexpr int kErrorFileNotFound = 2;
constexpr int kErrorPathNotFound = 3;
constexpr int kErrorAccessDenied = 5;
constexpr int kErrorNoMoreFiles = 18;

// The reason a folder (or one entry of it) cannot be listed.
std::string ListFailure(const std::string& folder, const std::string& entry, int error) {
  std::string text = PlatformText("Can't list folder ") + folder;
  if (!entry.empty()) text += PlatformText(": can't read entry ") + entry;
  return text + ": " + ::strerror(error);
}

int DeliverNext(TSearchRec& rec) {
  auto* state = static_cast<TFindState*>(rec.FindHandle.get());
  if (state == nullptr) return kErrorNoMoreFiles;
  while (state->Next < state->Entries.size()) {
    const TFindState::Entry& e = state->Entries[state->Next++];
    if (!MatchesFileMask(e.Name, state->Mask) || !SearchAttrAccepts(e.Attr, state->SearchAttr)) continue;
    rec.Name = e.Name;
    rec.Attr = e.Attr;
    rec.Size = e.Size;
    return 0;
  }
  return kErrorNoMoreFiles;
}

// The kind of a directory entry from the listing itself; false where the
// listing does not tell it (an unknown kind, or a link, which counts as what it
// leads to).
bool KindFromListing(const dirent& e, bool& isDir) {
  const unsigned char type = ListedType(e);
  if (type == DT_DIR || type == DT_REG) {
    isDir = type == DT_DIR;
    return true;
  }
  return false;
}

// FindFirst's work. Full: every entry looked at for its size and read-only
// bit; otherwise only those whose kind the listing does not tell.
int StartSearch(const std::string& pathAndMask, int32_t attr, TSearchRec& rec, bool full) {
  rec.FindHandle.reset();
  rec.Failure.clear();
  size_t cut = pathAndMask.find_last_of("\\/");
  std::string folder, mask;
  if (cut != std::string::npos) {
    folder = pathAndMask.substr(0, cut + 1);
    mask = pathAndMask.substr(cut + 1);
  } else if (pathAndMask.size() >= 2 && pathAndMask[1] == ':') {
    folder = pathAndMask.substr(0, 2);
    mask = pathAndMask.substr(2);
  } else {
    mask = pathAndMask;
  }
  if (mask.empty()) return kErrorFileNotFound;
  std::string native;
  if (folder.empty()) {
    native = ".";
  } else if (!MapToNative(folder, native)) {
    return kErrorPathNotFound;
  }
  const std::string shownFolder = folder.empty() ? std::string(".") : folder;
  DIR* dir = ::opendir(native.c_str());
  if (dir == nullptr) {
    // A missing folder lists as empty; one that is there and refuses says why.
    if (errno != ENOENT && errno != ENOTDIR) rec.Failure = ListFailure(shownFolder, "", errno);
    return kErrorPathNotFound;
  }
  auto state = std::make_shared<TFindState>();
  state->Mask = mask;
  state->SearchAttr = attr;
  const std::string prefix = native.back() == '/' ? native : native + "/";
  const int dirFd = ::dirfd(dir);
  for (;;) {
    errno = 0;
    dirent* e = ::readdir(dir);
    if (e == nullptr) {
      if (errno != 0) rec.Failure = ListFailure(shownFolder, "", errno);
      break;
    }
    std::string_view name = e->d_name;
    if (name == "." || name == "..") continue;
    // What the search would not deliver needs no closer look.
    if (!MatchesFileMask(name, mask)) continue;
    const int32_t hidden = IsDotName(name) ? faHidden : 0;
    if ((hidden & ~attr) != 0) continue;
    bool isDir = false;
    if (!full && KindFromListing(*e, isDir)) {
      state->Entries.push_back({std::string(name), (isDir ? faDirectory : faArchive) | hidden, 0, {}});
      continue;
    }
    struct stat st;
    // Looked up in the open folder rather than along the whole path again. A
    // dangling link is listed as a file, as Windows lists any link.
    if (::fstatat(dirFd, e->d_name, &st, 0) != 0 && ::fstatat(dirFd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
      // An entry removed since the folder was read is simply gone; one that is
      // there but cannot be looked at (a folder without search permission)
      // would be lost without a word.
      if (errno != ENOENT) {
        rec.Failure = ListFailure(shownFolder, std::string(name), errno);
        break;
      }
      continue;
    }
    isDir = S_ISDIR(st.st_mode);
    const int32_t entryAttr = full ? AttributesOf(st, prefix + e->d_name, name)
                                   : (isDir ? faDirectory : faArchive) | hidden;
    state->Entries.push_back({std::string(name), entryAttr, isDir || !full ? 0 : static_cast<int64_t>(st.st_size), {}});
  }
  const bool isRoot = IsRootFolder(dirFd, native);
  ::closedir(dir);
  if (!rec.Failure.empty()) return kErrorAccessDenied;
  // NTFS order, each name upper-cased once rather than at every comparison.
  for (TFindState::Entry& entry : state->Entries) entry.Key = UpperCase(entry.Name);
  std::sort(state->Entries.begin(), state->Entries.end(), [](const TFindState::Entry& a, const TFindState::Entry& b) {
    return a.Key != b.Key ? a.Key < b.Key : a.Name < b.Name;
  });
  // "." and ".." come first, except in a root folder, which has neither.
  if (!isRoot) {
    state->Entries.insert(state->Entries.begin(), {{".", faDirectory, 0, {}}, {"..", faDirectory, 0, {}}});
  }
  rec.FindHandle = state;
  int result = DeliverNext(rec);
  if (result != 0) rec.FindHandle.reset();
  return result == 0 ? 0 : kErrorFileNotFound;
}

}  // namespace

bool FileExists(const std::string& path) {
  std::string native;
  struct stat st;
  return MapToNative(path, native) && StatNative(native, st) && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(const std::string& path) {
  std::string native;
  struct stat st;
  return MapToNative(path, native) && StatNative(native, st) && S_ISDIR(st.st_mode);
}

bool CreateDir(const std::string& path) {
  std::string native;
  return MapToNative(path, native) && ::mkdir(native.c_str(), 0777) == 0;
}

bool ForceDirectories(const std::string& path) {
  std::string native;
  return MapToNative(path, native) && posix::MakeNativeDirectories(native);
}

bool ForceDirectories(const std::string& path, std::string& failure) {
  failure.clear();
  std::string native;
  if (!MapToNative(path, native)) {
    failure = posix::UnmappedFailure(path);
    return false;
  }
  size_t failedLength = 0;
  int error = 0;
  if (posix::MakeNativeDirectories(native, &failedLength, &error)) return true;
  // The native path is the Windows one without its drive, character for character.
  const size_t drive = path.size() > native.size() ? path.size() - native.size() : 0;
  failure = path.substr(0, drive + failedLength) + ": " + ::strerror(error);
  return false;
}

bool DeleteFile(const std::string& path) {
  std::string failure;
  return DeleteFile(path, failure);
}

bool DeleteFile(const std::string& path, std::string& failure) {
  failure.clear();
  std::string native;
  struct stat st;
  int error = 0;
  if (!MapToNative(path, native))
    error = ENOENT;
  else if (::lstat(native.c_str(), &st) != 0)
    error = errno;
  else if (S_ISDIR(st.st_mode))
    error = EISDIR;
  else if (!S_ISLNK(st.st_mode) && !IsWritable(st, native))
    error = EACCES;  // a read-only file, which Windows refuses to delete
  else if (::unlink(native.c_str()) != 0)
    error = errno;
  if (error == 0) return true;
  failure = ::strerror(error);
  return false;
}

bool RemoveDir(const std::string& path) {
  std::string native;
  return MapToNative(path, native) && ::rmdir(native.c_str()) == 0;
}

bool DeleteDirectory(const std::string& path, bool onlyChildren) {
  std::string native;
  if (!MapToNative(path, native)) return false;
  while (native.size() > 1 && native.back() == '/') native.pop_back();
  struct stat st;
  if (::lstat(native.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  // A path that went wrong ("\", "Z:\") must never empty the whole file system.
  char resolved[PATH_MAX];
  if (::realpath(native.c_str(), resolved) == nullptr || std::string(resolved) == "/") return false;
  return DeleteNativeTree(native, onlyChildren);
}

bool CopyFile(const std::string& source, const std::string& dest) {
  std::string destNative;
  if (!MapToNative(dest, destNative)) return false;
  struct stat destSt;
  const bool replacing = StatNative(destNative, destSt);
  // An existing file that may not be replaced (Windows refuses a read-only one).
  if (replacing && !S_ISDIR(destSt.st_mode) && !IsWritable(destSt, destNative)) return false;
  struct stat st;
  int fd = OpenForReading(source, st);
  if (fd < 0) return false;
  // A fresh writable file; the program bits of the source are kept.
  const int64_t size = static_cast<int64_t>(st.st_size);
  bool ok = posix::ReplaceFileAtomically(destNative, [fd, size](int out) { return CopyContent(fd, out, size); },
                                         CopyMode(st), replacing);
  ::close(fd);
  return ok;
}

bool CopyFileToNew(const std::string& source, const std::string& dest, bool& exists) {
  exists = false;
  std::string destNative;
  if (!MapToNative(dest, destNative)) return false;
  // Nothing of that name is there to keep, so the copy is written in place.
  const int out = ::open(destNative.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, posix::NewFileMode());
  if (out < 0) {
    exists = errno == EEXIST;
    return false;
  }
  struct stat st;
  const int in = OpenForReading(source, st);
  bool ok = in >= 0;
  // The umask has had its say on the new file's bits; the program bits are
  // set as CopyFile sets them.
  const mode_t mode = ok ? CopyMode(st) : 0;
  if (ok && mode != posix::NewFileMode()) ok = ::fchmod(out, mode) == 0;
  if (ok) ok = CopyContent(in, out, static_cast<int64_t>(st.st_size));
  ok = ::close(out) == 0 && ok;
  if (in >= 0) ::close(in);
  if (!ok) ::unlink(destNative.c_str());
  return ok;
}

bool RenameFile(const std::string& oldName, const std::string& newName) {
  std::string from, to;
  if (!MapToNative(oldName, from) || !MapToNative(newName, to) || IsReadOnlyFile(to)) return false;
  struct stat st;
  if (::lstat(from.c_str(), &st) != 0) return false;
  return ::rename(from.c_str(), to.c_str()) == 0;
}

int32_t FileGetAttr(const std::string& path) {
  std::string native;
  struct stat st;
  if (!MapToNative(path, native) || !StatNative(native, st)) return -1;
  return AttributesOf(st, native, LastComponent(native));
}

int FileSetAttr(const std::string& path, int32_t attr) {
  std::string native;
  struct stat st;
  if (!MapToNative(path, native) || !StatNative(native, st)) return kErrorFileNotFound;
  mode_t mode = st.st_mode & 07777;
  if (attr & faReadOnly) {
    mode &= static_cast<mode_t>(~(S_IWUSR | S_IWGRP | S_IWOTH));
  } else if ((mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
    mode |= S_IWUSR;
  }
  return ::chmod(native.c_str(), mode) == 0 ? 0 : errno;
}

std::string GetCurrentDir() {
  std::vector<char> buffer(PATH_MAX);
  while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) return {};
    buffer.resize(buffer.size() * 2);
  }
  return FromNativePath(buffer.data());
}

bool SetCurrentDir(const std::string& path) {
  std::string native;
  return MapToNative(path, native) && ::chdir(native.c_str()) == 0;
}

std::string ReadWholeFile(const std::string& path) {
  struct stat st;
  int fd = OpenForReading(path, st);
  if (fd < 0) throw EFOpenError(OpenErrorText(path));
  std::string content;
  // Room for the whole file at once, not twice its size grown piece by piece.
  if (st.st_size > 0) content.reserve(static_cast<size_t>(st.st_size));
  bool ok = ReadAllFromFd(fd, content);
  ::close(fd);
  if (!ok) throw EReadError("Cannot read file \"" + path + "\"");
  return content;
}

namespace {

// WriteWholeFile; after a failure Failure (when asked for) says why.
bool WriteWholeFileTelling(const std::string& path, std::string_view data, std::string* failure) {
  auto failed = [&](const std::string& reason) {
    if (failure != nullptr) *failure = reason;
    return false;
  };
  std::string native;
  if (!MapToNative(path, native)) return failed(posix::UnmappedFailure(path));
  // The file the path names is replaced, not a link on the way to it, which
  // would otherwise become a file of its own and stop passing changes on.
  if (!FollowLinks(native)) return failed(::strerror(ELOOP));
  struct stat st;
  errno = 0;
  if (!StatNative(native, st)) {
    if (posix::ReplaceFileAtomically(native, data, posix::NewFileMode(), false)) return true;
    return failed(::strerror(errno != 0 ? errno : EIO));
  }
  if (S_ISDIR(st.st_mode)) return failed(PlatformText("a folder has this name"));
  if (!IsWritable(st, native)) return failed(PlatformText("the file is read-only"));
  // The replaced file keeps its permissions, and its owner and group as far
  // as this user may give them (the super-user any, others their own groups):
  // a file saved by another user than its owner would otherwise change hands.
  const auto fill = [&](int fd) {
    if (!posix::WriteAll(fd, data)) return false;
    const bool owned = ::fchown(fd, st.st_uid, st.st_gid) == 0 || ::fchown(fd, static_cast<uid_t>(-1), st.st_gid) == 0;
    static_cast<void>(owned);
    return true;
  };
  errno = 0;
  if (posix::ReplaceFileAtomically(native, fill, st.st_mode & 07777, true)) return true;
  return failed(::strerror(errno != 0 ? errno : EIO));
}

}  // namespace

bool WriteWholeFile(const std::string& path, std::string_view data) {
  return WriteWholeFileTelling(path, data, nullptr);
}

bool WriteWholeFile(const std::string& path, std::string_view data, std::string& failure) {
  failure.clear();
  return WriteWholeFileTelling(path, data, &failure);
}

struct TFileReader::Impl {
  int Fd = -1;
  int64_t Size = 0;  // from the opening, which looks at the file anyway
  std::string Path;
};

TFileReader::TFileReader(const std::string& path, bool /*denyShare: no share modes on POSIX*/)
    : Impl_(std::make_unique<Impl>()) {
  Impl_->Path = path;
  struct stat st;
  Impl_->Fd = OpenForReading(path, st);
  if (Impl_->Fd < 0) throw EFOpenError(OpenErrorText(path));
  Impl_->Size = static_cast<int64_t>(st.st_size);
}

TFileReader::~TFileReader() {
  if (Impl_->Fd >= 0) ::close(Impl_->Fd);
}

size_t TFileReader::Read(void* buffer, size_t count) {
  for (;;) {
    ssize_t n = ::read(Impl_->Fd, buffer, count);
    if (n >= 0) return static_cast<size_t>(n);
    if (errno != EINTR) throw EReadError("Cannot read file \"" + Impl_->Path + "\"");
  }
}

int64_t TFileReader::Size() const { return Impl_->Size; }

int FindFirst(const std::string& pathAndMask, int32_t attr, TSearchRec& rec) {
  return StartSearch(pathAndMask, attr, rec, /*full=*/true);
}

int FindFirstKinds(const std::string& pathAndMask, int32_t attr, TSearchRec& rec) {
  return StartSearch(pathAndMask, attr, rec, /*full=*/false);
}

void SetListingKindsUnknown(bool unknown) { ListingKindsUnknown = unknown; }

int FindNext(TSearchRec& rec) { return DeliverNext(rec); }

void FindClose(TSearchRec& rec) { rec.FindHandle.reset(); }

bool GetFileIdentity(const std::string& path, TFileIdentity& identity) {
  std::string native;
  struct stat st;
  if (!MapToNative(path, native) || !StatNative(native, st)) return false;
  identity.Volume = static_cast<uint64_t>(st.st_dev);
  identity.Index = static_cast<uint64_t>(st.st_ino);
  return true;
}

bool FileNamesCaseSensitive() { return true; }

std::string ToNativePath(const std::string& path) {
  std::string native;
  return MapToNative(path, native) ? native : std::string();
}

std::string FromNativePath(const std::string& nativePath) {
  std::string r = nativePath;
  for (char& c : r)
    if (c == '/') c = '\\';
  if (!r.empty() && r[0] == '\\') r.insert(0, "Z:");
  return r;
}

}  // namespace kiln
