// The installed Setsmith on a project that keeps its template in setup\, as
// real projects do, with the versions cache and the installers in build\ and
// the project in a deep folder with an accented name. The template finds its
// parts from its own folder: #include ".\common.iss" (which includes a file
// of the company's shared folder, which includes one beside itself, and the
// languages from lang\), a licence named by {#SourcePath}, #ifexist
// "..\sign.txt", the version of the distribution's executable read by
// GetFileVersion of a relative name, a language kept where
// FileExists(AddBackslash(SourcePath) + ...) finds its messages. Each script
// is compiled beside the template, so the compiler reads what the template
// built by itself reads. Three releases in a row, signed or not, with the
// extra language or without it, a release whose update the compiler refuses,
// and the -n run after it: the lines of each run byte for byte, the part of
// each installer's manifest that the template builds byte for byte as the
// template builds it by itself, nothing of a run left in setup\ but the
// script a refusal names, which the next run removes, and the cache's scripts
// reading the distribution from the cache.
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
                 "#include \".\\common.iss\"",
                 "#ifexist \"..\\sign.txt\"",
                 "  #define Signed",
                 "#endif",
                 "#define AppVersion GetFileVersion(\"..\\distro\\tool.exe\")",
                 "",
                 "[Setup]",
                 "AppName={#AppTitle}",
                 "AppPublisher={#Publisher}",
                 "AppVersion={#AppVersion}",
                 "VersionInfoProductVersion={#AppVersion}",
                 "LicenseFile={#SourcePath}license.txt",
                 "#ifdef Chinese",
                 "ShowLanguageDialog=yes",
                 "#else",
                 "ShowLanguageDialog=no",
                 "#endif",
                 "#ifdef Signed",
                 "AppComments=signed build",
                 "#endif",
                 "OutputDir=Output",
                 "SourceDir=.",
                 "OutputBaseFilename=setup",
                 "VersionInfoVersion=0.0.0.0",
                 "VersionInfoTextVersion=0",
                 "VersionInfoDescription=0",
                 "AppVerName={#AppTitle} {#AppVersion}",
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
                 "#ifdef Chinese",
                 "Name: \"{group}\\Caf\xE9 Tools (Chinese)\"; Filename: \"{app}\\tool.exe\"; Parameters: \"--lang=zh\"; "
                 "Languages: zh; Components: CurrVersion_Main",
                 "#endif",
                 "",
                 "[Code]"} +
         CodeLines("''", "''", "false", "true", "''");
}

// One release of the project: its version (1.V2.0.V4, also the version of
// the distribution's executable) and whether the signing file and the
// messages of the extra language stand where the template looks for them.
struct RRelease {
  std::string V2, V4;
  bool Signed = false;
  bool Chinese = false;

  std::string Dotted() const { return "1." + V2 + ".0." + V4; }
};

const RRelease kFirst = {"0", "5", true, false};
const RRelease kSecond = {"1", "7", false, true};
const RRelease kThird = {"2", "0", true, true};

bool IsRunsDirective(const std::string& name) {
  return std::any_of(kRunsDirectives.begin(), kRunsDirectives.end(),
                     [&](const std::string& directive) { return SameTextAscii(name, directive); });
}

// The part of a manifest that the template builds: the "Setup: " lines but
// the run's own directives, as the compiler read them, and the shortcuts of
// the template's component (the run writes its own entry of that component,
// and its own files).
Strings TemplatesPart(const std::string& manifest) {
  Strings lines;
  bool templatesComponent = false;
  for (size_t at = 0; at < manifest.size();) {
    const size_t end = std::min(manifest.find("\r\n", at), manifest.size());
    const std::string line = manifest.substr(at, end - at);
    at = end + 2;
    if (line.rfind("Setup: ", 0) == 0) {
      if (!IsRunsDirective(line.substr(7, line.find('=') - 7))) lines.push_back(line);
    } else if (line.rfind("Component: ", 0) == 0) {
      templatesComponent = line == "Component: CurrVersion_Main" || line.rfind("Component: CurrVersion_Main;", 0) == 0;
    } else if (templatesComponent && line.rfind("  Shortcut: ", 0) == 0) {
      lines.push_back(line);
    }
  }
  return lines;
}

