/*
 * Turns a Windows error code into the system's message text, shown through the ANSI code page, or
 * "error N" when the system has none.
 */
#include "WinApi.h"

#include "WidePaths.h"

namespace kiln::win32 {

std::string ErrorText(DWORD code) {
  wchar_t* buffer = nullptr;
  DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::string text = length > 0 ? ShownText(std::wstring_view(buffer, length))
                                : "error " + std::to_string(code);
  if (buffer) LocalFree(buffer);
  // The system's message text ends in a line break and sometimes a space.
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' '))
    text.pop_back();
  return text;
}

}  // namespace kiln::win32
