#include "VersionCacheChanges.h"

#include <algorithm>
#include <cstdint>

#include "ExtraFileUtilsLCL.h"
#include "FileSystem.h"
#include "LCLFileInString.h"
#include "RtlStrings.h"
#include "TranslManager.h"
#include "VerInfoTxtFormat.h"

namespace kiln {

namespace {

// Two names the same by the file system's rule of letter case.
bool SameName(std::string_view a, std::string_view b) {
  return FileNamesCaseSensitive() ? a == b : SameFileNameIgnoringCase(a, b);
}

// Text without Head at its start, when it starts so.
bool CutHead(std::string_view& text, std::string_view head) {
  if (text.size() < head.size() || !SameName(text.substr(0, head.size()), head)) return false;
  text.remove_prefix(head.size());
  return true;
}

bool CutTail(std::string_view& text, std::string_view tail) {
  if (text.size() < tail.size() || !SameName(text.substr(text.size() - tail.size()), tail)) return false;
  text.remove_suffix(tail.size());
  return true;
}

bool AllDigits(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The number of an earlier copy set aside under Ending after the folder's
// name: 1 for ".old", N for ".oldN"; 0 for any other ending.
int64_t AsideNumber(std::string_view ending) {
  if (!CutHead(ending, ".old") || !AllDigits(ending)) return 0;
  if (ending.empty()) return 1;
  int64_t number = 0;
  for (const char c : ending) number = std::min<int64_t>(number * 10 + (c - '0'), INT32_MAX);
  return number;
}

// What follows a script's base name in the cache when a run left it: its
// staged name, or the name of its own that releases compiling in the cache
// gave it without cache writes.
bool IsScriptLeftoverEnding(std::string_view ending) {
  if (SameName(ending, ".new.iss")) return true;
  return CutHead(ending, TVersionCacheChanges::NOCACHEWRITE_MARK) && CutTail(ending, ".iss") && AllDigits(ending);
}

// What follows a script's base name when it was compiled beside the template.
bool IsCompiledScriptEnding(std::string_view ending) {
  return CutHead(ending, TVersionCacheChanges::COMPILED_SCRIPT_MARK) && CutTail(ending, ".iss") && AllDigits(ending);
}

// Whether Rest (a name after the project's "_") is the base name of a script
// of the version FnVersion followed by an ending that Ending accepts: the
// full install's (the version's own file-name form) or an update's (an
// earlier version's file-name form, "_to_", the version's own, and
// "_CumulateUpdate" for the cumulative one).
bool IsScriptOfVersion(std::string_view rest, const std::string& fnVersion, bool (*ending)(std::string_view)) {
  std::string_view own = rest;
  if (CutHead(own, fnVersion) && ending(own)) return true;
  for (size_t at = 0; at + 4 <= rest.size(); ++at) {
    if (!SameName(rest.substr(at, 4), "_to_")) continue;
    std::string_view tail = rest.substr(at + 4);
    if (!CutHead(tail, fnVersion)) continue;
    CutHead(tail, "_CumulateUpdate");
    TVerInfoTxtFormat earlier;
    if (ending(tail) && earlier.ReadFromFnString(std::string(rest.substr(0, at)))) return true;
  }
  return false;
}

// The names in Folder beginning with the project's name and "_" that Wanted
// accepts, in one order wherever the listing comes from.
template <typename FWanted>
std::vector<std::string> ProjectNames(const std::string& folder, const std::string& project, FWanted wanted) {
  std::vector<std::string> names;
  TSearchRec rec;
  if (FindFirst(AddLastSlash(folder) + project + "_*", faAnyFile, rec) == 0) {
    do {
      if (wanted(rec.Name)) names.push_back(rec.Name);
    } while (FindNext(rec) == 0);
    FindClose(rec);
  }
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) { return NtfsOrderLess(a, b); });
  return names;
}

}  // namespace

TVersionCacheChanges::TVersionCacheChanges(FPost post) : Post_(std::move(post)) {}

TVersionCacheChanges::~TVersionCacheChanges() {
  // Also on the way out of an error that escapes the run; a failure to say
  // what became of a staged file must not end the program.
  try {
    Discard();
  } catch (...) {
  }
}

