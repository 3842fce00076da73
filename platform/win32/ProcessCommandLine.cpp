#include "WinApi.h"

#include "CommandLine.h"

namespace kiln {

std::string GetProcessCommandLine() { return GetCommandLineA(); }

}  // namespace kiln
