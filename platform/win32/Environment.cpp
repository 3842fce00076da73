/*
 * Gives the suite the process environment, the temporary folder, new GUID strings, the user's
 * language and the ANSI code page, and sends setting-change broadcasts. Text crosses between the
 * suite's ANSI strings and the system's UTF-16 through the win32 conversion helpers. A value the
 * code page cannot hold raises an error or is refused, rather than being replaced by a look-alike.
 * CoCreateGuid and SendMessageTimeoutW are looked up by name on first use and kept in statics.
 */
#include "WinApi.h"

#include <objbase.h>

#include <cstdio>
#include <cstdlib>

#include "Environment.h"
#include "PlatformErrors.h"
#include "RtlStrings.h"
#include "WidePaths.h"

namespace kiln {
namespace {

// Locale names are ASCII.
std::string LocaleText(LCID locale, LCTYPE item) {
  wchar_t buffer[128];
  int n = GetLocaleInfoW(locale, item, buffer, 128);
  std::string text;
  // n counts the terminating zero, so i + 1 < n stops before it. When the call fails, n is 0 and
  // the text stays "". Any non-ASCII character becomes '?'.
  for (int i = 0; i + 1 < n; ++i) text += buffer[i] < 0x80 ? static_cast<char>(buffer[i]) : '?';
  return text;
}

// A variable of the process environment, or "" when unset.
std::wstring WideVariable(const std::wstring& name) {
  std::wstring value(256, L'\0');
  for (;;) {
    // A variable set to an empty value also returns 0 here, so it reads as unset. For example, a
    // 300-character value returns 301 on the first call; after the resize, the second call returns
    // 300.
    DWORD n = GetEnvironmentVariableW(name.c_str(), value.data(), static_cast<DWORD>(value.size()));
    if (n == 0) return {};
    if (n < value.size()) {
      value.resize(n);
      return value;
    }
    value.resize(n);  // n is the size needed, its terminating zero included
  }
}

std::wstring WideName(const std::string& name) {
  std::wstring wide;
  return win32::AnsiToWide(name, wide) ? wide : std::wstring();
}

}  // namespace

std::string GetEnvironmentVariable(const std::string& name) {
  const std::wstring wideName = WideName(name);
  // A name that is empty or not held by the ANSI code page reads as unset.
  if (wideName.empty()) return {};
  const std::wstring value = WideVariable(wideName);
  std::string text;
  if (!win32::WideToAnsi(value, text))
    throw EUnheldText(TUnheldKind::EnvironmentVariable, name + "=" + win32::ShownText(value));
  return text;
}

void SetEnvironmentVariable(const std::string& name, const std::string& value) {
  // The C runtime's copy and the process environment both change, so getenv
  // and the programs started later see the new value.
  std::wstring wideValue;
  const std::wstring wideName = WideName(name);
  if (wideName.empty() || !win32::AnsiToWide(value, wideValue))
    throw EPlatformError("The environment variable " + name +
                         " is not valid in the system's ANSI code page");
  _wputenv_s(wideName.c_str(), wideValue.c_str());
}

std::string GetTempDir() {
  std::wstring dir = WideVariable(L"TEMP");
  if (dir.empty()) dir = WideVariable(L"TMP");
  if (dir.empty()) {
    wchar_t buffer[MAX_PATH + 1];
    DWORD n = GetTempPathW(MAX_PATH + 1, buffer);
    // A result above MAX_PATH is the size GetTempPathW needed, so nothing is taken from the
    // buffer.
    dir.assign(buffer, n > 0 && n <= MAX_PATH ? n : 0);
  }
  // Crateforge copies the sources there: a look-alike would be another folder.
  return AppendPathDelim(win32::HeldOrRaise(dir, TUnheldKind::TempFolder));
}

std::string CreateGuidString() {
  static const auto coCreateGuid =
      win32::SystemFunction<decltype(&CoCreateGuid)>("ole32.dll", "CoCreateGuid");
  GUID g{};
  if (!coCreateGuid || FAILED(coCreateGuid(&g))) throw EPlatformError("CoCreateGuid failed");
  char text[40];
  // The output is braces around 8-4-4-4-12 upper-case hex digits, 38 characters in all, which fits
  // the 40-byte buffer.
  std::snprintf(text, sizeof text, "{%08lX-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                static_cast<unsigned long>(g.Data1), g.Data2, g.Data3, g.Data4[0], g.Data4[1],
                g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
  return text;
}

void GetLanguageIDs(std::string& lang, std::string& fallbackLang) {
  LCID locale = GetUserDefaultLCID();
  // The abbreviated names are three letters, such as "ENU" and "USA", so the first two give "en"
  // and "US", and lang becomes "en_US".
  fallbackLang = LowerCase(LocaleText(locale, LOCALE_SABBREVLANGNAME).substr(0, 2));
  if (fallbackLang.empty()) {
    lang.clear();
    return;
  }
  lang = fallbackLang + "_" + LocaleText(locale, LOCALE_SABBREVCTRYNAME).substr(0, 2);
}

// For example, ANSI code page 1252 gives "cp1252", the form that the encoding conversions accept.
std::string GetDefaultTextEncoding() { return "cp" + std::to_string(GetACP()); }

void BroadcastSettingChange(const std::string& area) {
  static const auto sendMessageTimeout =
      win32::SystemFunction<decltype(&SendMessageTimeoutW)>("user32.dll", "SendMessageTimeoutW");
  std::wstring wideArea;
  if (!sendMessageTimeout || !win32::AnsiToWide(area, wideArea)) return;
  DWORD_PTR answer = 0;
  // SMTO_ABORTIFHUNG and the 5-second limit keep a hung window from blocking the caller. The
  // answer and the result are not used.
  sendMessageTimeout(HWND_BROADCAST, WM_SETTINGCHANGE, 0,
                      reinterpret_cast<LPARAM>(wideArea.c_str()), SMTO_ABORTIFHUNG, 5000, &answer);
}

}  // namespace kiln
