// The installed Setsmith on a project that keeps its template in setup\, as
// real projects do, with the versions cache and the installers in build\ and
// the project in a deep folder with an accented name. The template finds its
// parts from its own folder (an #include of SourcePath + a name, a licence
// named by {#SourcePath}, #ifexist "..\sign.txt"): each script is compiled
// beside it, so the compiler reads what the template built by itself reads.
// Three releases in a row, a release whose update the compiler refuses, and
// the -n run after it: the lines of each run byte for byte, nothing of a run
// left in setup\ but the script a refusal names, which the next run removes,
// and the cache's scripts reading the distribution from the cache.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "NameFixtures.h"
#include "SetsmithProgramFixture.h"

namespace kiln::setsmithtest {
namespace {

using Contents = std::map<std::string, std::string>;

// The [Setup] directives the run writes into every script.
const Strings kRunsDirectives = {"OutputDir",          "SourceDir",           "OutputBaseFilename",
                                 "AppVerName",         "VersionInfoVersion",  "VersionInfoTextVersion",
                                 "VersionInfoDescription"};

Strings TemplateLines() {
  return Strings{"; Caf\xE9 Tools: the parts lie beside this script",
                 "#include SourcePath + \"parts\\common.iss\"",
                 "#ifexist \"..\\sign.txt\"",
                 "  #define Signed",
                 "#endif",
                 "",
                 "[Setup]",
                 "AppName={#AppTitle}",
                 "AppPublisher={#Publisher}",
                 "LicenseFile={#SourcePath}license.txt",
                 "#ifdef Signed",
                 "AppComments=signed build",
                 "#endif",
                 "OutputDir=Output",
                 "SourceDir=.",
                 "OutputBaseFilename=setup",
                 "VersionInfoVersion=0.0.0.0",
                 "VersionInfoTextVersion=0",
                 "VersionInfoDescription=0",
                 "AppVerName={#AppTitle}",
                 "",
                 "[Types]",
                 "Name: StandardInstall; Description: Standard installation",
                 "",
                 "; Setsmith writes its own entry of the main component; this one builds the template by itself",
                 "[Components]",
                 "Name: CurrVersion_Main; Description: Main files; Flags: fixed; Types: StandardInstall",
                 "",
                 "[Icons]",
                 "Name: \"{group}\\Caf\xE9 Tools\"; Filename: \"{app}\\tool.exe\"; Components: CurrVersion_Main",
                 "",
                 "[Code]"} +
         CodeLines("''", "''", "false", "true", "''");
}

// The "Setup: " lines of a manifest but the run's own directives: what the
// template itself sets, as the compiler read it.
Strings TemplatesOwnSetup(const std::string& manifest) {
  Strings lines;
  for (size_t at = 0; at < manifest.size();) {
    const size_t end = std::min(manifest.find("\r\n", at), manifest.size());
    const std::string line = manifest.substr(at, end - at);
    at = end + 2;
    if (line.rfind("Setup: ", 0) != 0) continue;
    const std::string name = line.substr(7, line.find('=') - 7);
    bool runs = false;
    for (const std::string& directive : kRunsDirectives) runs = runs || SameTextAscii(name, directive);
    if (!runs) lines.push_back(line);
  }
  return lines;
}

class SetsmithTemplateFolder : public SetsmithProgram {
 protected:
  void SetUp() override {
    std::string accented;
    if (!test::SuiteName("Caf\xC3\xA9 Tools", accented))
      GTEST_SKIP() << "the ANSI code page " << GetDefaultTextEncoding() << " cannot hold the project's name";
    // The project's folder, deep below the temporary one.
    Project = Root / ("clients\\" + std::string(40, 'n') + "\\" + accented + "\\releases\\2026\\proj\\");
    SconfPath = Project + "proj.sconf";
    Distro = Project + "distro\\";
    Cache = Project + "build\\iss_cache\\";
    Output = Project + "build\\installers\\";
    TemplateFolder = Project + "setup\\";
    SetsmithProgram::SetUp();
    Program = test::InstalledProgram("Setsmith");
    Template = TemplateFolder + "default.iss";
    WriteFile(Template, FileLines(TemplateLines()));
    WriteFile(TemplateFolder + "parts\\common.iss",
              FileLines({"; shared by the editions", "#define AppTitle \"Caf\xE9 Tools\"",
                         "#define Publisher \"Tolvane Group\""}));
    WriteFile(TemplateFolder + "license.txt", "Use it well.\r\n");
    WriteFile(Project + "sign.txt", "signing on\r\n");
    WriteFile(Project + "proj.sconf", Sconf(Settings()));
  }

