/*
 * Setsmith's console service: it reads the --filepath and -n options, makes the .sconf path
 * absolute against the current folder, loads the file and lets long options replace keys of its
 * [Setsmith] section before handing the project to the logic object. The logic object's progress
 * lines reach the console through a callback bound to this object, which owns it. When the run
 * fails, the last line tells a stopped run from one that finished without some updates, naming
 * each such earlier version and the scripts that lack it. The init and finalize functions create
 * and free the program's one service object.
 */
#include "SetsmithServiceClass.h"

#include "CommandLine.h"
#include "Console.h"
#include "ExtraFileUtilsLCL.h"
#include "ExtraFunctionsLcl.h"
#include "FileSystem.h"
#include "RtlStrings.h"
#include "TranslManager.h"

namespace kiln {

// Created by InitializeSetsmithServiceClass and reset by FinalizeSetsmithServiceClass; empty
// before and after.
std::unique_ptr<TSetsmithServiceClass> SetsmithServClass;

namespace {

// The overridable keys of [Setsmith], in the order they are applied: a text
// key takes the value as it is, a Boolean one StrToBool of it.
struct ROverride {
  const char* Name;
  // In every entry of OVERRIDES exactly one of Text and Bool is set; ProcessExtraSconfParams tests
  // Text to choose the write.
  std::string RSconfSetsmithSectionInfo::*Text;
  bool RSconfSetsmithSectionInfo::*Bool;
};

using S = RSconfSetsmithSectionInfo;
// Each Name is both the long option and the [Setsmith] key it replaces, so --OutputDir=<value>
// overwrites S::OutputDir.
const ROverride OVERRIDES[] = {
    {"FilesDir", &S::FilesDir, nullptr},
    {"DefaultIssName", &S::DefaultIssName, nullptr},
    {"OutputDir", &S::OutputDir, nullptr},
    {"VersionsCacheDir", &S::VersionsCacheDir, nullptr},
    {"SaveToCache", nullptr, &S::SaveToCache},
    {"CreateFull", nullptr, &S::CreateFull},
    {"CreateFull_AllowUpdate", nullptr, &S::CreateFull_AllowUpdate},
    {"CreateFull_UpdVers", &S::CreateFull_UpdVers, nullptr},
    {"CreateSeparateUpds", nullptr, &S::CreateSeparateUpds},
    {"CreateSeparateUpds_UpdVers", &S::CreateSeparateUpds_UpdVers, nullptr},
    {"CreateCumulateUpdate", nullptr, &S::CreateCumulateUpdate},
    {"CreateCumulateUpdate_UpdVers", &S::CreateCumulateUpdate_UpdVers, nullptr},
};

// Lines of Setsmith's own options; an empty entry is a separator of ten blanks,
// written untranslated.
const char* const OPTION_LINES[] = {
    N_("          --filepath=<value> : sets path to the project's configuration file."),
    N_("          -n, --nocachewrite : don't save anything into cache, ignoring"),
    N_("            project's configuration file options."),
    "",
    N_("Options to redeclare [Setsmith] section's elements from project's"),
    N_("configuration file:"),
    "",
    N_("          --FilesDir=<value> : path (relative to project's root or absolute)"),
    N_("            to directory with files for installation. All paths may be relative"),
    N_("            to project's root or they may be absolute."),
    N_("          --DefaultIssName=<value> : name of default *.iss file."),
    N_("          --OutputDir=<value> : directory, where to put compiled installs."),
    N_("          --VersionsCacheDir=<value> : directory for versions cache."),
    N_("          --SaveToCache=<value> : value is 0 or 1. If 1 - saves all version's"),
    N_("            files into cache (from FilesDir), not only *.iss and *.flist files."),
    N_("          --CreateFull=<value> : value is 0 or 1. If 1 - creates a full"),
    N_("            installation package (full version and may be updates)."),
    N_("          --CreateFull_AllowUpdate=<value> : value is 0 or 1. If 1 - gives full"),
    N_("            installation an ability to update previous versions without they "),
    N_("            uninstallation."),
    N_("          --CreateFull_UpdVers=<value> : What previous versions to make"),
    N_("            updatable - if value is \"All\" - all previous versions which are"),
    N_("            exists in a cache will be updatable. If value is \"From:X\", where X"),
    N_("            is a ver number (4 nubers, delimited by dots) - all versions from"),
    N_("            X (including it), which are exists in a cache will be updatable. If"),
    N_("            value is a number - last value number of versions, which are exists"),
    N_("            in a cache will be updatable."),
    N_("          --CreateSeparateUpds=<value> : value is 0 or 1. If 1 - separate"),
    N_("            update installs, which can only update a speciefic one version"),
    N_("            will be created."),
    N_("          --CreateSeparateUpds_UpdVers=<value> : same as CreateFull_UpdVers."),
    N_("          --CreateCumulateUpdate=<value> : value is 0 or 1. If 1 - cumulative"),
    N_("            update install, which can update a number of different versions"),
    N_("            will be compilled."),
    N_("          --CreateCumulateUpdate_UpdVers=<value> : same as CreateFull_UpdVers."),
};

// The script kinds as the run's last line names them.
std::string UpdateKindName(TUpdateKind kind) {
  // Cumulative breaks out to the final return, so every path returns a name, even for a value
  // outside the enum.
  switch (kind) {
    case TUpdateKind::FullInstall:
      return _("full install");
    case TUpdateKind::Separate:
      return _("separate update");
    case TUpdateKind::Cumulative:
      break;
  }
  return _("cumulative update");
}

}  // namespace

// The logic object is made here, so its ProjectSconf exists before DoWork loads into it.
TSetsmithServiceClass::TSetsmithServiceClass() : LogicClass(std::make_unique<TSetsmithLogic>()) {
  KWConsAppName = KILN_SETSMITHAPPNAME;
}

TSetsmithServiceClass::~TSetsmithServiceClass() = default;

void TSetsmithServiceClass::PostExternalMessage(const std::string& msg) { ConsoleWriteLn(msg); }

void TSetsmithServiceClass::ProcessParameters() {
  // The generic options are read first; --filepath is kept as given until DoWork makes it
  // absolute.
  TKWConsUtilServiceClass::ProcessParameters();
  const TApplication& app = Application();
  if (app.HasOption("filepath")) SconfFileName = app.GetOptionValue("filepath");
  // The short and long forms both only set the flag; no option clears it.
  if (app.HasOption("nocachewrite") || app.HasOption("n")) LogicClass->NoCacheWrite = true;
}

void TSetsmithServiceClass::DoWork() {
  TKWConsUtilServiceClass::DoWork();
  // A false result ends the run before the file is looked at, and without setting RunFailed here.
  if (!BeginFilepathRun()) return;

  // The resolved path is the one reported, checked and passed on as SconfFilePath.
  SconfFileName = ResolveLocalPath(SconfFileName, GetCurrentDir());
  if (!FileExists(SconfFileName)) {
    ConsoleWriteLn(_("Error! Project sconf file is not exists! : "));
    ConsoleWriteLn(SconfFileName);
    ConsoleWriteLn();
    RunFailed = true;
    return;
  }

  ConsoleWriteLn(_("Reading sconf from ") + SconfFileName);
  const bool loaded = LogicClass->ProjectSconf->Load(SconfFileName);
  // SconfFilePath is set whether or not the load succeeded.
  LogicClass->SconfFilePath = SconfFileName;
  if (!loaded) {
    // What is wrong with the file: its format, or what it holds instead.
    ConsoleWriteLn(_("Error! ") + LogicClass->ProjectSconf->ErrorMessage);
    ConsoleWriteLn();
    RunFailed = true;
    return;
  }
  ConsoleWriteLn(_("Readed."));

  // The overrides run after the load, so a command-line value replaces the one read from the file.
  ProcessExtraSconfParams();
  // ProcessSconf expects this callback set; capturing this holds because the service object owns
  // LogicClass and outlives every call.
  LogicClass->PostExternalMessage = [this](const std::string& msg) { PostExternalMessage(msg); };
  if (LogicClass->ProcessSconf()) {
    ConsoleWriteLn(_("Done."));
  } else {
    // FinishedWithoutUpdates marks a run that reached its end; only then is the unmade-updates
    // line written instead of the generic stop line.
    ConsoleWriteLn(LogicClass->FinishedWithoutUpdates ? UnmadeUpdatesLine() : _("Error. Setsmithing stopped."));
    RunFailed = true;
  }
  ConsoleWriteLn();
}

std::string TSetsmithServiceClass::UnmadeUpdatesLine() const {
  // The run made what it could; its last line names what it could not.
  // Each version with the scripts that could not take its update.
  const std::vector<RUnmadeUpdate>& versions = LogicClass->UnmadeUpdates;
  // With nothing noted, the line still says the run finished but cannot name versions.
  if (versions.empty()) return _("Error. Setsmithing finished, but not every update could be made.");
  std::string list;
  for (const RUnmadeUpdate& unmade : versions) {
    std::string kinds;
    // Kinds keep the order met; a version whose separate and cumulative scripts both failed gives
    // "separate update, cumulative update".
    for (const TUpdateKind kind : unmade.Kinds) kinds += (kinds.empty() ? "" : ", ") + UpdateKindName(kind);
    list += (list.empty() ? "" : ", ") + unmade.Version + " (" + kinds + ")";
  }
  return _("Error. Setsmithing finished, but the updates from these versions could not be made: ") + list;
}

void TSetsmithServiceClass::ProcessExtraSconfParams() {
  const TApplication& app = Application();
  RSconfSetsmithSectionInfo& section = LogicClass->ProjectSconf->SetsmithSection;
  for (const ROverride& option : OVERRIDES) {
    if (!app.HasOption(option.Name)) continue;
    const std::string value = app.GetOptionValue(option.Name);
    // Text keys take the value exactly as given, an empty value included.
    if (option.Text != nullptr)
      section.*option.Text = value;
    else
      section.*option.Bool = StrToBool(value);
  }
}

void TSetsmithServiceClass::ShowDescription() {
  TKWConsUtilServiceClass::ShowDescription();
  ConsoleWriteLn(_("Description:"));
  ConsoleWriteLn(_("             Generates *.iss Inno Setup scripts for your program's installs,"));
  ConsoleWriteLn(_("             then launching Inno Setup compiler to create an installation"));
  ConsoleWriteLn(_("             package."));
}

void TSetsmithServiceClass::ShowOptions() {
  TKWConsUtilServiceClass::ShowOptions();
  for (const char* line : OPTION_LINES) {
    // An empty entry is printed as ten spaces and never passed through _().
    if (*line == '\0')
      ConsoleWriteLn("          ");
    else
      ConsoleWriteLn(_(line));
  }
}

TConsUtilServiceClass& InitializeSetsmithServiceClass() {
  // Any earlier object is replaced; the reference returned is to the base service type.
  SetsmithServClass = std::make_unique<TSetsmithServiceClass>();
  EnableLanguageOfSuiteLayout();
  return *SetsmithServClass;
}

// Freeing the service object also frees its LogicClass.
void FinalizeSetsmithServiceClass() { SetsmithServClass.reset(); }

}  // namespace kiln
