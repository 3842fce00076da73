// Message translation: the bare tool run with catalogues in its Languages
// folder, and the translation manager itself.
#include "TranslManager.h"

#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "BareToolInstall.h"
#include "Encoding.h"
#include "Environment.h"
#include "ExtraFileUtilsLCL.h"
#include "RtlStrings.h"
#include "SconfFormat.h"
#include "VerInfoTxtFormat.h"

namespace kiln::test {
namespace {

// The user a tool run stands for: the environment that chooses the language
// and the code page, and what the tool then finds. On POSIX both come from
// LC_ALL and KILNWORKS_ANSI_CODEPAGE. Under Wine a program started by another
// keeps its parent's locale whatever LC_ALL says, so there the tool's user is
// the user of this test process.
struct TUser {
  std::vector<std::string> Env;
  std::string Lang;      // the two-letter language code that names the catalogue
  std::string CodePage;  // the system's ANSI code page
};

TUser UserOf(const char* locale, const char* lang, const char* codePage) {
  if (IsPosixBackend())
    return {{std::string("LC_ALL=") + locale, std::string("KILNWORKS_ANSI_CODEPAGE=") + codePage},
            lang,
            std::string("cp") + codePage};
  std::string full, fallback;
  GetLanguageIDs(full, fallback);
  return {{}, fallback, GetDefaultTextEncoding()};
}

// Users of a single-byte console (a UTF-8 locale would make a UTF-8 one).
TUser RussianUser() { return UserOf("ru_RU.CP1251", "ru", "1251"); }
TUser GermanUser() { return UserOf("de_DE.ISO-8859-1", "de", "1252"); }

std::string WrongCodePage(const TUser& user, const char* wanted) {
  return "the tool inherits this process's locale under Wine, whose code page " + user.CodePage +
         " is not " + wanted;
}

std::string EnglishWork() { return Banner() + NL() + "Done." + NL(); }

TEST(TranslationRunTest, RussianCatalogueIsConvertedToTheConsoleCodePage) {
  // Code page 1251 is shown in code page 866 on a console. The option line
  // "-v, ..." has a catalogue entry without its leading blanks: it stays English.
  TUser user = RussianUser();
  if (user.CodePage != "cp1251") {
    GTEST_SKIP() << WrongCodePage(user, "cp1251");
  }
  TBareToolInstall tool;
  tool.AddCatalogue("ru", user.Lang + ".mo");
  THelpTexts russian;
  russian.Usage = "\x82\xEB\xA7\xAE\xA2: ";
  russian.UsageOptions = " [\xAF\xA0\xE0\xA0\xAC\xA5\xE2\xE0\xEB]";
  russian.Options = "\x8F\xA0\xE0\xA0\xAC\xA5\xE2\xE0\xEB:";
  russian.HelpLine =
      "          -h, --help, -? : \xAF\xAE\xAA\xA0\xA7\xA0\xE2\xEC \xED\xE2\xE3 "
      "\xE1\xAF\xE0\xA0\xA2\xAA\xE3.";
  TCapturedRun run = tool.Run({"-h", "-p"}, "\n", user.Env);
  EXPECT_EQ(run.Output, HelpScreen(russian) +
                            "\x8D\xA0\xA6\xAC\xA8\xE2\xA5 Enter \xA4\xAB\xEF "
                            "\xA2\xEB\xE5\xAE\xA4\xA0..." +
                            NL());
  EXPECT_EQ(run.ExitStatus, 0);
  EXPECT_EQ(tool.Run({}, "", user.Env).Output,
            Banner() + NL() + "\x83\xAE\xE2\xAE\xA2\xAE." + NL());
}

TEST(TranslationRunTest, AUtf8TerminalGetsTheTranslationsInUtf8) {
  if (!IsPosixBackend()) GTEST_SKIP() << "a Windows console shows the OEM code page";
  TBareToolInstall tool;
  tool.AddCatalogue("ru", "ru.mo");
  const std::vector<std::string> env = {"LC_ALL=ru_RU.UTF-8", "KILNWORKS_ANSI_CODEPAGE=1251"};
  EXPECT_EQ(tool.Run({}, "", env).Output, Banner() + NL() + "\xD0\x93\xD0\xBE\xD1\x82\xD0\xBE\xD0\xB2\xD0\xBE." + NL());
}

TEST(TranslationRunTest, ACharacterTheConsoleLacksIsReplacedOnItsOwn) {
  // Russian messages on a western console: the letters become "?", the rest
  // of the line is still the translation.
  if (!IsPosixBackend())
    GTEST_SKIP() << "the tool inherits this process's locale under Wine, whose code page is its own";
  TBareToolInstall tool;
  tool.AddCatalogue("ru", "ru.mo");
  const std::vector<std::string> env = {"LC_ALL=ru_RU.ISO-8859-1", "KILNWORKS_ANSI_CODEPAGE=1252"};
  EXPECT_EQ(tool.Run({"-v", "-p"}, "\n", env).Output,
            Banner() + "??????? Enter ??? ??????..." + NL());
}

TEST(TranslationRunTest, GermanCatalogueIsConvertedToTheConsolesCodePage) {
  TUser user = GermanUser();
  if (user.CodePage != "cp1252") {
    GTEST_SKIP() << WrongCodePage(user, "cp1252");
  }
  // The output that the test reads is a pipe: on Windows it gets the OEM code
  // page beside ANSI 1252, 437 or 850, which both hold ö as \x94 and ü as
  // \x81; on POSIX a single-byte locale gets its ANSI code page 1252.
  const bool oem = !IsPosixBackend();
  TBareToolInstall tool;
  tool.AddCatalogue("de", user.Lang + ".mo");
  EXPECT_EQ(tool.Run({}, "", user.Env).Output,
            Banner() + NL() + (oem ? "Fertig, sch\x94n." : "Fertig, sch\xF6n.") + NL());
  THelpTexts german;
  german.Options = oem ? "Schalter f\x81r Optionen:" : "Schalter f\xFCr Optionen:";
  EXPECT_EQ(tool.Run({"--help"}, "", user.Env).Output, HelpScreen(german));
}

TEST(TranslationRunTest, TheUsersLanguageNamesTheCatalogue) {
  // The catalogue of another language is not used.
  TUser user = GermanUser();
  TBareToolInstall tool;
  tool.AddCatalogue("ru", user.Lang == "ru" ? "de.mo" : "ru.mo");
  EXPECT_EQ(tool.Run({}, "", user.Env).Output, EnglishWork());
}

TEST(TranslationRunTest, CataloguesAreLookedForBesideTheProgramsFolder) {
  // <root>\bin\Languages is not the folder: <root>\Languages is.
  TUser user = GermanUser();
  TBareToolInstall tool;
  ForceDirectories(tool.Root / "bin\\Languages");
  ASSERT_TRUE(CopyFile(BuiltCatalogue("de"), tool.Root / ("bin\\Languages\\" + user.Lang + ".mo")));
  EXPECT_EQ(tool.Run({}, "", user.Env).Output, EnglishWork());
  tool.AddCatalogue("de", user.Lang + ".mo");
  EXPECT_NE(tool.Run({}, "", user.Env).Output, EnglishWork());
}

TEST(TranslationRunTest, NoLanguagesFolderPrintsEnglishOnly) {
  TUser user = RussianUser();
  TBareToolInstall tool;
  TCapturedRun run = tool.Run({"-h"}, "", user.Env);
  EXPECT_EQ(run.Output, HelpScreen());
  EXPECT_EQ(run.ExitStatus, 0);
  EXPECT_EQ(tool.Run({}, "", user.Env).Output, EnglishWork());
}

TEST(TranslationRunTest, DamagedCataloguePrintsEnglishOnly) {
  TUser user = RussianUser();
  const std::string good = ReadFile(BuiltCatalogue("ru"));
  const std::string damaged[] = {
      "this is not a catalogue at all, just some text",
      good.substr(0, 40),                // cut inside the tables
      good.substr(0, good.size() - 20),  // cut inside the strings
      std::string(),
  };
  for (const auto& bytes : damaged) {
    SCOPED_TRACE(bytes.size());
    TBareToolInstall tool;
    WriteFile(tool.Root / ("Languages\\" + user.Lang + ".mo"), bytes);
    TCapturedRun run = tool.Run({"-h"}, "", user.Env);
    EXPECT_EQ(run.Output, HelpScreen());
    EXPECT_EQ(run.ExitStatus, 0);
  }
}

// ---- The manager in this process ----

class TranslManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(CopyFile(BuiltCatalogue("xx"), Dir / "xx.mo"));
  }
  void TearDown() override { FinalizeTranslManager(); }
  TempFolder Dir;
};