  static SconfSettings Settings() {
    SconfSettings settings = EveryScriptKind();
    settings.DefaultIssName = "setup\\default.iss";
    settings.VersionsCacheDir = "build\\iss_cache\\";
    settings.OutputDir = "build\\installers\\";
    return settings;
  }

  TCapturedRun RunRelease(const std::string& v2, const std::string& v4, const Strings& args = {}) {
    WriteFile(Project + "proj.vit", Vit("1", v2, "0", v4));
    return RunProject(args);
  }
  // The run's lines as the console shows them: the accented name in its own code page.
  std::string Shown(const Strings& lines) const { return AsConsoleShows(Lines(lines)); }
  Strings ReleaseLoadLines() const {
    return {"InnoSetup 5 compiler found at path " + Iscc, "Reading file " + Project + "proj.vit", "Readed.",
            "Reading file " + Template, "Readed."};
  }

  // The template compiled by itself in its folder: the [Setup] lines of its
  // own that the compiler read.
  Strings TemplateBuiltByItself() {
    const TCapturedRun run =
        test::RunProgram(Iscc, {"/I" + ChompPathDelim(TemplateFolder), Template}, TemplateFolder, "", {});
    EXPECT_EQ(run.ExitStatus, 0) << run.Output;
    const std::string manifest = ReadFile(TemplateFolder + "Output\\setup.manifest.txt");
    EXPECT_TRUE(DeleteDirectory(TemplateFolder + "Output", false));
    return TemplatesOwnSetup(manifest);
  }

  // Each script of the release Fn is in the cache reading the distribution
  // from there, and its installer in the .sconf's output folder built from
  // what the template reads by itself; setup\ holds the template's files alone.
  void ExpectRelease(const Strings& baseNames, const Strings& byItself) {
    for (const std::string& baseName : baseNames) {
      SCOPED_TRACE(baseName);
      const std::string script = ReadFile(Cache + baseName + ".iss");
      EXPECT_NE(script.find("\r\nSourceDir=..\\..\\distro\r\n"), std::string::npos) << script;
      EXPECT_NE(script.find("\r\nOutputDir=..\\build\\installers\r\n"), std::string::npos) << script;
      const std::string manifest = Manifest(baseName);
      EXPECT_EQ(TemplatesOwnSetup(manifest), byItself) << manifest;
      EXPECT_NE(manifest.find("\r\nSetup: SourceDir=..\\distro\r\n"), std::string::npos) << manifest;
      EXPECT_NE(manifest.find("\r\n" + InstallerLine(baseName) + "\r\n"), std::string::npos) << manifest;
    }
    EXPECT_EQ(test::FolderNames(TemplateFolder), (Strings{"default.iss", "license.txt", "parts"}));
  }
  // The log of the compiles of the scripts given, in order, each beside the template.
  Strings CompileLogs(const Strings& baseNames) const {
    Strings lines;
    for (const std::string& baseName : baseNames) lines = lines + CompileLog(baseName + ".iss");
    return lines;
  }

