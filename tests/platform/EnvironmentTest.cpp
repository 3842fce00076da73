/*
 * Checks the environment helpers: variables, GUID strings, the temporary folder, and the language
 * and code page read from the locale. It also checks the setting-change broadcast.
 * ScopedEnvironmentVariable sets a variable for one scope, and TempFolder and TempRegistry give
 * each test its own scratch state. Tests of the POSIX backend's own behaviour skip themselves
 * elsewhere, through IsPosixBackend.
 */
#include "Environment.h"

#include <gtest/gtest.h>

#include <set>

#include "FileSystem.h"
#include "RtlStrings.h"
#include "TestSupport.h"

namespace kiln {
namespace {

using test::ScopedEnvironmentVariable;

// Whether Text has the form of Pattern, where "h" stands for an upper-case hex
// digit, "v" for one of 8, 9, A and B, and every other byte for itself.
bool HasForm(const std::string& text, const std::string& pattern) {
  // The pattern is matched byte for byte, so any length difference fails at once.
  if (text.size() != pattern.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    // Only upper-case digits count as hex: "a" fails where "A" passes.
    bool hex = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
    // Example: the pattern "vh" accepts "9F" but rejects "7F" and "9f".
    if (pattern[i] == 'h' ? !hex : pattern[i] == 'v' ? std::string("89AB").find(c) == std::string::npos : c != pattern[i])
      return false;
  }
  return true;
}

TEST(EnvironmentTest, VariablesSetAndRemoved) {
  const std::string name = "KILN_TEST_VARIABLE";
  {
    ScopedEnvironmentVariable v(name, "some value");
    EXPECT_EQ(GetEnvironmentVariable(name), "some value");
  }
  // After the scope ends the variable reads as "". An unset variable and an empty one look the
  // same here.
  EXPECT_EQ(GetEnvironmentVariable(name), "");
}

// All 100 results must match the form and be distinct: braces, upper-case hex, "4" starting the
// third group, and 8 to B starting the fourth.
TEST(EnvironmentTest, GuidsAreRandomVersionFour) {
  std::set<std::string> seen;
  for (int i = 0; i < 100; ++i) {
    std::string guid = CreateGuidString();
    EXPECT_TRUE(HasForm(guid, "{hhhhhhhh-hhhh-4hhh-vhhh-hhhhhhhhhhhh}")) << guid;
    seen.insert(guid);
  }
  EXPECT_EQ(seen.size(), 100u);
}

// TEMP wins over TMP. When TEMP is empty, TMP is used. The checks expect the result to end in a
// delimiter, since the expected path is compared against a variable stripped of one. SameTextAscii
// ignores case.
TEST(EnvironmentTest, TempDirFromTempThenTmp) {
  test::TempFolder a, b;
  {
    ScopedEnvironmentVariable temp("TEMP", ChompPathDelim(a.Path()));
    ScopedEnvironmentVariable tmp("TMP", b.Path());
    EXPECT_TRUE(SameTextAscii(GetTempDir(), a.Path())) << GetTempDir();
  }
  {
    ScopedEnvironmentVariable temp("TEMP", "");
    ScopedEnvironmentVariable tmp("TMP", ChompPathDelim(b.Path()));
    EXPECT_TRUE(SameTextAscii(GetTempDir(), b.Path())) << GetTempDir();
  }
  // With the real environment back, the result must still end in a backslash and exist.
  std::string dir = GetTempDir();
  EXPECT_EQ(dir.back(), '\\');
  EXPECT_TRUE(DirectoryExists(dir)) << dir;
}

TEST(EnvironmentTest, PosixTempDirInWindowsForm) {
  if (!IsPosixBackend()) GTEST_SKIP() << "the native temporary folder's form is the POSIX backend's mapping";
  ScopedEnvironmentVariable temp("TEMP", "/var/tmp/kiln");
  // A POSIX path is shown as drive Z: with backslashes and a trailing delimiter.
  EXPECT_EQ(GetTempDir(), "Z:\\var\\tmp\\kiln\\");
}

// One locale row: the three variables set, then the language, its fallback and the encoding
// expected.
struct LocaleCase {
  const char* LcAll;
  const char* LcMessages;
  const char* Lang;
  const char* ExpectedLang;
  const char* ExpectedFallback;
  const char* ExpectedEncoding;
};

// Precedence is LC_ALL, then LC_MESSAGES, then LANG. The codeset and "@" modifier are dropped, and
// the fallback is the part before "_". C, C.UTF-8, POSIX and empty give empty IDs and cp1252.
// LC_ALL=C overrides a Russian LANG.
TEST(EnvironmentTest, PosixLanguageAndCodePageFromTheLocale) {
  if (!IsPosixBackend()) GTEST_SKIP() << "on Windows the language and code page are the system's";
  const LocaleCase cases[] = {
      {"", "", "ru_RU.UTF-8", "ru_RU", "ru", "cp1251"},
      {"", "", "uk_UA", "uk_UA", "uk", "cp1251"},
      {"", "", "de_DE.UTF-8@euro", "de_DE", "de", "cp1252"},
      {"", "", "en_US.UTF-8", "en_US", "en", "cp1252"},
      {"", "", "pl_PL.UTF-8", "pl_PL", "pl", "cp1250"},
      {"", "", "el_GR.UTF-8", "el_GR", "el", "cp1253"},
      {"", "", "tr_TR", "tr_TR", "tr", "cp1254"},
      {"", "", "zh_TW.UTF-8", "zh_TW", "zh", "cp950"},
      {"", "", "zh_CN.UTF-8", "zh_CN", "zh", "cp936"},
      {"", "", "ja_JP.UTF-8", "ja_JP", "ja", "cp932"},
      {"", "", "fr", "fr", "fr", "cp1252"},
      {"", "", "C", "", "", "cp1252"},
      {"", "", "C.UTF-8", "", "", "cp1252"},
      {"", "", "POSIX", "", "", "cp1252"},
      {"", "", "", "", "", "cp1252"},
      {"", "de_AT.UTF-8", "ru_RU.UTF-8", "de_AT", "de", "cp1252"},  // LC_MESSAGES before LANG
      {"bg_BG.UTF-8", "de_AT.UTF-8", "en_US", "bg_BG", "bg", "cp1251"},  // LC_ALL first
      {"C", "", "ru_RU.UTF-8", "", "", "cp1252"},
  };
  // Cleared, so the locale alone picks the code page. The test below shows a numeric value
  // overrides it.
  ScopedEnvironmentVariable codePage("KILNWORKS_ANSI_CODEPAGE", "");
  for (const auto& c : cases) {
    ScopedEnvironmentVariable all("LC_ALL", c.LcAll);
    ScopedEnvironmentVariable messages("LC_MESSAGES", c.LcMessages);
    // Set anew for each row, then restored when the row ends.
    ScopedEnvironmentVariable lang("LANG", c.Lang);
    // Starting from "x" shows GetLanguageIDs overwrites both, empty results included.
    std::string l = "x", fallback = "x";
    GetLanguageIDs(l, fallback);
    EXPECT_EQ(l, c.ExpectedLang) << c.LcAll << "|" << c.LcMessages << "|" << c.Lang;
    EXPECT_EQ(fallback, c.ExpectedFallback) << c.LcAll << "|" << c.LcMessages << "|" << c.Lang;
    EXPECT_EQ(GetDefaultTextEncoding(), c.ExpectedEncoding) << c.LcAll << "|" << c.LcMessages << "|" << c.Lang;
  }
}

TEST(EnvironmentTest, PosixCodePageFromTheVariable) {
  if (!IsPosixBackend()) GTEST_SKIP() << "on Windows the code page is the system's";
  ScopedEnvironmentVariable lang("LC_ALL", "ru_RU.UTF-8");
  {
    ScopedEnvironmentVariable codePage("KILNWORKS_ANSI_CODEPAGE", "1252");
    EXPECT_EQ(GetDefaultTextEncoding(), "cp1252");
  }
  {
    ScopedEnvironmentVariable codePage("KILNWORKS_ANSI_CODEPAGE", "not a number");
    // A non-numeric value is ignored, so the Russian locale gives cp1251.
    EXPECT_EQ(GetDefaultTextEncoding(), "cp1251");
  }
}

TEST(EnvironmentTest, DefaultTextEncodingNamesACodePage) {
  std::string encoding = GetDefaultTextEncoding();
  int32_t number = 0;
  // Expects "cp" followed by a positive integer, whichever backend runs.
  EXPECT_TRUE(encoding.rfind("cp", 0) == 0 && TryStrToInt(encoding.substr(2), number) && number > 0) << encoding;
}

TEST(EnvironmentTest, PosixBroadcastIsRecorded) {
  if (!IsPosixBackend()) GTEST_SKIP() << "broadcasts.log is the POSIX backend's record of the broadcast";
  // TempRegistry gives the folder where broadcasts.log is written. Two calls append two lines in
  // order.
  test::TempRegistry registry;
  BroadcastSettingChange("Environment");
  BroadcastSettingChange("Environment");
  EXPECT_EQ(test::ReadFile(registry.Folder() + "broadcasts.log"),
            "WM_SETTINGCHANGE Environment\nWM_SETTINGCHANGE Environment\n");
}

TEST(EnvironmentTest, BroadcastReturns) {
  test::TempRegistry registry;
  // Only checks that the call returns.
  BroadcastSettingChange("Environment");  // with a bounded wait for every window
}

}  // namespace
}  // namespace kiln
