#include "WinApi.h"

#include "CommandLine.h"
#include "PlatformErrors.h"
#include "WidePaths.h"

namespace kiln {

std::vector<std::string> GetProgramArguments(int argc, char** argv, std::string& unheld) {
  unheld.clear();
  std::vector<std::string> params;
  for (int i = 1; i < argc; ++i) params.emplace_back(argv[i]);
  // The C runtime made argv from the ANSI command line, where the system puts a
  // look-alike or "?" for each character the code page lacks. A wide command
  // line that the code page holds gives that argv exactly; only one that it
  // does not hold is split, to name the argument that cannot reach the tool.
  const wchar_t* wideLine = GetCommandLineW();
  std::string ansi;
  if (win32::WideToAnsi(wideLine, ansi)) return params;
  using TSplit = LPWSTR*(WINAPI*)(LPCWSTR, int*);
  static const auto split = win32::SystemFunction<TSplit>("shell32.dll", "CommandLineToArgvW");
  int count = 0;
  LPWSTR* wide = split ? split(wideLine, &count) : nullptr;
  if (!wide) return params;
  for (int i = 1; i < count && unheld.empty(); ++i)
    if (!win32::WideToAnsi(wide[i], ansi)) unheld = win32::ShownText(wide[i]);
  LocalFree(wide);
  return params;
}

std::string GetProgramFilePath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(path.size() * 2);  // truncated: try a larger buffer
  }
  // The suite's folder holds the catalogues and the archiver and is what
  // Installer registers: a look-alike would name another suite or none.
  return win32::HeldOrRaise(path, TUnheldKind::ProgramPath);
}

// A Windows command line holds Windows paths already.
std::string CommandLineValue(const std::string& value) { return value; }

}  // namespace kiln
