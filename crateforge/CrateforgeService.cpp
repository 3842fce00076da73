/*
 * Carries out Crateforge's packing run. TPackService reads the generic options plus --filepath,
 * then DoWork does the steps in order: it loads the .sconf file, lets command-line options replace
 * its Crateforge values, works out the version for the archive name, copies the source tree into a
 * temporary folder and has a T7ZipArchiver pack that folder into the output folder. Every failing
 * step prints its reason, sets RunFailed and returns, and the runner turns RunFailed into the
 * failure exit status.
 */
#include "CrateforgeService.h"

#include "Archiver.h"
#include "CommandLine.h"
#include "Console.h"
#include "ExtraFileUtilsLCL.h"
#include "FileSystem.h"
#include "KilnworksShared.h"
#include "RtlStrings.h"
#include "SconfFormat.h"
#include "TranslManager.h"
#include "VerInfoTxtFormat.h"

namespace kiln {

std::unique_ptr<TPackService> CrateforgeServClass;

TPackService::TPackService() { KWConsAppName = "Crateforge"; }

void TPackService::ProcessParameters() {
  TKWConsUtilServiceClass::ProcessParameters();
  // SconfFileName keeps the path as typed; LoadSconf adds the .sconf extension only when the path
  // has none.
  if (Application().HasOption("filepath")) SconfFileName = Application().GetOptionValue("filepath");
}

void TPackService::ShowOptions() {
  TKWConsUtilServiceClass::ShowOptions();
  const std::string tenBlanks(10, ' ');
  ConsoleWriteLn(_("          --filepath=<value> : sets path to the project configuration file."));
  ConsoleWriteLn(tenBlanks);
  ConsoleWriteLn(_("Options to redeclare [Crateforge] section's elements from project's"));
  ConsoleWriteLn(_("configuration file:"));
  ConsoleWriteLn(tenBlanks);
  ConsoleWriteLn(_("          --FilesDir=<value> : path (relative to project's root or absolute)"));
  ConsoleWriteLn(_("            to directory with source's files. All paths may be relative"));
  ConsoleWriteLn(_("            to project's root or they may be absolute."));
  ConsoleWriteLn(_("          --OutputDir=<value> : directory, where to put archive with a source."));
  ConsoleWriteLn(_("          --ArchiveFormart=<value> : format of an archive with a source."));
  ConsoleWriteLn(_("            Variants: 7z."));
}

bool TPackService::LoadSconf(const std::string& fileName) {
  const std::string sconfPath = AddDefaultExtension(fileName, ".sconf");
  ConsoleWriteLn(sconfPath);
  TSconfFormat sconf;
  if (!sconf.Load(sconfPath)) {
    ConsoleWriteLn(_("Corrupted .sconf file format, or wrong path to file..."));
    ConsoleWriteLn(sconf.ErrorMessage);
    return false;
  }
  OutputDir = sconf.CrateforgeSection.OutputDir;
  FilesDir = sconf.CrateforgeSection.FilesDir;
  ArchiveFormat = sconf.CrateforgeSection.ArchiveFormat;
  ProjectVersion = sconf.MainSection.ProjectVer;
  // The project name comes from the typed path with its extension dropped, so "proj.sconf" and
  // "proj" both give "proj".
  ProjectName = GetFileNameWithoutExtension(fileName);
  ProjectRootDir = sconf.MainSection.ProjectRootDir;
  return true;
}

void TPackService::ProcessExtraSconfParams() {
  if (Application().HasOption("FilesDir")) FilesDir = Application().GetOptionValue("FilesDir");
  if (Application().HasOption("OutputDir")) OutputDir = Application().GetOptionValue("OutputDir");
  // The option's spelling matches the help line in ShowOptions, so a change to one must also be
  // made to the other.
  if (Application().HasOption("ArchiveFormart"))
    ArchiveFormat = Application().GetOptionValue("ArchiveFormart");
}

bool TPackService::ResolveProjectVersion() {
  // The value "Project" means the version comes from the .vit file that has the same stem as the
  // configuration file.
  if (ProjectVersion == "Project") {
    const std::string vitPath = ChangeFileExt(SconfFileName, ".vit");
    TVerInfoTxtFormat version;
    if (version.Load(vitPath)) {
      ProjectVersion = version.GenerateFnVersionString();
      return true;
    }
    // A version file that is there but is refused would name the archive
    // after a version the project does not have.
    if (FileExists(vitPath)) {
      ConsoleWriteLn(_("Error! ") + version.ErrorMessage);
      return false;
    }
    // With no version file, "proj" gets the archive name "proj_0_0_0_0_src".
    ProjectVersion = "0_0_0_0";
    return true;
  }
  for (char& c : ProjectVersion)
    if (c == '.') c = '_';
  return true;
}

void TPackService::DoWork() {
  TKWConsUtilServiceClass::DoWork();
  const std::string exeDir = DelLastSlash(ExtractFilePath(Application().ExeName()));
  // When this returns false the run stops before any settings are loaded, and RunFailed is not set
  // here.
  if (!BeginFilepathRun()) return;
  ConsoleWriteLn(_("Loading project settings..."));
  if (!LoadSconf(SconfFileName)) {
    RunFailed = true;
    return;
  }
  ProcessExtraSconfParams();
  if (ArchiveFormat != SCF_ARCHIVETYPE_7Z) {
    ConsoleWriteLn(_("Unknown archivator type: ") + ArchiveFormat);
    RunFailed = true;
    return;
  }

  T7ZipArchiver archiver;
  // This path is only preferred: when it is missing, CreateArchive looks in ExtTools beside the
  // program's parent folder instead.
  archiver.ArchiverExe = ResolveLocalPath(
      "..\\" + AddLastSlash(KILN_EXTTOOLSPATH) + KILN_7ZBINNAME, exeDir);
  if (!ResolveProjectVersion()) {
    RunFailed = true;
    return;
  }
  // For example, "proj" and "1_2_3_4" give "proj_1_2_3_4_src", which becomes the file
  // "proj_1_2_3_4_src.7z" inside the output folder.
  archiver.ArchiveName = ProjectName + "_" + ProjectVersion + "_src";
  TTempFolder tempFolder(archiver.ArchiveName);
  // Both OutputDir and FilesDir are resolved against the root exactly as written in the .sconf
  // file.
  archiver.OutputDir = ResolveLocalPath(OutputDir, ProjectRootDir);
  archiver.SourceDir = tempFolder.GetTempPath();

  ConsoleWriteLn(_("Creating temporary source distro ") + archiver.ArchiveName);
  // A source folder that is missing or cannot be copied would give an archive
  // of an empty or partial tree: report it and leave any earlier archive alone.
  const std::string sourceDir = ResolveLocalPath(FilesDir, ProjectRootDir);
  if (!DirectoryExists(sourceDir)) {
    ConsoleWriteLn(_("Error! Source directory ") + sourceDir + _(" is not exists."));
    RunFailed = true;
    return;
  }
  std::string copyFailure;
  if (!CopyDirectory(sourceDir, archiver.SourceDir, true, true, copyFailure)) {
    ConsoleWriteLn(_("Error! Can't copy source directory ") + sourceDir);
    if (!copyFailure.empty()) ConsoleWriteLn(copyFailure);
    RunFailed = true;
    return;
  }
  ConsoleWriteLn(_("done."));

  ConsoleWriteLn(_("Creating archive ") + archiver.GetArchiveFileName());
  // A network folder for the archive that cannot be reached (a share that is
  // not there; POSIX has no network) is named with its reason rather than
  // handed to the archiver as a path that leads nowhere.
  const std::string archiveFolder = ExtractFilePath(archiver.GetArchiveFileName());
  std::string folderFailure;
  // The check runs only for network folders. A local folder is left to CreateArchive, which makes
  // the folder itself before it takes its lock.
  if (IsNetworkPath(archiveFolder) && !DirectoryExists(archiveFolder) &&
      !ForceDirectories(archiveFolder, folderFailure)) {
    ConsoleWriteLn(_("Error, while creating archive:"));
    ConsoleWriteLn(_("Can't create folder ") + archiveFolder + ": " + folderFailure);
    RunFailed = true;
    return;
  }
  const bool created = archiver.CreateArchive();
  // Notices are printed on success and on failure alike, and before the result line, so a put-back
  // or undeletable earlier archive is always reported.
  for (const std::string& notice : archiver.Notices) ConsoleWriteLn(notice);
  if (created) {
    ConsoleWriteLn(_("done."));
  } else {
    ConsoleWriteLn(_("Error, while creating archive:"));
    ConsoleWriteLn(archiver.ErrorMessage);
    RunFailed = true;
  }
}

TConsUtilServiceClass& InitializeCrateforgeService() {
  // The object lives in the global until FinalizeCrateforgeService runs, and the reference
  // returned here stays valid until then.
  CrateforgeServClass = std::make_unique<TPackService>();
  EnableLanguageOfSuiteLayout();
  return *CrateforgeServClass;
}

void FinalizeCrateforgeService() { CrateforgeServClass.reset(); }

}  // namespace kiln
