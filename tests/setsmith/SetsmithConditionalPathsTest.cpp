// Setsmith's runs on templates whose conditionals hold section headers and
// [Setup] directives: every script it writes is read by the preprocessor
// once for every combination of the names the template tests, and on each
// path the run's directives are read once with the run's values, and the
// run's entries in their sections wherever [Setup] is read.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "ScriptPathReading.h"
#include "SetsmithProgramFixture.h"

namespace kiln::setsmithtest {
namespace {

// What one path through a script reads: per section (lower case), its lines
// in order; the [Setup] directives by name (lower case) with every value read.
struct RPathSections {
  // Read is what ReadScriptPath returned for this path; when it is false, Fault carries the
  // reading's message and callers stop before using the maps.
  bool Read = false;
  std::string Fault;
  // Keyed by the Section of each read line; the lookups below use lower-case names such as
  // "files", "run" and "code", and each list keeps the path's reading order.
  std::map<std::string, Strings> Sections;
  // Filled only from lines of the setup section that contain '='. The name left of the first '='
  // is trimmed and lowered, and the value right of it is trimmed, so "OutputDir = Output" adds
  // outputdir -> {"Output"}. A directive read twice on one path has two values here.
  std::map<std::string, Strings> Directives;
  // Paths whose reading has no [Setup] are skipped by both Expect helpers below; nothing is
  // asserted for them.
  bool HasSetup = false;
};

// Runs ReadScriptPath once with Defined and regroups its lines by section and by directive. It
// reports failure only through Read and Fault, so each caller asserts Read before trusting the
// maps.
RPathSections ReadPath(const std::string& script, const Strings& defined) {
  RPathReading path;
  RPathSections reading;
  reading.Read = ReadScriptPath(script, defined, path);
  reading.Fault = path.Fault;
  reading.HasSetup = path.HasSetup;
  for (const RPathLine& line : path.Lines) {
    reading.Sections[line.Section].push_back(line.Text);
    const size_t equals = line.Text.find('=');
    // Only the first '=' splits the line, so a value that itself holds '=' stays whole. Setup
    // lines without '=' and lines of other sections go only into Sections.
    if (line.Section == "setup" && equals != std::string::npos)
      reading.Directives[LowerCase(Trim(line.Text.substr(0, equals)))].push_back(Trim(line.Text.substr(equals + 1)));
  }
  return reading;
}

// The lines of a section, or of a directive, that a path read.
Strings ReadOf(const std::map<std::string, Strings>& read, const std::string& name) {
  // Returns a copy that is empty when the name was never read, so callers can compare or search
  // without a presence check. A test's .at(0) on an empty result throws, and gtest reports that as
  // a failure.
  const auto found = read.find(name);
  return found == read.end() ? Strings{} : found->second;
}

// For {"N0", "N2"} this gives "defined: N0 N2", and for the empty set just "defined:".
// SCOPED_TRACE adds it to each failure so the failure names the path.
std::string Described(const Strings& defined) {
  std::string text = "defined:";
  for (const std::string& name : defined) text += " " + name;
  return text;
}

// On every path of the script that reads [Setup]: each directive of
// Directives read once with its value, each line of Entries read in its section.
void ExpectEveryPathReads(const std::string& script, const Strings& names,
                          const std::map<std::string, std::string>& directives,
                          const std::map<std::string, Strings>& entries) {
  // Reads one path for each combination that NameCombinations gives. An unreadable path ends this
  // helper through its ASSERT, and the calling test goes on.
  for (const Strings& defined : NameCombinations(names)) {
    SCOPED_TRACE(script + ", " + Described(defined));
    const RPathSections reading = ReadPath(script, defined);
    ASSERT_TRUE(reading.Read) << reading.Fault;
    if (!reading.HasSetup) continue;
    for (const auto& [name, value] : directives) {
      const auto found = reading.Directives.find(LowerCase(name));
      // A missing directive is fatal here because the next line dereferences found.
      ASSERT_NE(found, reading.Directives.end()) << name << " is not read";
      // Requires exactly one value equal to the run's. A template value left standing beside the
      // run's value, or a directive written twice, makes the list longer and fails.
      EXPECT_EQ(found->second, Strings{value}) << name;
    }
    // Section names are lowered to match the keys of Sections. An entry only has to appear
    // somewhere among its section's lines, in any position.
    for (const auto& [section, lines] : entries) {
      const Strings read = ReadOf(reading.Sections, LowerCase(section));
      for (const std::string& line : lines)
        EXPECT_NE(std::find(read.begin(), read.end(), line), read.end()) << line << " not read in " << section;
    }
  }
}

class SetsmithConditionalPaths : public SetsmithProgram {
 protected:
  // The directives of the first release's full install.
  std::map<std::string, std::string> FirstReleaseDirectives() const {
    // ExpectEveryPathReads requires each of these values to be read exactly once. So a template
    // line such as OutputDir=Output that is still read on a path fails the check.
    return {{"OutputDir", "..\\installers"},
            {"SourceDir", "..\\..\\distro"},
            {"OutputBaseFilename", "proj_1_0_0_5"},
            {"VersionInfoVersion", "1.0.0.5"},
            {"VersionInfoTextVersion", "proj 1.0.0.5"},
            {"VersionInfoDescription", "proj 1.0.0.5"},
            {"AppVerName", "proj 1.0.0.5"}};
  }
  // The distribution's entries in a full install.
  static std::map<std::string, Strings> DistroEntries() {
    // Keys are written as in templates ("Files", "Dirs", "Components") and are lowered when looked
    // up.
    return {{"Files",
             {FileEntry("readme.txt", "{app}\\", "CurrVersion_Main"), FileEntry("sub\\a.bin", "{app}\\sub\\", "CurrVersion_Main"),
              FileEntry("tool.exe", "{app}\\", "CurrVersion_Main")}},
            {"Dirs", {"Name: {app}\\sub; Components: CurrVersion_Main"}},
            {"Components", {MainComponent()}}};
  }
  // Puts the given lines first, then a [Types] section with StandardInstall, then a final [Code]
  // built by CodeLines. The [Code] is therefore always the template's last section, whatever
  // conditionals the given lines hold.
  static std::string WithCode(const Strings& lines) {
    return FileLines(lines + Strings{"", "[Types]", "Name: StandardInstall; Description: Standard", "", "[Code]"} +
                     CodeLines("''", "''", "false", "true", "''"));
  }
};

// The template defines Portable itself, so the written script has one path, the portable edition.
// Removing that first line gives a script whose only path is the installed edition. Both scripts
// are checked with no names to vary.
TEST_F(SetsmithConditionalPaths, TwoEditionsEachGetTheDistributionAndTheDirectives) {
  WriteProject({}, Vit("1", "0", "0", "5"),
               WithCode({"#define Portable", "#ifdef Portable", "[Setup]", "AppName=Demo Portable",
                         "OutputBaseFilename=demo-portable", "Uninstallable=no", "", "[Files]",
                         "Source: readme.txt; DestDir: {app}\\portable", "#else", "[Setup]", "AppName=Demo",
                         "OutputDir=Output", "", "[Files]", "Source: tool.exe; DestDir: {app}\\installed", "#endif"}));
  const TCapturedRun run = RunProject();
  ASSERT_EQ(run.ExitStatus, 0) << run.Output;
  const std::string script = Cache + "proj_1_0_0_5.iss";
  // Both editions: the template's #define stands, and a build without it.
  std::string withoutDefine = ReadFile(script);
  // Erases everything up to and including the first CR LF. The test takes that line to be the
  // template's "#define Portable".
  withoutDefine.erase(0, withoutDefine.find("\r\n") + 2);
  WriteFile(Root / "installed.iss", withoutDefine);
  for (const std::string& path : {script, Root / "installed.iss"}) {
    ExpectEveryPathReads(path, {}, FirstReleaseDirectives(), DistroEntries());
    const RPathSections reading = ReadPath(path, {});
    const bool portable = path == script;
    // The first [Files] line read shows which edition's branch the path took. AppName read once
    // shows that the other branch's [Setup] was not read.
    EXPECT_EQ(ReadOf(reading.Sections, "files").at(0),
              portable ? "Source: readme.txt; DestDir: {app}\\portable" : "Source: tool.exe; DestDir: {app}\\installed");
    EXPECT_EQ(ReadOf(reading.Directives, "appname"), Strings{portable ? "Demo Portable" : "Demo"});
  }
  EXPECT_NE(Manifest("proj_1_0_0_5"), "");
}

// The last [Components] and [Files] headers stand inside #ifdef Data. Both paths, with and without
// Data, must still read the run's directives and entries.
TEST_F(SetsmithConditionalPaths, ASectionWhoseLastHeaderStandsInABranchNobodyTakes) {
  WriteProject({}, Vit("1", "0", "0", "5"),
               WithCode({"[Setup]", "AppName=Demo", "OutputDir=Output", "", "[Components]",
                         "Name: docs; Description: Docs; Types: StandardInstall", "", "[Files]",
                         "Source: sub\\a.bin; DestDir: {app}\\docs; Components: docs", "", "#ifdef Data", "[Components]",
                         "Name: data; Description: Data; Types: StandardInstall", "[Files]",
                         "Source: readme.txt; DestDir: {app}\\data; Components: data", "#endif", "", "[Run]",
                         "Filename: {app}\\tool.exe"}));
  const TCapturedRun run = RunProject();
  ASSERT_EQ(run.ExitStatus, 0) << run.Output;
  ExpectEveryPathReads(Cache + "proj_1_0_0_5.iss", {"Data"}, FirstReleaseDirectives(), DistroEntries());
  // The template's own lines stay where they were: [Run] reads its one entry.
  const RPathSections reading = ReadPath(Cache + "proj_1_0_0_5.iss", {});
  // [Run] comes after the #endif. Reading exactly its one line shows that no entry of the run was
  // read under it on the path without Data.
  EXPECT_EQ(ReadOf(reading.Sections, "run"), Strings{"Filename: {app}\\tool.exe"});
}

TEST_F(SetsmithConditionalPaths, DeletionsOfAnUpdateWhereTheOnlyInstallDeleteStandsInABranch) {
  SconfSettings settings = EveryScriptKind();
  const std::string iss =
      WithCode({"[Setup]", "AppName=Demo", "", "#ifdef VST3", "[InstallDelete]", "Type: files; Name: {app}\\old.vst3",
                "#endif", "", "[Files]", "Source: readme.txt; DestDir: {app}\\base"});
  WriteProject(settings, Vit("1", "0", "0", "5"), iss);
  ASSERT_EQ(RunProject().ExitStatus, 0);
  ASSERT_TRUE(DeleteFile(Distro + "tool.exe"));
  WriteProject(settings, Vit("1", "1", "0", "7"), iss);
  const TCapturedRun run = RunProject();
  ASSERT_EQ(run.ExitStatus, 0) << run.Output;
  const std::string deletion = "Name: {app}\\tool.exe; Type: files; Components: UpdFrom_1_0_0_5_Main";
  // The full install only has VersionInfoVersion checked and needs no entries. Only the update
  // script must read the deletion.
  for (const std::string name : {"proj_1_1_0_7.iss", "proj_1_0_0_5_to_1_1_0_7.iss"}) {
    const bool update = name.find("_to_") != std::string::npos;
    std::map<std::string, Strings> entries;
    if (update) entries["InstallDelete"] = {deletion};
    ExpectEveryPathReads(Cache + name, {"VST3"}, {{"VersionInfoVersion", "1.1.0.7"}}, entries);
  }
  const RPathSections vst3 = ReadPath(Cache + "proj_1_0_0_5_to_1_1_0_7.iss", {"VST3"});
  // On the VST3 path the template's own deletion is still the first line read in [InstallDelete].
  EXPECT_EQ(ReadOf(vst3.Sections, "installdelete").at(0), "Type: files; Name: {app}\\old.vst3");
}

TEST_F(SetsmithConditionalPaths, ADirectiveThatAnIncludedFileSetsIsRefusedBeforeAnythingIsCompiled) {
  WriteFile(Project + "Scripts\\Setup.iss",
            FileLines({"; shared settings", "AppPublisher=Kilnworks", "#ifdef Signed", "SignTool=kiln", "#endif",
                       "OutputBaseFilename=demo"}));
  WriteProject({}, Vit("1", "0", "0", "5"),
               WithCode({"[Setup]", "AppName=Demo", "#include \"Scripts\\Setup.iss\"", "", "[Files]",
                         "Source: readme.txt; DestDir: {app}"}));
  ExpectRefusedAtLoad("Error! Can't write the Setup directive OutputBaseFilename into " + Project +
                                          "default.iss: it is set by the included file " + Project +
                                          "Scripts\\Setup.iss at line 6");
}


// ------------------------------------------------------------ [Code] in branches

// The lines of [Code] that declare Name (its name, blanks, then "=" or ":").
Strings Declarations(const Strings& code, const std::string& name) {
  Strings found;
  for (const std::string& line : code) {
    if (!SameTextAscii(line.substr(0, name.size()), name)) continue;
    const std::string rest = Trim(line.substr(name.size()));
    if (!rest.empty() && (rest.front() == '=' || rest.front() == ':')) found.push_back(line);
  }
  return found;
}

// On every path of the script that reads [Setup]: each constant of Constants
// declared once in [Code] with its value (an empty value: any, the same on
// every path), each routine heading of Routines read once there.
void ExpectEveryPathDeclares(const std::string& script, const Strings& names,
                             const std::map<std::string, std::string>& constants, const Strings& routines) {
  // Holds the first declaration met for each constant. Every later path must declare the constant
  // with the same text, which is the only check made when a constant's expected value is empty.
  std::map<std::string, std::string> seen;
  for (const Strings& defined : NameCombinations(names)) {
    SCOPED_TRACE(script + ", " + Described(defined));
    const RPathSections reading = ReadPath(script, defined);
    ASSERT_TRUE(reading.Read) << reading.Fault;
    if (!reading.HasSetup) continue;
    const Strings code = ReadOf(reading.Sections, "code");
    for (const auto& [name, value] : constants) {
      const Strings declared = Declarations(code, name);
      // Fatal for this helper, because declared[0] is used next; zero or several declarations on
      // one path end the check.
      ASSERT_EQ(declared.size(), 1u) << name;
      if (!value.empty()) {
        EXPECT_EQ(declared[0], name + " = " + value + ";");
      }
      // emplace keeps an existing entry, so first->second is the declaration from the earliest
      // path that declared the constant.
      const auto [first, added] = seen.emplace(name, declared[0]);
      EXPECT_EQ(first->second, declared[0]);
    }
    // Counts whole lines equal to the heading, so each routine heading must be read exactly once
    // on every path.
    for (const std::string& routine : routines)
      EXPECT_EQ(std::count(code.begin(), code.end(), routine), 1) << routine;
  }
}

struct CodeTemplateCase {
  const char* Name;
  Strings Lines;
  Strings Names;  // the names its conditionals test
};

// Lets gtest print a case by its Name alone instead of dumping its members.
void PrintTo(const CodeTemplateCase& c, std::ostream* os) { *os << c.Name; }

// A function-local static builds the vector once on first use, and both ValuesIn and the test-name
// lambda read that same vector.
const std::vector<CodeTemplateCase>& CodeTemplateCases() {
  static const std::vector<CodeTemplateCase> cases = {
      // Two editions, each with its own [Setup], [Code] and [Files]; the
      // second declares only two of the constants.
      {"TwoEditionsEachWithItsOwnCode",
       {"; two editions", "[Types]", "Name: StandardInstall; Description: Standard", "", "#ifdef Portable", "[Setup]",
        "AppName=Demo Portable", "Uninstallable=no", "", "[Code]", "const", "  AppName = '';", "  AppVer = '';",
        "  NoFullInstall = false;", "  NoUpdate = true;", "  UpdateFrom = '';", "  Edition = 'portable';", "",
        "var", "  CurrentVer: String;", "", "function CheckDoNewInstall(): Boolean;", "begin",
        "  Result := not NoFullInstall;", "end;", "", "[Files]", "Source: readme.txt; DestDir: {app}\\portable",
        "#else", "[Setup]", "AppName=Demo", "", "[Code]", "const", "  Edition = 'installed';", "  AppName = 'Demo';",
        "", "var", "  CurrentVer: String;", "", "function CheckDoNewInstall(): Boolean;", "begin", "  Result := True;",
        "end;", "", "[Files]", "Source: tool.exe; DestDir: {app}\\installed", "#endif"},
       {"Portable"}},
      // One [Code] whose constants and routines differ between two builds.
      {"ConstantsInBranchesOfOneCode",
       {"; beta and stable", "[Setup]", "AppName=Demo", "", "[Types]", "Name: StandardInstall; Description: Standard",
        "", "[Files]", "Source: readme.txt; DestDir: {app}", "", "[Code]", "#define Channel \"stable\"", "const",
        "#ifdef Beta", "  AppName = 'Demo Beta';", "  NoUpdate = true;", "#else", "  AppName = 'Demo';", "#endif",
        "  AppVer = '';", "  NoFullInstall = false;", "  UpdateFrom = '';", "  Channel = '{#Channel}';", "", "var",
        "  CurrentVer: String;", "", "#ifdef Beta", "function CheckDoNewInstall(): Boolean;", "begin",
        "  Result := False;", "end;", "#else", "function CheckDoNewInstall(): Boolean;", "begin",
        "  Result := not NoFullInstall;", "end;", "#endif"},
       {"Beta"}},
  };
  return cases;
}

class SetsmithCodeInBranches : public SetsmithProgram, public testing::WithParamInterface<CodeTemplateCase> {};

TEST_P(SetsmithCodeInBranches, EveryScriptDeclaresTheConstantsAndRoutinesOnceOnEveryPath) {
  const CodeTemplateCase& c = GetParam();
  const SconfSettings settings = EveryScriptKind();
  const std::string iss = FileLines(c.Lines);
  WriteProject(settings, Vit("1", "0", "0", "5"), iss);
  const TCapturedRun first = RunProject();
  ASSERT_EQ(first.ExitStatus, 0) << first.Output;
  // NoUpdate's expected value is empty, so its value is free but must be the same on every path.
  // No routine is required of the first release's script.
  ExpectEveryPathDeclares(Cache + "proj_1_0_0_5.iss", c.Names,
                          {{"AppName", "'proj'"}, {"AppVer", "'1.0.0.5'"}, {"NoFullInstall", "false"},
                           {"NoUpdate", ""}, {"UpdateFrom", "''"}},
                          {});
  // The second release drops a file the template does not name.
  ASSERT_TRUE(DeleteFile(Distro + "sub\\a.bin"));
  WriteProject(settings, Vit("1", "1", "0", "7"), iss);
  const TCapturedRun second = RunProject();
  ASSERT_EQ(second.ExitStatus, 0) << second.Output;
  const Strings routine = {"Function CheckUpdate_1_0_0_5() : boolean;"};
  for (const std::string name :
       {"proj_1_1_0_7.iss", "proj_1_0_0_5_to_1_1_0_7.iss", "proj_1_0_0_5_to_1_1_0_7_CumulateUpdate.iss"}) {
    // Only the two scripts with "_to_" in their names expect NoFullInstall = true; the full
    // install expects false.
    const bool update = name.find("_to_") != std::string::npos;
    ExpectEveryPathDeclares(Cache + name, c.Names,
                            {{"AppName", "'proj'"}, {"AppVer", "'1.1.0.7'"},
                             {"NoFullInstall", update ? "true" : "false"}, {"NoUpdate", ""},
                             {"UpdateFrom", "'1.0.0.5'"}},
                            routine);
  }
}

// Each instance is named by its case's Name, such as TwoEditionsEachWithItsOwnCode.
INSTANTIATE_TEST_SUITE_P(Templates, SetsmithCodeInBranches, testing::ValuesIn(CodeTemplateCases()),
                         [](const testing::TestParamInfo<CodeTemplateCase>& info) { return info.param.Name; });

TEST_F(SetsmithConditionalPaths, ATemplateWhoseCodeOnOnePathHasNoPlaceForAConstantIsRefusedBeforeAnythingIsCompiled) {
  WriteProject({}, Vit("1", "0", "0", "5"),
               FileLines({"[Setup]", "AppName=Demo", "", "[Types]", "Name: StandardInstall; Description: Standard",
                          "", "#ifdef Full", "[Code]", "const", "  AppName = '';", "", "var", "  CurrentVer: String;",
                          "", "function CheckDoNewInstall(): Boolean;", "begin", "  Result := True;", "end;", "#else",
                          "[Code]", "var", "  CurrentVer: String;", "#endif"}));
  ExpectRefusedAtLoad("Error! Can't write the constant AppName into the Code section of " + Project +
                              "default.iss: a path through the preprocessor's conditionals that reads the Setup "
                              "section reads it nowhere, and no place of the Code section that this path reads can "
                              "take it (the last Code section starts at line 20)");
}

}  // namespace
}  // namespace kiln::setsmithtest
