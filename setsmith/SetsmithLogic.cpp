#include "SetsmithLogic.h"

#include <algorithm>
#include <numeric>
#include <vector>

#include "Environment.h"
#include "ExtraFileUtilsLCL.h"
#include "ExtraFunctionsLcl.h"
#include "FileSystem.h"
#include "IssSetupSection.h"
#include "PlatformErrors.h"
#include "Process.h"
#include "SetsmithRunWrites.h"
#include "TranslManager.h"
#include "VersionCacheChanges.h"

namespace kiln {

namespace {

// Windows-1251 texts of the generated components, written into the scripts unchanged.
constexpr char MAIN_COMPONENT_ENTRY[] =
    "Name: CurrVersion_Main; Description: "
    "\xCE\xF1\xED\xEE\xE2\xED\xFB\xE5 \xF4\xE0\xE9\xEB\xFB \xEF\xEE\xEB\xED\xEE\xE9 "
    "\xE2\xE5\xF0\xF1\xE8\xE8"
    "; Flags: fixed; Check: CheckDoNewInstall; Types: StandardInstall";
constexpr char UPDATE_COMPONENT_DESCRIPTION[] =
    "\xCE\xE1\xED\xEE\xE2\xEB\xE5\xED\xE8\xE5 \xF1 \xE2\xE5\xF0\xF1\xE8\xE8 ";

// The second word begins with the Cyrillic letter es (Windows-1251 0xF1); the
// text is the key of its translation as it stands.
constexpr char CANT_CREATE_DIRECTORY[] = "Can't \xF1" "reate directory ";

// A Pascal string literal of the text: its apostrophes doubled.
std::string Quoted(const std::string& text) {
  std::string literal = "'";
  for (const char c : text) {
    literal.push_back(c);
    if (c == '\'') literal.push_back('\'');
  }
  return literal + "'";
}

}  // namespace

// The template's quoted includes are found as when it is compiled in its own folder.
std::string IncludePathOption(const std::string& templatePath) {
  std::string folder = DelLastSlash(ExtractFilePath(templatePath));
  if (!folder.empty() && folder.back() == ':') folder += "\\.";
  return "/I" + folder;
}

RIssScriptContext TemplateScriptContext(const std::string& templatePath) {
  RIssScriptContext context;
  context.ScriptPath = templatePath;
  context.SourcePath = ExtractFilePath(templatePath);
  context.IncludePath = {context.SourcePath};
  // INCLUDE is a list of folders as PATH is.
  TStringList folders;
  SplitPathList(GetEnvironmentVariable("INCLUDE"), folders);
  context.EnvironmentPath = std::move(folders.Strings);
  return context;
}

RScriptFolders ScriptFolders(const std::string& scriptFolder, const std::string& sourcePath,
                             const std::string& outputPath) {
  return {GetLocalPath(scriptFolder, sourcePath), GetLocalPath(sourcePath, outputPath)};
}

TSetsmithLogic::TSetsmithLogic()
    : Registr(std::make_unique<TRegistry>(TRegRoot::LocalMachine, /*view32=*/true)),
      ProjectSconf(std::make_unique<TSconfFormat>()),
      ProjectVit(std::make_unique<TVerInfoTxtFormat>()),
      DefaultIss(std::make_unique<TIssFormat>()),
      CurrentIss(std::make_unique<TIssFormat>()),
      CurrentFlist(std::make_unique<TFlistFormat>()) {}

TSetsmithLogic::~TSetsmithLogic() = default;

void TSetsmithLogic::Post(const std::string& msg) {
  if (PostExternalMessage) PostExternalMessage(msg);
}

bool TSetsmithLogic::Fail(const std::string& msg) {
  ErrorMessage = msg;
  Post(_("Error! ") + ErrorMessage);
  return false;
}

std::string TSetsmithLogic::CacheBaseName(const std::string& fnVersion) const {
  return AddLastSlash(GlobalCachePath) + ProjectName + "_" + fnVersion;
}

// ---- Compiler, version file and template --------------------------------------

bool TSetsmithLogic::LoadConfigs() {
  Registr->SetRootKey(TRegRoot::LocalMachine);
  if (!Registr->OpenKeyReadOnly(STSM_COMPILERREGISTRYKEY))
    return Fail(_("InnoSetup 5 seems not to be installed."));
  std::string location;
  if (Registr->ValueExists(STSM_COMPILERLOCATIONVALUE)) {
    // A value that cannot be read as a text (another type, or one the ANSI
    // code page cannot hold) is named with its reason, not taken for a
    // missing one.
    if (!Registr->ReadString(STSM_COMPILERLOCATIONVALUE, location)) {
      const std::string reason = Registr->ErrorMessage();
      Registr->CloseKey();
      return Fail(_("Can't read the location of the InnoSetup 5 compiler: ") + reason);
    }
    ISCC_Path = AddLastSlash(location) + STSM_COMPILEREXECUTABLENAME;
  }
  Registr->CloseKey();
  if (!FileExists(ISCC_Path))
    return Fail(_("InnoSetup 5 compiler at path ") + ISCC_Path + _(" is not exists!"));
  Post(_("InnoSetup 5 compiler found at path ") + ISCC_Path);

  const std::string vitPath = AddLastSlash(ProjectGlobalRoot) + ProjectName + ".vit";
  if (!FileExists(vitPath)) return Fail(_("Can't find file ") + vitPath);
  Post(_("Reading file ") + vitPath);
  if (!ProjectVit->Load(vitPath)) {
    ErrorMessage = _("VIT format error : ") + ProjectVit->ErrorMessage;
    Post(ErrorMessage);
    return false;
  }
  Post(_("Readed."));

  const std::string issPath =
      ResolveLocalPath(ProjectSconf->SetsmithSection.DefaultIssName, ProjectGlobalRoot);
  TemplatePath = issPath;
  if (!FileExists(issPath)) return Fail(_("Can't find file ") + issPath);
  Post(_("Reading file ") + issPath);
  if (!DefaultIss->Load(issPath)) {
    ErrorMessage = _("ISS load error : can't read file ") + issPath + " " + DefaultIss->ErrorMessage;
    Post(ErrorMessage);
    return false;
  }
  Post(_("Readed."));
  DefaultIss->ScriptContext = TemplateScriptContext(issPath);
  return CheckTemplateCode(issPath) && CheckTemplateCodePaths(issPath) && CheckTemplateEntrySections(issPath) &&
         CheckTemplateIncludes(issPath) && CheckTemplateAddedSections(issPath);
}

bool TSetsmithLogic::CheckTemplateAddedSections(const std::string& templatePath) {
  RUnplaceableSection found;
  if (!DefaultIss->FindUnplaceableSection(found)) return true;
  return Fail(_("Can't add the section ") + found.Section + _(" to ") + templatePath +
              _(": the lines after the preprocessor's conditionals around the Setup section open can change "
                "them, so it can stand only at the end of their branch, and line ") +
              IntToStr(found.LineNumber) + _(" after that end would be read in the added section: ") + found.Line);
}

bool TSetsmithLogic::CheckTemplateCodePaths(const std::string& templatePath) {
  // The writes every script makes, tried on a copy of the template: the
  // placement depends on the template's conditionals alone.
  TIssFormat trial;
  trial.TextFil1.FileString = DefaultIss->TextFil1.FileString;
  trial.ScriptContext = DefaultIss->ScriptContext;
  for (const RRunCodeConstant& constant : RunCodeConstants())
    if (!trial.WriteCodeConstValue(constant.Name, constant.TrialValue) && trial.CodePathsRefused)
      return Fail(CodeEditFailure(_("constant ") + constant.Name, templatePath, trial.ErrorMessage));
  // Any routine of the updates' checks is placed alike; the one tried is none of theirs.
  const std::string routine = "CheckUpdate_0";
  if (!trial.WriteCodeFunction(routine, "Function " + routine + "() : boolean;\r\nbegin\r\nend;") &&
      trial.CodePathsRefused)
    return Fail(CodeEditFailure(_("update check routines (CheckUpdate_ and an earlier version)"), templatePath,
                                trial.ErrorMessage));
  return true;
}

bool TSetsmithLogic::CheckTemplateIncludes(const std::string& templatePath) {
  std::vector<std::string> constants;
  for (const RRunCodeConstant& constant : RunCodeConstants()) constants.push_back(constant.Name);
  RIncludedDirective found;
  if (!FindRunWriteConflict(*DefaultIss, DefaultIss->ScriptContext, RunSetupDirectives(), constants, found))
    return true;
  const std::string where = found.File + _(" at line ") + IntToStr(found.Line);
  const std::string directive = _("Can't write the Setup directive ") + found.Name + _(" into ") + templatePath;
  switch (found.Kind) {
    case TRunWriteConflict::IncludedDirective:
      return Fail(directive + _(": it is set by the included file ") + where);
    case TRunWriteConflict::PreprocessorDirective:
      return Fail(directive + _(": it is written by the preprocessor line of ") + where);
    case TRunWriteConflict::SubDirective:
      return Fail(directive + _(": it is set by the #sub body of ") + where);
    case TRunWriteConflict::IncludedConstant:
      break;
  }
  return Fail(CodeEditFailure(_("constant ") + found.Name, templatePath,
                              _("it is declared by the included file ") + where));
}

bool TSetsmithLogic::CheckTemplateEntrySections(const std::string& templatePath) {
  // The sections keep their places and preprocessor lines; only a
  // full-install shortcut or registry entry that an update could not copy
  // under its own conditions cannot be kept.
  RUncopyableEntry found;
  if (!DefaultIss->FindUncopyableEntry(found)) return true;
  return Fail(_("Can't rewrite the section ") + found.Section + _(" of ") + templatePath + _(" at line ") +
              IntToStr(found.LineNumber) +
              _(": an update can't copy the entry under its preprocessor conditions: ") + found.Line);
}

bool TSetsmithLogic::CheckTemplateCode(const std::string& templatePath) {
  // Every script is made from this section: one that does not parse could get
  // none of its constants and routines written.
  if (DefaultIss->UpdatePasModifier()) return true;
  if (DefaultIss->ErrorLine > 0)
    return Fail(_("Can't parse the Code section of ") + templatePath + _(" at line ") +
                IntToStr(DefaultIss->ErrorLine) + _(", column ") + IntToStr(DefaultIss->ErrorColumn) +
                ": " + DefaultIss->ErrorDetail);
  return Fail(_("Can't parse the Code section of ") + templatePath + ": " + DefaultIss->ErrorMessage);
}

bool TSetsmithLogic::WriteCodeConst(const std::string& name, const std::string& value) {
  return CurrentIss->WriteCodeConstValue(name, value) || CodeEditRefused(_("constant ") + name);
}

bool TSetsmithLogic::WriteCodeFunction(const std::string& name, const std::string& text) {
  return CurrentIss->WriteCodeFunction(name, text) || CodeEditRefused(_("function ") + name);
}

bool TSetsmithLogic::CodeEditRefused(const std::string& what) {
  CodeRefused = true;
  return Fail(CodeEditFailure(what, TemplatePath, CurrentIss->ErrorMessage));
}

std::string TSetsmithLogic::CodeEditFailure(const std::string& what, const std::string& templatePath,
                                            const std::string& reason) {
  return _("Can't write the ") + what + _(" into the Code section of ") + templatePath + ": " + reason;
}

// ---- Script steps ---------------------------------------------------------------

void TSetsmithLogic::NewCurrentIssFromDef() {
  CurrentIss->MakNewFile();
  CurrentIss->TextFil1.FileString = DefaultIss->TextFil1.FileString;
  CurrentIss->ScriptContext = DefaultIss->ScriptContext;
}

bool TSetsmithLogic::AddAppInfo() {
  const std::string dotted = ProjectVit->GenerateDotsVersionString();
  const std::string textVersion = ProjectName + " " + ProjectVit->GenerateShortVersionString_NoSvn();
  WriteSetupDirective(*CurrentIss, "OutputDir", LocalOutputPath);
  WriteSetupDirective(*CurrentIss, "SourceDir", LocalSourcePath);
  WriteSetupDirective(*CurrentIss, "VersionInfoVersion", dotted);
  WriteSetupDirective(*CurrentIss, "VersionInfoTextVersion", textVersion);
  WriteSetupDirective(*CurrentIss, "VersionInfoDescription", textVersion);
  WriteSetupDirective(*CurrentIss, "AppVerName", textVersion);
  return WriteCodeConst("AppName", Quoted(ProjectName)) && WriteCodeConst("AppVer", Quoted(dotted));
}

bool TSetsmithLogic::BuildIssFile(const std::string& FileName) {
  if (!FileExists(FileName)) return Fail(_("File not exists: ") + FileName);
  Post(_("Compilling file ") + FileName);
  // In the script's own folder, where its relative paths start.
  const TProcessResult run = RunProcess({{ISCC_Path, /*Quoted=*/true, /*IsPath=*/true},
                                         {IncludePathOption(TemplatePath), /*Quoted=*/true, /*IsPath=*/false},
                                         {FileName, /*Quoted=*/true, /*IsPath=*/true}},
                                        ExtractFilePath(FileName));
  if (!run.Started) throw EProcessError(run.ErrorMessage);
  if (run.ExitStatus != 0)
    return Fail(_("Inno Setup compiler returned ExitStatus=") + IntToStr(run.ExitStatus) +
                _(" - seems that it was any error! Try to compile ") + FileName +
                _(" manually to check for errors in script."));
  Post(_("Compilled succesfully!"));
  return true;
}

std::string TSetsmithLogic::UnusedScriptName(const std::string& folder, const std::string& fileName) {
  std::string base = ExtractFileName(fileName);
  if (SameTextAscii(ExtractFileExt(base), ".iss")) base.resize(base.size() - 4);
  base = AddLastSlash(folder) + base + TVersionCacheChanges::COMPILED_SCRIPT_MARK;
  std::string name = base + ".iss";
  for (int32_t n = 2; FileExists(name) || DirectoryExists(name); ++n) name = base + IntToStr(n) + ".iss";
  return name;
}

TSetsmithLogic::TScriptRemoval::TScriptRemoval(TSetsmithLogic& logic, const std::string& fileName)
    : Logic_(logic), FileName_(fileName) {}

void TSetsmithLogic::TScriptRemoval::Cancel() { FileName_.clear(); }

TSetsmithLogic::TScriptRemoval::~TScriptRemoval() {
  if (FileName_.empty()) return;
  // Also on the way out of an error that escapes the compile: the run says
  // what became of the script before the error's report, and a failure to say
  // so must not end the program.
  try {
    if (DeleteFile(FileName_))
      Logic_.Post(_("Deleted file ") + FileName_);
    else
      Logic_.Post(_("Achtung!!! Can't delete file ") + FileName_);
  } catch (...) {
  }
}

bool TSetsmithLogic::SaveAndBuildCurrentIss() {
  // The cache's script (its relative paths the cache's) takes its own name
  // only when the run has made everything; without cache writes there is none.
  const std::string ownName = CurrentIssFileName;
  if (!NoCacheWrite) {
    const std::string cacheName = StagedCacheFile(ownName);
    if (!CurrentIss->Save(cacheName)) return Fail(_("Can't save file ") + cacheName);
    Post(_("Saved file ") + cacheName);
  }
  // The compiler is given the script beside the template, under a name of
  // the run's own, so that the preprocessor finds what the template names
  // from its own folder (SourcePath, #ifexist, .\ includes) as when the
  // template is compiled by itself. It goes on every way out but one.
  // Its includes are read as the script's own, so the directive goes where
  // the cache's script has it.
  TIssFormat compiled;
  compiled.ScriptContext = CurrentIss->ScriptContext;
  compiled.TextFil1.FileString = CurrentIss->TextFil1.FileString;
  WriteSetupDirective(compiled, "SourceDir", TemplateLocalSourcePath);
  CurrentIssFileName = UnusedScriptName(ExtractFilePath(TemplatePath), ownName);
  const std::string& fileName = CurrentIssFileName;
  if (!compiled.Save(fileName)) return Fail(_("Can't save file ") + fileName);
  Post(_("Saved file ") + fileName);
  TScriptRemoval removal(*this, fileName);
  if (BuildIssFile(fileName)) return true;
  // The script the compiler refused stays where its error line says, for the
  // user to compile by hand; the next run of the version removes it.
  removal.Cancel();
  return false;
}

// ---- The run ----------------------------------------------------------------------

bool TSetsmithLogic::EnsureDirectory(const std::string& dir) {
  if (DirectoryExists(dir)) return true;
  if (!ForceDirectories(dir)) return Fail(_(CANT_CREATE_DIRECTORY) + dir);
  Post(_("Created directory ") + dir);
  return true;
}

std::string TSetsmithLogic::StagedCacheFile(const std::string& fileName) {
  // Outside a run (an operation called on its own) nothing is staged.
  if (CacheChanges_ == nullptr) return fileName;
  CacheChanges_->AddFile(fileName);
  return TVersionCacheChanges::StagedFileName(fileName);
}

bool TSetsmithLogic::SaveFlistToCache() {
  const std::string flistPath = StagedCacheFile(CacheBaseName(ProjectVit->GenerateFnVersionString()) + ".flist");
  if (!CurrentFlist->Save(flistPath)) return Fail(_("Can't save file ") + flistPath);
  Post(_("Saved file ") + flistPath);
  if (ProjectSconf->SetsmithSection.SaveToCache) return SaveFilesToCache();
  return true;
}

bool TSetsmithLogic::SaveFilesToCache() {
  // The copy is made beside the earlier one, which it replaces when the run
  // has made everything.
  std::string copyDir = CacheBaseName(ProjectVit->GenerateFnVersionString());
  if (CacheChanges_ != nullptr) {
    CacheChanges_->AddFolder(copyDir);
    copyDir = TVersionCacheChanges::StagedFolderName(copyDir);
  }
  // A copy that kept a file of an earlier build, or stopped half-way, is not
  // a copy of the version: the run says so.
  std::string failure;
  if (DirectoryExists(copyDir)) {
    Post(_("Removing old files cache from ") + copyDir);
    if (!DeleteDirectory(copyDir, /*onlyChildren=*/true, failure))
      return Fail(_("Can't remove old files cache from ") + copyDir + ": " + failure);
    Post(_("Done."));
  }
  Post(_("Saving files cache to ") + copyDir);
  if (!CopyDirectory(GlobalSourcePath, copyDir, /*overwriteExists=*/true, /*recursive=*/true, failure))
    return Fail(_("Can't save files cache to ") + copyDir + (failure.empty() ? "" : ": " + failure));
  Post(_("Done."));
  return true;
}

bool TSetsmithLogic::ProcessSconf() {
  const RSconfSetsmithSectionInfo& config = ProjectSconf->SetsmithSection;
  ProjectName = GetFileNameWithoutExtension(SconfFilePath);
  ProjectLocalRoot = AddLastSlash(ProjectSconf->MainSection.ProjectRootDir);
  ProjectGlobalRoot = ResolveLocalPath(ProjectLocalRoot, ExtractFilePath(SconfFilePath));

  bool result = LoadConfigs();
  if (!result) return false;

  GlobalCachePath = ResolveLocalPath(config.VersionsCacheDir, ProjectGlobalRoot);
  GlobalOutputPath = ResolveLocalPath(config.OutputDir, ProjectGlobalRoot);
  GlobalSourcePath = ResolveLocalPath(config.FilesDir, ProjectGlobalRoot);
  // The scripts of the cache lie in its folder; the one the compiler is given
  // lies beside the template. OutputDir, relative to SourceDir, is the same.
  const RScriptFolders folders = ScriptFolders(GlobalCachePath, GlobalSourcePath, GlobalOutputPath);
  LocalOutputPath = folders.OutputDir;
  LocalSourcePath = folders.SourceDir;
  TemplateLocalSourcePath =
      ScriptFolders(ExtractFilePath(TemplatePath), GlobalSourcePath, GlobalOutputPath).SourceDir;

  if (!EnsureDirectory(GlobalCachePath) || !EnsureDirectory(GlobalOutputPath)) return false;
  // Runs on one project take turns from here: the scan opens every file
  // without sharing, so a second scan would fail on the files the first one
  // holds, and both runs write the same cache files and installers.
  const TFileLock turn(AddLastSlash(GlobalCachePath) + ProjectName + ".lock");
  // The version's files of the cache, staged until the run has made
  // everything; what is still staged goes on every way out.
  TVersionCacheChanges changes([this](const std::string& msg) { Post(msg); });
  CacheChanges_ = &changes;
  struct TForget {
    TVersionCacheChanges*& Changes;
    ~TForget() { Changes = nullptr; }
  } forget{CacheChanges_};
  // What an earlier run of the version left (ended half-way, or keeping a
  // script the compiler refused beside the template) goes before this run
  // stages its own.
  changes.RemoveLeftovers(GlobalCachePath, ProjectName, ProjectVit->GenerateFnVersionString());
  changes.RemoveCompiledScripts(ExtractFilePath(TemplatePath), ProjectName, ProjectVit->GenerateFnVersionString());

  Post(_("Creating distributive file list..."));
  CurrentFlist->Clear();
  CurrentFlist->GlobalRoot = GlobalSourcePath;
  CurrentFlist->PathsAreAbsolute = false;
  CurrentFlist->AddSize = true;
  CurrentFlist->AddCRC32 = true;
  if (!CurrentFlist->AddRealDirectory(GlobalSourcePath, true))
    return Fail(_("Can't create file list for directory ") + GlobalSourcePath +
                _(". Error message was: ") + CurrentFlist->ErrorMessage);
  if (!NoCacheWrite && !SaveFlistToCache()) return false;

  if (config.CreateFull) result = GenFullInstall();
  if (config.CreateSeparateUpds && result) result = GenSeparateUpdates();
  if (config.CreateCumulateUpdate && result) result = GenCumulateUpdate();
  if (!result) return false;
  // A run that could not make every update it was asked for has not made its
  // version: the cache stays as it was.
  if (UpdatesFailed) {
    FinishedWithoutUpdates = true;
    return false;
  }
  if (!NoCacheWrite && !changes.Commit()) return Fail(changes.ErrorMessage);
  return true;
}

bool TSetsmithLogic::GenFullInstall() {
  const RSconfSetsmithSectionInfo& config = ProjectSconf->SetsmithSection;
  NewCurrentIssFromDef();
  CurrentIssFileName = CacheBaseName(ProjectVit->GenerateFnVersionString()) + ".iss";
  if (!AddAppInfo() || !WriteCodeConst("NoFullInstall", "false")) return false;
  WriteSetupDirective(*CurrentIss, "OutputBaseFilename",
                      ProjectName + "_" + ProjectVit->GenerateFnVersionString());
  if (config.CreateFull_AllowUpdate) {
    if (!WriteCodeConst("NoUpdate", "false") || !WriteCodeConst("UpdateFrom", "''")) return false;
  } else if (!WriteCodeConst("NoUpdate", "true")) {
    return false;
  }
  CurrentIss->WriteComponent(ISSF_CURRMAINCOMPONENTNAME, MAIN_COMPONENT_ENTRY);
  CurrentIss->AddFilesFromFlist(*CurrentFlist, ISSF_CURRMAINCOMPONENTNAME);
  // A failure here has posted its line; the script is written all the same,
  // unless its [Code] section could not take an update's edits.
  OneScriptKind_ = TUpdateKind::FullInstall;
  AddUpdates(config.CreateFull_UpdVers, false);
  if (CodeRefused) return false;
  return SaveAndBuildCurrentIss();
}

// An update script starts as the template with the constants of an update.
// It also defines the full install's component, which the template's own
// entries name: its check keeps an update from installing it.
bool TSetsmithLogic::NewUpdateIss() {
  NewCurrentIssFromDef();
  if (!AddAppInfo() || !WriteCodeConst("NoFullInstall", "true") ||
      !WriteCodeConst("NoUpdate", "false") || !WriteCodeConst("UpdateFrom", "''"))
    return false;
  CurrentIss->WriteComponent(ISSF_CURRMAINCOMPONENTNAME, MAIN_COMPONENT_ENTRY);
  return true;
}

bool TSetsmithLogic::GenSeparateUpdates() {
  if (!NewUpdateIss()) return false;
  SeparateScriptFailed = false;
  AddUpdates(ProjectSconf->SetsmithSection.CreateSeparateUpds_UpdVers, true);
  // A script that could not be saved or compiled stops the run, as the full
  // install's does: no installer of it exists.
  return !CodeRefused && !SeparateScriptFailed;
}

bool TSetsmithLogic::GenCumulateUpdate() {
  if (!NewUpdateIss()) return false;
  OneScriptKind_ = TUpdateKind::Cumulative;
  const bool added = AddUpdates(ProjectSconf->SetsmithSection.CreateCumulateUpdate_UpdVers, false);
  if (CodeRefused) return false;
  // The run goes on with what it can make and ends naming what it could not.
  if (!added) {
    Post(_("Cumulative update is not made - not every selected version could be added."));
    return true;
  }
  if (CurrentIss->ReadCodeConstValue("UpdateFrom").size() < 3) {
    Post(_("Nothing to update - cumulative update is not needable."));
    return true;
  }
  const std::string baseName = ProjectName + "_" + OldestVerFn + "_to_" +
                               ProjectVit->GenerateFnVersionString() + "_CumulateUpdate";
  CurrentIssFileName = AddLastSlash(GlobalCachePath) + baseName + ".iss";
  WriteSetupDirective(*CurrentIss, "OutputBaseFilename", baseName);
  return SaveAndBuildCurrentIss();
}

// ---- Earlier versions -------------------------------------------------------------

int32_t TSetsmithLogic::CompareVersionStrs(const TStringList& List, int32_t Index1,
                                           int32_t Index2) const {
  TVerInfoTxtFormat v1;
  TVerInfoTxtFormat v2;
  v1.ReadFromFnString(List[Index1]);
  v2.ReadFromFnString(List[Index2]);
  if (v1.IIsNewerThenOldVit(v2)) return 1;
  if (!v1.IsSameVersion(v2)) return -1;
  return 0;
}

void TSetsmithLogic::FindCachedVersions(TStringList& versions) {
  const std::string cache = AddLastSlash(GlobalCachePath);
  const size_t prefixLength = (ProjectName + "_").size();
  versions.Clear();
  TSearchRec rec;
  if (FindFirst(cache + ProjectName + "_*.flist", faAnyFile, rec) != 0) {
    Post(_("Can't find any version in directory ") + GlobalCachePath);
    return;
  }
  TVerInfoTxtFormat cached;
  do {
    if (rec.Name == "." || rec.Name == ".." || IsDirectory(cache + rec.Name)) continue;
    const std::string baseName = GetFileNameWithoutExtension(rec.Name);
    const std::string version = baseName.size() > prefixLength ? baseName.substr(prefixLength) : "";
    if (cached.ReadFromFnString(version) && ProjectVit->IIsNewerThenOldVit(cached) &&
        FileExists(cache + baseName + ".iss") && LoadableAsListed(rec.Name, cached))
      versions.Add(version);
  } while (FindNext(rec) == 0);
  FindClose(rec);

  if (versions.Count() > 1) {
    // The list's custom sort: an index permutation ordered by CompareVersionStrs.
    std::vector<int32_t> order(static_cast<size_t>(versions.Count()));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
      return CompareVersionStrs(versions, a, b) < 0;
    });
    TStringList sorted;
    for (int32_t index : order) sorted.Add(versions[index]);
    versions = sorted;
  }
}

