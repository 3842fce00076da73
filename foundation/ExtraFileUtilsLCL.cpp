#include "ExtraFileUtilsLCL.h"

#include <string_view>

#include "Environment.h"
#include "ExtraFunctionsLcl.h"
#include "RtlStrings.h"
#include "TranslManager.h"

namespace kiln {

namespace {

constexpr int32_t kDirectoryBit = faDirectory;
// Read-only, hidden, system, volume label and archive: every bit but the directory's.
constexpr int32_t kOtherKindBits = faReadOnly | faHidden | faSysFile | faVolumeId | faArchive;

bool IsDotEntry(const std::string& name) { return name == "." || name == ".."; }

bool StartsWithAscii(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && SameTextAscii(text.substr(0, prefix.size()), prefix);
}

// Two file names the same by the platform's rule of letter case.
bool SameFileName(std::string_view a, std::string_view b) {
  return FileNamesCaseSensitive() ? a == b : SameTextAscii(a, b);
}

// Path is Folder itself or lies below it, by the text of the two paths.
bool IsSameOrBelow(const std::string& folder, const std::string& path) {
  const std::string root = DelLastSlash(folder) + "\\";
  const std::string candidate = DelLastSlash(path) + "\\";
  return candidate.size() >= root.size() && SameFileName(std::string_view(candidate).substr(0, root.size()), root);
}

}  // namespace

// ---- TFileSystemElemInfo and its kinds ----

TFileSystemElemInfo::TFileSystemElemInfo(const std::string& filePath) : FullPath(filePath) {}

TFileSystemElemInfo::TFileSystemElemInfo(const std::string& filePath, const TSearchRec& searchInfo)
    : FullPath(AppendPathDelim(filePath) + searchInfo.Name), SearchRec(searchInfo) {
  // The element keeps the entry's data, not the running search.
  SearchRec.FindHandle.reset();
}

TFileSystemElemInfo::~TFileSystemElemInfo() = default;

std::string TFileSystemElemInfo::Name() const {
  return SearchRec.Name.empty() ? ExtractFileName(FullPath) : SearchRec.Name;
}

int32_t TFileSystemElemInfo::Attributes() const {
  if (SearchRec.Name.empty()) return INVALID_SYSFILE_ATTR;
  // The walk lists names and kinds only; the read-only bit is looked up when
  // someone asks for it.
  const int32_t now = FileGetAttr(FullPath);
  return now == -1 ? SearchRec.Attr : SearchRec.Attr | (now & faReadOnly);
}

bool TFileSystemElemInfo::ListedAsFolder() const { return IsDirectory(SearchRec.Attr); }

bool TFileInfo::Exists() const { return FileExists(FullPath); }

bool TFileInfo::CopyTo(const std::string& path, bool overwriteExists) {
  // Into a folder that does not hold the name yet (a fresh copy) the file is
  // created there at once; only a name that exists needs the rules below.
  bool exists = false;
  if (CopyFileToNew(FullPath, path, exists)) return true;
  if (!exists) return false;
  if (FileExists(path)) {
    if (!overwriteExists) return true;
    if (!DeleteFile(path)) return false;
  }
  return CopyFile(FullPath, path);
}

bool TFileInfo::Delete() { return FileExists(FullPath) && DeleteFile(FullPath); }

bool TDirectoryInfo::Exists() const { return DirectoryExists(FullPath); }

bool TDirectoryInfo::CopyTo(const std::string& path, bool overwriteExists) {
  return CopyDirectory(FullPath, path, overwriteExists, true);
}

bool TDirectoryInfo::Delete() { return DeleteDirectory(FullPath, false); }

// ---- TFileSystemIterator ----

TFileSystemIterator::TFileSystemIterator(const std::string& folderPath, bool onlyFiles)
    : TFileSystemIterator(folderPath, "*", onlyFiles) {}

TFileSystemIterator::TFileSystemIterator(const std::string& folderPath,
                                         const std::string& searchMask, bool onlyFiles)
    : TFileSystemIterator(folderPath, searchMask, onlyFiles ? 47 : 63) {}

TFileSystemIterator::TFileSystemIterator(const std::string& folderPath,
                                         const std::string& searchMask, int32_t attrPredicat)
    : SearchAttr(attrPredicat), Folder(folderPath) {
  // Every entry is asked for, hidden and system ones included; SearchAttr picks.
  Open_ = FindFirstKinds(AppendPathDelim(Folder) + searchMask, faAnyFile, SearchInfo) == 0;
  HasEntry_ = Open_;
  if (!Open_) Failure = SearchInfo.Failure;
}

TFileSystemIterator::~TFileSystemIterator() {
  if (Open_) FindClose(SearchInfo);
}

bool TFileSystemIterator::Next() {
  while (HasEntry_) {
    // SearchInfo holds the entry to look at; fetch its successor for the next round.
    const TSearchRec entry = SearchInfo;
    HasEntry_ = FindNext(SearchInfo) == 0;
    if (!HasEntry_) Failure = SearchInfo.Failure;
    if (IsDotEntry(entry.Name)) continue;
    const bool isDir = IsDirectory(entry.Attr);
    const bool wanted = isDir ? (SearchAttr & kDirectoryBit) != 0 : (SearchAttr & kOtherKindBits) != 0;
    if (!wanted) continue;
    if (isDir)
      Current = std::make_unique<TDirectoryInfo>(Folder, entry);
    else
      Current = std::make_unique<TFileInfo>(Folder, entry);
    return true;
  }
  return false;
}

// ---- Copying ----

namespace {

// Why Folder could not be made: a file that stands where it or a folder above
// it goes, else the system's reason.
std::string CannotCreateFolder(const std::string& folder, const std::string& systemReason) {
  std::string level = DelLastSlash(folder);
  while (!level.empty() && !DirectoryExists(level)) {
    if (FileExists(level))
      return _("Can't create folder ") + folder + _(": a file stands in its way: ") + level;
    const std::string parent = ChompPathDelim(ExtractFilePath(level));
    if (parent == level) break;
    level = parent;
  }
  return _("Can't create folder ") + folder + ": " + systemReason;
}

bool CopyTree(const std::string& sourceDir, const std::string& destDir, bool overwriteExists, bool recursive,
              TWalkedFolders& walked, std::string& failure) {
  if (!DirectoryExists(sourceDir)) {
    failure = _("Folder ") + sourceDir + _(" is not there");
    return false;
  }
  const TWalkedFolders::TStep step(walked, sourceDir, failure);
  if (!step.Entered()) return false;
  if (!DirectoryExists(destDir) && !ForceDirectories(destDir, failure)) {
    failure = CannotCreateFolder(destDir, failure);
    return false;
  }
  TFileSystemIterator it(sourceDir, !recursive);
  while (it.Next()) {
    const std::string target = AppendPathDelim(destDir) + it.Current->Name();
    // A folder copies itself recursively, as TDirectoryInfo.CopyTo does, on
    // the same path of folders.
    if (it.Current->ListedAsFolder()) {
      if (!CopyTree(it.Current->FullPath, target, overwriteExists, true, walked, failure)) return false;
    } else if (!it.Current->CopyTo(target, overwriteExists)) {
      failure = _("Can't copy file ") + it.Current->FullPath + _(" to ") + target;
      return false;
    }
  }
  failure = it.Failure;
  return failure.empty();
}

}  // namespace

TWalkedFolders::TStep::TStep(TWalkedFolders& walked, const std::string& folder, std::string& failure)
    : Walked_(walked) {
  TFolder entered;
  entered.Known = GetFileIdentity(folder, entered.Identity);
  entered.Path = folder;
  if (entered.Known)
    for (const TFolder& above : walked.Path_)
      if (above.Known && above.Identity == entered.Identity) {
        failure = _("Link loop: folder ") + folder + _(" leads back to ") + above.Path;
        return;
      }
  walked.Path_.push_back(std::move(entered));
  Entered_ = true;
}

TWalkedFolders::TStep::~TStep() {
  if (Entered_) Walked_.Path_.pop_back();
}

bool CopyDirectory(const std::string& sourceDir, const std::string& destDir, bool overwriteExists,
                   bool recursive) {
  std::string failure;
  return CopyDirectory(sourceDir, destDir, overwriteExists, recursive, failure);
}

bool CopyDirectory(const std::string& sourceDir, const std::string& destDir, bool overwriteExists,
                   bool recursive, std::string& failure) {
  failure.clear();
  if (!DirectoryExists(sourceDir)) {
    failure = _("Folder ") + sourceDir + _(" is not there");
    return false;
  }
  // A target that is the source or lies inside it would overwrite the files
  // being copied or meet the copy being made: refused before anything is made.
  if (IsSameOrBelow(sourceDir, destDir)) {
    failure = _("Folder ") + destDir + _(" lies inside ") + sourceDir;
    return false;
  }
  TWalkedFolders walked;
  return CopyTree(sourceDir, destDir, overwriteExists, recursive, walked, failure);
}

namespace {

// The first entry of Folder, in listing order, that a deletion left: a file,
// or the deepest folder on the way to it.
std::string WhatStayed(const std::string& folder, TWalkedFolders& walked) {
  std::string failure;
  const TWalkedFolders::TStep step(walked, folder, failure);
  if (!step.Entered()) return failure;
  TFileSystemIterator it(folder, false);
  if (it.Next()) {
    if (it.Current->ListedAsFolder()) return WhatStayed(it.Current->FullPath, walked);
    return _("Can't delete file ") + it.Current->FullPath;
  }
  if (!it.Failure.empty()) return it.Failure;
  return _("Can't delete folder ") + folder;
}

}  // namespace

bool DeleteDirectory(const std::string& path, bool onlyChildren, std::string& failure) {
  failure.clear();
  if (kiln::DeleteDirectory(path, onlyChildren)) return true;
  TWalkedFolders walked;
  failure = WhatStayed(path, walked);
  return false;
}

bool IsDirectory(const std::string& path) {
  const int32_t attr = FileGetAttr(path);
  return attr != -1 && IsDirectory(attr);
}

bool IsDirectory(int32_t attr) { return (attr & kDirectoryBit) != 0; }

// ---- Paths ----

bool IsLocalPath(const std::string& pathStr) { return !pathStr.empty() && pathStr[0] == '.'; }

bool IsGlobalPath(const std::string& pathStr) {
  if (pathStr.size() >= 3 && pathStr[1] == ':' && pathStr[2] == '\\') return true;
  // A network path (\\server\share) and the long forms (\\?\C:\, \\?\UNC\)
  // name their place on their own, as a drive path does.
  return !DoubleBackslashRoot(pathStr).empty();
}

std::string FixLocalPath(const std::string& pathStr) {
  if (IsLocalPath(pathStr)) return pathStr;
  if (!pathStr.empty() && pathStr[0] == '\\') return "." + pathStr;
  return ".\\" + pathStr;
}

std::string ResolveLocalPath(const std::string& localPath, const std::string& globalPath) {
  std::string result = DelLastSlash(globalPath);
  if (IsGlobalPath(localPath)) return localPath;
  // ".." stops at the share of a network folder (or the drive of a long-form
  // one), as the system's own resolving does: above it lies no folder.
  const size_t rootLength = DoubleBackslashRoot(result).size();
  const std::string local = FixLocalPath(localPath);
  std::string_view rest = local;
  while (!rest.empty()) {
    const std::string_view component = ParseView(rest, "\\");
    if (component.empty() || component == ".") continue;
    if (component == "..") {
      // Drops the last component; empties a result without "\".
      if (result.size() > rootLength) ParseTail(result, "\\");
      continue;
    }
    result.append("\\").append(component);
  }
  if (HasLastSlash(localPath)) result.append("\\");
  return result;
}

std::string GetLocalPath(const std::string& globalRoot, const std::string& fullPath) {
  const std::string root = DelLastSlash(globalRoot);
  const std::string full = DelLastSlash(fullPath);
  if (SameTextAscii(full, root)) return ".\\";
  if (StartsWithAscii(fullPath, root + "\\"))
    return ".\\" + fullPath.substr(AddLastSlash(globalRoot).size());

  std::string_view rootFirst = globalRoot;
  std::string_view fullFirst = fullPath;
  if (!SameTextAscii(ParseView(rootFirst, "\\"), ParseView(fullFirst, "\\"))) return fullPath;
  // Network paths and long forms: another server, share or volume has no
  // relative form either (the first components are both empty there).
  if (!SameTextAscii(DoubleBackslashRoot(globalRoot), DoubleBackslashRoot(fullPath))) return fullPath;

  // Walk both paths component by component while they agree.
  std::string_view rootRest = root;
  std::string_view fullRest = full;
  while (!rootRest.empty() || !fullRest.empty()) {
    std::string_view r = rootRest;
    std::string_view f = fullRest;
    if (!SameTextAscii(ParseView(r, "\\"), ParseView(f, "\\"))) break;
    rootRest = r;
    fullRest = f;
  }
  std::string result;
  while (!rootRest.empty())
    if (!ParseView(rootRest, "\\").empty()) result.append("..\\");
  result.append(fullRest);
  return result;
}

bool IsDirsChild(const std::string& dirName, const std::string& childName) {
  const std::string local = GetLocalPath(dirName, childName);
  return local.size() >= 2 && local[0] == '.' && local[1] == '\\';
}

int64_t GetFileSize(const std::string& fileName) {
  if (!FileExists(fileName)) return 0;
  TFileReader reader(fileName, /*denyShare=*/true);
  return reader.Size();
}

namespace {

int32_t CountEntries(const std::string& dirName, bool recursive, TWalkedFolders& walked) {
  std::string loop;
  const TWalkedFolders::TStep step(walked, dirName, loop);
  if (!step.Entered()) return 0;  // the scan that follows the count reports the loop
  const std::string folder = AddLastSlash(dirName);
  int32_t count = 0;
  TSearchRec rec;
  // The directory bit alone: plain files and folders, nothing hidden, system or volume label.
  if (FindFirstKinds(folder + "*", faDirectory, rec) != 0) return 0;
  do {
    if (IsDotEntry(rec.Name)) continue;
    ++count;
    if (recursive && IsDirectory(rec.Attr)) count += CountEntries(folder + rec.Name, true, walked);
  } while (FindNext(rec) == 0);
  FindClose(rec);
  return count;
}

}  // namespace

int32_t GetFilesNumber(const std::string& dirName, bool recursive) {
  TWalkedFolders walked;
  return CountEntries(dirName, recursive, walked);
}

std::string GetFileNameWithoutExtension(const std::string& path) {
  std::string name = ExtractFileName(path);
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.erase(dot);
  return name;
}

bool HasLastSlash(std::string_view str) {
  if (str.empty() || str.back() != '\\') return false;
  // After a byte below 0x80 (no lead byte in any code page) it is one.
  if (str.size() < 2 || static_cast<unsigned char>(str[str.size() - 2]) < 0x80) return true;
  const TLeadBytes leadBytes = AnsiLeadBytes();
  size_t last = 0;
  for (size_t at = 0; at < str.size(); at += CharacterLength(str, at, leadBytes)) last = at;
  return last == str.size() - 1;
}

std::string AddLastSlash(const std::string& str) { return HasLastSlash(str) ? str : str + "\\"; }

std::string DelLastSlash(const std::string& str) {
  return HasLastSlash(str) ? str.substr(0, str.size() - 1) : str;
}

TTempFolder::TTempFolder(const std::string& name)
    : Path(AppendPathDelim(GetTempDir()) + CreateGuidString() + "\\"), Name(name) {
  ForceDirectories(Path + Name);  // a failure shows when the folder is used
}

TTempFolder::~TTempFolder() { DeleteDirectory(Path, false); }

std::string TTempFolder::GetTempPath() const { return AppendPathDelim(Path + Name); }

std::string AddDefaultExtension(const std::string& fileName, const std::string& ext) {
  return ExtractFileExt(fileName).empty() ? fileName + ext : fileName;
}

}  // namespace kiln
