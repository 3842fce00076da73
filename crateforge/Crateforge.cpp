// Crateforge: packs the project's source tree into a versioned 7-Zip archive.
#include "ConsUtilServiceClass.h"
#include "CrateforgeService.h"

int main(int argc, char** argv) {
  return kiln::RunConsoleTool(argc, argv, kiln::InitializeCrateforgeService,
                              kiln::FinalizeCrateforgeService);
}