bool TSetsmithLogic::LoadableAsListed(const std::string& listedName,
                                      const TVerInfoTxtFormat& version) const {
  // A listed version is loaded under the name its own file-name form gives.
  // Where file names are case-sensitive, a listed name that differs from that
  // one only in letter case names another file: it is not offered.
  if (!FileNamesCaseSensitive()) return true;
  const std::string loaded = ProjectName + "_" + version.GenerateFnVersionString() + ".flist";
  return listedName == loaded || !SameFileNameIgnoringCase(listedName, loaded);
}

int32_t TSetsmithLogic::SelectedUpdatesNum(const std::string& UpdVers, const TStringList& versions) {
  const int32_t count = versions.Count();
  if (IsNumericStr(UpdVers)) {
    // Digits beyond the 32-bit range ask for more than the cache can hold: all of them.
    int32_t wanted = 0;
    if (!TryStrToInt(UpdVers, wanted)) return count;
    return std::min(wanted, count);
  }
  if (LowerCase(UpdVers) == "all") return count;
  if (UpdVers.size() > 5) {
    std::string rest = UpdVers;
    const std::string head = Parse(rest, ":");
    TVerInfoTxtFormat from;
    if (LowerCase(head) == "from" && from.ReadFromString(rest)) {
      TVerInfoTxtFormat cached;
      int32_t selected = 0;
      for (int32_t i = 0; i < count; ++i) {
        cached.ReadFromFnString(versions[i]);
        if (!from.IIsNewerThenOldVit(cached)) ++selected;
      }
      return selected;
    }
  }
  return count;
}

