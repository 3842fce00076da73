#pragma once
// Path arithmetic on Windows paths (the backslash separates), folder walking
// and copying.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "FileSystem.h"

namespace kiln {

// The attribute value of something that does not exist.
constexpr int32_t INVALID_SYSFILE_ATTR = -1;

// An entry of the file system.
class TFileSystemElemInfo {
 public:
  std::string FullPath;

  // An element from a path alone: empty SearchRec.
  explicit TFileSystemElemInfo(const std::string& filePath);
  // An entry found in the folder FilePath: FullPath := AppendPathDelim(FilePath) + its name.
  TFileSystemElemInfo(const std::string& filePath, const TSearchRec& searchInfo);
  virtual ~TFileSystemElemInfo();

  // The name from SearchRec, else the file-name part of FullPath.
  virtual std::string Name() const;
  // INVALID_SYSFILE_ATTR for an element made from a path alone, else SearchRec's
  // bits with the entry's read-only bit.
  virtual int32_t Attributes() const;
  // Whether the listing gave the entry as a folder, without looking at it again.
  bool ListedAsFolder() const;
  virtual bool Exists() const = 0;
  virtual bool CopyTo(const std::string& path, bool overwriteExists) = 0;
  virtual bool Delete() = 0;

 protected:
  TSearchRec SearchRec;
};

// A file.
class TFileInfo : public TFileSystemElemInfo {
 public:
  using TFileSystemElemInfo::TFileSystemElemInfo;
  bool Exists() const override;
  // Copies the file to the file path Path. An existing target is kept (true)
  // without OverwriteExists, deleted first with it.
  bool CopyTo(const std::string& path, bool overwriteExists) override;
  // Deletes the file; false when it does not exist.
  bool Delete() override;
};

// A folder.
class TDirectoryInfo : public TFileSystemElemInfo {
 public:
  using TFileSystemElemInfo::TFileSystemElemInfo;
  bool Exists() const override;
  // CopyDirectory(FullPath, Path, OverwriteExists, true).
  bool CopyTo(const std::string& path, bool overwriteExists) override;
  // Removes the folder with everything in it.
  bool Delete() override;
};

// Walks the entries of one folder ("." and ".." left out), hidden and system
// entries included, in the order the platform delivers them.
class TFileSystemIterator {
 public:
  // The element of the entry the last successful Next found; owned here.
  std::unique_ptr<TFileSystemElemInfo> Current;
  // The kinds of entry wanted: folders when it has 0x10, every other entry
  // when it has one of the other five bits.
  int32_t SearchAttr = 0;

  // The mask "*"; OnlyFiles leaves folders out.
  TFileSystemIterator(const std::string& folderPath, bool onlyFiles);
  // SearchAttr := 47 when OnlyFiles, else 63.
  TFileSystemIterator(const std::string& folderPath, const std::string& searchMask, bool onlyFiles);
  TFileSystemIterator(const std::string& folderPath, const std::string& searchMask,
                      int32_t attrPredicat);
  ~TFileSystemIterator();
  TFileSystemIterator(const TFileSystemIterator&) = delete;
  TFileSystemIterator& operator=(const TFileSystemIterator&) = delete;

  // Moves to the next wanted entry; false when there is none (and from then on).
  bool Next();

  // Why the listing ended before its last entry (a folder that exists but
  // cannot be listed, a name that cannot be held); empty when it ended
  // normally or the folder is missing. Looked at once Next has returned false.
  std::string Failure;

 protected:
  TSearchRec SearchInfo;
  std::string Folder;

 private:
  bool HasEntry_ = false;  // SearchInfo holds an entry not yet looked at
  bool Open_ = false;      // the platform search is running
};

// The folders on the path of a walk, from its top folder down to the one being
// walked, known by their identity: a link that leads back to one of them is
// found before the walk follows it round until the path is too long.
class TWalkedFolders {
 public:
  // Enters Folder for the lifetime of the step. Entered() is false when Folder
  // is a folder already on the path; Failure then names the loop.
  class TStep {
   public:
    TStep(TWalkedFolders& walked, const std::string& folder, std::string& failure);
    ~TStep();
    TStep(const TStep&) = delete;
    TStep& operator=(const TStep&) = delete;
    bool Entered() const { return Entered_; }

