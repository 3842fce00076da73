// The installed tools run by a Western user (ANSI code page 1252) in a project
// folder "Projet café": the lines that name it reach the console in the
// console's code page. Under Wine the output is a pipe, which gets the OEM code
// page of the session (437 in English, 850 in French); on POSIX a UTF-8
// terminal gets UTF-8 and a single-byte locale its ANSI code page.
//
// Under Wine a program takes its code pages from the Wine session: ctest runs
// these tests once more in each Western session (tests/suite's CMakeLists,
// KILN_WINE_LOCALE). In any other session they are skipped; in a Western one
// whose locale is missing they fail when KILN_REQUIRE_WESTERN is 1 (as
// scripts/test.sh sets it, having made the locales), else they are skipped.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Console.h"
#include "Encoding.h"
#include "Environment.h"
#include "FileSystem.h"
#include "TestSupport.h"

namespace kiln {
namespace {

// A Western user: the environment the tools get, the console's code page and
// how it shows "é".
struct TWesternUser {
  const char* Name;
  std::vector<std::string> Env;
  const char* Console;
  const char* EAcute;
};

// The Western Wine sessions: the locale, its language, and the OEM code page
// that a redirected output gets there.
struct TWineSession {
  const char* Locale;
  const char* Language;
  TWesternUser User;
};

const TWineSession WINE_SESSIONS[] = {
    {"en_US.UTF-8", "en", {"WineSession", {}, "cp437", "\x82"}},
    {"fr_FR.UTF-8", "fr", {"WineSession", {}, "cp850", "\x82"}},
};

std::vector<TWesternUser> WesternUsers() {
  if (IsPosixBackend())
    return {{"Utf8Terminal", {"LC_ALL=en_US.UTF-8", "KILNWORKS_ANSI_CODEPAGE=1252"}, "utf-8", "\xC3\xA9"},
            {"Cp1252Locale", {"LC_ALL=fr_FR.ISO-8859-1", "KILNWORKS_ANSI_CODEPAGE=1252"}, "cp1252", "\xE9"}};
  // Filled in by SetUp from the session the test program runs in.
  return {{"WineSession", {}, "", ""}};
}

class SuiteOnAWesternConsoleTest : public ::testing::TestWithParam<TWesternUser> {
 protected:
  void SetUp() override {
    User = GetParam();
    if (IsPosixBackend()) return;
    const std::string locale = GetEnvironmentVariable("KILN_WINE_LOCALE");
    const auto session = std::find_if(std::begin(WINE_SESSIONS), std::end(WINE_SESSIONS),
                                      [&](const TWineSession& s) { return locale == s.Locale; });
    if (session == std::end(WINE_SESSIONS))
      GTEST_SKIP() << "the Wine session (" << locale << ") is not one of the Western ones that "
                   << "test_suite_en_US and test_suite_fr_FR run in";
    std::string lang, fallback;
    GetLanguageIDs(lang, fallback);
    if (fallback != session->Language || GetDefaultTextEncoding() != "cp1252") {
      const std::string why = "the Wine session is not " + locale + " (language \"" + fallback + "\", " +
                              GetDefaultTextEncoding() + "): the locale is missing";
      if (GetEnvironmentVariable("KILN_REQUIRE_WESTERN") == "1") FAIL() << why;
      GTEST_SKIP() << why;
    }
    User = session->User;
  }

  // The suite's bytes for a name given in UTF-8: UTF-8 on a UTF-8 terminal,
  // else code page 1252.
  std::string NameBytes(const std::string& utf8) const {
    return std::string(User.Console) == "utf-8" ? utf8 : ConvertEncoding(utf8, "utf-8", "cp1252");
  }

  TCapturedRun Run(const std::string& tool, const std::vector<std::string>& args) {
    TCapturedRun run = test::RunProgram(test::InstalledProgram(tool), args, Folder, "", User.Env);
    EXPECT_TRUE(run.Started) << tool;
    return run;
  }

  // The project folder as the console shows it.
  std::string FolderShown() const { return Project / ("Projet caf" + std::string(User.EAcute) + "\\"); }

  void MakeFolder() {
    ASSERT_TRUE(std::all_of(Project.Path().begin(), Project.Path().end(),
                            [](char c) { return (c & 0x80) == 0; }))
        << Project.Path();
    Folder = Project / (NameBytes("Projet caf\xC3\xA9") + "\\");
    ASSERT_TRUE(ForceDirectories(Folder)) << Folder;
  }

  TWesternUser User;
  test::TempFolder Project;
  std::string Folder;
};

TEST_P(SuiteOnAWesternConsoleTest, StampwellShowsTheFolderInTheConsolesCodePage) {
  MakeFolder();
  test::WriteFile(Folder + "app.sconf",
                  test::CrLfLines({"[Main]", "FormatName=Sconf", "FormatVersion=2",
                                   "ProjectType=verinfotxtonly", "ProjectVer=Project", "UseSvn=0",
                                   "ProjectRootDir=.\\"}));
  test::WriteFile(Folder + "app_dev.vit", test::CrLfLines({"VerInfoTxt", "v 1", "1", "0", "0", "7", ""}));
  TCapturedRun run = Run("Stampwell", {"--filepath=app.sconf"});
  // Not "cafÚ" or "caf╚", the code page 1252 byte read in an OEM code page.
  EXPECT_EQ(run.Output,
            test::ConsoleLines({"Kilnworks v 0.2.0.176a  - Stampwell utility.", test::CopyrightNotice(), "",
                                "Reading sconf from " + FolderShown() + "app.sconf", "Readed.",
                                "Reading version from .\\app_dev.vit", "Readed. Version is 1.0.0, revision: 7",
                                "Updating VerInfoTxtOnly project.", "Saved file .\\app.vit", "Done.", ""}));
  EXPECT_EQ(run.ExitStatus, 0);
  EXPECT_TRUE(FileExists(Folder + "app.vit"));
}

TEST_P(SuiteOnAWesternConsoleTest, SetsmithNamesAMissingFileInTheConsolesCodePage) {
  MakeFolder();
  TCapturedRun run = Run("Setsmith", {"--filepath=missing.sconf"});
  const std::string nl = ConsoleLineEnd();
  EXPECT_NE(run.Output.find(nl + "Error! Project sconf file is not exists! : " + nl + FolderShown() +
                            "missing.sconf" + nl),
            std::string::npos)
      << run.Output;
  EXPECT_EQ(run.ExitStatus, 1);
}

INSTANTIATE_TEST_SUITE_P(Users, SuiteOnAWesternConsoleTest, ::testing::ValuesIn(WesternUsers()),
                         [](const ::testing::TestParamInfo<TWesternUser>& info) {
                           return std::string(info.param.Name);
                         });

}  // namespace
}  // namespace kiln
