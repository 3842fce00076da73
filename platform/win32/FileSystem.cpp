#include "WinApi.h"

#include <algorithm>
#include <cwchar>
#include <vector>

#include "FileSystem.h"
#include "FileSystemCalls.h"
#include "PlatformErrors.h"
#include "RtlStrings.h"
#include "Translation.h"
#include "WidePaths.h"

namespace kiln {
namespace {

using win32::LongPath;
using win32::THandle;

DWORD Attributes(const std::wstring& longPath) {
  return longPath.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(longPath.c_str());
}
DWORD Attributes(const std::string& path) { return Attributes(LongPath(path)); }

// The folder part of a long path, with its final backslash.
std::wstring FolderOf(const std::wstring& longPath) {
  return longPath.substr(0, longPath.find_last_of(L'\\') + 1);
}

// A name in Folder (a long path with its final backslash) for a temporary
// file of this process; the counter makes each new.
std::wstring NextTempName(const std::wstring& folder) {
  static unsigned counter = 0;
  wchar_t name[40];
  swprintf(name, 40, L"~kw%lx-%x.tmp", GetCurrentProcessId(), ++counter);
  return folder + name;
}

// A new empty file in Folder whose name no other file has, opened for writing;
// its name goes to TempName.
HANDLE NewTempFileIn(const std::wstring& folder, std::wstring& tempName) {
  for (int tries = 0; tries < 1000; ++tries) {
    tempName = NextTempName(folder);
    HANDLE file = CreateFileW(tempName.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) return file;
  }
  return INVALID_HANDLE_VALUE;
}

// A name in Folder that nothing has.
std::wstring UnusedNameIn(const std::wstring& folder) {
  std::wstring name;
  do name = NextTempName(folder);
  while (Attributes(name) != INVALID_FILE_ATTRIBUTES);
  return name;
}

bool WriteAll(HANDLE file, const char* data, size_t size) {
  while (size > 0) {
    DWORD chunk = static_cast<DWORD>(std::min<size_t>(size, 1u << 30));
    DWORD written = 0;
    if (!WriteFile(file, data, chunk, &written, nullptr) || written == 0) return false;
    data += written;
    size -= written;
  }
  return true;
}

// The file that a path reaches when it is a link (a symbolic link, or a link of
// the file system underneath); the path itself otherwise.
std::wstring LinkTarget(const std::wstring& longPath) {
  THandle file(win32::OpenForAttributes(longPath));
  if (!file.Valid()) return longPath;
  DWORD size = GetFinalPathNameByHandleW(file.Get(), nullptr, 0, VOLUME_NAME_DOS);
  while (size > 0) {
    std::wstring target(size, L'\0');
    DWORD got = GetFinalPathNameByHandleW(file.Get(), target.data(), size, VOLUME_NAME_DOS);
    if (got == 0) break;
    if (got < size) {
      target.resize(got);
      return target;
    }
    size = got;
  }
  return longPath;
}

// The attributes a replaced file keeps in the new one; ReplaceFileW carries
// them over on Windows, Wine's does not, and a move does not either.
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                  FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

void RemoveFile(const std::wstring& path) {
  SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  DeleteFileW(path.c_str());
}

// Another process holds the file for the moment: indexers and virus scanners
// open a file right after it was written.
bool HeldByAnother(uint32_t error) {
  return error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION;
}

// A call that puts a file in place, tried again for a short while (about
// 300 ms in all) while another process holds the file.
template <typename PlaceFunction>
uint32_t WhenFree(PlaceFunction place) {
  constexpr int kTries = 20;
  constexpr DWORD kPauseMs = 15;
  for (int attempt = 1;; ++attempt) {
    const uint32_t error = place();
    if (!HeldByAnother(error) || attempt == kTries) return error;
    Sleep(kPauseMs);
  }
}

uint32_t ReplaceWhenFree(const std::wstring& target, const std::wstring& temp, const std::wstring& backup) {
  return WhenFree([&] { return FileSystemCalls().Replace(target, temp, backup); });
}

uint32_t MoveWhenFree(const std::wstring& from, const std::wstring& to, uint32_t flags) {
  return WhenFree([&] { return FileSystemCalls().Move(from, to, flags); });
}

// A long path as the suite writes it, for a message.
std::string ShownPath(const std::wstring& longPath) {
  constexpr std::wstring_view kLongUnc = L"\\\\?\\UNC\\", kLong = L"\\\\?\\";
  std::wstring_view path = longPath;
  if (path.starts_with(kLongUnc)) return "\\\\" + win32::ShownText(path.substr(kLongUnc.size()));
  if (path.starts_with(kLong)) path.remove_prefix(kLong.size());
  return win32::ShownText(path);
}

// Puts the filled temporary file Temp in the place of the existing file
// Target. The replaced file goes to a backup name rather than away, so a
// replace that stops half-way loses neither content: when the system could not
// move the new content into place (the replaced file kept, or moved aside) or
// refuses to replace on this file system, a move puts it there; when that
// fails too and Target is gone, the old content comes back from the backup.
// Temp is removed only once Target holds the new or the old content; when
// neither could be put back, Failure names the files that hold them.
bool PutInPlaceOf(const std::wstring& target, const std::wstring& temp, std::string& failure) {
  const std::wstring backup = UnusedNameIn(FolderOf(target));
  uint32_t error = ReplaceWhenFree(target, temp, backup);
  if (error != 0 && !HeldByAnother(error))
    error = MoveWhenFree(temp, target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  if (error != 0 && Attributes(target) == INVALID_FILE_ATTRIBUTES &&
      Attributes(backup) != INVALID_FILE_ATTRIBUTES)
    MoveWhenFree(backup, target, MOVEFILE_WRITE_THROUGH);
  if (error != 0) failure = win32::ErrorText(error);
  if (Attributes(target) == INVALID_FILE_ATTRIBUTES) {
    failure += PlatformText("; the file is gone from its name: the new content is in ") + ShownPath(temp);
    if (Attributes(backup) != INVALID_FILE_ATTRIBUTES)
      failure += PlatformText(", the old content in ") + ShownPath(backup);
    return false;
  }
  if (error != 0) RemoveFile(temp);
  if (Attributes(backup) != INVALID_FILE_ATTRIBUTES) RemoveFile(backup);
  return error == 0;
}

// How a filled temporary file takes the target's name.
enum class TPlacing {
  AnyFile,  // an existing file is replaced
  NewOnly,  // the name must still be free; Taken tells when it was not
};

// Fills a temporary file beside Path by Fill(handle) and puts it in Path's place,
// so an earlier file of that name stays as it was when anything fails. An
// existing file (the one a link reaches) is replaced through ReplaceFileW, which
// keeps its attributes and security; a read-only one is refused, as Windows
// refuses to replace it. The new content reaches the disk
// before it replaces an earlier file, so that not even a crash loses that file;
// a new name has nothing to lose, and waiting for the disk there would make
// copying a large tree slow.
// Failure, when given, receives the reason of a failure.
template <typename FillFunction>
bool ReplaceFileContent(const std::string& path, FillFunction fill,
                        TPlacing placing = TPlacing::AnyFile, bool* taken = nullptr,
                        std::string* failure = nullptr) {
  std::string ignored;
  std::string& reason = failure != nullptr ? *failure : ignored;
  reason.clear();
  const auto failed = [&reason](DWORD error) {
    reason = win32::ErrorText(error != 0 ? error : ERROR_GEN_FAILURE);
    return false;
  };
  std::wstring target = LongPath(path);
  DWORD attributes = Attributes(target);
  const bool replacing = attributes != INVALID_FILE_ATTRIBUTES;
  if (replacing && placing == TPlacing::NewOnly) {
    if (taken != nullptr) *taken = true;
    return failed(ERROR_FILE_EXISTS);
  }
  if (replacing) {
    target = LinkTarget(target);
    attributes = Attributes(target);
    if (attributes == INVALID_FILE_ATTRIBUTES) return failed(GetLastError());
    if (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) return failed(ERROR_ACCESS_DENIED);
  } else if (target.empty()) {
    return failed(ERROR_INVALID_NAME);
  }
  std::wstring temp;
  {
    THandle file(NewTempFileIn(FolderOf(target), temp));
    if (!file.Valid()) return failed(GetLastError());
    if (!fill(file.Get()) || (replacing && !FlushFileBuffers(file.Get()))) {
      const DWORD error = GetLastError();
      file.Reset();
      RemoveFile(temp);
      return failed(error);
    }
  }
  if (replacing) {
    const DWORD kept = attributes & kKeptAttributes;
    if (kept != 0) SetFileAttributesW(temp.c_str(), kept);
    return PutInPlaceOf(target, temp, reason);
  }
  // A new name: exclusive when asked, so a file made there meanwhile stays.
  const uint32_t error = FileSystemCalls().Move(
      temp, target, placing == TPlacing::NewOnly ? 0 : MOVEFILE_REPLACE_EXISTING);
  if (error == 0) return true;
  if (taken != nullptr) *taken = error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS;
  RemoveFile(temp);
  return failed(error);
}

struct TFoundEntry {
  std::string Name;
  int32_t Attr;
  int64_t Size;
};

struct TSearch {
  std::vector<TFoundEntry> Entries;
  size_t Next = 0;
};

constexpr int kNoMoreFiles = ERROR_NO_MORE_FILES;

// The error of a search that did not start: nothing to list (0) for a folder
// that is missing or is a file, the system's error code for one that exists but
// cannot be listed.
DWORD ListingError(const std::wstring& folder, DWORD error) {
  if (error == ERROR_FILE_NOT_FOUND || error == ERROR_NO_MORE_FILES) return 0;
  DWORD attributes = Attributes(folder);
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    DWORD missing = GetLastError();
    if (missing == ERROR_FILE_NOT_FOUND || missing == ERROR_PATH_NOT_FOUND) return 0;
  } else if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return 0;
  }
  return error;
}

std::string CannotList(const std::string& folder, const std::string& reason) {
  return PlatformText("Can't list folder ") + folder + ": " + reason;
}

// Every entry of Folder that matches Mask and the attribute rule, in NTFS order:
// "." and ".." first, then the names by their upper-cased bytes. Failure tells
// why a folder that exists could not be listed, or names an entry whose name the
// ANSI code page cannot hold; the listing is then empty.
std::vector<TFoundEntry> ListFolder(const std::string& folder, const std::string& mask,
                                    int32_t attr, std::string& failure) {
  const std::string shownFolder = folder.empty() ? std::string(".\\") : folder;
  std::wstring longFolder = LongPath(folder.empty() ? std::string(".") : folder);
  if (longFolder.empty()) {
    failure = CannotList(shownFolder, PlatformText("the path is not valid in the ANSI code page (") +
                                          win32::AnsiCodePageNumber() + ")");
    return {};
  }
  if (longFolder.back() != L'\\') longFolder += L'\\';
  std::vector<TFoundEntry> dots, names;
  WIN32_FIND_DATAW data;
  HANDLE h = FindFirstFileExW((longFolder + L"*").c_str(), FindExInfoBasic, &data,
                              FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (h == INVALID_HANDLE_VALUE) {
    if (DWORD error = ListingError(longFolder, GetLastError()))
      failure = CannotList(shownFolder, win32::ErrorText(error));
    return {};
  }
  const bool root = win32::IsRootPath(longFolder);
  std::string name;
  do {
    const int32_t entryAttr = static_cast<int32_t>(data.dwFileAttributes);
    const bool held = win32::WideToAnsi(data.cFileName, name);
    if (!held) name = win32::ShownText(data.cFileName);
    bool dot = name == "." || name == "..";
    if (dot && root) continue;
    if (!SearchAttrAccepts(entryAttr, attr) || !MatchesFileMask(name, mask)) continue;
    if (!held) {
      failure = CannotList(shownFolder, PlatformText("the ANSI code page (") + win32::AnsiCodePageNumber() +
                                            PlatformText(") cannot hold the name ") + name);
      ::FindClose(h);
      return {};
    }
    int64_t size = (static_cast<int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    (dot ? dots : names).push_back({name, entryAttr, size});
  } while (FindNextFileW(h, &data));
  const DWORD error = GetLastError();
  ::FindClose(h);
  if (error != ERROR_NO_MORE_FILES) {
    failure = CannotList(shownFolder, win32::ErrorText(error));
    return {};
  }
  auto ntfsOrder = [](const TFoundEntry& a, const TFoundEntry& b) {
    return NtfsOrderLess(a.Name, b.Name);
  };
  std::sort(dots.begin(), dots.end(), ntfsOrder);
  std::sort(names.begin(), names.end(), ntfsOrder);
  dots.insert(dots.end(), std::make_move_iterator(names.begin()),
              std::make_move_iterator(names.end()));
  return dots;
}

void Deliver(TSearch& search, TSearchRec& rec) {
  const TFoundEntry& e = search.Entries[search.Next++];
  rec.Name = e.Name;
  rec.Attr = e.Attr;
  rec.Size = e.Size;
}

// Deletes what Folder (a long path without a final backslash) holds, and the
// folder itself unless OnlyChildren. Names are taken as the system gives them,
// so entries whose names the ANSI code page cannot hold go too. A link to a
// folder is removed, not followed: its target is not ours.
bool DeleteTree(const std::wstring& folder, bool onlyChildren) {
  bool ok = true;
  WIN32_FIND_DATAW data;
  HANDLE h = FindFirstFileExW((folder + L"\\*").c_str(), FindExInfoBasic, &data,
                              FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
  // A folder that cannot be listed keeps what is in it: not deleted.
  if (h == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_NOT_FOUND) ok = false;
  if (h != INVALID_HANDLE_VALUE) {
    do {
      std::wstring_view name = data.cFileName;
      if (name == L"." || name == L"..") continue;
      std::wstring child = folder + L"\\" + data.cFileName;
      if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        ok = DeleteFileW(child.c_str()) && ok;
      else if (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
        ok = RemoveDirectoryW(child.c_str()) && ok;
      else
        ok = DeleteTree(child, false) && ok;
    } while (FindNextFileW(h, &data));
    if (GetLastError() != ERROR_NO_MORE_FILES) ok = false;  // the listing broke off
    ::FindClose(h);
  }
  if (!onlyChildren) ok = RemoveDirectoryW(folder.c_str()) && ok;
  return ok;
}

// Copies the file Source into Dest, placed as Placing says. The copy must have
// the length the source had when it was opened: one that changed meanwhile
// gives no copy.
bool CopyFileContent(const std::string& source, const std::string& dest, TPlacing placing,
                     bool* taken) {
  std::wstring from = LongPath(source);
  if (from.empty()) return false;
  THandle in(CreateFileW(from.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  LARGE_INTEGER size;
  if (!in.Valid() || !GetFileSizeEx(in.Get(), &size)) return false;
  return ReplaceFileContent(
      dest,
      [&](HANDLE out) {
        std::vector<char> buffer(1 << 16);
        LONGLONG copied = 0;
        for (;;) {
          DWORD got = 0;
          if (!ReadFile(in.Get(), buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr))
            return false;
          if (got == 0) return copied == size.QuadPart;
          if (!WriteAll(out, buffer.data(), got)) return false;
          copied += got;
        }
      },
      placing, taken);
}

}  // namespace

bool CopyFile(const std::string& source, const std::string& dest) {
  return CopyFileContent(source, dest, TPlacing::AnyFile, nullptr);
}

bool CopyFileToNew(const std::string& source, const std::string& dest, bool& exists) {
  exists = FileGetAttr(dest) != -1;
  return !exists && CopyFileContent(source, dest, TPlacing::NewOnly, &exists);
}

bool FileExists(const std::string& path) {
  DWORD a = Attributes(path);
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool DirectoryExists(const std::string& path) {
  DWORD a = Attributes(path);
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool CreateDir(const std::string& path) {
  std::wstring dir = LongPath(path);
  return !dir.empty() && CreateDirectoryW(dir.c_str(), nullptr);
}

namespace {

// ForceDirectories; on failure Failed is the level that could not be made and
// Error the system's code.
bool MakeDirectories(const std::string& path, std::string& failed, DWORD& error) {
  std::string dir = ChompPathDelim(path);
  if (dir.empty()) {
    failed = path;
    error = ERROR_INVALID_NAME;
    return false;
  }
  if (DirectoryExists(dir)) return true;
  std::string parent = ExtractFilePath(dir);
  // "C:", "\\server\share" and "\\?\C:" have no parent to create.
  const std::string_view root = DoubleBackslashRoot(dir);
  const bool isRoot = !root.empty() && root.size() == dir.size();
  if (!isRoot && !parent.empty() && parent != dir && ChompPathDelim(parent) != dir &&
      !DirectoryExists(parent) && !MakeDirectories(parent, failed, error))
    return false;
  std::wstring wide = LongPath(dir);
  if (!wide.empty() && CreateDirectoryW(wide.c_str(), nullptr)) return true;
  error = wide.empty() ? ERROR_INVALID_NAME : GetLastError();
  if (DirectoryExists(dir)) return true;
  failed = dir;
  return false;
}

}  // namespace

bool ForceDirectories(const std::string& path) {
  std::string failed;
  DWORD error = 0;
  return MakeDirectories(path, failed, error);
}

bool ForceDirectories(const std::string& path, std::string& failure) {
  failure.clear();
  std::string failed;
  DWORD error = 0;
  if (MakeDirectories(path, failed, error)) return true;
  failure = failed + ": " + win32::ErrorText(error);
  return false;
}

bool DeleteFile(const std::string& path) {
  std::wstring file = LongPath(path);
  return !file.empty() && DeleteFileW(file.c_str());
}

bool DeleteFile(const std::string& path, std::string& failure) {
  failure.clear();
  std::wstring file = LongPath(path);
  if (!file.empty() && DeleteFileW(file.c_str())) return true;
  failure = win32::ErrorText(file.empty() ? ERROR_INVALID_NAME : GetLastError());
  return false;
}

bool RemoveDir(const std::string& path) {
  std::wstring dir = LongPath(path);
  return !dir.empty() && RemoveDirectoryW(dir.c_str());
}

bool DeleteDirectory(const std::string& path, bool onlyChildren) {
  if (!DirectoryExists(path)) return false;
  return DeleteTree(win32::WithoutFinalSeparator(LongPath(path)), onlyChildren);
}

bool RenameFile(const std::string& oldName, const std::string& newName) {
  std::wstring from = LongPath(oldName), to = LongPath(newName);
  if (from.empty() || to.empty()) return false;
  // Windows refuses to replace a read-only file; Wine's MoveFileEx would replace
  // it, so the rule is checked before.
  DWORD a = Attributes(to);
  if (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_READONLY)) return false;
  return MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED);
}

int32_t FileGetAttr(const std::string& path) {
  DWORD a = Attributes(path);
  return a == INVALID_FILE_ATTRIBUTES ? -1 : static_cast<int32_t>(a);
}

int FileSetAttr(const std::string& path, int32_t attr) {
  std::wstring entry = LongPath(path);
  if (entry.empty()) return ERROR_INVALID_NAME;
  // The directory bit is the entry's kind, not an attribute that can be set.
  DWORD bits = static_cast<DWORD>(attr) & ~static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY);
  if (SetFileAttributesW(entry.c_str(), bits != 0 ? bits : FILE_ATTRIBUTE_NORMAL)) return 0;
  return static_cast<int>(GetLastError());
}

std::string GetCurrentDir() {
  std::wstring dir;
  DWORD size = GetCurrentDirectoryW(0, nullptr);
  while (size > 0) {
    dir.assign(size, L'\0');
    DWORD got = GetCurrentDirectoryW(size, dir.data());
    if (got < size) {
      dir.resize(got);
      break;
    }
    size = got;
  }
  // A look-alike would resolve the run's relative paths in another folder.
  return win32::HeldOrRaise(dir, TUnheldKind::CurrentFolder);
}

bool SetCurrentDir(const std::string& path) {
  std::wstring dir;
  return !path.empty() && win32::AnsiToWide(path, dir) && SetCurrentDirectoryW(dir.c_str());
}

std::string ReadWholeFile(const std::string& path) {
  TFileReader reader(path, false);
  std::string data;
  int64_t size = reader.Size();
  if (size > 0) data.reserve(static_cast<size_t>(size));
  char buffer[1 << 16];
  while (size_t got = reader.Read(buffer, sizeof buffer)) data.append(buffer, got);
  return data;
}

bool WriteWholeFile(const std::string& path, std::string_view data) {
  std::string failure;
  return WriteWholeFile(path, data, failure);
}

namespace {

// Why a whole-file save of Path failed, found by looking at what stands there
// afterwards: the save itself tidies up, which leaves no reliable error code.
std::string SaveFailure(const std::string& path) {
  const std::wstring target = LongPath(path);
  if (target.empty()) return win32::ErrorText(ERROR_INVALID_NAME);
  const DWORD attributes = Attributes(target);
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return PlatformText("a folder has this name");
    if (attributes & FILE_ATTRIBUTE_READONLY) return PlatformText("the file is read-only");
    // Another process that holds the file open without sharing it.
    THandle file(CreateFileW(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.Valid()) return win32::LastErrorText();
  }
  // The folder, which must take the temporary file.
  std::wstring temp;
  THandle probe(NewTempFileIn(FolderOf(target), temp));
  if (!probe.Valid()) return win32::LastErrorText();
  probe.Reset();
  RemoveFile(temp);
  return PlatformText("the system did not replace the file");
}

}  // namespace

bool WriteWholeFile(const std::string& path, std::string_view data, std::string& failure) {
  failure.clear();
  std::string detail;
  if (ReplaceFileContent(
          path, [&](HANDLE out) { return WriteAll(out, data.data(), data.size()); }, TPlacing::AnyFile,
          nullptr, &detail))
    return true;
  // A save that left nothing under the name says where the two contents are;
  // every other failure is told by what stands at the name now.
  const std::wstring target = LongPath(path);
  const bool gone = !target.empty() && Attributes(target) == INVALID_FILE_ATTRIBUTES;
  failure = gone && !detail.empty() ? detail : SaveFailure(path);
  return false;
}

struct TFileReader::Impl {
  THandle File;
  std::string Path;
};

TFileReader::TFileReader(const std::string& path, bool denyShare) : Impl_(new Impl) {
  Impl_->Path = path;
  DWORD share = denyShare ? 0 : FILE_SHARE_READ | FILE_SHARE_WRITE;
  std::wstring file = LongPath(path);
  if (!file.empty())
    Impl_->File.Reset(CreateFileW(file.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!Impl_->File.Valid())
    throw EFOpenError("Unable to open file \"" + path + "\"");
}

TFileReader::~TFileReader() = default;

size_t TFileReader::Read(void* buffer, size_t count) {
  DWORD chunk = static_cast<DWORD>(std::min<size_t>(count, 1u << 30));
  DWORD got = 0;
  if (!ReadFile(Impl_->File.Get(), buffer, chunk, &got, nullptr))
    throw EReadError("Cannot read file \"" + Impl_->Path + "\"");
  return got;
}

int64_t TFileReader::Size() const {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(Impl_->File.Get(), &size)) return 0;
  return size.QuadPart;
}

int FindFirst(const std::string& pathAndMask, int32_t attr, TSearchRec& rec) {
  FindClose(rec);
  rec.Failure.clear();
  auto search = std::make_shared<TSearch>();
  search->Entries = ListFolder(ExtractFilePath(pathAndMask), ExtractFileName(pathAndMask), attr,
                               rec.Failure);
  if (!rec.Failure.empty()) return ERROR_CANT_ACCESS_FILE;
  if (search->Entries.empty()) return ERROR_FILE_NOT_FOUND;
  Deliver(*search, rec);
  rec.FindHandle = search;
  return 0;
}

int FindNext(TSearchRec& rec) {
  auto* search = static_cast<TSearch*>(rec.FindHandle.get());
  if (!search || search->Next >= search->Entries.size()) return kNoMoreFiles;
  Deliver(*search, rec);
  return 0;
}

void FindClose(TSearchRec& rec) { rec.FindHandle.reset(); }

// FindFirstFileExW tells every entry's kind.
void SetListingKindsUnknown(bool) {}

std::string ToNativePath(const std::string& path) { return path; }

std::string FromNativePath(const std::string& nativePath) {
  if (nativePath.empty() || nativePath[0] != '/') return nativePath;
  std::string path = "Z:" + nativePath;
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

}  // namespace kiln
