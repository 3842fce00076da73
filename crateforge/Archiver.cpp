#include "Archiver.h"

#include <vector>

#include "CommandLine.h"
#include "Environment.h"
#include "ExtraFileUtilsLCL.h"
#include "FileSystem.h"
#include "KilnworksShared.h"
#include "Process.h"
#include "RtlStrings.h"
#include "TranslManager.h"

namespace kiln {

namespace {

// The name an earlier archive has while it is kept aside. A run whose archiver
// succeeded but that could not delete it marks it replaced by a file of the
// same stem: that archive never goes back, and later runs delete it.
constexpr char KEPT_SUFFIX[] = ".kept";
constexpr char REPLACED_SUFFIX[] = ".replaced";
std::string KeptName(const std::string& archiveFile) { return archiveFile + "." + CreateGuidString() + KEPT_SUFFIX; }
std::string StemOf(const std::string& name, const char* suffix) {
  return name.substr(0, name.size() - std::char_traits<char>::length(suffix));
}
std::string ReplacedMark(const std::string& kept) { return StemOf(kept, KEPT_SUFFIX) + REPLACED_SUFFIX; }

// The files beside the archive named "<archive>.<anything><Suffix>".
std::vector<std::string> Beside(const std::string& archiveFile, const char* suffix) {
  std::vector<std::string> found;
  const std::string folder = ExtractFilePath(archiveFile);
  TSearchRec rec;
  if (FindFirst(archiveFile + ".*" + suffix, faAnyFile & ~faDirectory, rec) != 0) return found;
  do {
    found.push_back(folder + rec.Name);
  } while (FindNext(rec) == 0);
  FindClose(rec);
  return found;
}

std::string CannotDeleteEarlier(const std::string& kept, const std::string& reason) {
  return _("Can't delete earlier archive ") + kept + ": " + reason;
}

}  // namespace

bool T7ZipArchiver::MendLeftAside(const std::string& archiveFile) {
  for (const std::string& kept : Beside(archiveFile, KEPT_SUFFIX)) {
    // The earlier archive of a run that completed: its archive stands at the
    // name and stays. The deletion is tried again.
    const std::string mark = ReplacedMark(kept);
    if (FileExists(mark)) {
      std::string reason;
      if (DeleteFile(kept, reason))
        DeleteFile(mark);
      else
        Notices.push_back(CannotDeleteEarlier(kept, reason));
      continue;
    }
    // Every run mends under the lock before it packs, so an archive standing
    // at the name beside this one was written by the interrupted run's
    // archiver and may be partial: the kept one takes its place.
    const bool partialInPlace = FileExists(archiveFile);
    if (!RenameFile(kept, archiveFile)) {
      ErrorMessage = _("Can't put back archive ") + kept;
      return false;
    }
    Notices.push_back(partialInPlace ? _("Put back archive ") + archiveFile +
                                           _(" left aside by an interrupted run; the archive that run left in its place is removed.")
                                     : _("Put back archive ") + archiveFile + _(" left aside by an interrupted run."));
  }
  // A mark whose archive is gone: a run stopped between the two deletions.
  for (const std::string& mark : Beside(archiveFile, REPLACED_SUFFIX))
    if (!FileExists(StemOf(mark, REPLACED_SUFFIX) + KEPT_SUFFIX)) DeleteFile(mark);
  return true;
}

bool T7ZipArchiver::DropReplaced(const std::string& kept) {
  std::string reason;
  if (DeleteFile(kept, reason)) return true;
  // Held by a scanner, or made read-only meanwhile: marked, so no later run
  // takes it for an interrupted run's and puts it back over this run's
  // archive. Without the mark it would go back: the run has not made its
  // archive for good.
  if (!WriteWholeFile(ReplacedMark(kept), "")) {
    ErrorMessage = CannotDeleteEarlier(kept, reason);
    return false;
  }
  Notices.push_back(CannotDeleteEarlier(kept, reason));
  return true;
}

std::string T7ZipArchiver::GetArchiveFileName() const {
  return ResolveLocalPath(ArchiveName, OutputDir) + ".7z";
}

bool T7ZipArchiver::CreateArchive() {
  std::string exe = ArchiverExe;
  if (!FileExists(exe)) {
    exe = ResolveLocalPath(".\\..\\ExtTools\\" + std::string(KILN_7ZBINNAME),
                           ExtractFilePath(Application().ExeName()));
    if (!FileExists(exe)) {
      ErrorMessage = _("Can't find 7zr utility! File ") + exe + _(" is not exists.");
      return false;
    }
  }
  const std::string archiveFile = GetArchiveFileName();
  // Runs that pack into one archive take turns, so each archiver finds the
  // archive as the run before it left it. The archiver would make a missing
  // folder; without a lock (a folder that cannot be made) the run goes on and
  // the archiver reports it.
  ForceDirectories(ExtractFilePath(archiveFile));
  const TFileLock turn(archiveFile + ".lock");
  if (!MendLeftAside(archiveFile)) return false;
  // The archiver adds to an archive that exists, so an earlier one must go
  // first. It is kept aside under a name of this run while the archiver works
  // and comes back when packing fails: a failed run neither loses it nor leaves
  // a partial archive in its place. A read-only archive cannot be replaced.
  std::string kept;
  if (FileExists(archiveFile)) {
    kept = KeptName(archiveFile);
    if ((FileGetAttr(archiveFile) & faReadOnly) != 0 || !RenameFile(archiveFile, kept)) {
      ErrorMessage = _("Can't delete file ") + archiveFile;
      return false;
    }
  }

  // "<exe>" a -mx=9 -ms=on "<archive>" "<source>\": the archive and the source
  // are whole arguments, so no name can add options to the archiver.
  const std::vector<TCommandArg> command = {
      {exe, true, true},          {"a", false, false},        {"-mx=9", false, false},
      {"-ms=on", false, false},   {archiveFile, true, true},  {SourceDir, true, true},
  };
  const TProcessResult result = RunProcess(command, "");
  if (result.Started && result.ExitStatus == 0) return kept.empty() || DropReplaced(kept);
  // The earlier archive takes the place of a partial one in one step, so a run
  // killed here leaves no partial archive beside it.
  if (kept.empty() || !RenameFile(kept, archiveFile)) {
    DeleteFile(archiveFile);
    if (!kept.empty()) RenameFile(kept, archiveFile);
  }
  ErrorMessage = _("External process (") + exe + _(") execution failed!");
  return false;
}

}  // namespace kiln
