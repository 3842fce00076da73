// Setsmith as its users run it: the command line, the help screen, the first
// run of a project, and the failures that stop a run before any script.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "Encoding.h"
#include "FaultSupport.h"
#include "PascalCodeModifier.h"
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
  // Each of the three help spellings comes with a valid --filepath, so the help screen has to win
  // even though a build could run.
  for (const char* help : {"-h", "--help", "-?"}) {
    TCapturedRun run = Run({help, "--filepath=proj.sconf"});
    // The output must equal the help screen and nothing else, and exit status 0 shows that asking
    // for help is not an error.
    EXPECT_EQ(run.Output, Lines(HelpLines())) << help;
    EXPECT_EQ(run.ExitStatus, 0) << help;
  }
  // This one check after the loop covers all three runs: none of them may have created the cache
  // folder.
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
  // Neither -s nor an override can replace the required --filepath. The run prints the whole help
  // screen, then the error line, and exits 1.
  TCapturedRun run = Run({"-s", "--CreateFull=1"});
  EXPECT_EQ(run.Output, Lines(HelpLines() + Strings{"Error!!! \"--filepath=<value>\" option is required!", ""}));
  EXPECT_EQ(run.ExitStatus, 1);
}

TEST_F(SetsmithCommandLine, MissingSconfFileIsNamedWithItsFullPath) {
  // Each case pairs the argument with the path that the error line shows for it.
  struct Case {
    std::string arg, shown;
  };
  // Relative values resolve against the project folder, so ".\\sub\\..\\nothere.sconf" collapses
  // to Project + "nothere.sconf". An absolute path under Root is shown as it was given.
  const std::vector<Case> cases = {
      {"--filepath=nothere.sconf", Project + "nothere.sconf"},
      {"--filepath=.\\sub\\..\\nothere.sconf", Project + "nothere.sconf"},
      {"--filepath=" + Root / "elsewhere\\x.sconf", Root / "elsewhere\\x.sconf"},
      // A network path is a whole path, not one below the current folder.
      {"--filepath=\\\\kiln-no-such-server\\share\\x.sconf", "\\\\kiln-no-such-server\\share\\x.sconf"},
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

TEST_F(SetsmithCommandLine, RefusedSconfFileSaysWhy) {
  struct Case {
    std::string sconf, reason;
  };
  // Two refusals happen after the file has been read: a FormatName other than Sconf, and a
  // FormatVersion of 3 when the program knows at most 2. The reason is joined straight onto the
  // path in the error line.
  const std::vector<Case> cases = {
      {FileLines({"[Main]", "FormatName=Other", "FormatVersion=2"}),
       " is not Sconf file. Its FormatName in [Main] is \"Other\", not \"Sconf\"."},
      {FileLines({"[Main]", "FormatName=Sconf", "FormatVersion=3"}),
       " has more new version (3) then i know (2). Aborted loading. Try update to a new version of this software."},
  };
  for (const Case& c : cases) {
    // Each case overwrites the same SconfPath, so no case depends on a file left by the one
    // before.
    WriteFile(SconfPath, c.sconf);
    TCapturedRun run = RunProject();
    EXPECT_EQ(run.Output, Lines({BANNER, test::CopyrightNotice(), "", "Reading sconf from " + SconfPath,
                                 "Error! File " + SconfPath + c.reason, ""}));
    EXPECT_EQ(run.ExitStatus, 1);
  }
  // No refused sconf gets far enough to create the cache.
  EXPECT_FALSE(DirectoryExists(Cache));
}

TEST_F(SetsmithCommandLine, LastOccurrenceOfAnOverrideWins) {
  SconfSettings settings;
  // The sconf turns CreateFull off. Only an override can turn it back on.
  settings.CreateFull = "0";
  WriteProject(settings);
  // The overrides apply in order, so the later "=1" wins. If the first one won, no full script
  // would be cached.
  TCapturedRun run = RunProject({"--CreateFull=0", "--CreateFull=1"});
  EXPECT_EQ(run.ExitStatus, 0) << run.Output;
  // The cached proj_1_0_0_5.iss shows that the full install was built.
  EXPECT_TRUE(FileExists(Cache + "proj_1_0_0_5.iss"));
}

TEST_F(SetsmithCommandLine, OnlyTheIntegerOneSwitchesAFlagOn) {
  struct Case {
    std::string arg;
    bool built;
  };
  // "1" and "01" both count as one. A word, an override with no value, a number far above one, and
  // the single-dash spelling given "0" all leave the flag off.
  const std::vector<Case> cases = {{"--CreateFull=1", true},  {"--CreateFull=01", true},
                                   {"--CreateFull=yes", false}, {"--CreateFull=true", false},
                                   {"--CreateFull", false},     {"--CreateFull=99999999999", false},
                                   {"-CreateFull", false}};
  for (const auto& c : cases) {
    // Clearing the kiln folder removes the previous case's cache, so FileExists sees only this
    // case's script. The cache lies under kiln, as the later test shows when it sets
    // VersionsCacheDir to .\\kiln\\iss_cache and still expects Cache.
    DeleteDirectory(Project + "kiln", false);
    SconfSettings settings;
    settings.CreateFull = c.built ? "0" : "1";  // the override decides either way
    WriteProject(settings);
    // A short form takes the next argument as its value.
    TCapturedRun run = c.arg == "-CreateFull" ? RunProject({c.arg, "0"}) : RunProject({c.arg});
    // Every case exits 0. A value other than one is no error; it only leaves the flag off.
    EXPECT_EQ(run.ExitStatus, 0) << c.arg << run.Output;
    // Take "--CreateFull=yes": the sconf says 1, yet no script is cached. So the override's value
    // turned the flag off; it was not ignored.
    EXPECT_EQ(FileExists(Cache + "proj_1_0_0_5.iss"), c.built) << c.arg;
  }
}

TEST_F(SetsmithCommandLine, TextOverridesReplaceTheConfiguredFolders) {
  // The four text overrides replace what the sconf names. Files come from other\\, the cache goes
  // to cache2, installs go to out\\, and the template is templates\\alt.iss.
  WriteProject();
  WriteFile(Project + "other\\only.txt", "only");
  WriteFile(Project + "templates\\alt.iss", Template());
  TCapturedRun run = RunProject({"--FilesDir=other", "--VersionsCacheDir=.\\cache2", "--OutputDir=out\\",
                                 "--DefaultIssName=templates\\alt.iss"});
  // The cache path has no final backslash because the override gave none. Saved files are named
  // with one backslash added after it.
  const std::string cache = Project + "cache2";
  // Compiled beside the template that the option names.
  const std::string compiled = Project + "templates\\proj_1_0_0_5.setsmith-run.iss";
  EXPECT_EQ(run.Output,
            Lines(StartLines() +
                  Strings{"InnoSetup 5 compiler found at path " + Iscc, "Reading file " + Project + "proj.vit",
                          "Readed.", "Reading file " + Project + "templates\\alt.iss", "Readed.",
                          "Created directory " + cache, "Created directory " + Project + "out\\",
                          "Creating distributive file list...",
                          "Saved file " + cache + "\\proj_1_0_0_5.new.flist"} +
                  AddedLines({}) +
                  Strings{"Saved file " + cache + "\\proj_1_0_0_5.new.iss", "Saved file " + compiled,
                          "Compilling file " + compiled, "Compilled succesfully!", "Deleted file " + compiled,
                          "Saved file " + cache + "\\proj_1_0_0_5.flist", "Saved file " + cache + "\\proj_1_0_0_5.iss",
                          "Done.", ""}));
  // OutputDir and SourceDir are relative to the templates folder, where the script is compiled,
  // hence ..\\out and ..\\other. only.txt is the one installed file.
  EXPECT_EQ(ReadFile(Project + "out\\proj_1_0_0_5.manifest.txt"),
            FileLines({"Setup: AppName=Demo", "Setup: AppVerName=proj 1.0.0.5", "Setup: OutputDir=..\\out",
                       "Setup: SourceDir=..\\other", "Setup: OutputBaseFilename=proj_1_0_0_5",
                       "Setup: VersionInfoVersion=1.0.0.5", "Setup: VersionInfoTextVersion=proj 1.0.0.5",
                       "Setup: VersionInfoDescription=proj 1.0.0.5", "Script: proj_1_0_0_5.setsmith-run.iss",
                       "Installer: " + Project + "out\\proj_1_0_0_5.exe",
                       "Component: CurrVersion_Main; Check: CheckDoNewInstall", "  Install: only.txt -> {app}\\"}));
  // Only alt.iss is left in templates, so the script compiled beside it was deleted afterwards.
  EXPECT_EQ(test::FolderNames(Project + "templates\\"), Strings{"alt.iss"});
  EXPECT_EQ(ReadFile(SconfPath), Sconf({})) << "overrides never reach the file";
}

TEST_F(SetsmithCommandLine, SaveToCacheOverrideCopiesTheDistribution) {
  WriteProject();
  // SaveToCache=1 comes only from the command line; the sconf does not set it.
  TCapturedRun run = RunProject({"--SaveToCache=1"});
  EXPECT_EQ(run.ExitStatus, 0) << run.Output;
  // The distribution's binary file is copied into a folder for the version inside the cache. The
  // explicit length 3 keeps the zero byte, where a plain literal would stop.
  EXPECT_EQ(ReadFile(Cache + "proj_1_0_0_5\\sub\\a.bin"), std::string("\0\1\2", 3));
  // The override is never written back into the sconf file.
  EXPECT_EQ(ReadFile(SconfPath), Sconf({}));
}

// ---- The first run of a project -------------------------------------------------------

TEST_F(SetsmithFirstRun, BuildsTheFullInstallAsTheExampleRunDoes) {
  WriteProject();
  // The first run has nothing cached. Its output runs from start and loading, through folder
  // creation and the scan, to one compile and the saved full install.
  TCapturedRun run = RunProject();
  EXPECT_EQ(run.Output,
            Lines(StartLines() + LoadLines() +
                  CreatedLines() + ScanLines() + AddedLines({}) +
                  CompileLines("proj_1_0_0_5.iss") + FullInstallSavedLines() + Strings{"Done.", ""}));
  EXPECT_EQ(run.ExitStatus, 0);

  const std::string main = "CurrVersion_Main";
  // The cached script is the template with Setup values for 1.0.0.5. The template's own [Types]
  // and [Icons] are kept, [Code] constants are filled in, and [Components], [Dirs] and [Files] are
  // generated. The files appear as readme.txt, sub\\a.bin, tool.exe.
  EXPECT_EQ(ReadFile(Cache + "proj_1_0_0_5.iss"),
            FileLines(Strings{"; Test template"} + SetupLines("1.0.0.5", "proj_1_0_0_5") +
                      Strings{"", "[Types]", "Name: StandardInstall; Description: Standard", "",
                              "[Icons]",
                              "Name: {group}\\Tool; Filename: {app}\\tool.exe; Components: CurrVersion_Main",
                              "", "[Code]"} +
                      CodeLines("'proj'", "'1.0.0.5'", "false", "true", "''") +
                      Strings{"", "[Components]", MainComponent(), "", "[Dirs]",
                              "Name: {app}\\sub; Components: CurrVersion_Main", "", "[Files]",
                              FileEntry("readme.txt", "{app}\\", main),
                              FileEntry("sub\\a.bin", "{app}\\sub\\", main),
                              FileEntry("tool.exe", "{app}\\", main)}));
  EXPECT_TRUE(FileExists(Cache + "proj_1_0_0_5.flist"));
  EXPECT_FALSE(DirectoryExists(Cache + "proj_1_0_0_5")) << "SaveToCache is off";

  // The compiler ran once, in the template's folder, on the script beside
  // the template, with the template's folder on its include path; the
  // script is gone.
  EXPECT_EQ(ReadFile(Log), FileLines(CompileLog("proj_1_0_0_5.iss")));
  // The script compiled beside the template is deleted after a successful compile.
  EXPECT_FALSE(FileExists(Compiled("proj_1_0_0_5.iss")));
  EXPECT_EQ(test::FolderNames(Cache), (Strings{"proj_1_0_0_5.flist", "proj_1_0_0_5.iss"}))
      << "the staged files have taken their names";
  // The manifest lists the main component with its Check, the sub directory it creates, and the
  // target of each installed file.
  EXPECT_EQ(Manifest("proj_1_0_0_5"),
            FileLines(ManifestSetupLines("1.0.0.5", "proj_1_0_0_5") +
                      Strings{ManifestScriptLine("proj_1_0_0_5.iss"), InstallerLine("proj_1_0_0_5"),
                              "Component: CurrVersion_Main; Check: CheckDoNewInstall", "  Dir: {app}\\sub", "  Install: readme.txt -> {app}\\",
                              "  Install: sub\\a.bin -> {app}\\sub\\", "  Install: tool.exe -> {app}\\"}));
}

TEST_F(SetsmithFirstRun, AllowedUpdateWritesNoUpdateFalse) {
  SconfSettings settings;
  // AllowUpdate=1 is what turns NoUpdate from true to false in the [Code] constants.
  settings.CreateFull_AllowUpdate = "1";
  WriteProject(settings);
  TCapturedRun run = RunProject();
  EXPECT_EQ(run.ExitStatus, 0) << run.Output;
  const std::string script = ReadFile(Cache + "proj_1_0_0_5.iss");
  // Line breaks on both sides of each search make it match a whole line, so a longer line holding
  // the same text would not pass.
  EXPECT_NE(script.find("\r\n  NoUpdate = false;\r\n"), std::string::npos) << script;
  // UpdateFrom stays empty even when updates are allowed.
  EXPECT_NE(script.find("\r\n  UpdateFrom = '';\r\n"), std::string::npos) << script;
}

TEST_F(SetsmithFirstRun, UpdatePassesWithNothingCachedWriteNoScript) {
  SconfSettings settings;
  settings.CreateSeparateUpds = "1";
  // Both update kinds ask for every cached version.
  settings.CreateSeparateUpds_UpdVers = "all";
  settings.CreateCumulateUpdate = "1";
  settings.CreateCumulateUpdate_UpdVers = "all";
  WriteProject(settings);
  // The only version present is the one being built. So the output gets a second, empty file list
  // and the cumulative update reports nothing to update. The full install is still compiled and
  // saved.
  TCapturedRun run = RunProject();
  // The version just scanned is in the cache but never selects itself.
  EXPECT_EQ(run.Output,
            Lines(StartLines() + LoadLines() + CreatedLines() + ScanLines() + AddedLines({}) +
                  CompileLines("proj_1_0_0_5.iss") + AddedLines({}) +
                  Strings{"Nothing to update - cumulative update is not needable."} + FullInstallSavedLines() +
                  Strings{"Done.", ""}));
  EXPECT_EQ(run.ExitStatus, 0);
}

TEST_F(SetsmithFirstRun, ProjectNameKeepsItsDots) {
  // The dots in my.app.sconf stay in the project name: it is my.app, not my.
  WriteFile(Project + "my.app.sconf", Sconf({}));
  // The fifth field, b, follows the build number in file names and in AppVerName.
  WriteFile(Project + "my.app.vit", Vit("2", "0", "1", "3", "b"));
  WriteFile(Project + "default.iss", Template());
  TCapturedRun run = Run({"--filepath=my.app.sconf"});
  EXPECT_EQ(run.Output,
            Lines(Strings{BANNER, test::CopyrightNotice(), "", "Reading sconf from " + Project + "my.app.sconf",
                          "Readed."} +
                  LoadLines("my.app") +
                  CreatedLines() + ScanLines("my.app_2_0_1_3b.flist") + AddedLines({}) +
                  CompileLines("my.app_2_0_1_3b.iss") +
                  CacheSavedLines({"my.app_2_0_1_3b.flist", "my.app_2_0_1_3b.iss"}) + Strings{"Done.", ""}));
  const std::string script = ReadFile(Cache + "my.app_2_0_1_3b.iss");
  EXPECT_NE(script.find("\r\nOutputBaseFilename=my.app_2_0_1_3b\r\n"), std::string::npos);
  EXPECT_NE(script.find("\r\nAppVerName=my.app 2.0.1.3b\r\n"), std::string::npos);
  // VersionInfoVersion and AppVer take only the four numbers and drop the b.
  EXPECT_NE(script.find("\r\nVersionInfoVersion=2.0.1.3\r\n"), std::string::npos);
  EXPECT_NE(script.find("\r\n  AppName = 'my.app';\r\n"), std::string::npos);
  EXPECT_NE(script.find("\r\n  AppVer = '2.0.1.3';\r\n"), std::string::npos);
  EXPECT_TRUE(FileExists(Output + "my.app_2_0_1_3b.manifest.txt"));
}

TEST_F(SetsmithFirstRun, ProjectRootAndTemplatePathsResolveAgainstTheSconfFolder) {
  // The .sconf file lies in a subfolder and names the root above it; the
  // version file is the root's, named after the .sconf file.
  SconfSettings settings;
  // "..\\" resolves against the config folder that holds the sconf, so the project root is
  // Project.
  settings.ProjectRootDir = "..\\";
  // The absolute template path is used as it is.
  settings.DefaultIssName = Project + "templates\\abs.iss";
  settings.VersionsCacheDir = ".\\kiln\\iss_cache";  // no final backslash
  WriteFile(Project + "config\\proj.sconf", Sconf(settings));
  WriteFile(Project + "proj.vit", Vit("1", "0", "0", "5"));
  WriteFile(Project + "templates\\abs.iss", Template());
  // TemplateFolder is updated to the absolute template's folder before the expected lines below
  // are built.
  TemplateFolder = Project + "templates\\";
  TCapturedRun run = Run({"--filepath=config\\proj.sconf"});
  // Cache ends with a backslash. The printed folder does not, because the setting has none.
  const std::string cache = ChompPathDelim(Cache);
  EXPECT_EQ(run.Output,
            Lines(Strings{BANNER, test::CopyrightNotice(), "",
                          "Reading sconf from " + Project + "config\\proj.sconf", "Readed.",
                          "InnoSetup 5 compiler found at path " + Iscc,
                          "Reading file " + Project + "proj.vit", "Readed.",
                          "Reading file " + Project + "templates\\abs.iss", "Readed.",
                          "Created directory " + cache, "Created directory " + Output} +
                  ScanLines() + AddedLines({}) + CompileLines("proj_1_0_0_5.iss") + FullInstallSavedLines() +
                  Strings{"Done.", ""}));
  EXPECT_EQ(run.ExitStatus, 0);
}

TEST_F(SetsmithFirstRun, CompilerExitStatusIsTheOnlyJudge) {
  WriteProject();
  // The compiler is made to exit with 7, and that exit status alone fails the run.
  CompilerExit = 7;
  TCapturedRun run = RunProject();
  // The refusal line carries the number 7. Both staged files are then discarded before the run
  // stops.
  EXPECT_EQ(run.Output,
            Lines(StartLines() + LoadLines() + CreatedLines() + ScanLines() + AddedLines({}) +
                  RefusedCompileLines("proj_1_0_0_5.iss", "7") +
                  DiscardedLines({"proj_1_0_0_5.flist", "proj_1_0_0_5.iss"}) +
                  Strings{"Error. Setsmithing stopped.", ""}));
  EXPECT_EQ(run.ExitStatus, 1);
  // On a first run the cache held nothing before, so discarding the staged files leaves it empty.
  EXPECT_EQ(test::FolderNames(Cache), Strings{}) << "a first run that fails leaves nothing in the cache";
  EXPECT_TRUE(FileExists(Compiled("proj_1_0_0_5.iss"))) << "the script its line names stays beside the template";
}

// A folder beside the template under the name the script would take is no
// leftover of a run: it stays, and the script takes a name no file has.
TEST_F(SetsmithFirstRun, ScriptBesideTheTemplateTakesANameNoFileHas) {
  WriteProject();
  // A user's folder, with a file inside, takes the name the script would otherwise get beside the
  // template.
  WriteFile(Compiled("proj_1_0_0_5.iss") + "\\kept.txt", "the user's");
  TCapturedRun run = RunProject();
  // The script therefore goes under the name Compiled gives with "2", and that name appears in
  // every compile line.
  const std::string script = Compiled("proj_1_0_0_5.iss", "2");
  EXPECT_EQ(run.Output, Lines(StartLines() + LoadLines() + CreatedLines() + ScanLines() + AddedLines({}) +
                              Strings{"Saved file " + Cache + "proj_1_0_0_5.new.iss", "Saved file " + script,
                                      "Compilling file " + script, "Compilled succesfully!", "Deleted file " + script} +
                              FullInstallSavedLines() + Strings{"Done.", ""}));
  EXPECT_EQ(run.ExitStatus, 0);
  // The user's folder and its file are left as they were.
  EXPECT_EQ(ReadFile(Compiled("proj_1_0_0_5.iss") + "\\kept.txt"), "the user's");
  // The renamed script is deleted after compiling, like the usual one.
  EXPECT_FALSE(FileExists(script));
}

// ---- Scripts the compiler refuses --------------------------------------------------------

// The template with one line replaced.
std::string TemplateWith(const std::string& line, const std::string& replacement) {
  // Only the first occurrence is replaced.
  std::string iss = Template();
  const size_t at = iss.find(line);
  // If the line is missing, the test fails here and the template is returned unchanged.
  EXPECT_NE(at, std::string::npos) << line;
  if (at != std::string::npos) iss.replace(at, line.size(), replacement);
  return iss;
}

// The template's one [Icons] line. The cases below replace it or extend it.
constexpr char ICON[] = "Name: {group}\\Tool; Filename: {app}\\tool.exe; Components: CurrVersion_Main";

// Each template holds one entry that the compiler refuses; the stand-in names
// the generated script's line and the fault.
TEST_F(SetsmithFirstRun, ScriptsTheCompilerRefuses) {
  struct Case {
    std::string name, iss, refused;
  };
  const std::vector<Case> cases = {
      {"a part without a name", TemplateWith(ICON, "Name: {group}\\Tool; {app}\\tool.exe; Components: CurrVersion_Main"),
       "line 16: Parameter name expected at \"{app}\\tool.exe; Components: CurrVersion_Main\""},
      {"a value cut at a semicolon", TemplateWith(ICON, "Name: {group}\\Tool; Filename: {app}\\a;b.exe; Components: CurrVersion_Main"),
       "line 16: Parameter \"b\" has no \":\" and value"},
      {"an unclosed quote", TemplateWith(ICON, "Name: \"{group}\\Tool; Filename: {app}\\tool.exe"),
       "line 16: Mismatched or misplaced quotes on parameter \"Name\""},
      {"a parameter twice", TemplateWith(ICON, std::string(ICON) + "; name: {group}\\Other"),
       "line 16: Parameter \"name\" is specified more than once"},
      {"an unknown component", TemplateWith(ICON, "Name: {group}\\Tool; Filename: {app}\\tool.exe; Components: Docs"),
       "line 16: Parameter \"Components\" includes an unknown component: Docs"},
      {"an unknown type",
       TemplateWith("[Icons]", "[Components]\r\nName: Docs; Description: Docs; Types: Full\r\n\r\n[Icons]"),
       "line 16: Parameter \"Types\" includes an unknown type: Full"},
      {"a check function [Code] lacks", TemplateWith(ICON, std::string(ICON) + "; Check: not IsDocsWanted('x')"),
       "line 16: Required function or procedure \"IsDocsWanted\" not found"},
      {"an unknown constant", TemplateWith(ICON, "Name: {group}\\Tool; Filename: {ap}\\tool.exe; Components: CurrVersion_Main"),
       "line 16: Unknown constant \"ap\""},
      {"a missing source",
       TemplateWith("[Code]", "[Files]\r\nSource: missing.dll; DestDir: {app}\r\n\r\n[Code]"),
       "line 19: no source file missing.dll in " + Distro},
  };
  for (const auto& c : cases) {
    // SCOPED_TRACE tags every failure in this loop body with the case's name.
    SCOPED_TRACE(c.name);
    // Deleting the log makes sure the refusal found below comes from this case's compile.
    DeleteFile(Log);
    WriteProject({}, Vit("1", "0", "0", "5"), c.iss);
    TCapturedRun run = RunProject();
    const std::string script = Cache + "proj_1_0_0_5.iss";
    // The leading newline anchors the message at the start of a line. The compiler's status 2 is
    // reported, and Setsmith itself exits 1.
    EXPECT_NE(run.Output.find("\nError! Inno Setup compiler returned ExitStatus=2 - "), std::string::npos) << run.Output;
    EXPECT_EQ(run.ExitStatus, 1);
    const std::string log = ReadFile(Log);
    EXPECT_NE(log.find("Refused: " + c.refused), std::string::npos) << log;
    // No manifest means no install was produced for the refused script.
    EXPECT_FALSE(FileExists(Output + "proj_1_0_0_5.manifest.txt"));
  }
}

// What the compiler accepts of the same kinds.
TEST_F(SetsmithFirstRun, ScriptsTheCompilerAccepts) {
  // Forms that must pass: a quoted value holding a semicolon and a doubled brace, doubled quotes
  // inside quotes, a Check with not and an empty call, {code:...|...} and {%...|...} constants,
  // parenthesised Components with a trailing semicolon, a comment line, and a #define line.
  const std::string icons =
      "Name: \"{group}\\Tool; the {{best} one\"; Filename: {app}\\tool.exe; Parameters: \"--say \"\"hi\"\"\"; "
      "Components: CurrVersion_Main; Check: CheckDoNewInstall and not CheckDoNewInstall()\r\n"
      "Name: {userdesktop}\\Tool; Filename: {code:GetPath|{app}}\\tool.exe; WorkingDir: {%TEMP|{tmp}}; "
      "Components: (CurrVersion_Main or CurrVersion_Main);\r\n"
      "; a comment line\r\n"
      "#define Unused";
  WriteProject({}, Vit("1", "0", "0", "5"), TemplateWith(ICON, icons));
  TCapturedRun run = RunProject();
  // The output and the compiler log are printed when the run fails.
  EXPECT_EQ(run.ExitStatus, 0) << run.Output << ReadFile(Log);
  EXPECT_TRUE(FileExists(Output + "proj_1_0_0_5.manifest.txt"));
}

// A distribution name with a brace is written as it is in a Source, where the
// compiler expands no constants, and with the brace doubled where it does, so
// that it reads the name and no constant; the update that removes it deletes
// it under the same name.
TEST_F(SetsmithFirstRun, NamesWithBracesReachTheCompilerAsThemselves) {
  SconfSettings settings;
  settings.CreateFull_UpdVers = "all";
  WriteProject(settings);
  WriteDistro({{"{draft}\\notes{1}.txt", "notes"}});
  TCapturedRun first = RunProject();
  ASSERT_EQ(first.ExitStatus, 0) << first.Output << ReadFile(Log);
  const std::string script = ReadFile(Cache + "proj_1_0_0_5.iss");
  // In [Dirs] the folder's opening brace is doubled, giving {app}\\{{draft}.
  EXPECT_NE(script.find("\r\nName: {app}\\{{draft}; Components: CurrVersion_Main\r\n"), std::string::npos) << script;
  // FileEntry gets the Source with its braces as written and the DestDir with the opening brace
  // doubled.
  EXPECT_NE(script.find("\r\n" + FileEntry("{draft}\\notes{1}.txt", "{app}\\{{draft}\\", "CurrVersion_Main") + "\r\n"),
            std::string::npos)
      << script;

  // ASSERT stops the test if the folder could not be removed, since the second run's expectation
  // rests on the removal.
  ASSERT_TRUE(DeleteDirectory(Distro + "{draft}", false));
  WriteProject(settings, Vit("1", "0", "0", "6"));
  TCapturedRun second = RunProject();
  ASSERT_EQ(second.ExitStatus, 0) << second.Output << ReadFile(Log);
  const std::string update = ReadFile(Output + "proj_1_0_0_6.manifest.txt");
  // The file and its folder are deleted under the same doubled names. Only opening braces double,
  // so notes{1}.txt is written notes{{1}.txt.
  EXPECT_NE(update.find("\r\n  Delete files: {app}\\{{draft}\\notes{{1}.txt\r\n  Delete dirifempty: {app}\\{{draft}\r\n"),
            std::string::npos)
      << update;
}

TEST_F(SetsmithStops, NameWithASemicolonIsRefusedByTheScan) {
  WriteProject();
  // The semicolon sits in a file name inside the sub folder.
  WriteDistro({{"sub\\a;b.txt", "ab"}});
  TCapturedRun run = RunProject();
  // The scan stops with the full path of the name it refused, before any file list exists.
  EXPECT_EQ(run.Output, Lines(StartLines() + LoadLines() + CreatedLines() +
                              Strings{"Creating distributive file list...",
                                      "Error! Can't create file list for directory " + Distro +
                                          ". Error message was: Can't list a name holding \";\": " + Distro +
                                          "sub\\a;b.txt",
                                      "Error. Setsmithing stopped.", ""}));
  EXPECT_EQ(run.ExitStatus, 1);
  EXPECT_FALSE(FileExists(Cache + "proj_1_0_0_5.flist"));
  // No log means the compiler never ran.
  EXPECT_FALSE(FileExists(Log));
}

// ---- A [Code] section the editor cannot work on --------------------------------------------

// The parser's message for the template's [Code] body and the line and column
// of its position in the template, whose [Code] header is line 18.
struct RCodeError {
  // The parser's message after its first ": ". It stays empty when the body parses.
  std::string Detail;
  // The one-based line and column in the template, or zero when there is no error.
  int32_t Line = 0, Column = 0;
};
RCodeError ParserErrorOf(const std::string& iss) {
  // "[Code]\r\n" is 8 characters long, so the body starts right after the header line's line
  // break.
  const size_t bodyStart = iss.find("[Code]\r\n") + 8;
  const std::string body = iss.substr(bodyStart);
  TPascalCodeModifier editor;
  // The body is wrapped into a whole program: the 21-character header line before it, and "begin
  // end." after it. The parser then reads the body as the program's declarations.
  editor.FileString = "Program InnoScript;\r\n" + body + "\r\nbegin end.";
  RCodeError result;
  try {
    // On failure ReparseFile throws EPascalSyntaxError. On success nothing is caught and the
    // result keeps its empty defaults.
    editor.ReparseFile();
  } catch (const EPascalSyntaxError& error) {
    const std::string message = error.what();
    result.Detail = message.substr(message.find(": ") + 2);
    // Position is treated as one-based. The header line is 21 characters, so position 22 is body
    // offset 0. Smaller positions clamp to 0, and positions in the added "begin end." clamp to the
    // end of the body.
    const size_t inBody = std::min(static_cast<size_t>(std::max(error.Position - 22, 0)), body.size());
    const std::string before = body.substr(0, inBody);
    result.Line = 19 + static_cast<int32_t>(std::count(before.begin(), before.end(), '\n'));
    const size_t lastLf = before.rfind('\n');
    // Columns are one-based and counted from just after the last newline. With no newline before
    // it, offset 0 is column 1. Otherwise, a newline at index 100 and offset 101 give column 1.
    result.Column = static_cast<int32_t>(lastLf == std::string::npos ? inBody + 1 : inBody - lastLf);
  }
  return result;
}

TEST_F(SetsmithStops, TemplateCodeThatDoesNotParse) {
  const std::string tpl = Project + "default.iss";
  struct Case {
    std::string name, iss;
  };
  // Four broken bodies: a string that never closes, a parameter list that never closes, a routine
  // with no end, and a constant with no value.
  const std::vector<Case> cases = {
      {"a string without its end", TemplateWith("  Result := not NoFullInstall;", "  Result := 'not closed;")},
      {"a parameter list without its end",
       TemplateWith("function CheckDoNewInstall(): Boolean;", "function CheckDoNewInstall(: Boolean;")},
      {"a routine without its end", TemplateWith("  Result := not NoFullInstall;\r\nend;", "  Result := not NoFullInstall;")},
      {"a constant without its value", TemplateWith("  NoUpdate = true;", "  NoUpdate = ;")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteProject({}, Vit("1", "0", "0", "5"), c.iss);
    // The expected position and message come from TPascalCodeModifier itself. So the test checks
    // that the run reports this parser's error at the right place in the template.
    const RCodeError error = ParserErrorOf(c.iss);
    // This guards against a case that the parser accepts after all.
    ASSERT_FALSE(error.Detail.empty()) << "the editor parses the fixture";
    TCapturedRun run = RunProject();
    // The run stops after loading, before any folder is created or any file scanned. The error
    // names the template with its line and column.
    EXPECT_EQ(run.Output, Lines(StartLines() + LoadLines() +
                                Strings{"Error! Can't parse the Code section of " + tpl + " at line " +
                                            IntToStr(error.Line) + ", column " + IntToStr(error.Column) + ": " +
                                            error.Detail,
                                        "Error. Setsmithing stopped.", ""}));
    EXPECT_EQ(run.ExitStatus, 1);
    // Nothing is generated, so the cache folder is never created.
    EXPECT_FALSE(DirectoryExists(Cache)) << "nothing generated";
    EXPECT_FALSE(FileExists(Log)) << "nothing compiled";
  }
  // The unterminated string is shown where its quote stands.
  const RCodeError quote = ParserErrorOf(cases[0].iss);
  // The broken line is "  Result := 'not closed;". Two spaces, "Result", a space, ":=" and a space
  // put the quote at offset 12, so it is column 13.
  EXPECT_EQ(quote.Line, 31);
  EXPECT_EQ(quote.Column, 13);
}

// A [Code] section that parses but cannot take an edit stops the run before
// the script is compiled.
TEST_F(SetsmithStops, CodeThatRefusesAnEdit) {
  const std::string tpl = Project + "default.iss";
  std::string noCode = Template();
  // Erasing from [Code] to the end leaves a template with no Code section at all.
  noCode.erase(noCode.find("[Code]"));
  struct Case {
    std::string name, sconfName, iss, error;
  };
  // In the first case the whole const block is removed, so the Code section has no constant for
  // AppName to follow. In the second there is no Code section to write into.
  const std::vector<Case> cases = {
      {"no constant to add behind", "proj",
       TemplateWith("const\r\n  AppName = '';\r\n  AppVer = '';\r\n  NoFullInstall = false;\r\n  NoUpdate = true;\r\n"
                    "  UpdateFrom = '';\r\n",
                    ""),
       "Can't write the constant AppName into the Code section of " + tpl +
           ": a constant can be added only behind another one, and the Code section declares none. Not added: "
           "AppName"},
      {"no [Code] section", "proj", noCode,
       "Can't write the constant AppName into the Code section of " + tpl +
           ": the script has no Code section to write it into: AppName"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The previous case's cache and output are removed, so each case sees a first run.
    DeleteDirectory(Project + "kiln", false);
    DeleteDirectory(Output, false);
    // The sconf, vit and template are written directly here rather than through WriteProject.
    WriteFile(Project + c.sconfName + ".sconf", Sconf({}));
    WriteFile(Project + c.sconfName + ".vit", Vit("1", "0", "0", "5"));
    WriteFile(tpl, c.iss);
    TCapturedRun run = Run({"--filepath=" + c.sconfName + ".sconf"});
    // The lines before the error, the error line, and the last lines.
    const std::string head =
        Lines(Strings{BANNER, test::CopyrightNotice(), "", "Reading sconf from " + Project + c.sconfName + ".sconf", "Readed."} +
              LoadLines(c.sconfName) + CreatedLines() + ScanLines(c.sconfName + "_1_0_0_5.flist")) +
        "Error! " + c.error;
    // The staged file list goes.
    const std::string tail = Lines(DiscardedLines({c.sconfName + "_1_0_0_5.flist"}) +
                                   Strings{"Error. Setsmithing stopped.", ""});
    // This guard keeps the substr calls below within range.
    ASSERT_GE(run.Output.size(), head.size() + tail.size()) << run.Output;
    EXPECT_EQ(run.Output.substr(0, head.size()), head);
    EXPECT_EQ(run.Output.substr(run.Output.size() - tail.size()), tail);
    // What is left is the rest of the error line after its fixed start.
    const std::string rest = run.Output.substr(head.size(), run.Output.size() - head.size() - tail.size());
    // Exactly one line break means the whole error message stays on a single line.
    EXPECT_EQ(std::count(rest.begin(), rest.end(), '\n'), 1) << "one error line: " << rest;
    EXPECT_EQ(run.ExitStatus, 1);
    // No script is cached when the edit fails.
    EXPECT_FALSE(FileExists(Cache + c.sconfName + "_1_0_0_5.iss"));
    EXPECT_FALSE(FileExists(Log)) << "nothing compiled";
  }
}

// ---- Failures before any script ---------------------------------------------------------

TEST_F(SetsmithStops, CompilerLookupFailures) {
  WriteProject();
  // An existing folder that holds no compiler.
  const std::string empty = Root / "Empty Inno";
  ASSERT_TRUE(ForceDirectories(empty));
  struct Case {
    std::string name;
    bool key;
    const std::string* location;
    std::string line;
  };
  // Three cases: the key is absent; the key is present with no location, which prints an empty
  // path between "path" and "is"; and the location is the empty folder, with ISCC.exe appended to
  // it.
  const std::vector<Case> cases = {
      {"no key", false, nullptr, "Error! InnoSetup 5 seems not to be installed."},
      {"no value", true, nullptr, "Error! InnoSetup 5 compiler at path  is not exists!"},
      {"no compiler", true, &empty,
       "Error! InnoSetup 5 compiler at path " + empty + "\\ISCC.exe is not exists!"},
  };
  for (const auto& c : cases) {
    // Each case starts unregistered and registers the key again only when the case has one.
    Registration.Unregister();
    if (c.key) Registration.Register(c.location);
    TCapturedRun run = RunProject();
    EXPECT_EQ(run.Output, Lines(StartLines() + Strings{c.line, "Error. Setsmithing stopped.", ""})) << c.name;
    EXPECT_EQ(run.ExitStatus, 1) << c.name;
    // Every lookup failure stops the run before the cache is created.
    EXPECT_FALSE(DirectoryExists(Cache)) << c.name;
  }
}

TEST_F(SetsmithStops, ALocationThatIsNoTextIsNamedWithItsReason) {
  WriteProject();
  Registration.Unregister();
  // The key is registered with no location. The value is then written by hand below.
  Registration.Register(nullptr);
  {
    // The inner scope closes this registry handle before the run.
    TRegistry reg(TRegRoot::LocalMachine, true);
    ASSERT_TRUE(reg.OpenKey(COMPILER_KEY, false));
    // InstallLocation is written as the integer 5 instead of a string. The error line quotes the
    // reason given for the wrong type.
    ASSERT_TRUE(reg.WriteInteger("InstallLocation", 5));
  }
  TCapturedRun run = RunProject();
  EXPECT_EQ(run.Output,
            Lines(StartLines() + Strings{"Error! Can't read the location of the InnoSetup 5 compiler: "
                                         "Invalid data type for \"InstallLocation\"",
                                         "Error. Setsmithing stopped.", ""}));
  EXPECT_EQ(run.ExitStatus, 1);
  EXPECT_FALSE(DirectoryExists(Cache));
}

TEST_F(SetsmithStops, OnlyTheThirtyTwoBitViewIsLookedAt) {
  WriteProject();
  Registration.Unregister();
  // Opened with false as its second argument, where the previous test used true.
  TRegistry reg(TRegRoot::LocalMachine, false);
  ASSERT_TRUE(reg.OpenKey(COMPILER_KEY, true));
  // A real location is written here, so only the view it lands in can make the lookup fail.
  ASSERT_TRUE(reg.WriteString("InstallLocation", ChompPathDelim(Inno)));
  // The key is closed before the run reads the registry.
  reg.CloseKey();
  TCapturedRun run = RunProject();
  // The key is deleted right after the run, before any expectation, so it does not carry over into
  // later tests.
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
  // Each case stops one step further on: no vit at all, a vit whose first line is not its header,
  // or a missing template after the vit was read.
  const std::vector<Case> cases = {
      {"no vit", "", Template(), {"InnoSetup 5 compiler found at path " + Iscc, "Error! Can't find file " + vitPath}},
      {"bad vit", FileLines({"NotAVersion"}), Template(),
       {"InnoSetup 5 compiler found at path " + Iscc, "Reading file " + vitPath,
        "VIT format error : File " + vitPath + " is not VerInfoTxt file. Its first line is \"NotAVersion\"."}},
      {"no template", Vit("1", "0", "0", "5"), "",
       {"InnoSetup 5 compiler found at path " + Iscc, "Reading file " + vitPath, "Readed.",
        "Error! Can't find file " + issPath}},
  };
  for (const auto& c : cases) {
    // Both files are deleted first, so nothing from the previous case remains.
    DeleteFile(vitPath);
    DeleteFile(issPath);
    WriteFile(SconfPath, Sconf({}));
    // An empty string in a case means that file is not written.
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
  // The cache path runs through a folder named blocked.
  settings.VersionsCacheDir = ".\\blocked\\cache\\";
  WriteProject(settings);
  // A file already holds the name blocked, so the cache folder under it cannot be made.
  WriteFile(Project + "blocked", "a file where the folder should be");
  TCapturedRun run = RunProject();
  // The key's byte F1 (Cyrillic in code page 1251) as the console shows the
  // ANSI code page's character: under Wine the captured output gets the OEM one.
  const std::string f1 = AsConsoleShows("\xF1");
  // The error names the cache path as configured, with its final backslash.
  EXPECT_EQ(run.Output, Lines(StartLines() + LoadLines() +
                              Strings{"Error! Can't " + f1 + "reate directory " + Project + "blocked\\cache\\",
                                      "Error. Setsmithing stopped.", ""}));
  EXPECT_EQ(run.ExitStatus, 1);
  // The run stops at the cache, before it tries to create the output folder.
  EXPECT_FALSE(DirectoryExists(Output)) << "the output folder is not tried";
}

// A folder in the place of a cache file: the run has compiled its script when
// it comes to put its files in place, and then caches none of them.
TEST_F(SetsmithStops, FileListThatCannotBeSaved) {
  WriteProject();
  // A folder takes the name the file list is saved under.
  ASSERT_TRUE(ForceDirectories(Cache + "proj_1_0_0_5.flist"));
  TCapturedRun run = RunProject();
  // The compile has already succeeded when saving fails. The output folder is the only one
  // created, because the cache exists already.
  EXPECT_EQ(run.Output, Lines(StartLines() + LoadLines() + Strings{"Created directory " + Output} + ScanLines() +
                              AddedLines({}) + CompileLines("proj_1_0_0_5.iss") +
                              Strings{"Error! Can't save file " + Cache + "proj_1_0_0_5.flist"} +
                              DiscardedLines({"proj_1_0_0_5.flist", "proj_1_0_0_5.iss"}) +
                              Strings{"Error. Setsmithing stopped.", ""}));
  EXPECT_EQ(run.ExitStatus, 1);
  // Only the blocking folder is left; both staged files were removed.
  EXPECT_EQ(test::FolderNames(Cache), (Strings{"proj_1_0_0_5.flist"}));
  EXPECT_TRUE(DirectoryExists(Cache + "proj_1_0_0_5.flist"));
}

TEST_F(SetsmithStops, ScriptThatCannotBeSaved) {
  WriteProject();
  // This time a folder takes the script's name.
  ASSERT_TRUE(ForceDirectories(Cache + "proj_1_0_0_5.iss"));
  TCapturedRun run = RunProject();
  // The file list is put in place first, and then saving the script fails.
  EXPECT_EQ(run.Output, Lines(StartLines() + LoadLines() + Strings{"Created directory " + Output} + ScanLines() +
                              AddedLines({}) + CompileLines("proj_1_0_0_5.iss") +
                              Strings{"Error! Can't save file " + Cache + "proj_1_0_0_5.iss"} +
                              DiscardedLines({"proj_1_0_0_5.flist", "proj_1_0_0_5.iss"}) +
                              Strings{"Error. Setsmithing stopped.", ""}));
  EXPECT_EQ(run.ExitStatus, 1);
  EXPECT_EQ(test::FolderNames(Cache), (Strings{"proj_1_0_0_5.iss"})) << "the file list put in place goes again";
}

TEST_F(SetsmithStops, CompilerThatCannotBeStartedEscapes) {
  WriteProject();
  // The compiler file is replaced by text that cannot be started as a program.
  ASSERT_TRUE(DeleteFile(Iscc));
  WriteFile(Iscc, "not a program");
  TCapturedRun run = RunProject();
  // The staged files go on the way out of the error, before the skeleton
  // reports it on a line of its own; the reason is the platform's.
  const std::string expectedStart =
      Lines(StartLines() + LoadLines() + CreatedLines() + ScanLines() + AddedLines({}) +
            Strings{"Saved file " + Cache + "proj_1_0_0_5.new.iss", "Saved file " + Compiled("proj_1_0_0_5.iss"),
                    "Compilling file " + Compiled("proj_1_0_0_5.iss"), "Deleted file " + Compiled("proj_1_0_0_5.iss")} +
            DiscardedLines({"proj_1_0_0_5.flist", "proj_1_0_0_5.iss"})) +
      "An unhandled exception occurred: EProcessError: ";
  // Only the start is compared, because the text after EProcessError comes from the platform.
  EXPECT_EQ(run.Output.substr(0, expectedStart.size()), expectedStart);
  // The exception escapes past the program's own stop message.
  EXPECT_EQ(run.Output.find("Error. Setsmithing stopped."), std::string::npos);
  // The exit status is the one the program ends with when an exception is left unhandled.
  EXPECT_EQ(run.ExitStatus, 217);
  EXPECT_TRUE(test::FolderNames(Cache).empty()) << "the staged files go on the way out of the error";
  EXPECT_FALSE(FileExists(Compiled("proj_1_0_0_5.iss"))) << "and so does the script beside the template";
}

}  // namespace
}  // namespace kiln::setsmithtest