  std::string Template;
};

TEST_F(SetsmithTemplateFolder, ThreeReleasesReadTheTemplatesPartsFromItsFolder) {
  const Strings byItself = TemplateBuiltByItself();
  ASSERT_EQ(byItself, (Strings{"Setup: AppName=Caf\xE9 Tools", "Setup: AppPublisher=Tolvane Group",
                               "Setup: LicenseFile=" + TemplateFolder + "license.txt",
                               "Setup: AppComments=signed build"}));

  // The first release: the full install alone.
  TCapturedRun first = RunRelease("0", "5");
  EXPECT_EQ(first.Output, Shown(StartLines() + ReleaseLoadLines() + CreatedLines() + ScanLines() + AddedLines({}) +
                                CompileLines("proj_1_0_0_5.iss") + AddedLines({}) +
                                Strings{"Nothing to update - cumulative update is not needable."} +
                                FullInstallSavedLines() + Strings{"Done.", ""}));
  EXPECT_EQ(first.ExitStatus, 0);
  EXPECT_EQ(ReadFile(Log), FileLines(CompileLogs({"proj_1_0_0_5"})));
  ExpectRelease({"proj_1_0_0_5"}, byItself);

  // The second: its full install, the update from the first and the cumulative one.
  ASSERT_TRUE(DeleteFile(Log));
  WriteDistro({{"readme.txt", "Read me, 1.1\r\n"}});
  TCapturedRun second = RunRelease("1", "7");
  EXPECT_EQ(second.Output,
            Shown(StartLines() + ReleaseLoadLines() + ScanLines("proj_1_1_0_7.flist") + AddedLines({"1_0_0_5"}) +
                  CompileLines("proj_1_1_0_7.iss") + CompileLines("proj_1_0_0_5_to_1_1_0_7.iss") +
                  AddedLines({"1_0_0_5"}) + CompileLines("proj_1_0_0_5_to_1_1_0_7_CumulateUpdate.iss") +
                  SecondReleaseSavedLines() + Strings{"Done.", ""}));
  EXPECT_EQ(second.ExitStatus, 0);
  const Strings secondScripts = {"proj_1_1_0_7", "proj_1_0_0_5_to_1_1_0_7", "proj_1_0_0_5_to_1_1_0_7_CumulateUpdate"};
  EXPECT_EQ(ReadFile(Log), FileLines(CompileLogs(secondScripts)));
  ExpectRelease(secondScripts, byItself);

  // The third, from both earlier ones.
  ASSERT_TRUE(DeleteFile(Log));
  WriteDistro({{"readme.txt", "Read me, 1.2\r\n"}, {"docs\\guide.txt", "guide"}});
  TCapturedRun third = RunRelease("2", "0");
  const Strings thirdScripts = {"proj_1_2_0_0", "proj_1_0_0_5_to_1_2_0_0", "proj_1_1_0_7_to_1_2_0_0",
                                "proj_1_0_0_5_to_1_2_0_0_CumulateUpdate"};
  EXPECT_EQ(third.Output,
            Shown(StartLines() + ReleaseLoadLines() + ScanLines("proj_1_2_0_0.flist") +
                  AddedLines({"1_0_0_5", "1_1_0_7"}) + CompileLines("proj_1_2_0_0.iss") +
                  CompileLines("proj_1_0_0_5_to_1_2_0_0.iss") + CompileLines("proj_1_1_0_7_to_1_2_0_0.iss") +
                  AddedLines({"1_0_0_5", "1_1_0_7"}) + CompileLines("proj_1_0_0_5_to_1_2_0_0_CumulateUpdate.iss") +
                  CacheSavedLines({"proj_1_2_0_0.flist", "proj_1_2_0_0.iss", "proj_1_0_0_5_to_1_2_0_0.iss",
                                   "proj_1_1_0_7_to_1_2_0_0.iss", "proj_1_0_0_5_to_1_2_0_0_CumulateUpdate.iss"}) +
                  Strings{"Done.", ""}));
  EXPECT_EQ(third.ExitStatus, 0);
  EXPECT_EQ(ReadFile(Log), FileLines(CompileLogs(thirdScripts)));
  ExpectRelease(thirdScripts, byItself);
}

// The third release built again from a changed distribution, the compiler
// refusing the update from 1.1.0.7: the cache stays as it was and the refused
// script stays in setup\, where its line names it, reading the distribution
// from there. The -n run after it removes it first, compiles every script
// beside the template and leaves the cache byte for byte.
TEST_F(SetsmithTemplateFolder, RefusedScriptStaysBesideTheTemplateUntilTheNextRun) {
  for (const auto& [v2, v4] : {std::pair<std::string, std::string>{"0", "5"}, {"1", "7"}, {"2", "0"}}) {
    TCapturedRun release = RunRelease(v2, v4);
    ASSERT_EQ(release.ExitStatus, 0) << release.Output;
  }
  const Contents cached = test::FolderContents(Cache);
  WriteDistro({{"readme.txt", "Read me, 1.2 again\r\n"}});
  ASSERT_TRUE(DeleteDirectory(Output, true));
  CompilerExit = 6;
  CompilerFailMatch = "proj_1_1_0_7_to_1_2_0_0.";
  const std::string refused = "proj_1_1_0_7_to_1_2_0_0.iss";
  TCapturedRun failed = RunRelease("2", "0");
  EXPECT_EQ(failed.Output,
            Shown(StartLines() + ReleaseLoadLines() + ScanLines("proj_1_2_0_0.flist") +
                  AddedLines({"1_0_0_5", "1_1_0_7"}) + CompileLines("proj_1_2_0_0.iss") +
                  CompileLines("proj_1_0_0_5_to_1_2_0_0.iss") + RefusedCompileLines(refused, "6") +
                  DiscardedLines({"proj_1_2_0_0.flist", "proj_1_2_0_0.iss", "proj_1_0_0_5_to_1_2_0_0.iss", refused}) +
                  Strings{"Error. Setsmithing stopped.", ""}));
  EXPECT_EQ(failed.ExitStatus, 1);
  EXPECT_EQ(test::FolderContents(Cache), cached);
  EXPECT_EQ(CompiledLeftovers(), Strings{ExtractFileName(Compiled(refused))});
  const std::string script = ReadFile(Compiled(refused));
  EXPECT_NE(script.find("\r\nSourceDir=..\\distro\r\n"), std::string::npos) << script;
  EXPECT_NE(script.find("\r\nOutputDir=..\\build\\installers\r\n"), std::string::npos) << script;

  CompilerExit = 0;
  ASSERT_TRUE(DeleteFile(Log));
  TCapturedRun again = RunRelease("2", "0", {"-n"});
  EXPECT_EQ(again.Output,
            Shown(StartLines() + ReleaseLoadLines() +
                  Strings{"Deleted file " + Compiled(refused), "Creating distributive file list..."} +
                  AddedLines({"1_0_0_5", "1_1_0_7"}) + NoCacheCompileLines("proj_1_2_0_0.iss") +
                  NoCacheCompileLines("proj_1_0_0_5_to_1_2_0_0.iss") + NoCacheCompileLines(refused) +
                  AddedLines({"1_0_0_5", "1_1_0_7"}) + NoCacheCompileLines("proj_1_0_0_5_to_1_2_0_0_CumulateUpdate.iss") +
                  Strings{"Done.", ""}));
  EXPECT_EQ(again.ExitStatus, 0);
  EXPECT_EQ(test::FolderContents(Cache), cached);
  EXPECT_EQ(ReadFile(Log), FileLines(CompileLogs({"proj_1_2_0_0", "proj_1_0_0_5_to_1_2_0_0", "proj_1_1_0_7_to_1_2_0_0",
                                                  "proj_1_0_0_5_to_1_2_0_0_CumulateUpdate"})));
  EXPECT_EQ(test::FolderNames(TemplateFolder), (Strings{"default.iss", "license.txt", "parts"}));
  EXPECT_EQ(test::FolderNames(Output).size(), 4u);
  EXPECT_NE(Manifest("proj_1_1_0_7_to_1_2_0_0").find("\r\nSetup: LicenseFile=" + TemplateFolder + "license.txt\r\n"),
            std::string::npos);
}

}  // namespace
}  // namespace kiln::setsmithtest
