#include "KWConsUtilServiceClass.h"

#include "Console.h"
#include "KilnworksShared.h"
#include "Kilnworks_ver.h"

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

}  // namespace kiln
