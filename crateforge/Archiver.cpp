#include "Archiver.h"

#include <vector>

#include "CommandLine.h"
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
  if (FileExists(archiveFile)) DeleteFile(archiveFile);

  // "<exe>" a -mx=9 -ms=on "<archive>" "<source>\": the archive and the source
  // are whole arguments, so no name can add options to the archiver.
  const std::vector<TCommandArg> command = {
      {exe, true, true},          {"a", false, false},        {"-mx=9", false, false},
      {"-ms=on", false, false},   {archiveFile, true, true},  {SourceDir, true, true},
  };
  const TProcessResult result = RunProcess(command, "");
  if (result.Started && result.ExitStatus == 0) return true;
  ErrorMessage = _("External process (") + exe + _(") execution failed!");
  return false;
}

}  // namespace kiln
