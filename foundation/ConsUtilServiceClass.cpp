#include "ConsUtilServiceClass.h"

#include <exception>

#include "CommandLine.h"
#include "Console.h"
#include "FileSystem.h"
#include "PlatformErrors.h"
#include "RtlStrings.h"
#include "TranslManager.h"

namespace kiln {

TConsUtilServiceClass::TConsUtilServiceClass() = default;
TConsUtilServiceClass::~TConsUtilServiceClass() = default;

void TConsUtilServiceClass::ProcessParameters() {
  const TApplication& app = Application();
  auto any = [&app](std::initializer_list<const char*> names) {
    for (const char* name : names)
      if (app.HasOption(name)) return true;
    return false;
  };
  if (any({"h", "help", "?"})) DoShowHelp = true;
  if (any({"v", "version"})) DoShowVersion = true;
  if (any({"s", "silent"})) DoSilent = true;
  if (any({"p", "pause"})) DoPause = true;
}

void TConsUtilServiceClass::DoWork() {
  if (DoShowHelp && ProcessFurther) {
    ProcessFurther = false;
    ShowHelp();
  }
  if (DoShowVersion && ProcessFurther) {
    ProcessFurther = false;
    ShowVersion();
  }
}

void TConsUtilServiceClass::ShowHelp() {
  ConsoleWriteLn();
  ShowVersion();
  ConsoleWriteLn();
  ShowDescription();
  ConsoleWriteLn();
  ConsoleWriteLn(_("Usage: ") + ExtractFileName(Application().ExeName()) + _(" [options]"));
  ConsoleWriteLn();
  ShowOptions();
  ConsoleWriteLn();
}

void TConsUtilServiceClass::ShowVersion() {}

void TConsUtilServiceClass::ShowOptions() {
  static const char* const lines[] = {
      N_("Options:"),
      N_("          -h, --help, -? : shows this help message."),
      N_("          -v, --version : shows utility's version number and copyright."),
      N_("          -s, --silent : works in silent mode (without any questions)."),
      N_("                         By default works in interactive mode and can "),
      N_("                         ask anything."),
      N_("          -p, --pause : waits until User press Enter after finishing all work."),
  };
  for (const char* line : lines) ConsoleWriteLn(_(line));
}

void TConsUtilServiceClass::ShowDescription() {}

void ReportEscapedError(const std::string& className, const std::string& message) {
  ConsoleWriteLn("An unhandled exception occurred: " + className + ": " + message);
}

namespace {

// The line that refuses a run standing on a text of the system that the ANSI
// code page cannot hold: its look-alike would name another folder or file.
const char* RefusalText(TUnheldKind kind) {
  switch (kind) {
    case TUnheldKind::CurrentFolder:
      return N_("Error! The system's ANSI code page cannot hold the current folder ");
    case TUnheldKind::ProgramPath:
      return N_("Error! The system's ANSI code page cannot hold the program's path ");
    case TUnheldKind::TempFolder:
      return N_("Error! The system's ANSI code page cannot hold the temporary folder ");
    case TUnheldKind::EnvironmentVariable:
      break;
  }
  return N_("Error! The system's ANSI code page cannot hold the environment variable ");
}

// Runs Step. A text the code page cannot hold is refused with its line
// (KILN_EXIT_FAILURE); any other escaping error is reported
// (KILN_EXIT_UNEXPECTED); otherwise KILN_EXIT_SUCCESS.
template <typename Step>
int RunGuarded(Step step) {
  try {
    step();
    return KILN_EXIT_SUCCESS;
  } catch (const EUnheldText& e) {
    ConsoleWriteLn(_(RefusalText(e.Kind)) + e.what());
    return KILN_EXIT_FAILURE;
  } catch (const EPlatformError& e) {
    ReportEscapedError(e.ClassName(), e.what());
  } catch (const std::exception& e) {
    ReportEscapedError("Exception", e.what());
  } catch (...) {
    ReportEscapedError("Exception", "unknown error");
  }
  return KILN_EXIT_UNEXPECTED;
}

// An argument that the ANSI code page cannot hold would reach the tool as a
// look-alike or "?" and name another file or none: the run is refused instead.
// So is a current folder it cannot hold, against which the tool would resolve
// its relative paths.
int RefusedUnheldStart() {
  const std::string& unheld = Application().UnheldParam();
  if (!unheld.empty()) {
    ConsoleWriteLn(_("Error! The system's ANSI code page cannot hold the argument ") + unheld);
    return KILN_EXIT_FAILURE;
  }
  return RunGuarded([] { GetCurrentDir(); });
}

}  // namespace

int RunServiceObject(TConsUtilServiceClass& service) {
  int status = RunGuarded([&service] {
    service.ProcessParameters();
    service.DoWork();
  });
  // A refused text ends the work as one of the tool's own failures.
  if (status == KILN_EXIT_FAILURE) service.RunFailed = true;
  if (status != KILN_EXIT_UNEXPECTED)
    status = RunGuarded([&service] {
      if (!service.DoPause) return;
      ConsoleWriteLn(_("Press Enter to close application..."));
      std::string discarded;
      ConsoleReadLn(discarded);
    });
  if (status != KILN_EXIT_SUCCESS) return status;
  return service.RunFailed ? KILN_EXIT_FAILURE : KILN_EXIT_SUCCESS;
}

int RunConsoleTool(int argc, char** argv, TServiceUnitInitialization initializeServiceUnit,
                   TServiceUnitFinalization finalizeServiceUnit) {
  // The catalogues are found from the program's path: one that the code page
  // cannot hold is refused before any of them is looked for.
  int status = RunGuarded([&] {
    Application().Initialize(argc, argv);
    InitTranslManager();
    // A line and the names in it reach the console in its one code page.
    SetConsoleCodePages(GetTextEncoding(), GetUIEncoding());
  });
  if (status == KILN_EXIT_SUCCESS) {
    TConsUtilServiceClass* service = nullptr;
    status = RunGuarded([&] { service = &initializeServiceUnit(); });
    if (status == KILN_EXIT_SUCCESS) {
      status = RefusedUnheldStart();
      if (status == KILN_EXIT_SUCCESS) status = RunServiceObject(*service);
    }
    if (RunGuarded(finalizeServiceUnit) != KILN_EXIT_SUCCESS) status = KILN_EXIT_UNEXPECTED;
  }
  FinalizeTranslManager();
  return status;
}

}  // namespace kiln
