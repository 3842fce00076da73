#pragma once
// The file system, taking the suite's Windows-form paths (byte strings in the
// system's ANSI code page). On POSIX, drive Z: is the root of the file system;
// "\" and "/" both separate; a path without a drive is relative to the current
// folder (a leading "\" means the root of the current drive, Z:); no other drive
// exists.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "RtlStrings.h"

namespace kiln {

// Attribute bits of a find record and of FileGetAttr.
constexpr int32_t faReadOnly = 0x01;
constexpr int32_t faHidden = 0x02;
constexpr int32_t faSysFile = 0x04;
constexpr int32_t faVolumeId = 0x08;
constexpr int32_t faDirectory = 0x10;
constexpr int32_t faArchive = 0x20;
constexpr int32_t faNormal = 0x80;
constexpr int32_t faAnyFile = 0x3F;

bool FileExists(const std::string& path);       // an existing file, not a folder
bool DirectoryExists(const std::string& path);  // an existing folder
bool CreateDir(const std::string& path);        // one level
bool ForceDirectories(const std::string& path); // every missing level; true when it exists afterwards
// The same; after a failure Failure names the level that could not be made and
// the system's reason.
bool ForceDirectories(const std::string& path, std::string& failure);
bool DeleteFile(const std::string& path);       // a file only
// The same; after a failure Failure is the system's reason.
bool DeleteFile(const std::string& path, std::string& failure);
bool RemoveDir(const std::string& path);        // an empty folder
// Deletes everything inside the folder, and the folder itself unless OnlyChildren.
// True when everything asked for is gone.
bool DeleteDirectory(const std::string& path, bool onlyChildren);
// Copies the content into a new file Dest (replacing one that exists). The copy's
// time stamp is the time of copying. False when the source cannot be read, the
// target cannot be written, or the copy's length is not the size the source
// had when it was opened (it changed meanwhile); a failed copy leaves no
// partial target.
bool CopyFile(const std::string& source, const std::string& dest);
// CopyFile into a file Dest that does not exist yet: Dest is created
// exclusively, so nothing there is replaced, not even a file made there while
// the copy ran. False with Exists set when an entry Dest exists (nothing of
// the copy is then left), false without it when the source cannot be read or
// the target cannot be written (no target is left).
bool CopyFileToNew(const std::string& source, const std::string& dest, bool& exists);
// Renames or moves a file, replacing an existing target.
bool RenameFile(const std::string& oldName, const std::string& newName);
// Attribute bits of the entry, -1 when it does not exist.
int32_t FileGetAttr(const std::string& path);
// Sets the attribute bits of an entry; 0 on success, an error code otherwise.
// POSIX keeps only the read-only bit (the write permission); hidden comes from
// the name there.
int FileSetAttr(const std::string& path, int32_t attr);
// The current folder, in Windows form, without a final backslash (except a root
// "Z:\"). Windows: raises EUnheldText when the ANSI code page cannot hold it exactly.
std::string GetCurrentDir();
bool SetCurrentDir(const std::string& path);

// Whole files. ReadWholeFile raises EFOpenError when the file cannot be opened
// and EReadError when reading fails.
std::string ReadWholeFile(const std::string& path);
// Writes the bytes to a temporary file in the same folder and then replaces
// Path with it, so a failed write leaves an earlier file of that name as it was.
// False when it could not be written. Creates no folders.
bool WriteWholeFile(const std::string& path, std::string_view data);
// The same; after a failure Failure says why: the file is read-only, a folder
// has its name, a network path is not available, or the system's reason. When
// the earlier file could be put back under its name neither, the reason names
// the files that now hold the new and the old content.
bool WriteWholeFile(const std::string& path, std::string_view data, std::string& failure);

// A file opened for reading. DenyShare: no other opener may share it (Windows
// share mode 0; nothing on POSIX). Raises EFOpenError naming the file when it
// cannot be opened.
class TFileReader {
 public:
  TFileReader(const std::string& path, bool denyShare);
  ~TFileReader();
  TFileReader(const TFileReader&) = delete;
  TFileReader& operator=(const TFileReader&) = delete;
  // Reads up to Count bytes; 0 at the end. Raises EReadError on failure.
  size_t Read(void* buffer, size_t count);
  int64_t Size() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> Impl_;
};

// An exclusive lock of one path among processes, held for the object's
// lifetime: a second lock of the path waits until the first is released. The
// lock is a file of that name, made when missing and removed on release.
// Locked() is false when the file cannot be made (a missing or closed folder);
// nothing is then held.
class TFileLock {
 public:
  explicit TFileLock(const std::string& path);
  ~TFileLock();
  TFileLock(const TFileLock&) = delete;
  TFileLock& operator=(const TFileLock&) = delete;
  bool Locked() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> Impl_;
};

// A directory search. Entries come in NTFS order (names compared by their
// upper-cased bytes) on every backend; "." and ".." are delivered as on Windows
// (not in a root folder). An entry is delivered when it matches the mask and
// carries none of the bits hidden, system, volume label and directory that Attr
// lacks. A name beginning with "." is hidden on POSIX; a file without write
// permission is read-only.
struct TSearchRec {
  std::string Name;
  int32_t Attr = 0;
  int64_t Size = 0;
  // Why the last FindFirst/FindNext of this search returned non-zero, when the
  // reason was more than a missing folder or the end of the listing: a folder
  // that exists but cannot be listed, or an entry whose name the ANSI code page
  // cannot hold exactly. Names the folder (and the entry) and the reason;
  // empty otherwise. Characters the code page cannot hold are shown as <U+XXXX>.
  std::string Failure;
  // The running search; shared by copies of the record.
  std::shared_ptr<void> FindHandle;
};

// 0 when an entry was found, non-zero otherwise (then nothing is to be closed).
int FindFirst(const std::string& pathAndMask, int32_t attr, TSearchRec& rec);
// FindFirst for a caller that needs only each entry's name and kind: Attr has
// the directory and hidden bits but may lack the read-only bit, and Size may be
// 0, where those would cost a look at every entry (POSIX). FindNext and
// FindClose go on as after FindFirst.
int FindFirstKinds(const std::string& pathAndMask, int32_t attr, TSearchRec& rec);
// A test switch: listings act as on a file system that tells no entry's kind
// (POSIX: every d_type DT_UNKNOWN), so the kind of each entry is looked up on
// its own. Windows listings always tell kinds; there it changes nothing.
void SetListingKindsUnknown(bool unknown);
int FindNext(TSearchRec& rec);
void FindClose(TSearchRec& rec);

// The identity of the file or folder that Path reaches (links followed): device
// and inode on POSIX, volume serial number and file index on Windows. False when
// it cannot be read.
struct TFileIdentity {
  uint64_t Volume = 0;
  uint64_t Index = 0;
  bool operator==(const TFileIdentity&) const = default;
};
bool GetFileIdentity(const std::string& path, TFileIdentity& identity);

// Whether two file names that differ only in letter case name different files:
// true on POSIX, false on Windows.
bool FileNamesCaseSensitive();

// The bytes that begin a character of two bytes in the ANSI code page (code
// pages 932, 936, 949 and 950); none in a single-byte code page or in UTF-8.
TLeadBytes AnsiLeadBytes();

// A file name with every letter in the one case that the file system's
// case-insensitive comparison gives it, for every letter of the ANSI code page
// (Windows: the system's own ordinal comparison ignoring case; POSIX: Unicode's
// upper case of the code page's characters, ASCII letters kept among
// themselves as on Windows). A character of two bytes is folded as one
// character (a full-width, Greek or Cyrillic letter of code page 932 becomes
// its upper-case letter) and its trail byte is never folded on its own: the
// trail byte 0x61 of \x83\x61 stays. Bytes that are no character of their own
// (UTF-8 sequences) are kept as they are, ASCII letters folded.
std::string FoldFileNameCase(std::string_view name);
// Whether two names differ at most in the case of their letters, as the file
// system compares names where case does not count.
bool SameFileNameIgnoringCase(std::string_view a, std::string_view b);
// Windows wildcard match of a file name against a mask of "*" and "?", the
// letters compared as SameFileNameIgnoringCase does: the searches' rule. "?"
// stands for one character, both bytes of a double-byte one.
bool MatchesFileMask(std::string_view name, std::string_view mask);

// The rules every backend's search applies (shared code):
// whether an entry with EntryAttr is delivered to a search with SearchAttr,
bool SearchAttrAccepts(int32_t entryAttr, int32_t searchAttr);
// and the NTFS order of two names (upper-cased bytes, then the bytes themselves).
bool NtfsOrderLess(std::string_view a, std::string_view b);

// The root of a path that begins with two backslashes: the server and share
// of a network path (\\server\share, \\?\UNC\server\share) or the first
// component of a long-form path (\\?\C:); the whole path when it ends before
// the root does. Such a root is never climbed above, and a path below another
// root has no relative form from it. Empty for every other path.
std::string_view DoubleBackslashRoot(std::string_view path);
// Whether the path is a network path: \\server\share... or \\?\UNC\server\share...
bool IsNetworkPath(std::string_view path);

// The native form of a Windows-form path (POSIX: Z:\a\b gives /a/b), for handing
// paths to external programs and libraries. On Windows the path itself. POSIX: a
// path on another drive, or a network path, does not exist and gives ""; the
// long form of a drive path (\\?\Z:\a) names what the drive path names.
std::string ToNativePath(const std::string& path);
// The Windows form of a native path (POSIX: /a/b gives Z:\a\b). On Windows a path
// that begins with "/" is a path of the build host seen through Wine's drive Z:
// (/a/b gives Z:\a\b); any other path is returned as it is.
std::string FromNativePath(const std::string& nativePath);

}  // namespace kiln