TEST_F(TranslManagerTest, PassesTextsThroughUntilALanguageIsEnabled) {
  TTranslManager manager;
  EXPECT_FALSE(manager.IsLanguageEnabled());
  EXPECT_EQ(manager.GetCurrLanguage(), "none");
  EXPECT_EQ(manager.Transl->_("Done."), "Done.");
}

TEST_F(TranslManagerTest, EnableAndDisableALanguage) {
  TTranslManager manager;
  manager.SetMODir(Dir.Path());
  ASSERT_TRUE(manager.EnableLanguage("xx"));
  EXPECT_TRUE(manager.IsLanguageEnabled());
  EXPECT_EQ(manager.GetCurrLanguage(), "xx");
  EXPECT_EQ(manager.Transl->_("Done."), "Finished.");
  EXPECT_EQ(manager.Transl->_("Not in the catalogue."), "Not in the catalogue.");
  EXPECT_EQ(manager.Transl->_(""), "");
  EXPECT_EQ(manager.Transl->_(" Done."), " Done.");

  // A new folder changes nothing until a language is enabled again.
  manager.SetMODir(Dir / "elsewhere");
  EXPECT_EQ(manager.Transl->_("Done."), "Finished.");
  EXPECT_FALSE(manager.EnableLanguage("xx"));
  EXPECT_FALSE(manager.IsLanguageEnabled());
  EXPECT_EQ(manager.GetCurrLanguage(), "none");
  EXPECT_EQ(manager.Transl->_("Done."), "Done.");

  manager.SetMODir(ChompPathDelim(Dir.Path()));  // without a final backslash
  ASSERT_TRUE(manager.EnableLanguage("xx"));
  manager.DisableLanguage();
  EXPECT_FALSE(manager.IsLanguageEnabled());
  EXPECT_EQ(manager.GetCurrLanguage(), "none");
  EXPECT_EQ(manager.Transl->_("Done."), "Done.");
}

