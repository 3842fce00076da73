#include "WinApi.h"

#include <algorithm>
#include <vector>

#include "FileSystem.h"
#include "PlatformErrors.h"
#include "RtlStrings.h"

namespace kiln {
namespace {

using win32::THandle;

DWORD Attributes(const std::string& path) { return GetFileAttributesA(path.c_str()); }

// The folder part of a path for creating a file beside it ("." for a bare name).
std::string FolderOf(const std::string& path) {
  std::string folder = ExtractFilePath(path);
  return folder.empty() ? std::string(".") : folder;
}

// A new empty file in Folder whose name no other file has; "" when none can be made.
std::string NewTempFileIn(const std::string& folder) {
  char name[MAX_PATH];
  if (GetTempFileNameA(folder.c_str(), "kw", 0, name) == 0) return {};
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

// Windows refuses to replace a read-only file; Wine's MoveFileEx would replace it,
// so the rule is checked before.
bool IsReadOnly(const std::string& path) {
  DWORD a = Attributes(path);
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_READONLY);
}

// Fills a temporary file beside Path by Fill(handle) and puts it in Path's place,
// so an earlier file of that name stays as it was when anything fails.
// The new content reaches the disk before it replaces an earlier file, so that
// not even a crash loses that file; a new name has nothing to lose, and waiting
// for the disk there would make copying a large tree slow.
template <typename FillFunction>
bool ReplaceFileContent(const std::string& path, FillFunction fill) {
  if (IsReadOnly(path)) return false;
  const bool replacing = Attributes(path) != INVALID_FILE_ATTRIBUTES;
  std::string temp = NewTempFileIn(FolderOf(path));
  if (temp.empty()) return false;
  bool ok;
  {
    THandle file(CreateFileA(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr));
    ok = file.Valid() && fill(file.Get()) && (!replacing || FlushFileBuffers(file.Get()));
  }
  ok = ok && MoveFileExA(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);
  if (!ok) ::DeleteFileA(temp.c_str());
  return ok;
}

bool IsDriveRoot(const std::string& folder) {
  char full[MAX_PATH];
  DWORD n = GetFullPathNameA(folder.c_str(), MAX_PATH, full, nullptr);
  if (n == 0 || n >= MAX_PATH) return false;
  std::string f(full, n);
  if (f.size() == 3 && f[1] == ':' && (f[2] == '\\' || f[2] == '/')) return true;
  // \\server\share\ is the root of a network share.
  if (f.size() > 2 && f[0] == '\\' && f[1] == '\\') {
    std::string rest = ChompPathDelim(f.substr(2));
    return std::count(rest.begin(), rest.end(), '\\') == 1;
  }
  return false;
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

// Every entry of Folder that matches Mask and the attribute rule, in NTFS order:
// "." and ".." first, then the names by their upper-cased bytes.
std::vector<TFoundEntry> ListFolder(const std::string& folder, const std::string& mask,
                                    int32_t attr) {
  std::vector<TFoundEntry> dots, names;
  WIN32_FIND_DATAA data;
  HANDLE h = FindFirstFileA((folder + "*").c_str(), &data);
  if (h == INVALID_HANDLE_VALUE) return {};
  bool root = IsDriveRoot(folder.empty() ? std::string(".") : folder);
  do {
    std::string name = data.cFileName;
    bool dot = name == "." || name == "..";
    if (dot && root) continue;
    int32_t entryAttr = static_cast<int32_t>(data.dwFileAttributes);
    if (!SearchAttrAccepts(entryAttr, attr) || !MatchesMask(name, mask)) continue;
    int64_t size = (static_cast<int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    (dot ? dots : names).push_back({name, entryAttr, size});
  } while (FindNextFileA(h, &data));
  ::FindClose(h);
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

}  // namespace

bool FileExists(const std::string& path) {
  DWORD a = Attributes(path);
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool DirectoryExists(const std::string& path) {
  DWORD a = Attributes(path);
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool CreateDir(const std::string& path) { return CreateDirectoryA(path.c_str(), nullptr); }

bool ForceDirectories(const std::string& path) {
  std::string dir = ChompPathDelim(path);
  if (dir.empty()) return false;
  if (DirectoryExists(dir)) return true;
  std::string parent = ExtractFilePath(dir);
  // "C:" and "\\server\share" have no parent to create.
  if (!parent.empty() && parent != dir && ChompPathDelim(parent) != dir &&
      !DirectoryExists(parent) && !ForceDirectories(parent))
    return false;
  return CreateDirectoryA(dir.c_str(), nullptr) || DirectoryExists(dir);
}

bool DeleteFile(const std::string& path) { return ::DeleteFileA(path.c_str()); }

bool RemoveDir(const std::string& path) { return RemoveDirectoryA(path.c_str()); }

bool DeleteDirectory(const std::string& path, bool onlyChildren) {
  std::string folder = AppendPathDelim(path);
  if (!DirectoryExists(folder)) return false;
  bool ok = true;
  WIN32_FIND_DATAA data;
  HANDLE h = FindFirstFileA((folder + "*").c_str(), &data);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      std::string name = data.cFileName;
      if (name == "." || name == "..") continue;
      std::string child = folder + name;
      if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        ok = ::DeleteFileA(child.c_str()) && ok;
      else if (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
        ok = RemoveDirectoryA(child.c_str()) && ok;  // a link: its target is not ours
      else
        ok = DeleteDirectory(child, false) && ok;
    } while (FindNextFileA(h, &data));
    ::FindClose(h);
  }
  if (!onlyChildren) ok = RemoveDirectoryA(ChompPathDelim(folder).c_str()) && ok;
  return ok;
}

bool CopyFile(const std::string& source, const std::string& dest) {
  THandle in(CreateFileA(source.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!in.Valid()) return false;
  return ReplaceFileContent(dest, [&](HANDLE out) {
    std::vector<char> buffer(1 << 16);
    for (;;) {
      DWORD got = 0;
      if (!ReadFile(in.Get(), buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr))
        return false;
      if (got == 0) return true;
      if (!WriteAll(out, buffer.data(), got)) return false;
    }
  });
}

bool RenameFile(const std::string& oldName, const std::string& newName) {
  if (IsReadOnly(newName)) return false;
  return MoveFileExA(oldName.c_str(), newName.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED);
}

int32_t FileGetAttr(const std::string& path) {
  DWORD a = Attributes(path);
  return a == INVALID_FILE_ATTRIBUTES ? -1 : static_cast<int32_t>(a);
}

int FileSetAttr(const std::string& path, int32_t attr) {
  // The directory bit is the entry's kind, not an attribute that can be set.
  DWORD bits = static_cast<DWORD>(attr) & ~static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY);
  if (SetFileAttributesA(path.c_str(), bits != 0 ? bits : FILE_ATTRIBUTE_NORMAL)) return 0;
  return static_cast<int>(GetLastError());
}

std::string GetCurrentDir() {
  DWORD n = GetCurrentDirectoryA(0, nullptr);
  std::string dir(n, '\0');
  n = GetCurrentDirectoryA(n, dir.data());
  dir.resize(n);
  return dir;
}

bool SetCurrentDir(const std::string& path) { return SetCurrentDirectoryA(path.c_str()); }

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
  return ReplaceFileContent(path,
                            [&](HANDLE out) { return WriteAll(out, data.data(), data.size()); });
}

struct TFileReader::Impl {
  THandle File;
  std::string Path;
};

TFileReader::TFileReader(const std::string& path, bool denyShare) : Impl_(new Impl) {
  Impl_->Path = path;
  DWORD share = denyShare ? 0 : FILE_SHARE_READ | FILE_SHARE_WRITE;
  Impl_->File.Reset(CreateFileA(path.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING,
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
  auto search = std::make_shared<TSearch>();
  search->Entries = ListFolder(ExtractFilePath(pathAndMask), ExtractFileName(pathAndMask), attr);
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

std::string ToNativePath(const std::string& path) { return path; }

std::string FromNativePath(const std::string& nativePath) {
  if (nativePath.empty() || nativePath[0] != '/') return nativePath;
  std::string path = "Z:" + nativePath;
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

}  // namespace kiln