bool TSetsmithLogic::AddUpdates(const std::string& UpdVers, bool SeparateBuilderMode) {
  bool result = true;
  TStringList versions;
  std::string backupText;
  if (!DirectoryExists(GlobalCachePath))
    result = Fail(_("Can't find directory ") + GlobalCachePath);
  if (result) {
    if (SeparateBuilderMode) backupText = CurrentIss->TextFil1.FileString;
    FindCachedVersions(versions);
  }

  const int32_t count = versions.Count();
  const int32_t updatesNum = SelectedUpdatesNum(UpdVers, versions);
  std::string versionsStr;
  if (!SeparateBuilderMode) Post(_("Adding updates:"));

  if (!result) UpdatesFailed = true;

  bool allAdded = true;
  TVerInfoTxtFormat earlier;
  for (int32_t i = updatesNum - 1; i >= 0 && result; --i) {
    const int32_t j = count - i - 1;
    if (i == updatesNum - 1) OldestVerFn = versions[j];
    earlier.ReadFromFnString(versions[j]);
    if (!AddVersionUpdate(earlier)) {
      if (CodeRefused) return false;
      UpdatesFailed = true;
      if (SeparateBuilderMode) {
        // Each earlier version has a script of its own: the others are made.
        NoteUnmadeUpdate(versions[j], TUpdateKind::Separate);
        CurrentIss->MakNewFile();
        CurrentIss->TextFil1.FileString = backupText;
        allAdded = false;
        continue;
      }
      // One script for all: the versions after it are not tried, and without
      // them the script updates none of the selected versions.
      for (int32_t k = count - updatesNum; k < count; ++k) NoteUnmadeUpdate(versions[k], OneScriptKind_);
      result = false;
      break;
    }
    if (SeparateBuilderMode) {
      result = WriteCodeConst("UpdateFrom", Quoted(earlier.GenerateDotsVersionString()));
      CurrentIssFileName = CacheBaseName(earlier.GenerateFnVersionString()) + "_to_" +
                           ProjectVit->GenerateFnVersionString() + ".iss";
      WriteSetupDirective(*CurrentIss, "OutputBaseFilename", GetFileNameWithoutExtension(CurrentIssFileName));
      if (result) {
        result = SaveAndBuildCurrentIss();
        SeparateScriptFailed = !result;
      }
      CurrentIss->MakNewFile();
      CurrentIss->TextFil1.FileString = backupText;
    } else {
      if (!versionsStr.empty()) versionsStr += ";";
      versionsStr += earlier.GenerateDotsVersionString();
      Post("         " + versions[j]);
    }
  }

  if (result && !SeparateBuilderMode) {
    result = WriteCodeConst("UpdateFrom", Quoted(versionsStr));
    if (result) Post(_("Updates added."));
  }
  return result && allAdded;
}

