// Stampwell as its users run it: the built program in a temporary project.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Console.h"
#include "Environment.h"
#include "FileSystem.h"
#include "KilnworksShared.h"
#include "TestSupport.h"

namespace kiln {
namespace {

using test::ReadFile;
using test::TempFolder;
using test::WriteFile;

// The first line of the help screen and of --version, and of every run that goes past reading its
// options.
constexpr char BANNER[] = "Kilnworks v 0.2.0.176a  - Stampwell utility.";

// Console lines, each followed by the platform's console line end.
std::string Lines(const std::vector<std::string>& lines) {
  // Each line gets the platform's console line end, so one expected list serves every platform; a
  // final "" in the list becomes one more line end, as in Lines({"Done.", ""}) giving "Done." and
  // two line ends.
  std::string text;
  for (const auto& line : lines) text += line + ConsoleLineEnd();
  return text;
}

// File lines, each followed by CR LF.
std::string FileLines(const std::vector<std::string>& lines) {
  // Files Stampwell reads and writes end their lines with CR LF whatever the platform, unlike its
  // console output; FileLines({"x", ""}) gives "x\r\n\r\n".
  std::string text;
  for (const auto& line : lines) text += line + "\r\n";
  return text;
}

// The left list is taken by value, the right appended to that copy: {"a"} + {"b", "c"} gives {"a",
// "b", "c"}, which is how a run's own lines follow the banner lines.
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const std::vector<std::string> BANNER_LINES = {BANNER, test::CopyrightNotice(), ""};

// The five lines at the head of every generated unit and header; the PascalCode test also checks
// that each is 77 characters wide.
const std::vector<std::string> NOTICE = {
    "/////////////////////////////////////////////////////////////////////////////",
    "//         This file was generated automatically by Stampwell.             //",
    "//          It includes a version number for this application.             //",
    "//    Please, don't modify it manually - it'll be recreated next build.    //",
    "/////////////////////////////////////////////////////////////////////////////",
};

// Keys in [Main] in this order and an empty [Locales]; the defaults give a project that is stamped
// (ProjectVer=Project), without SVN, with its root in the sconf's own folder. Tests pass another
// ProjectVer for a project that is not stamped or to check the word's case.
std::string Sconf(const std::string& projectType, const std::string& projectVer = "Project",
                  const std::string& useSvn = "0", const std::string& rootDir = ".\\") {
  return FileLines({"[Main]", "FormatName=Sconf", "FormatVersion=2",
                    "ProjectType=" + projectType, "ProjectVer=" + projectVer,
                    "UseSvn=" + useSvn, "ProjectRootDir=" + rootDir, "", "[Locales]", ""});
}

// The numbers are taken as text, written one per line after the "VerInfoTxt" and "v 1" lines, then
// the status line.
std::string Vit(const std::string& v1, const std::string& v2, const std::string& v3,
                const std::string& v4, const std::string& status) {
  return FileLines({"VerInfoTxt", "v 1", v1, v2, v3, v4, status});
}

const std::string RC2_DEV_VIT = Vit("1", "4", "0", "812", "rc2");
const std::string RC2_VERSION = "1.4.0 Release Candidate N 2, revision: ";

// Each test gets a fresh temporary folder holding the project myApp.
class StampwellProgramTest : public testing::Test {
 protected:
  // Runs the built program in WorkDir (the project folder by default).
  TCapturedRun Run(const std::vector<std::string>& args, const std::string& workDir = "") {
    // LC_ALL=C and LANG=C keep the program's texts in the untranslated English that the tests
    // compare with; an empty WorkDir means the project folder.
    TCapturedRun run = test::RunProgram(test::BuiltProgram("stampwell/Stampwell"), args,
                                        workDir.empty() ? Project.Path() : workDir, "",
                                        {"LC_ALL=C", "LANG=C"});
    EXPECT_TRUE(run.Started);
    return run;
  }
  // The project myApp: its configuration and working version.
  void MakeProject(const std::string& sconf, const std::string& devVit = RC2_DEV_VIT) {
    // The working version goes to myApp_dev.vit in the project folder, the name and place the runs
    // here read it from for a sconf named myApp.sconf with root .\.
    WriteFile(SconfPath, sconf);
    WriteFile(Project / "myApp_dev.vit", devVit);
  }
  // The three files a run can write; a run that is refused or has nothing to do leaves every one
  // of them absent.
  void ExpectNothingWritten() {
    EXPECT_FALSE(FileExists(Project / "myApp.vit"));
    EXPECT_FALSE(FileExists(Project / "myApp_ver.pas"));
    EXPECT_FALSE(FileExists(Project / "myApp_ver.h"));
  }
  // The lines up to the posted step that reads the working version.
  std::vector<std::string> ReadingLines(const std::string& version = RC2_VERSION + "812") {
    // The sconf is shown with its absolute path, the working version with the root directory as
    // written in the sconf.
    return BANNER_LINES + std::vector<std::string>{"Reading sconf from " + SconfPath, "Readed.",
                                                   "Reading version from .\\myApp_dev.vit",
                                                   "Readed. Version is " + version};
  }

