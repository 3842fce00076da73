#include "KWConsUtilServiceClass.h"

#include <string_view>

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
  // The notice's lines are separated by CR LF; each is written with the
  // console's own line end, so a POSIX terminal gets no stray CR.
  std::string_view notice = COPYRIGHTSTRING;
  for (size_t end = notice.find("\r\n"); end != std::string_view::npos; end = notice.find("\r\n")) {
    ConsoleWriteLn(notice.substr(0, end));
    notice.remove_prefix(end + 2);
  }
  ConsoleWriteLn(notice);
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
