#pragma once
// Setsmith's service object: its options, its help texts and the build run,
// which loads the project configuration, applies the command-line overrides of
// its [Setsmith] keys and hands the project to the work object.
#include <memory>
#include <string>

#include "KWConsUtilServiceClass.h"
#include "SetsmithLogic.h"

namespace kiln {

// The tool's title in the banner.
inline constexpr char KILN_SETSMITHAPPNAME[] = " - Setsmith";

class TSetsmithServiceClass : public TKWConsUtilServiceClass {
 public:
  // SconfFileName empty, a new LogicClass, the title KILN_SETSMITHAPPNAME.
  TSetsmithServiceClass();
  ~TSetsmithServiceClass() override;

  // Writes Msg as one line, unchanged.
  void PostExternalMessage(const std::string& msg);
  // The generic options, then --filepath and -n / --nocachewrite.
  void ProcessParameters() override;
  // The build for the .sconf file named by --filepath.
  void DoWork() override;
  void ShowDescription() override;
  void ShowOptions() override;
  // The long options that replace keys of the loaded [Setsmith] section.
  void ProcessExtraSconfParams();

  // The value of --filepath; made absolute by DoWork.
  std::string SconfFileName;

 protected:
  std::unique_ptr<TSetsmithLogic> LogicClass;

 private:
  // The last line of a run that made all but some updates: it names their
  // earlier versions.
  std::string UnmadeUpdatesLine() const;
};

// The one service object of the program.
extern std::unique_ptr<TSetsmithServiceClass> SetsmithServClass;

// The unit's initialisation: creates SetsmithServClass, points the translation
// manager at the Languages folder beside the program's folder and enables the
// user's language.
TConsUtilServiceClass& InitializeSetsmithServiceClass();
// The unit's finalisation: frees SetsmithServClass.
void FinalizeSetsmithServiceClass();

}  // namespace kiln