   private:
    TWalkedFolders& Walked_;
    bool Entered_ = false;
  };

 private:
  struct TFolder {
    bool Known = false;  // the identity could be read
    TFileIdentity Identity;
    std::string Path;
  };
  std::vector<TFolder> Path_;
};

// Copies the entries of SourceDir into DestDir (sub-folders always recursively);
// false for a missing SourceDir or at the first copy that fails.
bool CopyDirectory(const std::string& sourceDir, const std::string& destDir, bool overwriteExists,
                   bool recursive);
// The same; after a failure Failure says why: the file that could not be
// copied, a folder that could not be listed, a link loop.
bool CopyDirectory(const std::string& sourceDir, const std::string& destDir, bool overwriteExists,
                   bool recursive, std::string& failure);
// Deletes everything inside Path, and Path itself unless OnlyChildren; after a
// failure Failure names what stayed: the first file or folder that could not
// be deleted, or a folder that could not be listed.
bool DeleteDirectory(const std::string& path, bool onlyChildren, std::string& failure);
// FileGetAttr(Path) is not -1 and has the directory bit.
bool IsDirectory(const std::string& path);
bool IsDirectory(int32_t attr);

// Not empty and begins with ".".
bool IsLocalPath(const std::string& pathStr);
// A whole path: the second and third characters ":\" (C:\...), or a network
// path or long form beginning with two backslashes (\\server\share, \\?\...).
bool IsGlobalPath(const std::string& pathStr);
// A local path unchanged; else "." + PathStr when it begins with "\", else ".\" + PathStr.
std::string FixLocalPath(const std::string& pathStr);
// LocalPath resolved against the folder GlobalPath (".." steps up, but not above
// the share of a network folder; "." and empty steps skipped). A whole LocalPath
// is returned unchanged.
std::string ResolveLocalPath(const std::string& localPath, const std::string& globalPath);
// FullPath written relative to the folder GlobalRoot (ASCII case ignored);
// unchanged when it lies on another drive, server, share or volume.
std::string GetLocalPath(const std::string& globalRoot, const std::string& fullPath);
// ChildName is DirName itself or lies below it.
bool IsDirsChild(const std::string& dirName, const std::string& childName);
// The file's size; 0 for a missing file. A file that cannot be opened raises EFOpenError.
int64_t GetFileSize(const std::string& fileName);
// The number of entries of DirName that are not hidden, system or volume labels.
// A folder that cannot be listed counts no further; one that leads back to a
// folder above it is counted but not entered.
int32_t GetFilesNumber(const std::string& dirName, bool recursive);
// The file-name part of Path cut before its last ".".
std::string GetFileNameWithoutExtension(const std::string& path);
// Whether Str ends with a backslash character: in a double-byte code page a
// trail byte 0x5C (code page 932's 表 is \x95\x5C) is no backslash.
bool HasLastSlash(std::string_view str);
// Str + "\" unless it ends with one; an empty text gives "\".
std::string AddLastSlash(const std::string& str);
// Str without one final backslash.
std::string DelLastSlash(const std::string& str);

// A uniquely named working folder in the system temporary folder: Path is the
// temporary folder, a new GUID in braces and a backslash; the folder Path + Name
// is created with its parents. Destroying it deletes Path with everything in it.
class TTempFolder {
 public:
  explicit TTempFolder(const std::string& name);
  virtual ~TTempFolder();
  TTempFolder(const TTempFolder&) = delete;
  TTempFolder& operator=(const TTempFolder&) = delete;
  // Path + Name with a final backslash.
  std::string GetTempPath() const;

  std::string Path;
  std::string Name;
};

// FileName + Ext when FileName's name part has no extension, else FileName.
std::string AddDefaultExtension(const std::string& fileName, const std::string& ext);

}  // namespace kiln
