#include "InstallerServiceClass.h"

#include "CommandLine.h"
#include "Console.h"
#include "Environment.h"
#include "ExtraFileUtilsLCL.h"
#include "ExtraFunctionsLcl.h"
#include "FileSystem.h"
#include "KilnworksShared.h"
#include "RtlStrings.h"
#include "TranslManager.h"

namespace kiln {

namespace {

// Display names are padded to this width before they are translated.
constexpr size_t TOOL_NAME_WIDTH = 40;

struct TToolCheck {
  const char* Name;  // display name and executable name without its suffix
  bool TInstallerServiceClass::*Flag;
};

constexpr TToolCheck TOOL_CHECKS[] = {
    {"Setsmith", &TInstallerServiceClass::SetsmithInstalled},
    {"Stampwell", &TInstallerServiceClass::StampwellInstalled},
    {"Hullwright", &TInstallerServiceClass::HullwrightInstalled},
    {"Hullmirror", &TInstallerServiceClass::HullmirrorInstalled},
    {"Crateforge", &TInstallerServiceClass::CrateforgeInstalled},
};

}  // namespace

TInstallerServiceClass::TInstallerServiceClass() : Registry(TRegRoot::CurrentUser) {
  KWConsAppName = "Installer";
}

TInstallerServiceClass::~TInstallerServiceClass() = default;

void TInstallerServiceClass::DoWork() {
  TKWConsUtilServiceClass::DoWork();
  if (!ProcessFurther) return;
  ProcessFurther = false;
  Install();
}

void TInstallerServiceClass::ShowDescription() {
  TKWConsUtilServiceClass::ShowDescription();
  ConsoleWriteLn(_("Description:"));
  ConsoleWriteLn(_("             Installs ") + ALLPROJECTNAME +
                 _(" to your system. No files copying, only"));
  ConsoleWriteLn(_("             registering in windows registry and environment variables."));
}

bool TInstallerServiceClass::AskYes(const std::string& question) {
  ConsoleWrite(question);
  std::string answer;
  ConsoleReadLn(answer);
  return UpperCase(answer) == "Y";
}

bool TInstallerServiceClass::Confirm(const std::string& question, const std::string& silentNotice) {
  if (!DoSilent) return AskYes(question);
  ConsoleWriteLn(silentNotice);
  return true;
}

void TInstallerServiceClass::Fail(const std::string& errorMessage) {
  ConsoleWriteLn(_("Error! ") + errorMessage);
  RunFailed = true;
}

void TInstallerServiceClass::CheckTools(const std::string& binFolder) {
  for (const TToolCheck& tool : TOOL_CHECKS) {
    std::string label = tool.Name;
    label.resize(TOOL_NAME_WIDTH, ' ');
    ConsoleWrite(_(label));
    const bool present = FileExists(binFolder + "\\" + tool.Name + ExecutableSuffix());
    this->*tool.Flag = present;
    ConsoleWriteLn(present ? _("[  OK  ]") : _("[ FAIL ]"));
  }
  ConsoleWriteLn();
}

bool TInstallerServiceClass::WriteRegistration(const std::string& root, std::string& errorMessage) {
  Registry.SetRootKey(TRegRoot::CurrentUser);
  if (!Registry.OpenKey(INSTALLER_REGKEY, true)) {
    errorMessage = Registry.ErrorMessage();
    if (errorMessage.empty())
      errorMessage = _("Can't create registry key ") + INSTALLER_REGKEY;
    return false;
  }
  bool written = Registry.WriteString("path", root) &&
                 Registry.WriteString("ver", AppVersion.GenerateDotsVersionString());
  for (const TToolCheck& tool : TOOL_CHECKS)
    written =
        written && Registry.WriteBool(std::string(tool.Name) + "_installed", this->*tool.Flag);
  if (!written) errorMessage = Registry.ErrorMessage();
  Registry.CloseKey();
  return written;
}

void TInstallerServiceClass::Install() {
  bool otherFolder = false;
  bool older = false;
  const std::string root = DelLastSlash(ExtractFilePath(Application().ExeName()));
  const std::string binFolder = root + "\\bin";
  std::string oldFolder;
  std::string errorMessage;

  ShowVersion();
  ConsoleWriteLn();
  ConsoleWriteLn(_("Gathering infirmation..."));
  ConsoleWriteLn();

  // ";" separates the items of PATH: the bin folder would stand there as two
  // folders, neither of them the suite's.
  if (root.find(';') != std::string::npos)
    return Fail(_("The suite's folder holds \";\", which separates the items of PATH: ") + root);

  Registry.SetRootKey(TRegRoot::CurrentUser);
  const bool registered = Registry.OpenKey(INSTALLER_REGKEY, false);
  std::string registeredVersion;
  if (registered) {
    std::string registeredPath;
    const bool read = Registry.ReadString("path", registeredPath) &&
                      Registry.ReadString("ver", registeredVersion);
    errorMessage = Registry.ErrorMessage();
    Registry.CloseKey();
    if (!read) return Fail(errorMessage);
    oldFolder = DelLastSlash(registeredPath);
    otherFolder = !SameFolderName(oldFolder, root);
    older = IsOlderVersion(registeredVersion, AppVersion.GenerateDotsVersionString());
  }
  if (registered && !otherFolder && !older) {
    ConsoleWriteLn(_("This version is already installed into this directory."));
    ConsoleWriteLn(_("So, we no need to reinstall now."));
    ConsoleWriteLn(_("Installation aborted %)"));
    return;
  }
  // Every value the run will change is read before any is written, so that
  // one that cannot be read stops the run with nothing changed.
  if (!PathReadable(true, true, errorMessage)) return Fail(errorMessage);

  if (registered) {
    bool proceed = false;
    if (otherFolder) {
      ConsoleWriteLn(_("Another version is installed with path:"));
      ConsoleWriteLn(oldFolder);
      proceed = Confirm(_("Continue installing this version, deinstalling this another? (y/n) > "),
                        _("I'll deinstall this another!"));
    } else {
      ConsoleWriteLn(_("Older version ( ") + registeredVersion + _(" ) is installed."));
      proceed = Confirm(_("Update (y) or cancel (n) ? (y/n) > "), _("Updating!"));
    }
    if (!proceed) return;
  }

  if (DoSilent) {
    ConsoleWriteLn(_("All is ready. Installing is confirmed automatically."));
  } else if (AskYes(_("All is ready. Really want to install? (y/n) > "))) {
    ConsoleWriteLn(_("Ok, installing is confirmed."));
  } else {
    ConsoleWriteLn(_("Ok, canceled."));
    return;
  }

  ConsoleWriteLn();
  ConsoleWriteLn();
  ConsoleWriteLn();
  ConsoleWriteLn(_("Installing started!"));
  ConsoleWriteLn();
  ConsoleWriteLn();
  ConsoleWriteLn(_("Checking tools: "));
  CheckTools(binFolder);

  if (otherFolder) {
    // The old root and its bin folder both go, so the old tools no longer
    // stand in PATH before the new ones.
    bool removed = RemoveFromPath(oldFolder, true, true, errorMessage);
    if (errorMessage.empty())
      removed = RemoveFromPath(oldFolder + "\\bin", true, true, errorMessage) || removed;
    if (!errorMessage.empty()) return Fail(errorMessage);
    if (removed) ConsoleWriteLn(_("Deleted old path from environment."));
  }

  if (Registry.OpenKey(INSTALLER_REGKEY, false)) {
    Registry.CloseKey();
    Registry.DeleteKey(INSTALLER_REGKEY);
    ConsoleWriteLn(_("Deleted old registry key."));
  }

  ConsoleWriteLn();
  ConsoleWriteLn(_("Standard installation started."));
  ConsoleWriteLn();

  // Every installation puts the bin folder on PATH when it is not there (the
  // user took it out, or a profile was reset); a value that holds it is not
  // written, and nothing is said of it.
  //
  // A new installation or a move takes the bin folder out of the machine PATH
  // and puts it on the user value: the suite is registered for this user.
  // An update in the same folder leaves the machine PATH as it is: an
  // administrator who put the bin folder there did so for every user of the
  // computer, and the folder is on this user's PATH through it. Only when
  // neither value holds it does it go onto the user value.
  const bool updateInPlace = older && !otherFolder;
  const bool listed = IsInPath(binFolder, true, updateInPlace, errorMessage);
  if (!errorMessage.empty()) return Fail(errorMessage);
  if (!listed) ConsoleWrite(_("Adding into PATH wariable: "));
  bool added = true;
  if (updateInPlace) {
    if (!listed) added = AddToPath(binFolder, ENVPATHADD_USER, false, true, errorMessage);
  } else {
    added = AddToPath(binFolder, ENVPATHADD_USER, true, false, errorMessage);
  }
  if (!listed) ConsoleWriteLn(binFolder);
  if (!added) return Fail(errorMessage);
  if (!listed) ConsoleWriteLn(_("done."));

  ConsoleWriteLn();
  ConsoleWriteLn(_("Registering in a registry..."));
  if (!WriteRegistration(root, errorMessage)) return Fail(errorMessage);
  ConsoleWriteLn(_("done."));
  ConsoleWriteLn();
  ConsoleWriteLn(_("Installation completed succesfully!"));
  ConsoleWriteLn();
}

std::unique_ptr<TInstallerServiceClass> InstallerServClass;

TConsUtilServiceClass& InitializeInstallerServiceClass() {
  InstallerServClass = std::make_unique<TInstallerServiceClass>();
  // The catalogues are looked for in the Languages folder beside the program.
  TranslMan().EnableLanguageDefault();
  return *InstallerServClass;
}

void FinalizeInstallerServiceClass() { InstallerServClass.reset(); }

}  // namespace kiln
