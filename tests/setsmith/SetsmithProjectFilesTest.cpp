// Setsmith of the installed suite on project files as users write them: a
// configuration saved by a text editor as Unicode or of another format says
// what is wrong with it, and a network or long-form folder is a whole path,
// never a folder inside the project.
#include <gtest/gtest.h>

#include <string>

#include "SetsmithProgramFixture.h"

namespace kiln::setsmithtest {
namespace {

class SetsmithProjectFiles : public SetsmithProgram {
 protected:
  void SetUp() override {
    SetsmithProgram::SetUp();
    Program = test::InstalledProgram("Setsmith");
  }
};

TEST_F(SetsmithProjectFiles, RefusedSconfSaysWhatIsWrongWithIt) {
  struct Case {
    std::string name, sconf, reason;
  };
  const std::string sconf = Sconf({});
  const std::vector<Case> cases = {
      {"UTF-8 byte-order mark", "\xEF\xBB\xBF" + sconf,
       " is not Sconf file. It begins with the UTF-8 byte-order mark: save it in the ANSI code page, without the "
       "mark."},
      {"another format", FileLines({"[Main]", "FormatName=FileList", "FormatVersion=2", "", "[Files]"}),
       " is not Sconf file. Its FormatName in [Main] is \"FileList\", not \"Sconf\"."},
      {"no section Main", FileLines({"; proj", "FormatName=Sconf"}),
       " is not Sconf file. It has no [Main] section; its first line is \"; proj\"."},
      {"format version a word", FileLines({"[Main]", "FormatName=Sconf", "FormatVersion=two"}),
       " has an old version (0) but i can't update it to the new version (2) by unknown reason. Aborted loading. Try "
       "to fix the problem in the file manually. Its FormatVersion in [Main] is \"two\", not a number."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteProject();
    WriteFile(SconfPath, c.sconf);
    TCapturedRun run = RunProject();
    EXPECT_EQ(run.Output, Lines({BANNER, test::CopyrightNotice(), "", "Reading sconf from " + SconfPath,
                                 "Error! File " + SconfPath + c.reason, ""}));
    EXPECT_EQ(run.ExitStatus, 1);
    EXPECT_FALSE(DirectoryExists(Project + "kiln"));
  }
}

TEST_F(SetsmithProjectFiles, VersionFileWithAByteOrderMark) {
  WriteProject({}, "\xEF\xBB\xBF" + Vit("1", "0", "0", "5"));
  TCapturedRun run = RunProject();
  EXPECT_EQ(run.Output, Lines(StartLines() + Strings{"InnoSetup 5 compiler found at path " + Iscc,
                                                     "Reading file " + Project + "proj.vit",
                                                     "VIT format error : File " + Project +
                                                         "proj.vit is not VerInfoTxt file. It begins with the UTF-8 "
                                                         "byte-order mark: save it in the ANSI code page, without "
                                                         "the mark.",
                                                     "Error. Setsmithing stopped.", ""}));
  EXPECT_EQ(run.ExitStatus, 1);
}

// A share that is not there (POSIX has no network at all) stops the run at
// the folder it cannot make, named as written.
TEST_F(SetsmithProjectFiles, NetworkFolderThatIsNotThere) {
  const std::string share = "\\\\kiln-no-such-server\\releases\\";
  struct Case {
    std::string name, outputDir, cacheDir;
    Strings args, lines;
  };
  const std::string cantCreate = "Error! Can't \xF1reate directory ";
  const std::vector<Case> cases = {
      {"output folder in the configuration", share + "proj\\", ".\\kiln\\iss_cache\\", {},
       {"Created directory " + Cache, cantCreate + share + "proj\\"}},
      {"output folder as an option", ".\\installers\\", ".\\kiln\\iss_cache\\", {"--OutputDir=" + share + "proj\\"},
       {"Created directory " + Cache, cantCreate + share + "proj\\"}},
      {"versions cache", ".\\installers\\", share + "cache", {}, {cantCreate + share + "cache"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SconfSettings settings;
    settings.OutputDir = c.outputDir;
    settings.VersionsCacheDir = c.cacheDir;
    WriteProject(settings);
    TCapturedRun run = RunProject(c.args);
    EXPECT_EQ(run.Output, Lines(StartLines() + LoadLines() + c.lines + Strings{"Error. Setsmithing stopped.", ""}));
    EXPECT_EQ(run.ExitStatus, 1);
    for (const char* inside : {"kiln-no-such-server", "releases", "installers"})
      EXPECT_FALSE(DirectoryExists(Project + inside)) << inside;
    EXPECT_FALSE(FileExists(Log)) << "nothing is compiled";
    DeleteDirectory(Project + "kiln", false);
  }
}

// The long form of the output folder has no relative form from the cache: the
// script gets it whole, and the compiler writes the installer there.
TEST_F(SetsmithProjectFiles, LongFormOutputFolderIsWrittenWhole) {
  const std::string folder = "\\\\?\\" + Output;
  SconfSettings settings;
  settings.OutputDir = folder;
  WriteProject(settings);
  TCapturedRun run = RunProject();
  EXPECT_EQ(run.Output, Lines(StartLines() + LoadLines() +
                              Strings{"Created directory " + Cache, "Created directory " + folder} + ScanLines() +
                              AddedLines({}) + CompileLines("proj_1_0_0_5.iss") + FullInstallSavedLines() +
                                  Strings{"Done.", ""}));
  EXPECT_EQ(run.ExitStatus, 0);
  const std::string script = ReadFile(Cache + "proj_1_0_0_5.iss");
  EXPECT_NE(script.find("\r\nOutputDir=" + folder + "\r\n"), std::string::npos) << script;
  EXPECT_NE(script.find("\r\nSourceDir=..\\..\\distro\r\n"), std::string::npos) << script;
  EXPECT_TRUE(FileExists(Output + "proj_1_0_0_5.manifest.txt"));
  EXPECT_FALSE(DirectoryExists(Cache + "?"));
}

}  // namespace
}  // namespace kiln::setsmithtest
