#include "WinApi.h"

#include "CommandLine.h"
#include "WidePaths.h"

namespace kiln {

// Characters the code page lacks are shown as <U+XXXX>, never as look-alikes.
std::string GetProcessCommandLine() { return win32::ShownText(GetCommandLineW()); }

}  // namespace kiln