class SetsmithTemplateFolder : public SetsmithProgram {
 protected:
  void SetUp() override {
    std::string accented;
    if (!test::SuiteName("Caf\xC3\xA9 Tools", accented))
      GTEST_SKIP() << "the ANSI code page " << GetDefaultTextEncoding() << " cannot hold the project's name";
    // The project's folder, deep below the temporary one, beside the
    // company's folder of parts shared by its projects.
    const std::string releases = Root / ("clients\\" + std::string(40, 'n') + "\\" + accented + "\\releases\\2026\\");
    Shared = releases + "shared\\";
    Project = releases + "proj\\";
    SconfPath = Project + "proj.sconf";
    Distro = Project + "distro\\";
    Cache = Project + "build\\iss_cache\\";
    Output = Project + "build\\installers\\";
    TemplateFolder = Project + "setup\\";
    SetsmithProgram::SetUp();
    Program = test::InstalledProgram("Setsmith");
    CompilerEnvironment = {"KILN_ISCC_SHORTCUTS=1"};
    Template = TemplateFolder + "default.iss";
    WriteFile(Template, FileLines(TemplateLines()));
    // The includes: ..\ and .\ from the folder of the file that holds the
    // #include, the file functions from the template's folder.
    WriteFile(TemplateFolder + "common.iss",
              FileLines({"; shared by the editions", "#include \"..\\..\\shared\\brand.iss\"",
                         "#include \".\\lang\\languages.iss\""}));
    WriteFile(Shared + "brand.iss",
              FileLines({"; the brand of every Tolvane installer", "#define AppTitle \"Caf\xE9 Tools\"",
                         "#include \".\\publisher.iss\""}));
    WriteFile(Shared + "publisher.iss",
              FileLines({"#define Publisher GetStringFileInfo(\"..\\distro\\tool.exe\", \"CompanyName\")"}));
    WriteFile(TemplateFolder + "lang\\languages.iss",
              FileLines({"[Languages]", "Name: en; MessagesFile: \"compiler:Default.isl\"",
                         "#if FileExists(AddBackslash(SourcePath) + \"..\\build\\inno\\ChineseSimplified.isl\")",
                         "Name: zh; MessagesFile: \"{#SourcePath}..\\build\\inno\\ChineseSimplified.isl\"",
                         "  #define Chinese", "#endif"}));
    WriteFile(TemplateFolder + "license.txt", "Use it well.\r\n");
    WriteFile(Project + "proj.sconf", Sconf(Settings()));
  }

  static SconfSettings Settings() {
    SconfSettings settings = EveryScriptKind();
    settings.DefaultIssName = "setup\\default.iss";
    settings.VersionsCacheDir = "build\\iss_cache\\";
    settings.OutputDir = "build\\installers\\";
    return settings;
  }

  // The project as it stands for Release: its version file, the version of
  // the distribution's executable, the signing file and the language's messages.
  void PrepareRelease(const RRelease& release) {
    WriteFile(Project + "proj.vit", Vit("1", release.V2, "0", release.V4));
    WriteDistro({{"tool.exe", FileLines({release.Dotted(), "CompanyName=Tolvane Group", "ProductName=Caf\xE9 Tools"})}});
    PlaceFile(Project + "sign.txt", release.Signed, "signing on\r\n");
    PlaceFile(Project + "build\\inno\\ChineseSimplified.isl", release.Chinese, "[LangOptions]\r\nLanguageName=Chinese\r\n");
  }
  static void PlaceFile(const std::string& path, bool present, const std::string& bytes) {
    if (present) {
      WriteFile(path, bytes);
    } else if (FileExists(path)) {
      ASSERT_TRUE(DeleteFile(path));
    }
  }
  TCapturedRun RunRelease(const RRelease& release, const Strings& args = {}) {
    PrepareRelease(release);
    return RunProject(args);
  }
  // The run's lines as the console shows them: the accented name in its own code page.
  std::string Shown(const Strings& lines) const { return AsConsoleShows(Lines(lines)); }
  Strings ReleaseLoadLines() const {
    return {"InnoSetup 5 compiler found at path " + Iscc, "Reading file " + Project + "proj.vit", "Readed.",
            "Reading file " + Template, "Readed."};
  }

