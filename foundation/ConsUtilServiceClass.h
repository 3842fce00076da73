#pragma once
// The console-tool framework: the base class of every tool's service object,
// the generic options, the help screen, and the program skeleton that each
// tool's main program is made of.
//
// How a tool is put together:
//
//   // <Tool>ServiceClass.cpp: the service unit
//   std::unique_ptr<TMyServiceClass> MyServClass;
//   TConsUtilServiceClass& InitializeMyServiceClass() {   // the unit's initialisation
//     MyServClass = std::make_unique<TMyServiceClass>();
//     EnableLanguageOfSuiteLayout();   // catalogues in ..\\Languages (TranslManager.h)
//     return *MyServClass;
//   }
//   void FinalizeMyServiceClass() { MyServClass.reset(); }   // the unit's finalisation
//
//   // <Tool>.cpp: the program
//   int main(int argc, char** argv) {
//     return kiln::RunConsoleTool(argc, argv, kiln::InitializeMyServiceClass,
//                                 kiln::FinalizeMyServiceClass);
//   }
//
// A tool's DoWork sets RunFailed when the run ends in one of the tool's own
// failures; the program then ends with exit status 1 instead of 0.
#include <string>

namespace kiln {

// Exit statuses of a tool run.
constexpr int KILN_EXIT_SUCCESS = 0;
constexpr int KILN_EXIT_FAILURE = 1;       // the tool's own failure (RunFailed)
constexpr int KILN_EXIT_UNEXPECTED = 217;  // an error escaped ProcessParameters or DoWork

class TConsUtilServiceClass {
 public:
  // ProcessFurther true; every option flag false; RunFailed false.
  TConsUtilServiceClass();
  virtual ~TConsUtilServiceClass();
  TConsUtilServiceClass(const TConsUtilServiceClass&) = delete;
  TConsUtilServiceClass& operator=(const TConsUtilServiceClass&) = delete;

  // Reads the generic options (help, version, silent, pause) and sets their
  // flags; never clears one. Overrides call it first, then read their own options.
  virtual void ProcessParameters();
  // Shows help, or else the version, while ProcessFurther is set, clearing it.
  // Overrides call it first and do their work only while ProcessFurther is set.
  virtual void DoWork();
  // The help screen: blank line, ShowVersion, blank line, ShowDescription, blank
  // line, the usage line, blank line, ShowOptions, blank line.
  virtual void ShowHelp();
  // Prints nothing here; the suite's base class prints the banner.
  virtual void ShowVersion();
  // "Options:" and the generic option lines; overrides call it first.
  virtual void ShowOptions();
  // Prints nothing here; overrides call it first, then print their lines.
  virtual void ShowDescription();

  bool DoShowHelp = false;
  bool DoShowVersion = false;
  bool DoSilent = false;
  bool DoPause = false;
  // Set by a tool when its run ended in one of its own failures (exit status 1).
  bool RunFailed = false;

 protected:
  // Work of this run is still to be done; cleared by the step of DoWork that does it.
  bool ProcessFurther = true;
};

// Runs a service object as the program skeleton does: ProcessParameters,
// DoWork, then the pause when DoPause is set ("Press Enter to close
// application..." through _, then one line of standard input is read).
// An EUnheldText that escapes (a folder, path or environment text of the
// system that the ANSI code page cannot hold) is refused with a line naming it
// and ends the work as one of the tool's own failures: RunFailed is set and
// the pause follows. Any other EPlatformError or std::exception that escapes is
// reported on standard output (its class name and message), the pause is
// skipped, and the result is KILN_EXIT_UNEXPECTED. Otherwise KILN_EXIT_FAILURE
// when the service set RunFailed, else KILN_EXIT_SUCCESS.
int RunServiceObject(TConsUtilServiceClass& service);

// The service unit's initialisation (creates the service object, keeps it in
// the unit's global, points TranslMan at the catalogues, enables the language)
// and finalisation (frees the service object).
using TServiceUnitInitialization = TConsUtilServiceClass& (*)();
using TServiceUnitFinalization = void (*)();

// The whole main program of a tool: initialises Application from main's
// arguments, creates TranslMan, sets the console output's code pages (lines in
// GetTextEncoding shown in GetUIEncoding), runs the service unit's initialisation,
// then RunServiceObject, then the unit finalisations (the service unit, then
// TranslMan). A program path that the ANSI code page cannot hold exactly is
// refused before the service unit starts (no catalogue is looked for); an
// argument or a current folder that it cannot hold is refused before
// ProcessParameters; each with a line naming it and KILN_EXIT_FAILURE. An error
// escaping the service unit's initialisation is reported like one escaping
// DoWork. Returns the process's exit status.
int RunConsoleTool(int argc, char** argv, TServiceUnitInitialization initializeServiceUnit,
                   TServiceUnitFinalization finalizeServiceUnit);

// Writes the report of an escaped error to standard output:
// "An unhandled exception occurred: <class name>: <message>".
void ReportEscapedError(const std::string& className, const std::string& message);

}  // namespace kiln