TEST_F(TranslManagerTest, DamagedCatalogueIsNoLanguage) {
  WriteFile(Dir / "yy.mo", "\xDE\x12\x04\x95 but nothing after the magic number");
  TTranslManager manager;
  manager.SetMODir(Dir.Path());
  EXPECT_FALSE(manager.EnableLanguage("yy"));
  EXPECT_EQ(manager.GetCurrLanguage(), "none");
  EXPECT_EQ(manager.Transl->_("Done."), "Done.");
}

TEST_F(TranslManagerTest, GlobalManagerTranslatesEveryFixedTextByItself) {
  InitTranslManager();
  EXPECT_EQ(_("Done."), "Done.");
  TranslMan().SetMODir(Dir.Path());
  ASSERT_TRUE(TranslMan().EnableLanguage("xx"));
  EXPECT_EQ(_("Done."), "Finished.");

  // The messages of the format classes: fixed texts translated, names appended.
  std::string missing = Dir / "missing.vit";
  TVerInfoTxtFormat version;
  EXPECT_FALSE(version.Load(missing));
  EXPECT_EQ(version.ErrorMessage, "Datei " + missing + " fehlt.");
  EXPECT_FALSE(version.ReadFromString("1.2"));
  EXPECT_EQ(version.ErrorMessage, "VIT: bad version.");
  TSconfFormat sconf;
  EXPECT_FALSE(sconf.Load(Dir / "missing.sconf"));
  EXPECT_EQ(sconf.ErrorMessage, "Datei " + Dir / "missing.sconf" + " fehlt.");

  FinalizeTranslManager();
  EXPECT_EQ(_("Done."), "Done.");
}

TEST_F(TranslManagerTest, CopyAndListingFailuresAreTranslatedToo) {
  // The suite's Russian catalogue: the messages of the folder copy and of the
  // platform's listing come from it like every other message, in the code
  // page of the suite's texts (UTF-8 with a UTF-8 locale on POSIX).
  std::unique_ptr<ScopedEnvironmentVariable> locale;
  if (IsPosixBackend()) locale = std::make_unique<ScopedEnvironmentVariable>("LC_ALL", "ru_RU.UTF-8");
  ASSERT_TRUE(CopyFile(BuildDir() + "languages\\ru.mo", Dir / "ru.mo"));
  InitTranslManager();
  TranslMan().SetMODir(Dir.Path());
  ASSERT_TRUE(TranslMan().EnableLanguage("ru"));
  auto russian = [](const std::string& utf8) { return ConvertEncodingForConsole(utf8, "utf-8", GetTextEncoding()); };

  const std::string src = Dir / "src\\";
  WriteFile(src + "a.txt", "alpha");
  std::string failure;
  EXPECT_FALSE(CopyDirectory(Dir / "missing", Dir / "copy", true, true, failure));
  EXPECT_EQ(failure, russian("Каталог ") + Dir / "missing" + russian(" отсутствует"));
  EXPECT_FALSE(CopyDirectory(src, src + "inner", true, true, failure));
  EXPECT_EQ(failure, russian("Каталог ") + src + "inner" + russian(" лежит внутри ") + src);
  ASSERT_TRUE(ForceDirectories(Dir / "blocked\\a.txt"));
  EXPECT_FALSE(CopyDirectory(src, Dir / "blocked", true, true, failure));
  EXPECT_EQ(failure, russian("Не удаётся скопировать файл ") + src + "a.txt" + russian(" в ") + Dir /
                         "blocked\\a.txt");

  if (IsPosixBackend()) {
    // A ring of links cannot be listed: the platform's reason, translated.
    std::filesystem::create_symlink("ring2", ToNativePath(Dir / "ring1"));
    std::filesystem::create_symlink("ring1", ToNativePath(Dir / "ring2"));
    TFileSystemIterator ring(Dir / "ring1", false);
    EXPECT_FALSE(ring.Next());
    EXPECT_EQ(ring.Failure.rfind("Не удаётся просмотреть каталог " + Dir / "ring1", 0), 0u) << ring.Failure;
  }
}

}  // namespace
}  // namespace kiln::test