  // The template compiled by itself as the run compiles it (in its folder,
  // its folder the include path): the part of the manifest that it builds.
  Strings TemplateBuiltByItself() {
    std::vector<std::string> env = {"KILN_ISCC_LOG=", "KILN_ISCC_EXIT=0", "KILN_ISCC_FAIL_MATCH="};
    env.insert(env.end(), CompilerEnvironment.begin(), CompilerEnvironment.end());
    const TCapturedRun run =
        test::RunProgram(Iscc, {"/I" + ChompPathDelim(TemplateFolder), Template}, TemplateFolder, "", env);
    EXPECT_EQ(run.ExitStatus, 0) << run.Output;
    const std::string manifest = ReadFile(TemplateFolder + "Output\\setup.manifest.txt");
    EXPECT_TRUE(DeleteDirectory(TemplateFolder + "Output", false));
    return TemplatesPart(manifest);
  }
  // What the template builds for Release, spelled out: each branch it takes.
  Strings ExpectedTemplatesPart(const RRelease& release) const {
    Strings lines = {"Setup: AppName=Caf\xE9 Tools", "Setup: AppPublisher=Tolvane Group",
                     "Setup: AppVersion=" + release.Dotted(), "Setup: VersionInfoProductVersion=" + release.Dotted(),
                     "Setup: LicenseFile=" + TemplateFolder + "license.txt",
                     std::string("Setup: ShowLanguageDialog=") + (release.Chinese ? "yes" : "no")};
    if (release.Signed) lines.push_back("Setup: AppComments=signed build");
    lines.push_back("  Shortcut: {group}\\Caf\xE9 Tools.lnk");
    if (release.Chinese) lines.push_back("  Shortcut: {group}\\Caf\xE9 Tools (Chinese).lnk");
    return lines;
  }

  // Each script of the release Fn is in the cache reading the distribution
  // from there, and its installer in the .sconf's output folder holds what
  // the template builds by itself; setup\ holds the template's files alone.
  void ExpectRelease(const Strings& baseNames, const Strings& byItself) {
    for (const std::string& baseName : baseNames) {
      SCOPED_TRACE(baseName);
      const std::string script = ReadFile(Cache + baseName + ".iss");
      EXPECT_NE(script.find("\r\nSourceDir=..\\..\\distro\r\n"), std::string::npos) << script;
      EXPECT_NE(script.find("\r\nOutputDir=..\\build\\installers\r\n"), std::string::npos) << script;
      const std::string manifest = Manifest(baseName);
      EXPECT_EQ(TemplatesPart(manifest), byItself) << manifest;
      EXPECT_NE(manifest.find("\r\nSetup: SourceDir=..\\distro\r\n"), std::string::npos) << manifest;
      EXPECT_NE(manifest.find("\r\n" + InstallerLine(baseName) + "\r\n"), std::string::npos) << manifest;
    }
    EXPECT_EQ(test::FolderNames(TemplateFolder), TemplatesFiles());
  }
  static Strings TemplatesFiles() { return {"common.iss", "default.iss", "lang", "license.txt"}; }
  // The template built by itself for Release, checked against what it should build.
  Strings BuiltByItself(const RRelease& release) {
    PrepareRelease(release);
    const Strings byItself = TemplateBuiltByItself();
    EXPECT_EQ(byItself, ExpectedTemplatesPart(release));
    return byItself;
  }
  // The log of the compiles of the scripts given, in order, each beside the template.
  Strings CompileLogs(const Strings& baseNames) const {
    Strings lines;
    for (const std::string& baseName : baseNames) lines = lines + CompileLog(baseName + ".iss");
    return lines;
  }

  std::string Template;
  std::string Shared;
};

