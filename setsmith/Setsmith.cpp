// Setsmith: generates the Inno Setup scripts of a project's full install and
// updates and compiles them.
#include "ConsUtilServiceClass.h"
#include "SetsmithServiceClass.h"

int main(int argc, char** argv) {
  return kiln::RunConsoleTool(argc, argv, kiln::InitializeSetsmithServiceClass,
                              kiln::FinalizeSetsmithServiceClass);
}
