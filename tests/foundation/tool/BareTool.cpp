// A bare tool built on the framework, for the framework's tests: the generic
// options, the banner, the help screen, the pause and the catalogues, as users
// meet them in every tool of the suite.
//
// Its own work: the banner, a blank line, then "Done.". Options of its own:
// --fail ends the run in a failure of the tool ("Error! Bare work failed.");
// --number=<value> prints the value read as an integer first (a value that is
// not one raises the platform's conversion error, which escapes); --unheld
// meets a temporary folder that the ANSI code page cannot hold (the platform's
// EUnheldText escapes the work).
#include <memory>

#include "CommandLine.h"
#include "Console.h"
#include "ExtraFileUtilsLCL.h"
#include "KWConsUtilServiceClass.h"
#include "PlatformErrors.h"
#include "RtlStrings.h"
#include "TranslManager.h"

namespace kiln {

class TBareToolServiceClass : public TKWConsUtilServiceClass {
 public:
  TBareToolServiceClass() { KWConsAppName = "BareTool"; }

  void ProcessParameters() override {
    TKWConsUtilServiceClass::ProcessParameters();
    DoFail = Application().HasOption("fail");
    DoUnheld = Application().HasOption("unheld");
    HasNumber = Application().HasOption("number");
    if (HasNumber) NumberText = Application().GetOptionValue("number");
  }

  void DoWork() override {
    TKWConsUtilServiceClass::DoWork();
    if (!ProcessFurther) return;
    ProcessFurther = false;
    ShowVersion();
    ConsoleWriteLn();
    if (HasNumber) ConsoleWriteLn(IntToStr(StrToInt(NumberText)));
    if (DoUnheld) throw EUnheldText(TUnheldKind::TempFolder, "Z:\\t\\caf<U+00E9>\\");
    if (DoFail) {
      ConsoleWriteLn(_("Error! Bare work failed."));
      RunFailed = true;
      return;
    }
    ConsoleWriteLn(_("Done."));
  }

 private:
  bool DoFail = false;
  bool DoUnheld = false;
  bool HasNumber = false;
  std::string NumberText;
};

// The service unit.
std::unique_ptr<TBareToolServiceClass> BareToolServClass;

TConsUtilServiceClass& InitializeBareToolServiceClass() {
  BareToolServClass = std::make_unique<TBareToolServiceClass>();
  TranslMan().SetMODir(ResolveLocalPath("..\\Languages", ExtractFilePath(Application().ExeName())));
  TranslMan().EnableLanguageDefault();
  return *BareToolServClass;
}

void FinalizeBareToolServiceClass() { BareToolServClass.reset(); }

}  // namespace kiln

int main(int argc, char** argv) {
  return kiln::RunConsoleTool(argc, argv, kiln::InitializeBareToolServiceClass,
                              kiln::FinalizeBareToolServiceClass);
}
