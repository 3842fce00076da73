/*
 * The console front end of Stampwell reads the --filepath option, makes that path absolute and
 * checks that the .sconf file exists, then hands it to TStampwellLogic, whose progress lines go
 * straight to the console. A missing file or a failed run prints the reason and sets RunFailed.
 * InitializeStampwellServiceClass must be called before the service is used, and
 * FinalizeStampwellServiceClass frees it.
 */
#include "StampwellServiceClass.h"

#include "CommandLine.h"
#include "Console.h"
#include "ExtraFileUtilsLCL.h"
#include "FileSystem.h"
#include "RtlStrings.h"
#include "TranslManager.h"

namespace kiln {

std::unique_ptr<TStampwellServiceClass> StampwellServClass;

TStampwellServiceClass::TStampwellServiceClass()
    : LogicClass(std::make_unique<TStampwellLogic>()) {
  KWConsAppName = " - Stampwell";
}

TStampwellServiceClass::~TStampwellServiceClass() = default;

void TStampwellServiceClass::ProcessParameters() {
  TKWConsUtilServiceClass::ProcessParameters();
  if (Application().HasOption("filepath")) SconfFileName = Application().GetOptionValue("filepath");
}

void TStampwellServiceClass::DoWork() {
  TKWConsUtilServiceClass::DoWork();
  if (!BeginFilepathRun()) return;

  // A path that is neither global nor local is first brought to local form by FixLocalPath, then
  // resolved against the current folder, so a bare "proj.sconf" names the file in the folder the
  // tool runs from.
  if (!IsGlobalPath(SconfFileName)) {
    if (!IsLocalPath(SconfFileName)) SconfFileName = FixLocalPath(SconfFileName);
    SconfFileName = ResolveLocalPath(SconfFileName, GetCurrentDir());
  }
  if (!FileExists(SconfFileName)) {
    ConsoleWriteLn(_("Error! Project sconf file is not exists! : "));
    ConsoleWriteLn(SconfFileName);
    ConsoleWriteLn();
    RunFailed = true;
    return;
  }

  // This is set before ProcessSconf, so that even its first line, saying which sconf is being
  // read, reaches the console.
  LogicClass->PostExternalMessage = [this](const std::string& msg) { PostExternalMessage(msg); };
  if (LogicClass->ProcessSconf(SconfFileName)) {
    ConsoleWriteLn(_("Done."));
  } else {
    ConsoleWriteLn(_("Error! ") + LogicClass->ErrorMessage);
    RunFailed = true;
  }
  ConsoleWriteLn();
}

void TStampwellServiceClass::ShowOptions() {
  TKWConsUtilServiceClass::ShowOptions();
  ConsoleWriteLn(_("          --filepath=<value> : sets path to the project's configuration file."));
}

void TStampwellServiceClass::ShowDescription() {
  TKWConsUtilServiceClass::ShowDescription();
  ConsoleWriteLn(_("Description:"));
  ConsoleWriteLn(_("             Update's a version of your project. For details - read help pls."));
  ConsoleWriteLn(
      _("             To show help message you can use can use \"-?\" command-line option."));
}

void TStampwellServiceClass::PostExternalMessage(const std::string& msg) { ConsoleWriteLn(msg); }

TConsUtilServiceClass& InitializeStampwellServiceClass() {
  // The global owns the service, so the returned reference stays valid until
  // FinalizeStampwellServiceClass resets it.
  StampwellServClass = std::make_unique<TStampwellServiceClass>();
  EnableLanguageOfSuiteLayout();
  return *StampwellServClass;
}

void FinalizeStampwellServiceClass() { StampwellServClass.reset(); }

}  // namespace kiln
