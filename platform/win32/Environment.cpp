#include "WinApi.h"

#include <objbase.h>

#include <cstdio>
#include <cstdlib>

#include "Environment.h"
#include "PlatformErrors.h"
#include "RtlStrings.h"

namespace kiln {
namespace {

std::string LocaleText(LCID locale, LCTYPE item) {
  char buffer[128];
  int n = GetLocaleInfoA(locale, item, buffer, sizeof buffer);
  return n > 1 ? std::string(buffer, static_cast<size_t>(n - 1)) : std::string();
}

}  // namespace

std::string GetEnvironmentVariable(const std::string& name) {
  std::string value(256, '\0');
  for (;;) {
    DWORD n = GetEnvironmentVariableA(name.c_str(), value.data(), static_cast<DWORD>(value.size()));
    if (n == 0) return {};
    if (n < value.size()) {
      value.resize(n);
      return value;
    }
    value.resize(n);  // n is the size needed, its terminating zero included
  }
}

void SetEnvironmentVariable(const std::string& name, const std::string& value) {
  // The C runtime's copy and the process environment both change, so getenv
  // and the programs started later see the new value.
  _putenv_s(name.c_str(), value.c_str());
}

std::string GetTempDir() {
  std::string dir = GetEnvironmentVariable("TEMP");
  if (dir.empty()) dir = GetEnvironmentVariable("TMP");
  if (dir.empty()) {
    char buffer[MAX_PATH + 1];
    DWORD n = GetTempPathA(sizeof buffer, buffer);
    dir.assign(buffer, n > 0 && n < sizeof buffer ? n : 0);
  }
  return AppendPathDelim(dir);
}

std::string CreateGuidString() {
  static const auto coCreateGuid =
      win32::SystemFunction<decltype(&CoCreateGuid)>("ole32.dll", "CoCreateGuid");
  GUID g{};
  if (!coCreateGuid || FAILED(coCreateGuid(&g))) throw EPlatformError("CoCreateGuid failed");
  char text[40];
  std::snprintf(text, sizeof text, "{%08lX-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                static_cast<unsigned long>(g.Data1), g.Data2, g.Data3, g.Data4[0], g.Data4[1],
                g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
  return text;
}

void GetLanguageIDs(std::string& lang, std::string& fallbackLang) {
  LCID locale = GetUserDefaultLCID();
  fallbackLang = LowerCase(LocaleText(locale, LOCALE_SABBREVLANGNAME).substr(0, 2));
  if (fallbackLang.empty()) {
    lang.clear();
    return;
  }
  lang = fallbackLang + "_" + LocaleText(locale, LOCALE_SABBREVCTRYNAME).substr(0, 2);
}

std::string GetDefaultTextEncoding() { return "cp" + std::to_string(GetACP()); }

void BroadcastSettingChange(const std::string& area) {
  static const auto sendMessageTimeout =
      win32::SystemFunction<decltype(&SendMessageTimeoutA)>("user32.dll", "SendMessageTimeoutA");
  if (!sendMessageTimeout) return;
  DWORD_PTR answer = 0;
  sendMessageTimeout(HWND_BROADCAST, WM_SETTINGCHANGE, 0,
                      reinterpret_cast<LPARAM>(area.c_str()), SMTO_ABORTIFHUNG, 5000, &answer);
}

}  // namespace kiln