  // Project is declared before SconfPath, so it is built first and SconfPath can take its path;
  // swapping the two would read an unbuilt folder.
  TempFolder Project;
  const std::string SconfPath = Project / "myApp.sconf";
};

// The help screen; a catalogue may translate the three texts of Stampwell's own.
std::vector<std::string> HelpLines(
    const std::string& heading = "Description:",
    const std::string& description =
        "             Update's a version of your project. For details - read help pls.",
    const std::string& filepathLine =
        "          --filepath=<value> : sets path to the project's configuration file.") {
  // Unlike other outputs the help screen begins with an empty line; the usage line carries the
  // platform's executable suffix.
  return {"",
          BANNER,
          test::CopyrightNotice(),
          "",
          heading,
          description,
          "             To show help message you can use can use \"-?\" command-line option.",
          "",
          "Usage: Stampwell" + test::ExeSuffix() + " [options]",
          "",
          "Options:",
          "          -h, --help, -? : shows this help message.",
          "          -v, --version : shows utility's version number and copyright.",
          "          -s, --silent : works in silent mode (without any questions).",
          "                         By default works in interactive mode and can ",
          "                         ask anything.",
          "          -p, --pause : waits until User press Enter after finishing all work.",
          filepathLine,
          ""};
}

TEST_F(StampwellProgramTest, HelpScreen) {
  // A valid project is given too, yet -h only shows help: nothing is read or written.
  MakeProject(Sconf("verinfotxtonly"));
  TCapturedRun run = Run({"-h", "--filepath=myApp.sconf"});
  EXPECT_EQ(run.Output, Lines(HelpLines()));
  EXPECT_EQ(run.ExitStatus, 0);
  ExpectNothingWritten();
}

TEST_F(StampwellProgramTest, VersionBanner) {
  TCapturedRun run = Run({"--version"});
  EXPECT_EQ(run.Output, Lines({BANNER, test::CopyrightNotice()}));
  EXPECT_EQ(run.ExitStatus, 0);
}

TEST_F(StampwellProgramTest, MissingFilepathOption) {
  // Options without --filepath give the help screen, then the error line, and exit status 1.
  TCapturedRun run = Run({"-s"});
  EXPECT_EQ(run.Output,
            Lines(HelpLines() + std::vector<std::string>{
                                    "Error!!! \"--filepath=<value>\" option is required!", ""}));
  EXPECT_EQ(run.ExitStatus, 1);
}

TEST_F(StampwellProgramTest, MissingSconfFileShowsItsAbsolutePath) {
  // All three spellings, including one through a folder sub that does not exist, resolve to the
  // same absolute path, which the error prints on its own line.
  for (const std::string typed : {"nothere.sconf", ".\\nothere.sconf", "sub\\..\\nothere.sconf"}) {
    TCapturedRun run = Run({"--filepath=" + typed});
    EXPECT_EQ(run.Output,
              Lines(BANNER_LINES + std::vector<std::string>{
                                       "Error! Project sconf file is not exists! : ",
                                       Project / "nothere.sconf", ""}))
        << typed;
    EXPECT_EQ(run.ExitStatus, 1) << typed;
  }
}

TEST_F(StampwellProgramTest, SconfThatDoesNotLoad) {
  // FormatName is compared with its case: "sconf" is refused, and the reason names the value found
  // and the one wanted before the load error.
  MakeProject(FileLines({"[Main]", "FormatName=sconf", "FormatVersion=2", "ProjectVer=Project"}));
  TCapturedRun run = Run({"--filepath=" + SconfPath});
  EXPECT_EQ(run.Output, Lines(BANNER_LINES + std::vector<std::string>{
                                                 "Reading sconf from " + SconfPath,
                                                 "File " + SconfPath +
                                                     " is not Sconf file. Its FormatName in [Main] is \"sconf\", "
                                                     "not \"Sconf\".",
                                                 "Error! Cant load " + SconfPath, ""}));
  EXPECT_EQ(run.ExitStatus, 1);
  ExpectNothingWritten();
}

TEST_F(StampwellProgramTest, ProjectNotStamped) {
  MakeProject(Sconf("pascalcode", "1.2.3.4"));
  TCapturedRun run = Run({"--filepath=" + SconfPath});
  EXPECT_EQ(run.Output,
            Lines(BANNER_LINES + std::vector<std::string>{
                                     "Reading sconf from " + SconfPath, "Readed.",
                                     "Project don't using Stampwelling. Nothing to do.", "Done.",
                                     ""}));
  EXPECT_EQ(run.ExitStatus, 0);
  ExpectNothingWritten();
}

TEST_F(StampwellProgramTest, DevVitMissingOrRefused) {
  // Case 0 is a missing file (its entry is never written), case 1 a number that is not an integer,
  // case 2 the format line "v 2", newer than the "v 1" the program knows.
  const std::vector<std::string> devVits = {"", "VerInfoTxt\r\nv 1\r\n1\r\nfour\r\n0\r\n9\r\n\r\n",
                                            "VerInfoTxt\r\nv 2\r\n1\r\n4\r\n0\r\n9\r\n\r\n"};
  // The run ends with the reason the working version was refused.
  const std::string devVit = Project / "myApp_dev.vit";
  const std::vector<std::string> reasons = {
      "File " + devVit + " is not exists.", "File " + devVit + " has an invalid version number.",
      "File " + devVit +
          " has more new version (2) then i know (1). Aborted loading. Try update to a new version of this software."};
  // Each pass rewrites the sconf and deletes the working version, so no case leaves a file for the
  // next; SVN is on, yet each run ends before the SVN step.
  for (size_t i = 0; i < devVits.size(); ++i) {
    WriteFile(SconfPath, Sconf("cppcode", "Project", "1"));
    DeleteFile(Project / "myApp_dev.vit");
    if (i > 0) WriteFile(Project / "myApp_dev.vit", devVits[i]);
    TCapturedRun run = Run({"--filepath=" + SconfPath});
    EXPECT_EQ(run.Output, Lines(BANNER_LINES + std::vector<std::string>{
                                                   "Reading sconf from " + SconfPath, "Readed.",
                                                   "Reading version from .\\myApp_dev.vit",
                                                   "Error! " + reasons[i], ""}))
        << i;
    EXPECT_EQ(run.ExitStatus, 1) << i;
    ExpectNothingWritten();
  }
}

TEST_F(StampwellProgramTest, VerInfoTxtOnlyWritesTheVitFile) {
  // VerInfoTxtOnly writes only the .vit file, a byte-for-byte copy of the working version.
  MakeProject(Sconf("verinfotxtonly"));
  TCapturedRun run = Run({"--filepath=" + SconfPath});
  EXPECT_EQ(run.Output, Lines(ReadingLines() + std::vector<std::string>{
                                                   "Updating VerInfoTxtOnly project.",
                                                   "Saved file .\\myApp.vit", "Done.", ""}));
  EXPECT_EQ(run.ExitStatus, 0);
  EXPECT_EQ(ReadFile(Project / "myApp.vit"), RC2_DEV_VIT);
  EXPECT_FALSE(FileExists(Project / "myApp_ver.pas"));
  EXPECT_FALSE(FileExists(Project / "myApp_ver.h"));
}

TEST_F(StampwellProgramTest, PascalCodeWritesTheVitFileThenTheUnit) {
  // The type "PascalCode" in mixed case is accepted as "pascalcode" is.
  MakeProject(Sconf("PascalCode"));
  TCapturedRun run = Run({"--filepath=" + SconfPath});
  EXPECT_EQ(run.Output,
            Lines(ReadingLines() + std::vector<std::string>{"Updating PascalCode project.",
                                                            "Saved file .\\myApp.vit",
                                                            "Saved file .\\myApp_ver.pas", "Done.",
                                                            ""}));
  EXPECT_EQ(run.ExitStatus, 0);
  EXPECT_EQ(ReadFile(Project / "myApp.vit"), RC2_DEV_VIT);
  EXPECT_EQ(ReadFile(Project / "myApp_ver.pas"),
            FileLines(NOTICE + std::vector<std::string>{"unit myApp_ver;", "", "interface", "",
                                                        "const", "  myApp_Ver1 = 1;",
                                                        "  myApp_Ver2 = 4;", "  myApp_Ver3 = 0;",
                                                        "  myApp_Ver4 = 812;",
                                                        "  myApp_Status = 3;",
                                                        "  myApp_RCNum = 2;", "",
                                                        "implementation", "", "end."}));
  EXPECT_FALSE(FileExists(Project / "myApp_ver.h"));
  for (const auto& line : NOTICE) EXPECT_EQ(line.size(), 77u) << line;
}

TEST_F(StampwellProgramTest, CppCodeWritesTheHeaderWithTheGuardInCapitals) {
  // The guard is the project name in capitals, MYAPP_VER_H_INCLUDED, while the constants keep
  // myApp as written; status "a" gives Status 0.
  MakeProject(Sconf("cppcode"), Vit("2", "0", "5", "31", "a"));
  TCapturedRun run = Run({"--filepath=" + SconfPath});
  EXPECT_EQ(run.Output,
            Lines(ReadingLines("2.0.5 Alpha, revision: 31") +
                  std::vector<std::string>{"Updating CppCode project.", "Saved file .\\myApp.vit",
                                           "Saved file .\\myApp_ver.h", "Done.", ""}));
  EXPECT_EQ(run.ExitStatus, 0);
  EXPECT_EQ(ReadFile(Project / "myApp.vit"), Vit("2", "0", "5", "31", "a"));
  // An alpha without a candidate number keeps RCNum -1.
  EXPECT_EQ(ReadFile(Project / "myApp_ver.h"),
            FileLines(NOTICE + std::vector<std::string>{"", "#ifndef MYAPP_VER_H_INCLUDED",
                                                        "#define MYAPP_VER_H_INCLUDED", "",
                                                        "const int myApp_Ver1 = 2;",
                                                        "const int myApp_Ver2 = 0;",
                                                        "const int myApp_Ver3 = 5;",
                                                        "const int myApp_Ver4 = 31;",
                                                        "const int myApp_Status = 0;",
                                                        "const int myApp_RCNum = -1;", "",
                                                        "#endif // MYAPP_VER_H_INCLUDED"}));
  EXPECT_FALSE(FileExists(Project / "myApp_ver.pas"));
}

TEST_F(StampwellProgramTest, UnknownProjectTypeWritesNothing) {
  // A leading blank makes the type match none: no "Updating" line, yet "Done." and exit status 0
  // with nothing written.
  MakeProject(Sconf(" pascalcode"));
  TCapturedRun run = Run({"--filepath=" + SconfPath});
  EXPECT_EQ(run.Output, Lines(ReadingLines() + std::vector<std::string>{"Done.", ""}));
  EXPECT_EQ(run.ExitStatus, 0);
  ExpectNothingWritten();
}

TEST_F(StampwellProgramTest, ProjectVerComparedIgnoringCase) {
  // The sconf is rewritten and the .vit deleted each pass, so every spelling must write the .vit
  // anew.
  for (const std::string projectVer : {"PROJECT", "project", "pRoJeCt"}) {
    MakeProject(Sconf("verinfotxtonly", projectVer));
    DeleteFile(Project / "myApp.vit");
    TCapturedRun run = Run({"--filepath=" + SconfPath});
    EXPECT_EQ(run.Output, Lines(ReadingLines() + std::vector<std::string>{
                                                     "Updating VerInfoTxtOnly project.",
                                                     "Saved file .\\myApp.vit", "Done.", ""}))
        << projectVer;
    EXPECT_EQ(ReadFile(Project / "myApp.vit"), RC2_DEV_VIT) << projectVer;
  }
}

TEST_F(StampwellProgramTest, RelativeFilepathWithAndWithoutDot) {
  // The sconf sits in conf with root "..\", so the working version and the .vit are named relative
  // to the sconf's folder and land in the project folder; both typed paths print the same absolute
  // sconf path.
  WriteFile(Project / "conf\\myApp.sconf", Sconf("verinfotxtonly", "Project", "0", "..\\"));
  WriteFile(Project / "myApp_dev.vit", RC2_DEV_VIT);
  const std::string absolute = Project / "conf\\myApp.sconf";
  for (const std::string typed : {"conf\\myApp.sconf", ".\\conf\\myApp.sconf"}) {
    DeleteFile(Project / "myApp.vit");
    TCapturedRun run = Run({"--filepath=" + typed});
    EXPECT_EQ(run.Output,
              Lines(BANNER_LINES + std::vector<std::string>{
                                       "Reading sconf from " + absolute, "Readed.",
                                       "Reading version from ..\\myApp_dev.vit",
                                       "Readed. Version is " + RC2_VERSION + "812",
                                       "Updating VerInfoTxtOnly project.",
                                       "Saved file ..\\myApp.vit", "Done.", ""}))
        << typed;
    EXPECT_EQ(run.ExitStatus, 0) << typed;
    EXPECT_EQ(ReadFile(Project / "myApp.vit"), RC2_DEV_VIT) << typed;
  }
}

TEST_F(StampwellProgramTest, RootDirWithoutFinalBackslashGetsOne) {
  // A root of "..\src" gets the backslash appended, giving "..\src\myApp_dev.vit"; the option is
  // also given as "-filepath" with its value as the next argument.
  WriteFile(Project / "conf\\myApp.sconf", Sconf("verinfotxtonly", "Project", "0", "..\\src"));
  WriteFile(Project / "src\\myApp_dev.vit", RC2_DEV_VIT);
  TCapturedRun run = Run({"-filepath", "conf\\myApp.sconf"});
  EXPECT_NE(run.Output.find("Reading version from ..\\src\\myApp_dev.vit"), std::string::npos)
      << run.Output;
  EXPECT_NE(run.Output.find("Saved file ..\\src\\myApp.vit"), std::string::npos) << run.Output;
  EXPECT_EQ(run.ExitStatus, 0);
  EXPECT_EQ(ReadFile(Project / "src\\myApp.vit"), RC2_DEV_VIT);
}

TEST_F(StampwellProgramTest, RevisionFromTheWorkingCopy) {
  MakeProject(Sconf("verinfotxtonly", "Project", "1"));
  // With UseSvn=1 the revision 1234 written in the working copy's entries file replaces 812, while
  // 1.4.0 and rc2 stay.
  WriteFile(Project / ".svn\\entries", "8\n\ndir\n1234\nsvn://host/repo/trunk\n\f\n");
  TCapturedRun run = Run({"--filepath=" + SconfPath});
  EXPECT_EQ(run.Output,
            Lines(ReadingLines() +
                  std::vector<std::string>{"Reading SVN revision.",
                                           "Revision is 1234. Version will be " + RC2_VERSION +
                                               "1234",
                                           "Updating VerInfoTxtOnly project.",
                                           "Saved file .\\myApp.vit", "Done.", ""}));
  EXPECT_EQ(run.ExitStatus, 0);
  EXPECT_EQ(ReadFile(Project / "myApp.vit"), Vit("1", "4", "0", "1234", "rc2"));
}

// The line printed when the root holds no working copy, whose format is then read as 0.
const char NO_WORKING_COPY[] =
    "SVN info reader: Error! Svn Format (0) is too new - i don't know how to read it!";

TEST_F(StampwellProgramTest, RevisionRestoredFromTheOldVit) {
  // The old .vit gives 700 in place of 812; its 1.3.9 and empty status are not taken.
  MakeProject(Sconf("verinfotxtonly", "Project", "1"));
  WriteFile(Project / "myApp.vit", Vit("1", "3", "9", "700", ""));
  TCapturedRun run = Run({"--filepath=" + SconfPath});
  EXPECT_EQ(run.Output,
            Lines(ReadingLines() +
                  std::vector<std::string>{
                      "Reading SVN revision.", NO_WORKING_COPY,
                      "Revision restored from old .\\myApp.vit file.",
                      "Revision is 700. Version will be " + RC2_VERSION + "700",
                      "Updating VerInfoTxtOnly project.", "Saved file .\\myApp.vit", "Done.", ""}));
  EXPECT_EQ(run.ExitStatus, 0);
  // Only the fourth number comes from the old file.
  EXPECT_EQ(ReadFile(Project / "myApp.vit"), Vit("1", "4", "0", "700", "rc2"));
}

TEST_F(StampwellProgramTest, RevisionZeroWithoutAUsableOldVit) {
  // Neither a missing old .vit nor one that is not a version file gives a revision: it becomes 0,
  // no "restored" line is printed, and the unit is still written with Ver4 0.
  for (bool refusedOldVit : {false, true}) {
    MakeProject(Sconf("pascalcode", "Project", "1"));
    DeleteFile(Project / "myApp.vit");
    if (refusedOldVit) WriteFile(Project / "myApp.vit", "not a version file\r\n");
    TCapturedRun run = Run({"--filepath=" + SconfPath});
    EXPECT_EQ(run.Output,
              Lines(ReadingLines() +
                    std::vector<std::string>{"Reading SVN revision.", NO_WORKING_COPY,
                                             "Revision is 0. Version will be " + RC2_VERSION + "0",
                                             "Updating PascalCode project.",
                                             "Saved file .\\myApp.vit",
                                             "Saved file .\\myApp_ver.pas", "Done.", ""}))
        << refusedOldVit;
    EXPECT_EQ(run.ExitStatus, 0);
    EXPECT_EQ(ReadFile(Project / "myApp.vit"), Vit("1", "4", "0", "0", "rc2"));
    EXPECT_NE(ReadFile(Project / "myApp_ver.pas").find("\r\n  myApp_Ver4 = 0;\r\n"),
              std::string::npos);
  }
}

// A file that cannot be saved ends the run with one line and its reason; the
// unit and the .vit file are saved both or neither.
TEST_F(StampwellProgramTest, UnwritableVitFailsTheRun) {
  MakeProject(Sconf("pascalcode"));
  // The unit is saved after the .vit, so the failed .vit leaves no unit.
  ASSERT_TRUE(ForceDirectories(Project / "myApp.vit"));  // a folder stands in the way
  TCapturedRun run = Run({"--filepath=" + SconfPath});
  EXPECT_EQ(run.Output, Lines(ReadingLines() + std::vector<std::string>{
                                                   "Updating PascalCode project.",
                                                   "Error! Cant save file .\\myApp.vit: a folder has this name",
                                                   ""}));
  EXPECT_EQ(run.ExitStatus, 1);
  EXPECT_FALSE(FileExists(Project / "myApp_ver.pas"));
}

TEST_F(StampwellProgramTest, UnwritableHeaderFailsTheRun) {
  MakeProject(Sconf("cppcode"));
  // The header is saved second; the .vit, saved first in a run that succeeds, is absent when the
  // header cannot be saved.
  ASSERT_TRUE(ForceDirectories(Project / "myApp_ver.h"));
  TCapturedRun run = Run({"--filepath=" + SconfPath});
  EXPECT_EQ(run.Output,
            Lines(ReadingLines() + std::vector<std::string>{
                                       "Updating CppCode project.",
                                       "Error! Cant save file .\\myApp_ver.h: a folder has this name", ""}));
  EXPECT_EQ(run.ExitStatus, 1);
  EXPECT_FALSE(FileExists(Project / "myApp.vit"));
}

// Stampwell installed as the suite is: <root>\bin\Stampwell with a catalogue for
// the user's language in <root>\Languages. On POSIX the user's language comes
// from LC_ALL; under Wine a started program keeps this process's locale.
class StampwellTranslationTest : public testing::Test {
 protected:
  // On POSIX LC_ALL names the language xx; under Wine GetLanguageIDs gives the language of this
  // process, which the started program keeps, and the catalogue is copied under that name. No
  // language name means no catalogue can be chosen, so the test is skipped.
  void SetUp() override {
    std::string lang = "xx";
    if (IsPosixBackend()) {
      Env = {"LC_ALL=xx_XX.UTF-8"};
    } else {
      std::string full;
      GetLanguageIDs(full, lang);
      if (lang.empty()) GTEST_SKIP() << "the locale under Wine names no language";
    }
    ASSERT_TRUE(ForceDirectories(Root / "bin"));
    ASSERT_TRUE(ForceDirectories(Root / "Languages"));
    // The program goes to Root\bin and the catalogue to Root\Languages, the layout next to which
    // it looks for catalogues.
    ASSERT_TRUE(CopyFile(test::BuiltProgram("stampwell/Stampwell"), Program));
    ASSERT_TRUE(CopyFile(test::BuildDir() + "tests\\stampwell\\catalogues\\xx.mo",
                         Root / ("Languages\\" + lang + ".mo")));
  }
  TCapturedRun Run(const std::vector<std::string>& args) {
    // Runs in Root\proj; Env is empty under Wine, so the program keeps the inherited locale.
    TCapturedRun run = test::RunProgram(Program, args, Root / "proj", "", Env);
    EXPECT_TRUE(run.Started);
    return run;
  }

