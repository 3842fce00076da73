#pragma once
// Stampwell's service object: its option, its help texts and the run.
#include <memory>
#include <string>

#include "KWConsUtilServiceClass.h"
#include "StampwellLogic.h"

namespace kiln {

class TStampwellServiceClass : public TKWConsUtilServiceClass {
 public:
  // SconfFileName empty, a new LogicClass, the title " - Stampwell".
  TStampwellServiceClass();
  ~TStampwellServiceClass() override;

  // The generic options, then --filepath.
  void ProcessParameters() override;
  // The stamping run for the .sconf file named by --filepath.
  void DoWork() override;
  void ShowOptions() override;
  void ShowDescription() override;
  // Writes Msg as one line.
  void PostExternalMessage(const std::string& msg);

  std::unique_ptr<TStampwellLogic> LogicClass;
  // The value of --filepath; made absolute by DoWork.
  std::string SconfFileName;
};

// The one service object of the program.
extern std::unique_ptr<TStampwellServiceClass> StampwellServClass;

// The unit's initialisation: creates StampwellServClass, points the translation
// manager at the Languages folder beside the program's folder and enables the
// user's language.
TConsUtilServiceClass& InitializeStampwellServiceClass();
// The unit's finalisation: frees StampwellServClass.
void FinalizeStampwellServiceClass();

}  // namespace kiln
