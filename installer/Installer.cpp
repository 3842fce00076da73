// Installer: registers the unpacked suite it runs from.
#include "ConsUtilServiceClass.h"
#include "InstallerServiceClass.h"

int main(int argc, char** argv) {
  return kiln::RunConsoleTool(argc, argv, kiln::InitializeInstallerServiceClass,
                              kiln::FinalizeInstallerServiceClass);
}