std::string TVersionCacheChanges::StagedFileName(const std::string& fileName) {
  const std::string ext = ExtractFileExt(fileName);
  return fileName.substr(0, fileName.size() - ext.size()) + ".new" + ext;
}

std::string TVersionCacheChanges::StagedFolderName(const std::string& folder) {
  return ChompPathDelim(folder) + ".new";
}

void TVersionCacheChanges::AddFile(const std::string& fileName) { Files_.push_back(fileName); }

void TVersionCacheChanges::AddFolder(const std::string& folder) { Folder_ = ChompPathDelim(folder); }

bool TVersionCacheChanges::IsLeftoverName(std::string_view name, const std::string& project,
                                          const std::string& fnVersion) {
  std::string_view rest = name;
  if (!CutHead(rest, project + "_")) return false;
  std::string_view own = rest;
  if (CutHead(own, fnVersion) && (SameName(own, ".new") || SameName(own, ".new.flist") || AsideNumber(own) > 0))
    return true;
  return IsScriptOfVersion(rest, fnVersion, IsScriptLeftoverEnding);
}

bool TVersionCacheChanges::IsCompiledScriptName(std::string_view name, const std::string& project,
                                                const std::string& fnVersion) {
  std::string_view rest = name;
  return CutHead(rest, project + "_") && IsScriptOfVersion(rest, fnVersion, IsCompiledScriptEnding);
}

void TVersionCacheChanges::RemoveCompiledScripts(const std::string& folder, const std::string& project,
                                                 const std::string& fnVersion) {
  const std::string base = AddLastSlash(folder);
  // A folder of such a name is none of the run's: only files go.
  const std::vector<std::string> names = ProjectNames(folder, project, [&](const std::string& name) {
    return IsCompiledScriptName(name, project, fnVersion) && !DirectoryExists(base + name);
  });
  for (const std::string& name : names) RemoveLeftover(base + name);
}

void TVersionCacheChanges::RemoveLeftovers(const std::string& cacheDir, const std::string& project,
                                           const std::string& fnVersion) {
  const std::string cache = AddLastSlash(cacheDir);
  std::vector<std::string> names = ProjectNames(
      cacheDir, project, [&](const std::string& name) { return IsLeftoverName(name, project, fnVersion); });

  // Ended between its two renames, a run left the version without its folder:
  // the copy it set aside is the version's whole earlier copy, and goes back.
  const std::string folder = cache + project + "_" + fnVersion;
  if (!FileExists(folder) && !DirectoryExists(folder)) {
    auto last = names.end();
    int64_t lastNumber = 0;
    for (auto it = names.begin(); it != names.end(); ++it) {
      std::string_view ending = *it;
      const int64_t number = CutHead(ending, project + "_" + fnVersion) ? AsideNumber(ending) : 0;
      if (number > lastNumber && DirectoryExists(cache + *it)) {
        last = it;
        lastNumber = number;
      }
    }
    if (last != names.end()) {
      const std::string aside = cache + *last;
      if (RenameFile(aside, folder))
        Post_(_("Set back the old files cache ") + folder + _(" from ") + aside);
      else
        Post_(_("Achtung!!! Can't set back the old files cache ") + folder + _(" from ") + aside);
      names.erase(last);
    }
  }
  for (const std::string& name : names) RemoveLeftover(cache + name);
}

void TVersionCacheChanges::RemoveLeftover(const std::string& path) {
  if (DirectoryExists(path)) {
    if (RemoveFolder(path)) Post_(_("Deleted folder ") + path);
  } else if (DeleteFile(path)) {
    Post_(_("Deleted file ") + path);
  } else {
    Post_(_("Achtung!!! Can't delete file ") + path);
  }
}

bool TVersionCacheChanges::Commit() {
  std::string aside;
  if (!Folder_.empty() && !CommitFolder(aside)) return false;
  std::vector<RReplaced> replaced;
  for (const std::string& fileName : Files_) {
    if (!CommitFile(fileName, replaced)) {
      RollBack(replaced, aside);
      return false;
    }
  }
  // Said only when every file is in place: none of them is set back any more.
  for (const std::string& fileName : Files_) Post_(_("Saved file ") + fileName);
  for (const std::string& fileName : Files_) {
    const std::string staged = StagedFileName(fileName);
    if (!DeleteFile(staged)) Post_(_("Achtung!!! Can't delete file ") + staged);
  }
  Files_.clear();
  Folder_.clear();
  if (!aside.empty()) RemoveFolder(aside);
  return true;
}

