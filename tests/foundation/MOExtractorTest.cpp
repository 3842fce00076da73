// The translator of one catalogue and the console code page.
#include "MOExtractor.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "BareToolInstall.h"
#include "Environment.h"
#include "RtlStrings.h"

namespace kiln::test {
namespace {

// The single-byte console encoding follows KILNWORKS_ANSI_CODEPAGE through a fixed table: 1251 and
// 866 both give cp866, while 1252 and 1250 come back as themselves.
TEST(GetUIEncodingTest, CyrillicAnsiCodePageBecomesTheConsoleOne) {
  if (!IsPosixBackend()) {
    GTEST_SKIP() << "KILNWORKS_ANSI_CODEPAGE is the POSIX backend's; Windows has its own code page";
  }
  // A single-byte console: the locale names no UTF-8 character set.
  ScopedEnvironmentVariable locale("LC_ALL", "ru_RU.CP1251");
  const std::pair<const char*, const char*> cases[] = {
      {"1251", "cp866"}, {"1252", "cp1252"}, {"866", "cp866"}, {"1250", "cp1250"}};
  for (const auto& [codePage, expected] : cases) {
    SCOPED_TRACE(codePage);
    ScopedEnvironmentVariable setting("KILNWORKS_ANSI_CODEPAGE", codePage);
    EXPECT_EQ(GetUIEncoding(), expected);
  }
}

// The first non-empty variable among LC_ALL, LC_CTYPE and LANG decides. A UTF-8 charset there, in
// either spelling and with or without a modifier, gives utf-8; anything else falls back to the
// code-page table, cp866 for 1251. So a non-UTF-8 LC_ALL wins over a UTF-8 LANG.
TEST(GetUIEncodingTest, AUtf8LocaleMakesAUtf8Console) {
  if (!IsPosixBackend()) GTEST_SKIP() << "a Windows console shows the OEM code page";
  ScopedEnvironmentVariable codePage("KILNWORKS_ANSI_CODEPAGE", "1251");
  struct Case {
    const char* LcAll;
    const char* LcCtype;
    const char* Lang;
    const char* Expected;
  };
  const Case cases[] = {
      {"ru_RU.UTF-8", "", "", "utf-8"},         {"ru_RU.utf8", "", "", "utf-8"},
      {"de_DE.UTF-8@euro", "", "", "utf-8"},    {"", "C.UTF-8", "ru_RU", "utf-8"},
      {"", "", "ru_RU.UTF-8", "utf-8"},         {"ru_RU.CP1251", "", "ru_RU.UTF-8", "cp866"},
      {"", "ru_RU.KOI8-R", "ru_RU.UTF-8", "cp866"}, {"ru_RU", "", "", "cp866"},
      {"", "", "", "cp866"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.LcAll) + "|" + c.LcCtype + "|" + c.Lang);
    ScopedEnvironmentVariable all("LC_ALL", c.LcAll), ctype("LC_CTYPE", c.LcCtype), lang("LANG", c.Lang);
    EXPECT_EQ(GetUIEncoding(), c.Expected);
  }
}

// The text encoding differs from the console one: on POSIX a non-UTF-8 locale gives the ANSI code
// page itself, cp1251, not cp866.
TEST(GetTextEncodingTest, TheSuitesTextsAreInTheAnsiCodePageOrInUtf8OnAUtf8Terminal) {
  if (!IsPosixBackend()) {
    // Windows: the ANSI code page, whatever the console shows.
    EXPECT_EQ(GetTextEncoding(), GetDefaultTextEncoding());
    return;
  }
  ScopedEnvironmentVariable codePage("KILNWORKS_ANSI_CODEPAGE", "1251");
  const std::pair<const char*, const char*> cases[] = {
      {"ru_RU.CP1251", "cp1251"}, {"ru_RU.UTF-8", "utf-8"}, {"ru_RU", "cp1251"}};
  for (const auto& [locale, expected] : cases) {
    SCOPED_TRACE(locale);
    ScopedEnvironmentVariable all("LC_ALL", locale);
    EXPECT_EQ(GetTextEncoding(), expected);
  }
}

// Each test gets its own folder holding the built "xx" catalogue as xx.mo, so a test can rename or
// damage files without affecting the others.
class MOExtractorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(CopyFile(BuiltCatalogue("xx"), Dir / "xx.mo"));
  }
  TempFolder Dir;
};

