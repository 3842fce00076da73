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
  const std::string cantCreate = "Error! Can't " + AsConsoleShows("\xF1") + "reate directory ";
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

// A folder in the long form lies on another root than a plain one: where the
// script's folder (the cache, or the template's for the script compiled) and
// SourceDir, or SourceDir and the output folder, lie on different roots, the
// script gets the second whole, and the compiler writes the installer into
// the output folder of the configuration.
TEST_F(SetsmithProjectFiles, FoldersOnAnotherRootAreWrittenWhole) {
  const std::string longForm = "\\\\?\\";
  struct Case {
    std::string name, filesDir, outputDir, cacheDir;
    std::string sourceLine, outputLine;  // the cache script's SourceDir and OutputDir
    std::string compiledSourceLine;      // the SourceDir of the script compiled beside the template
  };
  const std::vector<Case> cases = {
      {"the output folder", ".\\distro\\", longForm + Output, ".\\kiln\\iss_cache\\", "..\\..\\distro",
       longForm + Output, ".\\distro\\"},
      {"the distribution", longForm + Distro, ".\\installers\\", ".\\kiln\\iss_cache\\", longForm + Distro,
       Output, longForm + Distro},
      // Cache and output share their root, the distribution lies on another.
      {"the cache and the output folder", ".\\distro\\", longForm + Output, longForm + Cache, Distro,
       longForm + Output, ".\\distro\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SconfSettings settings;
    settings.FilesDir = c.filesDir;
    settings.OutputDir = c.outputDir;
    settings.VersionsCacheDir = c.cacheDir;
    WriteProject(settings);
    TCapturedRun run = RunProject();
    EXPECT_EQ(run.ExitStatus, 0) << run.Output;
    const std::string cache = c.cacheDir.starts_with(longForm) ? c.cacheDir : Cache;
    const std::string output = c.outputDir.starts_with(longForm) ? c.outputDir : Output;
    EXPECT_EQ(run.Output, Lines(StartLines() + LoadLines() +
                                Strings{"Created directory " + cache, "Created directory " + output,
                                        "Creating distributive file list...",
                                        "Saved file " + cache + "proj_1_0_0_5.new.flist"} +
                                AddedLines({}) + Strings{"Saved file " + cache + "proj_1_0_0_5.new.iss"} +
                                NoCacheCompileLines("proj_1_0_0_5.iss") +
                                Strings{"Saved file " + cache + "proj_1_0_0_5.flist",
                                        "Saved file " + cache + "proj_1_0_0_5.iss", "Done.", ""}));
    const std::string script = ReadFile(Cache + "proj_1_0_0_5.iss");
    EXPECT_NE(script.find("\r\nOutputDir=" + c.outputLine + "\r\n"), std::string::npos) << script;
    EXPECT_NE(script.find("\r\nSourceDir=" + c.sourceLine + "\r\n"), std::string::npos) << script;
    EXPECT_NE(Manifest("proj_1_0_0_5").find("\r\nInstaller: " + output + "proj_1_0_0_5.exe\r\n"), std::string::npos)
        << Manifest("proj_1_0_0_5");
    EXPECT_NE(Manifest("proj_1_0_0_5").find("\r\nSetup: SourceDir=" + c.compiledSourceLine + "\r\n"), std::string::npos)
        << Manifest("proj_1_0_0_5");
    EXPECT_FALSE(DirectoryExists(Cache + "?"));
    EXPECT_FALSE(DirectoryExists(Distro + "?"));
    ASSERT_TRUE(DeleteDirectory(Project + "kiln", false));
    ASSERT_TRUE(DeleteDirectory(Output, false));
  }
}

}  // namespace
}  // namespace kiln::setsmithtest
