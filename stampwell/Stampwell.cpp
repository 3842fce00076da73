// Stampwell: stamps the working copy's revision into the project's version
// files and generated version unit or header.
#include "ConsUtilServiceClass.h"
#include "StampwellServiceClass.h"

int main(int argc, char** argv) {
  return kiln::RunConsoleTool(argc, argv, kiln::InitializeStampwellServiceClass,
                              kiln::FinalizeStampwellServiceClass);
}
