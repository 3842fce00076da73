#pragma once
// The process environment and the user's settings.
#include <string>

namespace kiln {

// An environment variable, or "" when unset. Windows: raises EUnheldText when
// the ANSI code page cannot hold its value exactly.
std::string GetEnvironmentVariable(const std::string& name);
// Sets a variable of this process (inherited by the programs it starts); an
// empty value removes it.
void SetEnvironmentVariable(const std::string& name, const std::string& value);
// True for the POSIX backend, where some stand-ins (hive files, broadcasts.log)
// exist that tests may look at; false on Windows.
bool IsPosixBackend();
// The suffix of the suite's own executables: ".exe" on Windows, "" on POSIX.
std::string ExecutableSuffix();
// The temporary folder (TEMP, else TMP, else the platform's default) in Windows
// form with a final backslash. Windows: raises EUnheldText when the ANSI code
// page cannot hold it exactly.
std::string GetTempDir();
// A new GUID in braces, upper-case hex: {0F8FAD5B-D9CB-469F-A165-70867728950E}.
// CoCreateGuid on Windows, a random version-4 GUID on POSIX.
std::string CreateGuidString();
// The user's language: Lang is the language code, "_" and the first two letters of
// the country ("ru_RU"); FallbackLang the two-letter language code, lower-cased.
// Both empty when the locale names no language. POSIX: LC_ALL, LC_MESSAGES, LANG.
void GetLanguageIDs(std::string& lang, std::string& fallbackLang);
// The system's ANSI code page in lower case, "cp" and the number ("cp1252").
// POSIX: KILNWORKS_ANSI_CODEPAGE (a number) when set, else the locale's.
std::string GetDefaultTextEncoding();
// Sends WM_SETTINGCHANGE with wParam 0 and "Environment" to all top-level
// windows, waiting a bounded time for each. POSIX: appends the line
// "WM_SETTINGCHANGE " + Area + LF to the file "broadcasts.log" in the registry
// folder, so tests can see it.
void BroadcastSettingChange(const std::string& area);

}  // namespace kiln
