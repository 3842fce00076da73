#pragma once
// Installer's service object: registers the unpacked suite it runs from. It
// copies no files; it records the suite's folder and version under the suite's
// key of the current user, puts the suite's bin folder on the user's PATH and
// reports which tool executables the bin folder holds. An earlier registration
// is kept (same folder, not older), updated (same folder, older) or replaced
// (another folder), each decision confirmed on the console or, in silent mode,
// answered with yes. An update leaves a machine PATH that holds the bin folder
// as it is.
#include <memory>
#include <string>

#include "KWConsUtilServiceClass.h"
#include "Registry.h"

namespace kiln {

// The suite's key under the current user.
inline constexpr char INSTALLER_REGKEY[] = "\\Software\\Tolvane Group\\Kilnworks";

class TInstallerServiceClass : public TKWConsUtilServiceClass {
 public:
  // The five flags false; KWConsAppName "Installer".
  TInstallerServiceClass();
  ~TInstallerServiceClass() override;

  // Help or version as the framework shows them; otherwise the installation.
  void DoWork() override;
  // "Description:" and two lines naming the suite.
  void ShowDescription() override;
  // The whole run: refuses a suite folder whose name holds ";", gathers the
  // earlier registration and the PATH values it will change, asks, checks the
  // tools, cleans the old registration and writes the new one. A refused
  // folder or a registry failure ends it with an "Error! " line and RunFailed
  // set; a value that cannot be read ends it before anything is written.
  void Install();

  // Used for the suite's own key.
  TRegistry Registry;
  bool SetsmithInstalled = false;
  bool StampwellInstalled = false;
  bool HullwrightInstalled = false;
  bool HullmirrorInstalled = false;
  bool CrateforgeInstalled = false;

 private:
  // Writes the text without a line end and reads one line; only "Y" after
  // upper-casing is yes (the end of input gives an empty answer: no).
  bool AskYes(const std::string& question);
  // The question, or in silent mode the notice and yes without asking.
  bool Confirm(const std::string& question, const std::string& silentNotice);
  // Looks for each tool's executable in the bin folder and reports it.
  void CheckTools(const std::string& binFolder);
  // Writes the suite's key afresh; false with ErrorMessage when it fails.
  bool WriteRegistration(const std::string& root, std::string& errorMessage);
  void Fail(const std::string& errorMessage);
};

// The one service object of the program.
extern std::unique_ptr<TInstallerServiceClass> InstallerServClass;

// The unit's initialisation: creates the service object and enables the user's
// language from the Languages folder beside the program. Its finalisation frees it.
TConsUtilServiceClass& InitializeInstallerServiceClass();
void FinalizeInstallerServiceClass();

}  // namespace kiln
