#include "VersionCacheChanges.h"

#include "ExtraFileUtilsLCL.h"
#include "FileSystem.h"
#include "LCLFileInString.h"
#include "RtlStrings.h"
#include "TranslManager.h"

namespace kiln {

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
  for (const std::string& fileName : Files_) {
    const std::string staged = StagedFileName(fileName);
    if (FileExists(staged) && !DeleteFile(staged)) Post_(_("Achtung!!! Can't delete file ") + staged);
  }
  Files_.clear();
  if (!Folder_.empty() && DirectoryExists(StagedFolderName(Folder_))) RemoveFolder(StagedFolderName(Folder_));
  Folder_.clear();
}

void TVersionCacheChanges::RemoveFolder(const std::string& folder) {
  std::string failure;
  if (!DeleteDirectory(folder, /*onlyChildren=*/false, failure))
    Post_(_("Achtung!!! Can't delete folder ") + folder + ": " + failure);
}

}  // namespace kiln