// The folder is given with and without its trailing delimiter, so the constructor must build the
// file name either way. Lookup is by exact msgid: "done." differs in case and comes back
// unchanged.
TEST_F(MOExtractorTest, LoadsTheLanguageAskedFor) {
  for (const std::string& dir : {Dir.Path(), ChompPathDelim(Dir.Path())}) {
    SCOPED_TRACE(dir);
    TMOExtractor translator(dir, "", "xx");
    EXPECT_TRUE(translator.LangConnected);
    EXPECT_EQ(translator.GetCurrLang(), "xx");
    EXPECT_EQ(translator._("Done."), "Finished.");
    EXPECT_EQ(translator._("done."), "done.");
    EXPECT_EQ(translator._(""), "");  // never the catalogue's header entry
  }
}

// The file looked for is prefix + language + ".mo"; after the rename only the matching prefix
// connects.
TEST_F(MOExtractorTest, PrefixIsPartOfTheFileName) {
  ASSERT_TRUE(CopyFile(Dir / "xx.mo", Dir / "app_xx.mo"));
  ASSERT_TRUE(DeleteFile(Dir / "xx.mo"));
  EXPECT_TRUE(TMOExtractor(Dir.Path(), "app_", "xx").LangConnected);
  EXPECT_FALSE(TMOExtractor(Dir.Path(), "", "xx").LangConnected);
}

// A missing file and a file that is no catalogue both leave LangConnected false. GetCurrLang still
// reports the asked language, and _ returns its input unchanged.
TEST_F(MOExtractorTest, MissingOrDamagedCatalogueTranslatesNothing) {
  WriteFile(Dir / "yy.mo", "not a catalogue");
  for (const char* lang : {"zz", "yy"}) {
    SCOPED_TRACE(lang);
    TMOExtractor translator(Dir.Path(), "", lang);
    EXPECT_FALSE(translator.LangConnected);
    EXPECT_EQ(translator.GetCurrLang(), lang);
    EXPECT_EQ(translator._("Done."), "Done.");
  }
}

TEST_F(MOExtractorTest, DummyTranslatesNothing) {
  std::unique_ptr<TMOExtractor> dummy = TMOExtractor::CreateAsDummy();
  EXPECT_FALSE(dummy->LangConnected);
  EXPECT_EQ(dummy->_("Done."), "Done.");
}

// "default" resolves through GetLanguageIDs to the fallback language, and the catalogue is copied
// under that name, so the lookup succeeds whatever the user's language is.
TEST_F(MOExtractorTest, DefaultIsTheUsersLanguage) {
  // POSIX: the language of LC_ALL; Windows: the user's own, whatever it is.
  std::unique_ptr<ScopedEnvironmentVariable> locale;
  if (IsPosixBackend()) {
    locale = std::make_unique<ScopedEnvironmentVariable>("LC_ALL", "xx_YY.UTF-8");
  }
  std::string lang, fallbackLang;
  GetLanguageIDs(lang, fallbackLang);
  if (fallbackLang.empty()) {
    GTEST_SKIP() << "the user's locale names no language";
  }
  if (fallbackLang != "xx") {
    ASSERT_TRUE(CopyFile(Dir / "xx.mo", Dir / (fallbackLang + ".mo")));
  }
  TMOExtractor translator(Dir.Path(), "", "default");
  EXPECT_TRUE(translator.LangConnected);
  EXPECT_EQ(translator.GetCurrLang(), fallbackLang);
  EXPECT_EQ(translator._("Done."), "Finished.");
}

}  // namespace
}  // namespace kiln::test
