// Setsmith's runs on templates that keep parts of the script in included
// files: a run directive or constant that an include, a preprocessor line or
// a #sub body keeps out of the run's reach is refused before anything is
// compiled, with the cache as it was; the sections an included file opens
// are known where the #include stands, so the run's entries go where the
// compiler reads them in their sections.
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "SetsmithProgramFixture.h"

namespace kiln::setsmithtest {
namespace {

// The template: Head, the setup type and a [Code] section of Code (the
// constants the run writes, declared), then Tail.
std::string TemplateOf(const Strings& head, const Strings& tail = {},
                       const Strings& code = CodeLines("''", "''", "false", "true", "''")) {
  // Head ends at the blank line before [Types], so the last section Head opens runs up to there;
  // Tail comes after the code lines, so an #include placed in Tail stands inside [Code].
  return FileLines(head + Strings{"", "[Types]", "Name: StandardInstall; Description: Standard", "", "[Code]"} + code +
                   tail);
}

// A template that keeps a run's write out of its reach, with its included
// files (below the project folder), and the reason the run gives.
struct RefusalCase {
  // The name also becomes the generated test's name at INSTANTIATE_TEST_SUITE_P, so it has to be
  // unique and made only of letters, digits and underscores.
  const char* Name;
  Strings Template;  // the whole template's lines
  // Each pair is a path below the project folder and that file's lines; the test writes them all
  // before it writes the project.
  std::vector<std::pair<std::string, Strings>> Included;
  std::string Error;  // "@" stands for the project folder
};

// gtest calls this to print a parameter in failure messages, so a failing case is shown by its
// name rather than as raw bytes.
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.Name; }

// The template's own [Setup] section, three lines long; each case built from it opens [Setup]
// before any include.
const std::string kOwnSetup[] = {"[Setup]", "AppName=Demo", "DefaultDirName={pf}\\Demo"};

std::vector<RefusalCase> RefusalCases() {
  const Strings setup(std::begin(kOwnSetup), std::end(kOwnSetup));
  const Strings files = {"", "[Files]", "Source: readme.txt; DestDir: {app}"};
  // Five of the six cases are refused with this prefix; the constant case has a message of its
  // own.
  const std::string directive = "Error! Can't write the Setup directive ";
  return {
      {"IncludeAtTheEndWhoseChainOpensSetup",
       Strings{"; Demo installer"} + setup + files +
           Strings{"", "[Types]", "Name: StandardInstall; Description: Standard", "", "[Code]"} +
           CodeLines("''", "''", "false", "true", "''") + Strings{"", "#include \"common.iss\""},
       {{"common.iss", {"; shared by our installers", "#include \"inc\\setup-common.iss\""}},
        {"inc\\setup-common.iss", {"[Setup]", "AppPublisher=Kilnworks", "#ifdef Nightly", "OutputDir=nightly", "#endif"}}},
       directive + "OutputDir into @default.iss: it is set by the included file @inc\\setup-common.iss at line 4"},
      {"AScriptThatIncludesAnotherWhole",
       {"; the release build", "#define Release", "#include \"setup\\demo.iss\""},
       {{"setup\\demo.iss",
         Strings{"[Setup]", "AppName=Demo", "OutputBaseFilename=demo-setup"} + files +
             Strings{"", "[Types]", "Name: StandardInstall; Description: Standard", "", "[Code]"} +
             CodeLines("''", "''", "false", "true", "''")}},
       directive + "OutputBaseFilename into @default.iss: it is set by the included file @setup\\demo.iss at line 3"},
      {"SetupSplitBetweenTheScriptAndAFolderThatPragmaIncludeNames",
       Strings{"#pragma include \"shared\""} + setup + Strings{"#include \"versions.iss\""} + files +
           Strings{"", "[Types]", "Name: StandardInstall; Description: Standard", "", "[Code]"} +
           CodeLines("''", "''", "false", "true", "''"),
       {{"shared\\versions.iss", {"; the version of every installer", "VersionInfoTextVersion=Demo 1"}}},
       directive + "VersionInfoTextVersion into @default.iss: it is set by the included file @shared\\versions.iss at "
                   "line 2"},
      {"EmitInSetup",
       Strings{"#define Out \"Output\""} + setup + Strings{"#emit \"OutputDir=\" + Out"} + files +
           Strings{"", "[Types]", "Name: StandardInstall; Description: Standard", "", "[Code]"} +
           CodeLines("''", "''", "false", "true", "''"),
       {},
       directive + "OutputDir into @default.iss: it is written by the preprocessor line of @default.iss at line 5"},
      {"SubBodyThatSetupCallsUnderIfdef",
       Strings{"#sub Versions", "  VersionInfoVersion={#Ver}", "#endsub"} + setup +
           Strings{"#ifdef Stamped", "#for {i = 0; i < 1; i++} Versions", "#endif"} + files +
           Strings{"", "[Types]", "Name: StandardInstall; Description: Standard", "", "[Code]"} +
           CodeLines("''", "''", "false", "true", "''"),
       {},
       directive + "VersionInfoVersion into @default.iss: it is set by the #sub body of @default.iss at line 2"},
      {"ConstantThatAnIncludedFileDeclares",
       setup + files + Strings{"", "[Types]", "Name: StandardInstall; Description: Standard", "", "[Code]", "const",
                               "  AppName = '';", "#include \"code\\version.iss\"", "  NoFullInstall = false;",
                               "  NoUpdate = true;", "  UpdateFrom = '';", "", "var", "  CurrentVer: String;", "",
                               "function CheckDoNewInstall(): Boolean;", "begin", "  Result := not NoFullInstall;",
                               "end;"},
       {{"code\\version.iss", {"// the version every build shows", "  AppVer = '1.0';"}}},
       "Error! Can't write the constant AppVer into the Code section of @default.iss: it is declared by the included "
       "file @code\\version.iss at line 2"},
  };
}

// Adds nothing to the fixture; it gives the plain include tests a suite name of their own.
class SetsmithIncludes : public SetsmithProgram {};

// Mixing in WithParamInterface lets TEST_P read one RefusalCase through GetParam.
class SetsmithIncludeRefusal : public SetsmithIncludes, public testing::WithParamInterface<RefusalCase> {};

TEST_P(SetsmithIncludeRefusal, IsRefusedBeforeAnythingIsCompiledAndTheCacheStaysAsItWas) {
  const RefusalCase& c = GetParam();
  for (const auto& [name, lines] : c.Included) WriteFile(Project + name, FileLines(lines));
  WriteProject(EveryScriptKind(), Vit("1", "1", "0", "7"), FileLines(c.Template));
  SeedCache({"1_0_0_5"});
  std::string error = c.Error;
  // After each replacement the search resumes past the inserted folder. Because of that, an '@'
  // inside Project itself is never replaced again, and both '@'s in a message such as
  // "@default.iss … @inc\setup-common.iss" are replaced.
  for (size_t at = error.find('@'); at != std::string::npos; at = error.find('@', at + Project.size()))
    error.replace(at, 1, Project);
  ExpectRefusedAtLoad(error);
}

// ValuesIn makes one test per case, and the lambda names each test after the case's Name.
INSTANTIATE_TEST_SUITE_P(Templates, SetsmithIncludeRefusal, testing::ValuesIn(RefusalCases()),
                         [](const testing::TestParamInfo<RefusalCase>& info) { return info.param.Name; });

// Same include chain as the refused case, but the included [Setup] sets no directive that the run
// writes, so the run succeeds.
TEST_F(SetsmithIncludes, AnIncludeAtTheEndWhoseChainOpensSetupWithDirectivesOfItsOwn) {
  WriteFile(Project + "common.iss", FileLines({"; shared by our installers", "#include \"inc\\setup-common.iss\""}));
  WriteFile(Project + "inc\\setup-common.iss",
            FileLines({"[Setup]", "AppPublisher=Kilnworks", "#ifdef Nightly", "AppComments=nightly", "#endif"}));
  WriteProject({}, Vit("1", "0", "0", "5"),
               TemplateOf({"[Setup]", "AppName=Demo", "", "[Files]", "Source: readme.txt; DestDir: {app}\\docs"},
                          {"", "#include \"common.iss\""}));
  const TCapturedRun run = RunProject();
  ASSERT_EQ(run.ExitStatus, 0) << run.Output;
  const std::string manifest = Manifest("proj_1_0_0_5");
  // Each expected line has to be followed by CRLF, so a line that only starts with the expected
  // text does not count as a match.
  for (const std::string line : {"Setup: AppPublisher=Kilnworks", "Setup: OutputDir=..\\installers",
                                 "Setup: AppVerName=proj 1.0.0.5", "Setup: OutputBaseFilename=proj_1_0_0_5"})
    EXPECT_NE(manifest.find(line + "\r\n"), std::string::npos) << line << "\n" << manifest;
  // The distribution's files are read in [Files], before the include.
  const std::string script = ReadFile(Cache + "proj_1_0_0_5.iss");
  // find returns npos when the text is absent, so a missing file entry fails this check.
  EXPECT_LT(script.find(FileEntry("tool.exe", "{app}\\", "CurrVersion_Main")), script.find("#include \"common.iss\""));
}

// The included file opens [Setup], and the template's own lines after the #include carry on with
// that section.
TEST_F(SetsmithIncludes, ASetupThatAnIncludedFileOpensAndTheTemplateGoesOnWith) {
  WriteFile(Project + "setup-head.iss",
            FileLines({"; every installer of ours", "[Setup]", "AppPublisher=Kilnworks", "DefaultDirName={pf}\\Demo"}));
  const std::string iss = TemplateOf({"#include \"setup-head.iss\"", "AppName=Demo", "OutputDir=Output",
                                      "VersionInfoVersion=0.0.0.0", "", "[Files]",
                                      "Source: readme.txt; DestDir: {app}\\docs"});
  WriteProject(EveryScriptKind(), Vit("1", "0", "0", "5"), iss);
  ASSERT_EQ(RunProject().ExitStatus, 0);
  WriteProject(EveryScriptKind(), Vit("1", "1", "0", "7"), iss);
  const TCapturedRun run = RunProject();
  ASSERT_EQ(run.ExitStatus, 0) << run.Output;
  // The template's own directives take the run's values where they stand.
  const std::string script = ReadFile(Cache + "proj_1_1_0_7.iss");
  // Everything before [Files] must match. OutputDir and VersionInfoVersion keep their own places
  // with the run's values, the run's added directives come after them, and the #include line
  // itself is left as it was.
  EXPECT_EQ(script.substr(0, script.find("\r\n[Files]")),
            FileLines({"#include \"setup-head.iss\"", "AppName=Demo", "OutputDir=..\\installers",
                       "VersionInfoVersion=1.1.0.7", "SourceDir=..\\..\\distro", "VersionInfoTextVersion=proj 1.1.0.7",
                       "VersionInfoDescription=proj 1.1.0.7", "AppVerName=proj 1.1.0.7",
                       "OutputBaseFilename=proj_1_1_0_7"}));
  // The full install and both updates from 1.0.0.5. Each manifest showing the include's
  // AppPublisher means the compiler read setup-head.iss into that script.
  for (const std::string name : {"proj_1_1_0_7", "proj_1_0_0_5_to_1_1_0_7", "proj_1_0_0_5_to_1_1_0_7_CumulateUpdate"}) {
    const std::string manifest = Manifest(name);
    EXPECT_NE(manifest.find("Setup: AppPublisher=Kilnworks\r\n"), std::string::npos) << manifest;
    EXPECT_NE(manifest.find("Setup: OutputBaseFilename=" + name + "\r\n"), std::string::npos) << manifest;
  }
}

// The template's tool.exe entry comes after the include, so it lands in the [Files] section that
// files.iss opens.
TEST_F(SetsmithIncludes, ComponentsBeforeAnIncludeThatOpensFilesOverTwoReleases) {
  WriteFile(Project + "files.iss", FileLines({"; the documentation", "[Files]",
                                              "Source: readme.txt; DestDir: {app}\\docs; Components: docs"}));
  const std::string iss =
      TemplateOf({"[Setup]", "AppName=Demo", "", "[Components]", "Name: docs; Description: Docs; Types: StandardInstall",
                  "#include \"files.iss\"", "Source: tool.exe; DestDir: {app}\\tools; Components: docs"});
  WriteProject(EveryScriptKind(), Vit("1", "0", "0", "5"), iss);
  const TCapturedRun first = RunProject();
  ASSERT_EQ(first.ExitStatus, 0) << first.Output;
  WriteDistro({{"tool.exe", "MZ tool 2"}, {"new.txt", "new"}});
  WriteProject(EveryScriptKind(), Vit("1", "1", "0", "7"), iss);
  const TCapturedRun second = RunProject();
  ASSERT_EQ(second.ExitStatus, 0) << second.Output;
  const std::string component = "Name: CurrVersion_Main; ";
  // The first run's full install plus the second run's full install, separate update and
  // cumulative update.
  for (const std::string name : {"proj_1_0_0_5", "proj_1_1_0_7", "proj_1_0_0_5_to_1_1_0_7",
                                 "proj_1_0_0_5_to_1_1_0_7_CumulateUpdate"}) {
    SCOPED_TRACE(name);
    const std::string script = ReadFile(Cache + name + ".iss");
    // Every component of the run stands in [Components], before the include.
    const size_t include = script.find("#include \"files.iss\"");
    ASSERT_NE(include, std::string::npos);
    // If the run placed its component after the include, it would fall in the included [Files]
    // section, where the compiler would read it as a file entry.
    EXPECT_LT(script.find(component), include);
    // Only the update scripts carry the UpdFrom component.
    if (name.find("_to_") != std::string::npos) {
      EXPECT_LT(script.find("Name: UpdFrom_1_0_0_5_Main; "), include);
    }
  }
  const std::string full = Manifest("proj_1_1_0_7");
  EXPECT_NE(full.find("readme.txt"), std::string::npos) << full;
  EXPECT_NE(full.find("new.txt"), std::string::npos) << full;
  // The separate update's manifest lists both the changed tool.exe and the new file.
  const std::string update = Manifest("proj_1_0_0_5_to_1_1_0_7");
  EXPECT_NE(update.find("new.txt"), std::string::npos) << update;
  EXPECT_NE(update.find("tool.exe"), std::string::npos) << update;
}

}  // namespace
}  // namespace kiln::setsmithtest
