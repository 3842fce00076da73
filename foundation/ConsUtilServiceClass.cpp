#include "ConsUtilServiceClass.h"

#include <exception>

#include "CommandLine.h"
#include "Console.h"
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

// Runs Step; an escaping error is reported and gives false.
template <typename Step>
bool RunGuarded(Step step) {
  try {
    step();
    return true;
  } catch (const EPlatformError& e) {
    ReportEscapedError(e.ClassName(), e.what());
  } catch (const std::exception& e) {
    ReportEscapedError("Exception", e.what());
  } catch (...) {
    ReportEscapedError("Exception", "unknown error");
  }
  return false;
}

// An argument that the ANSI code page cannot hold would reach the tool as a
// look-alike or "?" and name another file or none: the run is refused instead.
bool RefusedUnheldArgument() {
  const std::string& unheld = Application().UnheldParam();
  if (unheld.empty()) return false;
  ConsoleWriteLn(_("Error! The system's ANSI code page cannot hold the argument ") + unheld);
  return true;
}

}  // namespace

int RunServiceObject(TConsUtilServiceClass& service) {
  bool completed = RunGuarded([&service] {
    service.ProcessParameters();
    service.DoWork();
    if (service.DoPause) {
      ConsoleWriteLn(_("Press Enter to close application..."));
      std::string discarded;
      ConsoleReadLn(discarded);
    }
  });
  if (!completed) return KILN_EXIT_UNEXPECTED;
  return service.RunFailed ? KILN_EXIT_FAILURE : KILN_EXIT_SUCCESS;
}

int RunConsoleTool(int argc, char** argv, TServiceUnitInitialization initializeServiceUnit,
                   TServiceUnitFinalization finalizeServiceUnit) {
  int status = KILN_EXIT_UNEXPECTED;
  bool started = RunGuarded([&] {
    Application().Initialize(argc, argv);
    InitTranslManager();
    // A line and the names in it reach the console in its one code page.
    SetConsoleCodePages(GetTextEncoding(), GetUIEncoding());
  });
  if (started) {
    TConsUtilServiceClass* service = nullptr;
    if (RunGuarded([&] { service = &initializeServiceUnit(); }))
      status = RefusedUnheldArgument() ? KILN_EXIT_FAILURE : RunServiceObject(*service);
    if (!RunGuarded(finalizeServiceUnit)) status = KILN_EXIT_UNEXPECTED;
  }
  FinalizeTranslManager();
  return status;
}

}  // namespace kiln
