#include "KWConsUtilServiceClass.h"

#include "CommandLine.h"
#include "Console.h"
#include "KilnworksShared.h"
#include "Kilnworks_ver.h"
#include "TranslManager.h"

namespace kiln {

TKWConsUtilServiceClass::TKWConsUtilServiceClass() {
  AppVersion.Ver1 = KILNWORKS_VER1;
  AppVersion.Ver2 = KILNWORKS_VER2;
  AppVersion.Ver3 = KILNWORKS_VER3;
  AppVersion.Ver4 = KILNWORKS_VER4;
  AppVersion.Status = KILNWORKS_STATUS;
  AppVersion.RCNum = KILNWORKS_RCNUM;
}

TKWConsUtilServiceClass::~TKWConsUtilServiceClass() = default;

void TKWConsUtilServiceClass::ShowVersion() {
  ConsoleWriteLn("Kilnworks v " + AppVersion.GenerateShortVersionString_NoSvn() + " " +
                 KWConsAppName + " utility.");
  ConsoleWriteLn(COPYRIGHTSTRING);
}

bool TKWConsUtilServiceClass::BeginFilepathRun() {
  if (!ProcessFurther) return false;
  ProcessFurther = false;
  if (!Application().HasOption("filepath")) {
    ShowHelp();
    ConsoleWriteLn(_("Error!!! \"--filepath=<value>\" option is required!"));
    ConsoleWriteLn();
    RunFailed = true;
    return false;
  }
  ShowVersion();
  ConsoleWriteLn();
  return true;
}

}  // namespace kiln
