// Setsmith as its users run it: the command line, the help screen, the first
// run of a project, and the failures that stop a run before any script.
#include <gtest/gtest.h>

#include <string>

#include "SetsmithProgramFixture.h"

namespace kiln::setsmithtest {
namespace {

using SetsmithCommandLine = SetsmithProgram;
using SetsmithFirstRun = SetsmithProgram;
using SetsmithStops = SetsmithProgram;

Strings HelpLines() {
  return {"",
          BANNER,
          test::CopyrightNotice(),
          "",
          "Description:",
          "             Generates *.iss Inno Setup scripts for your program's installs,",
          "             then launching Inno Setup compiler to create an installation",
          "             package.",
          "",
          "Usage: Setsmith" + test::ExeSuffix() + " [options]",
          "",
          "Options:",
          "          -h, --help, -? : shows this help message.",
          "          -v, --version : shows utility's version number and copyright.",
          "          -s, --silent : works in silent mode (without any questions).",
          "                         By default works in interactive mode and can ",
          "                         ask anything.",
          "          -p, --pause : waits until User press Enter after finishing all work.",
          "          --filepath=<value> : sets path to the project's configuration file.",
          "          -n, --nocachewrite : don't save anything into cache, ignoring",
          "            project's configuration file options.",
          "          ",
          "Options to redeclare [Setsmith] section's elements from project's",
          "configuration file:",
          "          ",
          "          --FilesDir=<value> : path (relative to project's root or absolute)",
          "            to directory with files for installation. All paths may be relative",
          "            to project's root or they may be absolute.",
          "          --DefaultIssName=<value> : name of default *.iss file.",
          "          --OutputDir=<value> : directory, where to put compiled installs.",
          "          --VersionsCacheDir=<value> : directory for versions cache.",
          "          --SaveToCache=<value> : value is 0 or 1. If 1 - saves all version's",
          "            files into cache (from FilesDir), not only *.iss and *.flist files.",
          "          --CreateFull=<value> : value is 0 or 1. If 1 - creates a full",
          "            installation package (full version and may be updates).",
          "          --CreateFull_AllowUpdate=<value> : value is 0 or 1. If 1 - gives full",
          "            installation an ability to update previous versions without they ",
          "            uninstallation.",
          "          --CreateFull_UpdVers=<value> : What previous versions to make",
          "            updatable - if value is \"All\" - all previous versions which are",
          "            exists in a cache will be updatable. If value is \"From:X\", where X",
          "            is a ver number (4 nubers, delimited by dots) - all versions from",
          "            X (including it), which are exists in a cache will be updatable. If",
          "            value is a number - last value number of versions, which are exists",
          "            in a cache will be updatable.",
          "          --CreateSeparateUpds=<value> : value is 0 or 1. If 1 - separate",
          "            update installs, which can only update a speciefic one version",
          "            will be created.",
          "          --CreateSeparateUpds_UpdVers=<value> : same as CreateFull_UpdVers.",
          "          --CreateCumulateUpdate=<value> : value is 0 or 1. If 1 - cumulative",
          "            update install, which can update a number of different versions",
          "            will be compilled.",
          "          --CreateCumulateUpdate_UpdVers=<value> : same as CreateFull_UpdVers.",
          ""};
}

// ---- Command line ------------------------------------------------------------------

TEST_F(SetsmithCommandLine, HelpScreenWinsOverTheBuild) {
  WriteProject();
  for (const char* help : {"-h", "--help", "-?"}) {
    TCapturedRun run = Run({help, "--filepath=proj.sconf"});
    EXPECT_EQ(run.Output, Lines(HelpLines())) << help;
    EXPECT_EQ(run.ExitStatus, 0) << help;
  }
  EXPECT_FALSE(DirectoryExists(Cache)) << "no build ran";
}

TEST_F(SetsmithCommandLine, VersionOptionShowsOnlyTheBanner) {
  WriteProject();
  TCapturedRun run = Run({"-v", "--filepath=proj.sconf"});
  EXPECT_EQ(run.Output, Lines({BANNER, test::CopyrightNotice()}));
  EXPECT_EQ(run.ExitStatus, 0);
  EXPECT_FALSE(DirectoryExists(Cache));
}

TEST_F(SetsmithCommandLine, MissingFilepathShowsHelpAndTheRequiredOption) {
  TCapturedRun run = Run({"-s", "--CreateFull=1"});
  EXPECT_EQ(run.Output, Lines(HelpLines() + Strings{"Error!!! \"--filepath=<value>\" option is required!", ""}));
  EXPECT_EQ(run.ExitStatus, 1);
}

TEST_F(SetsmithCommandLine, MissingSconfFileIsNamedWithItsFullPath) {
  struct Case {
    std::string arg, shown;
  };
  const std::vector<Case> cases = {
      {"--filepath=nothere.sconf", Project + "nothere.sconf"},
      {"--filepath=.\\sub\\..\\nothere.sconf", Project + "nothere.sconf"},
      {"--filepath=" + Root / "elsewhere\\x.sconf", Root / "elsewhere\\x.sconf"},
      // Without "=" the value is empty: the current folder is no file.
      {"--filepath", ChompPathDelim(Project)},
  };
  for (const auto& c : cases) {
    TCapturedRun run = Run({c.arg});
    EXPECT_EQ(run.Output, Lines({BANNER, test::CopyrightNotice(), "", "Error! Project sconf file is not exists! : ",
                                 c.shown, ""}))
        << c.arg;
    EXPECT_EQ(run.ExitStatus, 1) << c.arg;
  }
}

TEST_F(SetsmithCommandLine, RefusedSconfFileEndsAfterItsReadingLine) {
  for (const std::string& sconf :
       {FileLines({"[Main]", "FormatName=Other", "FormatVersion=2"}),
        FileLines({"[Main]", "FormatName=Sconf", "FormatVersion=3"})}) {
    WriteFile(SconfPath, sconf);
    TCapturedRun run = RunProject();
    EXPECT_EQ(run.Output, Lines({BANNER, test::CopyrightNotice(), "", "Reading sconf from " + SconfPath}));
    EXPECT_EQ(run.ExitStatus, 1);
  }
  EXPECT_FALSE(DirectoryExists(Cache));
}

TEST_F(SetsmithCommandLine, LastOccurrenceOfAnOverrideWins) {
  SconfSettings settings;
  settings.CreateFull = "0";
  WriteProject(settings);
  TCapturedRun run = RunProject({"--CreateFull=0", "--CreateFull=1"});
  EXPECT_EQ(run.ExitStatus, 0) << run.Output;
  EXPECT_TRUE(FileExists(Cache + "proj_1_0_0_5.iss"));
}

TEST_F(SetsmithCommandLine, OnlyTheIntegerOneSwitchesAFlagOn) {
  struct Case {
    std::string arg;
    bool built;
  };
  const std::vector<Case> cases = {{"--CreateFull=1", true},  {"--CreateFull=01", true},
                                   {"--CreateFull=yes", false}, {"--CreateFull=true", false},
                                   {"--CreateFull", false},     {"--CreateFull=99999999999", false},
                                   {"-CreateFull", false}};
  for (const auto& c : cases) {
    DeleteDirectory(Project + "kiln", false);
    SconfSettings settings;
    settings.CreateFull = c.built ? "0" : "1";  // the override decides either way
    WriteProject(settings);
    // A short form takes the next argument as its value.
    TCapturedRun run = c.arg == "-CreateFull" ? RunProject({c.arg, "0"}) : RunProject({c.arg});
    EXPECT_EQ(run.ExitStatus, 0) << c.arg << run.Output;
    EXPECT_EQ(FileExists(Cache + "proj_1_0_0_5.iss"), c.built) << c.arg;
  }
}

TEST_F(SetsmithCommandLine, TextOverridesReplaceTheConfiguredFolders) {
  WriteProject();
  WriteFile(Project + "other\\only.txt", "only");
  WriteFile(Project + "templates\\alt.iss", Template());
  TCapturedRun run = RunProject({"--FilesDir=other", "--VersionsCacheDir=.\\cache2", "--OutputDir=out\\",
                                 "--DefaultIssName=templates\\alt.iss"});
  const std::string cache = Project + "cache2";
  EXPECT_EQ(run.Output,
            Lines(StartLines() +
                  Strings{"InnoSetup 5 compiler found at path " + Iscc, "Reading file " + Project + "proj.vit",
                          "Readed.", "Reading file " + Project + "templates\\alt.iss", "Readed.",
                          "Created directory " + cache, "Created directory " + Project + "out\\",
                          "Creating distributive file list...",
                          "Saved file " + cache + "\\proj_1_0_0_5.flist"} +
                  AddedLines({}) +
                  Strings{"Saved file " + cache + "\\proj_1_0_0_5.iss",
                          "Compilling file " + cache + "\\proj_1_0_0_5.iss", "Compilled succesfully!",
                          "Done.", ""}));
  EXPECT_EQ(ReadFile(Project + "out\\proj_1_0_0_5.manifest.txt"),
            FileLines({"Script: proj_1_0_0_5.iss", "Component: CurrVersion_Main",
                       "  Install: only.txt -> {app}\\"}));
  EXPECT_EQ(ReadFile(SconfPath), Sconf({})) << "overrides never reach the file";
}

TEST_F(SetsmithCommandLine, SaveToCacheOverrideCopiesTheDistribution) {
  WriteProject();
  TCapturedRun run = RunProject({"--SaveToCache=1"});
  EXPECT_EQ(run.ExitStatus, 0) << run.Output;
  EXPECT_EQ(ReadFile(Cache + "proj_1_0_0_5\\sub\\a.bin"), std::string("\0\1\2", 3));
  EXPECT_EQ(ReadFile(SconfPath), Sconf({}));
}

// ---- The first run of a project -------------------------------------------------------

TEST_F(SetsmithFirstRun, BuildsTheFullInstallAsTheExampleRunDoes) {
  WriteProject();
  TCapturedRun run = RunProject();
  EXPECT_EQ(run.Output,
            Lines(StartLines() + LoadLines() +
                  CreatedLines() + ScanLines() + AddedLines({}) +
                  CompileLines("proj_1_0_0_5.iss") + Strings{"Done.", ""}));
  EXPECT_EQ(run.ExitStatus, 0);

  const std::string main = "CurrVersion_Main";
  EXPECT_EQ(ReadFile(Cache + "proj_1_0_0_5.iss"),
            FileLines(Strings{"; Test template"} + SetupLines("1.0.0.5", "proj_1_0_0_5") +
                      Strings{"", "[Types]", "Name: StandardInstall; Description: Standard", "",
                              "[Icons]",
                              "Name: {group}\\Tool; Filename: {app}\\tool.exe; Components: CurrVersion_Main",
                              "", "", "[Components]", MainComponent(), "", "[Dirs]",
                              "Name: {app}\\sub; Components: CurrVersion_Main", "", "[Files]",
                              FileEntry("readme.txt", "{app}\\", main),
                              FileEntry("sub\\a.bin", "{app}\\sub\\", main),
                              FileEntry("tool.exe", "{app}\\", main), "", "[Code]"} +
                      CodeLines("'proj'", "'1.0.0.5'", "false", "true", "''")));
  EXPECT_TRUE(FileExists(Cache + "proj_1_0_0_5.flist"));
  EXPECT_FALSE(DirectoryExists(Cache + "proj_1_0_0_5")) << "SaveToCache is off";

  // The compiler ran once, in the cache folder, on the script.
  EXPECT_EQ(ReadFile(Log), FileLines({"Folder: " + ChompPathDelim(Cache),
                                      "Script: " + Cache + "proj_1_0_0_5.iss"}));
  EXPECT_EQ(Manifest("proj_1_0_0_5"),
            FileLines({"Script: proj_1_0_0_5.iss", "Component: CurrVersion_Main", "  Dir: {app}\\sub",
                       "  Install: readme.txt -> {app}\\", "  Install: sub\\a.bin -> {app}\\sub\\",
                       "  Install: tool.exe -> {app}\\"}));
}

TEST_F(SetsmithFirstRun, AllowedUpdateWritesNoUpdateFalse) {
  SconfSettings settings;
  settings.CreateFull_AllowUpdate = "1";
  WriteProject(settings);
  TCapturedRun run = RunProject();
  EXPECT_EQ(run.ExitStatus, 0) << run.Output;
  const std::string script = ReadFile(Cache + "proj_1_0_0_5.iss");
  EXPECT_NE(script.find("\r\n  NoUpdate = false;\r\n"), std::string::npos) << script;
  EXPECT_NE(script.find("\r\n  UpdateFrom = '';\r\n"), std::string::npos) << script;
}

TEST_F(SetsmithFirstRun, UpdatePassesWithNothingCachedWriteNoScript) {
  SconfSettings settings;
  settings.CreateSeparateUpds = "1";
  settings.CreateSeparateUpds_UpdVers = "all";
  settings.CreateCumulateUpdate = "1";
  settings.CreateCumulateUpdate_UpdVers = "all";
  WriteProject(settings);
  TCapturedRun run = RunProject();
  // The version just scanned is in the cache but never selects itself.
  EXPECT_EQ(run.Output,
            Lines(StartLines() + LoadLines() + CreatedLines() + ScanLines() + AddedLines({}) +
                  CompileLines("proj_1_0_0_5.iss") + AddedLines({}) +
                  Strings{"Nothing to update - cumulative update is not needable.", "Done.", ""}));
  EXPECT_EQ(run.ExitStatus, 0);
}

TEST_F(SetsmithFirstRun, ProjectNameKeepsItsDots) {
  WriteFile(Project + "my.app.sconf", Sconf({}));
  WriteFile(Project + "my.app.vit", Vit("2", "0", "1", "3", "b"));
  WriteFile(Project + "default.iss", Template());
  TCapturedRun run = Run({"--filepath=my.app.sconf"});
  EXPECT_EQ(run.Output,
            Lines(Strings{BANNER, test::CopyrightNotice(), "", "Reading sconf from " + Project + "my.app.sconf",
                          "Readed."} +
                  LoadLines("my.app") +
                  CreatedLines() + ScanLines("my.app_2_0_1_3b.flist") + AddedLines({}) +
                  CompileLines("my.app_2_0_1_3b.iss") + Strings{"Done.", ""}));
  const std::string script = ReadFile(Cache + "my.app_2_0_1_3b.iss");
  EXPECT_NE(script.find("\r\nOutputBaseFilename=my.app_2_0_1_3b\r\n"), std::string::npos);
  EXPECT_NE(script.find("\r\nAppVerName=my.app 2.0.1.3b\r\n"), std::string::npos);
  EXPECT_NE(script.find("\r\nVersionInfoVersion=2.0.1.3\r\n"), std::string::npos);
  EXPECT_NE(script.find("\r\n  AppName = 'my.app';\r\n"), std::string::npos);
  EXPECT_NE(script.find("\r\n  AppVer = '2.0.1.3';\r\n"), std::string::npos);
  EXPECT_TRUE(FileExists(Output + "my.app_2_0_1_3b.manifest.txt"));
}

TEST_F(SetsmithFirstRun, ProjectRootAndTemplatePathsResolveAgainstTheSconfFolder) {
  // The .sconf file lies in a subfolder and names the root above it; the
  // version file is the root's, named after the .sconf file.
  SconfSettings settings;
  settings.ProjectRootDir = "..\\";
  settings.DefaultIssName = Project + "templates\\abs.iss";
  settings.VersionsCacheDir = ".\\kiln\\iss_cache";  // no final backslash
  WriteFile(Project + "config\\proj.sconf", Sconf(settings));
  WriteFile(Project + "proj.vit", Vit("1", "0", "0", "5"));
  WriteFile(Project + "templates\\abs.iss", Template());
  TCapturedRun run = Run({"--filepath=config\\proj.sconf"});
  const std::string cache = ChompPathDelim(Cache);
  EXPECT_EQ(run.Output,
            Lines(Strings{BANNER, test::CopyrightNotice(), "",
                          "Reading sconf from " + Project + "config\\proj.sconf", "Readed.",
                          "InnoSetup 5 compiler found at path " + Iscc,
                          "Reading file " + Project + "proj.vit", "Readed.",
                          "Reading file " + Project + "templates\\abs.iss", "Readed.",
                          "Created directory " + cache, "Created directory " + Output} +
                  ScanLines() + AddedLines({}) + CompileLines("proj_1_0_0_5.iss") + Strings{"Done.", ""}));
  EXPECT_EQ(run.ExitStatus, 0);
}

TEST_F(SetsmithFirstRun, CompilerExitStatusIsTheOnlyJudge) {
  WriteProject();
  CompilerExit = 7;
  TCapturedRun run = RunProject();
  const std::string script = Cache + "proj_1_0_0_5.iss";
  EXPECT_EQ(run.Output,
            Lines(StartLines() + LoadLines() + CreatedLines() + ScanLines() + AddedLines({}) +
                  Strings{"Saved file " + script, "Compilling file " + script,
                          "Error! Inno Setup compiler returned ExitStatus=7 - seems that it was any "
                          "error! Try to compile " +
                              script + " manually to check for errors in script.",
                          "Error. Setsmithing stopped.", ""}));
  EXPECT_EQ(run.ExitStatus, 1);
  EXPECT_TRUE(FileExists(script)) << "the script stays for a manual compile";
}

TEST_F(SetsmithFirstRun, ScriptNamingAMissingSourceIsRefusedByTheCompiler) {
  // The stand-in checks the sources like the real compiler: a [Files] entry of
  // the template that the distribution lacks fails the compile.
  std::string iss = Template();
  iss.replace(iss.find("[Code]"), 6, "[Files]\r\nSource: missing.dll; DestDir: {app}\r\n\r\n[Code]");
  WriteProject({}, Vit("1", "0", "0", "5"), iss);
  TCapturedRun run = RunProject();
  EXPECT_NE(run.Output.find("Error! Inno Setup compiler returned ExitStatus=2 - "), std::string::npos)
      << run.Output;
  EXPECT_EQ(run.ExitStatus, 1);
  EXPECT_NE(ReadFile(Log).find("Refused: line 27: no source file missing.dll in "), std::string::npos)
      << ReadFile(Log);
}

// ---- Failures before any script ---------------------------------------------------------

TEST_F(SetsmithStops, CompilerLookupFailures) {
  WriteProject();
  const std::string empty = Root / "Empty Inno";
  ASSERT_TRUE(ForceDirectories(empty));
  struct Case {
    std::string name;
    bool key;
    const std::string* location;
    std::string line;
  };
  const std::vector<Case> cases = {
      {"no key", false, nullptr, "Error! InnoSetup 5 seems not to be installed."},
      {"no value", true, nullptr, "Error! InnoSetup 5 compiler at path  is not exists!"},
      {"no compiler", true, &empty,
       "Error! InnoSetup 5 compiler at path " + empty + "\\ISCC.exe is not exists!"},
  };
  for (const auto& c : cases) {
    Registration.Unregister();
    if (c.key) Registration.Register(c.location);
    TCapturedRun run = RunProject();
    EXPECT_EQ(run.Output, Lines(StartLines() + Strings{c.line, "Error. Setsmithing stopped.", ""})) << c.name;
    EXPECT_EQ(run.ExitStatus, 1) << c.name;
    EXPECT_FALSE(DirectoryExists(Cache)) << c.name;
  }
}

TEST_F(SetsmithStops, OnlyTheThirtyTwoBitViewIsLookedAt) {
  WriteProject();
  Registration.Unregister();
  TRegistry reg(TRegRoot::LocalMachine, false);
  ASSERT_TRUE(reg.OpenKey(COMPILER_KEY, true));
  ASSERT_TRUE(reg.WriteString("InstallLocation", ChompPathDelim(Inno)));
  reg.CloseKey();
  TCapturedRun run = RunProject();
  reg.DeleteKey(COMPILER_KEY);
  EXPECT_EQ(run.Output, Lines(StartLines() + Strings{"Error! InnoSetup 5 seems not to be installed.",
                                                     "Error. Setsmithing stopped.", ""}));
}

TEST_F(SetsmithStops, VersionFileAndTemplateFailures) {
  struct Case {
    std::string name, vit, iss;
    Strings lines;
  };
  const std::string vitPath = Project + "proj.vit";
  const std::string issPath = Project + "default.iss";
  const std::vector<Case> cases = {
      {"no vit", "", Template(), {"InnoSetup 5 compiler found at path " + Iscc, "Error! Can't find file " + vitPath}},
      {"bad vit", FileLines({"NotAVersion"}), Template(),
       {"InnoSetup 5 compiler found at path " + Iscc, "Reading file " + vitPath,
        "VIT format error : File " + vitPath + " is not VerInfoTxt file."}},
      {"no template", Vit("1", "0", "0", "5"), "",
       {"InnoSetup 5 compiler found at path " + Iscc, "Reading file " + vitPath, "Readed.",
        "Error! Can't find file " + issPath}},
  };
  for (const auto& c : cases) {
    DeleteFile(vitPath);
    DeleteFile(issPath);
    WriteFile(SconfPath, Sconf({}));
    if (!c.vit.empty()) WriteFile(vitPath, c.vit);
    if (!c.iss.empty()) WriteFile(issPath, c.iss);
    TCapturedRun run = RunProject();
    EXPECT_EQ(run.Output, Lines(StartLines() + c.lines + Strings{"Error. Setsmithing stopped.", ""})) << c.name;
    EXPECT_EQ(run.ExitStatus, 1) << c.name;
    EXPECT_FALSE(DirectoryExists(Cache)) << c.name;
  }
}

TEST_F(SetsmithStops, CacheFolderThatCannotBeCreated) {
  SconfSettings settings;
  settings.VersionsCacheDir = ".\\blocked\\cache\\";
  WriteProject(settings);
  WriteFile(Project + "blocked", "a file where the folder should be");
  TCapturedRun run = RunProject();
  EXPECT_EQ(run.Output, Lines(StartLines() + LoadLines() +
                              Strings{"Error! Can't \xF1reate directory " + Project + "blocked\\cache\\",
                                      "Error. Setsmithing stopped.", ""}));
  EXPECT_EQ(run.ExitStatus, 1);
  EXPECT_FALSE(DirectoryExists(Output)) << "the output folder is not tried";
}

TEST_F(SetsmithStops, FileListThatCannotBeSaved) {
  WriteProject();
  ASSERT_TRUE(ForceDirectories(Cache + "proj_1_0_0_5.flist"));  // a folder in the file's place
  TCapturedRun run = RunProject();
  EXPECT_EQ(run.Output, Lines(StartLines() + LoadLines() +
                              Strings{"Created directory " + Output, "Creating distributive file list...",
                                      "Error! Can't save file " + Cache + "proj_1_0_0_5.flist",
                                      "Error. Setsmithing stopped.", ""}));
  EXPECT_EQ(run.ExitStatus, 1);
  EXPECT_FALSE(FileExists(Cache + "proj_1_0_0_5.iss"));
}

TEST_F(SetsmithStops, ScriptThatCannotBeSaved) {
  WriteProject();
  ASSERT_TRUE(ForceDirectories(Cache + "proj_1_0_0_5.iss"));
  TCapturedRun run = RunProject();
  EXPECT_EQ(run.Output, Lines(StartLines() + LoadLines() +
                              Strings{"Created directory " + Output} + ScanLines() + AddedLines({}) +
                              Strings{"Error! Can't save file " + Cache + "proj_1_0_0_5.iss",
                                      "Error. Setsmithing stopped.", ""}));
  EXPECT_EQ(run.ExitStatus, 1);
  EXPECT_FALSE(FileExists(Log)) << "nothing was compiled";
}

TEST_F(SetsmithStops, CompilerThatCannotBeStartedEscapes) {
  WriteProject();
  ASSERT_TRUE(DeleteFile(Iscc));
  WriteFile(Iscc, "not a program");
  TCapturedRun run = RunProject();
  // The skeleton reports the escaped error on a line of its own; the reason is the platform's.
  const std::string expectedStart =
      Lines(StartLines() + LoadLines() + CreatedLines() + ScanLines() + AddedLines({}) +
            Strings{"Saved file " + Cache + "proj_1_0_0_5.iss",
                    "Compilling file " + Cache + "proj_1_0_0_5.iss"}) +
      "An unhandled exception occurred: EProcessError: ";
  EXPECT_EQ(run.Output.substr(0, expectedStart.size()), expectedStart);
  EXPECT_EQ(run.Output.find("Error. Setsmithing stopped."), std::string::npos);
  EXPECT_EQ(run.ExitStatus, 217);
}

}  // namespace
}  // namespace kiln::setsmithtest
