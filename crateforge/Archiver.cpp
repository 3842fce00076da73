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
  // The archiver adds to an archive that exists, so an earlier one must go
  // first. It is kept aside under a name of this run while the archiver works
  // and comes back when packing fails: a failed run neither loses it nor leaves
  // a partial archive in its place. A read-only archive cannot be replaced.
  std::string kept;
  if (FileExists(archiveFile)) {
    kept = archiveFile + "." + CreateGuidString() + ".kept";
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
  if (result.Started && result.ExitStatus == 0) {
    if (!kept.empty()) DeleteFile(kept);
    return true;
  }
  DeleteFile(archiveFile);
  if (!kept.empty()) RenameFile(kept, archiveFile);
  ErrorMessage = _("External process (") + exe + _(") execution failed!");
  return false;
}

}  // namespace kiln