bool TVersionCacheChanges::CommitFolder(std::string& aside) {
  // The earlier copy goes aside first, so that the new one takes its name in
  // one step and the earlier one can come back until the files are in place.
  if (DirectoryExists(Folder_)) {
    Post_(_("Removing old files cache from ") + Folder_);
    aside = Folder_ + ".old";
    for (int32_t n = 2; FileExists(aside) || DirectoryExists(aside); ++n) aside = Folder_ + ".old" + IntToStr(n);
    if (!RenameFile(Folder_, aside)) {
      aside.clear();
      ErrorMessage = _("Can't remove old files cache from ") + Folder_;
      return false;
    }
    Post_(_("Done."));
  }
  Post_(_("Saving files cache to ") + Folder_);
  // A file of that name is no earlier copy: it stays, and so the copy cannot
  // take its name (a rename could replace it on Windows).
  if (FileExists(Folder_) || !RenameFile(StagedFolderName(Folder_), Folder_)) {
    if (!aside.empty() && !RenameFile(aside, Folder_))
      Post_(_("Achtung!!! Can't set back the old files cache ") + Folder_ + _(" from ") + aside);
    aside.clear();
    ErrorMessage = _("Can't save files cache to ") + Folder_;
    return false;
  }
  Post_(_("Done."));
  return true;
}

bool TVersionCacheChanges::CommitFile(const std::string& fileName, std::vector<RReplaced>& replaced) {
  // Saved anew under its own name rather than renamed there: a save keeps what
  // the replaced file had (attributes, security, a link) and refuses a
  // read-only one.
  ErrorMessage = _("Can't save file ") + fileName;
  TFileInString staged;
  if (!staged.Load(StagedFileName(fileName))) return false;
  RReplaced entry{fileName, FileExists(fileName), {}};
  if (entry.Existed) {
    TFileInString before;
    if (!before.Load(fileName)) return false;
    entry.Before = std::move(before.FileString);
  }
  if (!WriteWholeFile(fileName, staged.FileString)) return false;
  replaced.push_back(std::move(entry));
  return true;
}

void TVersionCacheChanges::RollBack(const std::vector<RReplaced>& replaced, const std::string& aside) {
  for (auto it = replaced.rbegin(); it != replaced.rend(); ++it) {
    const bool back = it->Existed ? WriteWholeFile(it->FileName, it->Before) : DeleteFile(it->FileName);
    if (!back) Post_(_("Achtung!!! Can't set back file ") + it->FileName);
  }
  if (Folder_.empty()) return;
  // The new copy returns to its staged name, which Discard removes, and the
  // earlier one to its own.
  if (!RenameFile(Folder_, StagedFolderName(Folder_)) || (!aside.empty() && !RenameFile(aside, Folder_)))
    Post_(_("Achtung!!! Can't set back the old files cache ") + Folder_ + _(" from ") + aside);
}

void TVersionCacheChanges::Discard() {
  // Each staged file the run's lines named as saved is said to be gone, so
  // that no line of a failed run names a file that is not there.
  for (const std::string& fileName : Files_) {
    const std::string staged = StagedFileName(fileName);
    if (!FileExists(staged)) continue;
    if (DeleteFile(staged))
      Post_(_("Deleted file ") + staged);
    else
      Post_(_("Achtung!!! Can't delete file ") + staged);
  }
  Files_.clear();
  const std::string stagedFolder = Folder_.empty() ? std::string() : StagedFolderName(Folder_);
  if (!stagedFolder.empty() && DirectoryExists(stagedFolder) && RemoveFolder(stagedFolder))
    Post_(_("Deleted folder ") + stagedFolder);
  Folder_.clear();
}

bool TVersionCacheChanges::RemoveFolder(const std::string& folder) {
  std::string failure;
  if (DeleteDirectory(folder, /*onlyChildren=*/false, failure)) return true;
  Post_(_("Achtung!!! Can't delete folder ") + folder + ": " + failure);
  return false;
}

}  // namespace kiln