  // Root comes before Program so its path exists when Program is built from it.
  TempFolder Root;
  const std::string Program = Root / ("bin\\Stampwell" + test::ExeSuffix());
  std::vector<std::string> Env;
};

TEST_F(StampwellTranslationTest, HelpTextsAreTranslatedWholeWithTheirBlanks) {
  // The working folder must exist before the run; with no options the help screen shows the three
  // translated texts with their leading blanks, then the translated error, exit status 1.
  ASSERT_TRUE(ForceDirectories(Root / "proj"));
  TCapturedRun run = Run({});
  EXPECT_EQ(run.Output, Lines(HelpLines("Beschreibung:",
                                         "             Stempelt die Version des Projekts.",
                                         "          --filepath=<value> : Pfad der Projektdatei.") +
                              std::vector<std::string>{"Fehler: --filepath fehlt!", ""}));
  EXPECT_EQ(run.ExitStatus, 1);
}

TEST_F(StampwellTranslationTest, FixedTextsAreTranslatedAndPathsAndNumbersAppended) {
  const std::string sconf = Root / "proj\\myApp.sconf";
  WriteFile(sconf, Sconf("pascalcode", "Project", "1"));
  // An empty status leaves no status word in the version; texts are translated while paths,
  // numbers and the restored revision 700 are appended as they are.
  WriteFile(Root / "proj\\myApp_dev.vit", Vit("1", "4", "0", "812", ""));
  WriteFile(Root / "proj\\myApp.vit", Vit("1", "3", "9", "700", ""));
  TCapturedRun run = Run({"--filepath=myApp.sconf"});
  EXPECT_EQ(run.Output,
            Lines(BANNER_LINES +
                  std::vector<std::string>{
                      "Lese sconf: " + sconf, "Gelesen.", "Lese Version: .\\myApp_dev.vit",
                      "Version: 1.4.0, revision: 812", "Lese SVN.", "SVN: Format (0) unbekannt!",
                      "Revision aus .\\myApp.vit-Datei.", "Revision 700. Neu: 1.4.0, revision: 700",
                      "Pascal-Projekt.", "Gespeichert: .\\myApp.vit",
                      "Gespeichert: .\\myApp_ver.pas", "Fertig.", ""}));
  EXPECT_EQ(run.ExitStatus, 0);
}

}  // namespace
}  // namespace kiln