TEST_F(SetsmithTemplateFolder, ThreeReleasesReadTheTemplatesPartsFromItsFolder) {
  // The first release, signed, without the extra language: the full install alone.
  const Strings firstByItself = BuiltByItself(kFirst);
  TCapturedRun first = RunRelease(kFirst);
  EXPECT_EQ(first.Output, Shown(StartLines() + ReleaseLoadLines() + CreatedLines() + ScanLines() + AddedLines({}) +
                                CompileLines("proj_1_0_0_5.iss") + AddedLines({}) +
                                Strings{"Nothing to update - cumulative update is not needable."} +
                                FullInstallSavedLines() + Strings{"Done.", ""}));
  EXPECT_EQ(first.ExitStatus, 0);
  EXPECT_EQ(ReadFile(Log), FileLines(CompileLogs({"proj_1_0_0_5"})));
  ExpectRelease({"proj_1_0_0_5"}, firstByItself);

  // The second, unsigned, with the extra language: its full install, the
  // update from the first and the cumulative one.
  ASSERT_TRUE(DeleteFile(Log));
  WriteDistro({{"readme.txt", "Read me, 1.1\r\n"}});
  const Strings secondByItself = BuiltByItself(kSecond);
  TCapturedRun second = RunRelease(kSecond);
  EXPECT_EQ(second.Output,
            Shown(StartLines() + ReleaseLoadLines() + ScanLines("proj_1_1_0_7.flist") + AddedLines({"1_0_0_5"}) +
                  CompileLines("proj_1_1_0_7.iss") + CompileLines("proj_1_0_0_5_to_1_1_0_7.iss") +
                  AddedLines({"1_0_0_5"}) + CompileLines("proj_1_0_0_5_to_1_1_0_7_CumulateUpdate.iss") +
                  SecondReleaseSavedLines() + Strings{"Done.", ""}));
  EXPECT_EQ(second.ExitStatus, 0);
  const Strings secondScripts = {"proj_1_1_0_7", "proj_1_0_0_5_to_1_1_0_7", "proj_1_0_0_5_to_1_1_0_7_CumulateUpdate"};
  EXPECT_EQ(ReadFile(Log), FileLines(CompileLogs(secondScripts)));
  ExpectRelease(secondScripts, secondByItself);

  // The third, signed again, from both earlier ones.
  ASSERT_TRUE(DeleteFile(Log));
  WriteDistro({{"readme.txt", "Read me, 1.2\r\n"}, {"docs\\guide.txt", "guide"}});
  const Strings thirdByItself = BuiltByItself(kThird);
  TCapturedRun third = RunRelease(kThird);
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
  ExpectRelease(thirdScripts, thirdByItself);
}

// The third release built again from a changed distribution, the compiler
// refusing the update from 1.1.0.7: the cache stays as it was and the refused
// script stays in setup\, where its line names it, reading the distribution
// from there. The -n run after it removes it first, compiles every script
// beside the template and leaves the cache byte for byte.
TEST_F(SetsmithTemplateFolder, RefusedScriptStaysBesideTheTemplateUntilTheNextRun) {
  for (const RRelease& each : {kFirst, kSecond, kThird}) {
    TCapturedRun release = RunRelease(each);
    ASSERT_EQ(release.ExitStatus, 0) << release.Output;
  }
  const Contents cached = test::FolderContents(Cache);
  WriteDistro({{"readme.txt", "Read me, 1.2 again\r\n"}});
  ASSERT_TRUE(DeleteDirectory(Output, true));
  CompilerExit = 6;
  CompilerFailMatch = "proj_1_1_0_7_to_1_2_0_0.";
  const std::string refused = "proj_1_1_0_7_to_1_2_0_0.iss";
  TCapturedRun failed = RunRelease(kThird);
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
  TCapturedRun again = RunRelease(kThird, {"-n"});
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
  EXPECT_EQ(test::FolderNames(TemplateFolder), TemplatesFiles());
  EXPECT_EQ(test::FolderNames(Output).size(), 4u);
  EXPECT_EQ(TemplatesPart(Manifest("proj_1_1_0_7_to_1_2_0_0")), ExpectedTemplatesPart(kThird));
}

}  // namespace
}  // namespace kiln::setsmithtest