void TSetsmithLogic::NoteUnmadeUpdate(const std::string& fnVersion, TUpdateKind kind) {
  auto unmade = std::find_if(UnmadeUpdates.begin(), UnmadeUpdates.end(),
                             [&](const RUnmadeUpdate& u) { return u.Version == fnVersion; });
  if (unmade == UnmadeUpdates.end()) unmade = UnmadeUpdates.insert(unmade, RUnmadeUpdate{fnVersion, {}});
  if (std::find(unmade->Kinds.begin(), unmade->Kinds.end(), kind) == unmade->Kinds.end())
    unmade->Kinds.push_back(kind);
}

bool TSetsmithLogic::AddVersionUpdate(const TVerInfoTxtFormat& VitInfo) {
  const std::string oldFileName = CacheBaseName(VitInfo.GenerateFnVersionString());
  const std::string newFileName = CacheBaseName(ProjectVit->GenerateFnVersionString());
  const std::string fnNoStatus = VitInfo.GenerateFnVersionString_NoStatus();
  const std::string componName = "UpdFrom_" + fnNoStatus + "_Main";
  const std::string funcName = "CheckUpdate_" + fnNoStatus;

  CurrentIss->WriteComponent(componName, "Name: " + componName + "; Description: " +
                                             UPDATE_COMPONENT_DESCRIPTION +
                                             VitInfo.GenerateShortVersionString_NoSvn() +
                                             "; Flags: fixed; Check: " + funcName +
                                             "; Types: StandardInstall");
  if (!WriteCodeFunction(funcName, "Function " + funcName + "() : boolean;\r\nbegin\r\n" +
                                       "  if (CurrentVer = '" + VitInfo.GenerateDotsVersionString() +
                                       "') then Result := true;\r\nend;"))
    return false;
  if (!FileExists(oldFileName + ".iss")) return Fail(_("Can't load file ") + oldFileName + ".iss");
  CurrentIss->UpdateInfoToVerUpdate(oldFileName + ".iss", componName);

  TFlistFormat oldFlist;
  if (!oldFlist.Load(oldFileName + ".flist") ||
      !CurrentIss->AddNewFilesFromFlists(oldFlist, *CurrentFlist, componName)) {
    // Without cache writes the current list was never saved: it is named by
    // the folder it was scanned from.
    if (NoCacheWrite)
      return Fail(_("Can't compare flists ") + oldFileName + _(".flist and the file list of directory ") +
                  GlobalSourcePath);
    // The current list is saved under its staged name while the run goes on.
    return Fail(_("Can't compare flists ") + oldFileName + _(".flist and ") +
                TVersionCacheChanges::StagedFileName(newFileName + ".flist"));
  }
  return true;
}

}  // namespace kiln
