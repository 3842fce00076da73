// Setsmith's runs on templates whose conditionals hold section headers and
// [Setup] directives: every script it writes is read by the preprocessor
// once for every combination of the names the template tests, and on each
// path the run's directives are read once with the run's values, and the
// run's entries in their sections wherever [Setup] is read.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "ScriptPathReading.h"
#include "SetsmithProgramFixture.h"

namespace kiln::setsmithtest {
namespace {

// What one path through a script reads: per section (lower case), its lines
// in order; the [Setup] directives by name (lower case) with every value read.
struct RPathSections {
  bool Read = false;
  std::string Fault;
  std::map<std::string, Strings> Sections;
  std::map<std::string, Strings> Directives;
  bool HasSetup = false;
};

RPathSections ReadPath(const std::string& script, const Strings& defined) {
  RPathReading path;
  RPathSections reading;
  reading.Read = ReadScriptPath(script, defined, path);
  reading.Fault = path.Fault;
  reading.HasSetup = path.HasSetup;
  for (const RPathLine& line : path.Lines) {
    reading.Sections[line.Section].push_back(line.Text);
    const size_t equals = line.Text.find('=');
    if (line.Section == "setup" && equals != std::string::npos)
      reading.Directives[LowerCase(Trim(line.Text.substr(0, equals)))].push_back(Trim(line.Text.substr(equals + 1)));
  }
  return reading;
}

// The lines of a section, or of a directive, that a path read.
Strings ReadOf(const std::map<std::string, Strings>& read, const std::string& name) {
  const auto found = read.find(name);
  return found == read.end() ? Strings{} : found->second;
}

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
  for (const Strings& defined : NameCombinations(names)) {
    SCOPED_TRACE(script + ", " + Described(defined));
    const RPathSections reading = ReadPath(script, defined);
    ASSERT_TRUE(reading.Read) << reading.Fault;
    if (!reading.HasSetup) continue;
    for (const auto& [name, value] : directives) {
      const auto found = reading.Directives.find(LowerCase(name));
      ASSERT_NE(found, reading.Directives.end()) << name << " is not read";
      EXPECT_EQ(found->second, Strings{value}) << name;
    }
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
    return {{"Files",
             {FileEntry("readme.txt", "{app}\\", "CurrVersion_Main"), FileEntry("sub\\a.bin", "{app}\\sub\\", "CurrVersion_Main"),
              FileEntry("tool.exe", "{app}\\", "CurrVersion_Main")}},
            {"Dirs", {"Name: {app}\\sub; Components: CurrVersion_Main"}},
            {"Components", {MainComponent()}}};
  }
  static std::string WithCode(const Strings& lines) {
    return FileLines(lines + Strings{"", "[Types]", "Name: StandardInstall; Description: Standard", "", "[Code]"} +
                     CodeLines("''", "''", "false", "true", "''"));
  }
};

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
  withoutDefine.erase(0, withoutDefine.find("\r\n") + 2);
  WriteFile(Root / "installed.iss", withoutDefine);
  for (const std::string& path : {script, Root / "installed.iss"}) {
    ExpectEveryPathReads(path, {}, FirstReleaseDirectives(), DistroEntries());
    const RPathSections reading = ReadPath(path, {});
    const bool portable = path == script;
    EXPECT_EQ(ReadOf(reading.Sections, "files").at(0),
              portable ? "Source: readme.txt; DestDir: {app}\\portable" : "Source: tool.exe; DestDir: {app}\\installed");
    EXPECT_EQ(ReadOf(reading.Directives, "appname"), Strings{portable ? "Demo Portable" : "Demo"});
  }
  EXPECT_NE(Manifest("proj_1_0_0_5"), "");
}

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
  for (const std::string name : {"proj_1_1_0_7.iss", "proj_1_0_0_5_to_1_1_0_7.iss"}) {
    const bool update = name.find("_to_") != std::string::npos;
    std::map<std::string, Strings> entries;
    if (update) entries["InstallDelete"] = {deletion};
    ExpectEveryPathReads(Cache + name, {"VST3"}, {{"VersionInfoVersion", "1.1.0.7"}}, entries);
  }
  const RPathSections vst3 = ReadPath(Cache + "proj_1_0_0_5_to_1_1_0_7.iss", {"VST3"});
  EXPECT_EQ(ReadOf(vst3.Sections, "installdelete").at(0), "Type: files; Name: {app}\\old.vst3");
}

TEST_F(SetsmithConditionalPaths, ADirectiveThatAnIncludedFileSetsIsRefusedBeforeAnythingIsCompiled) {
  WriteFile(Project + "Scripts\\Setup.iss",
            FileLines({"; shared settings", "AppPublisher=Kilnworks", "#ifdef Signed", "SignTool=kiln", "#endif",
                       "OutputBaseFilename=demo"}));
  WriteProject({}, Vit("1", "0", "0", "5"),
               WithCode({"[Setup]", "AppName=Demo", "#include \"Scripts\\Setup.iss\"", "", "[Files]",
                         "Source: readme.txt; DestDir: {app}"}));
  ASSERT_TRUE(ForceDirectories(Cache));
  WriteFile(Cache + "keep.txt", "kept");
  const TCapturedRun run = RunProject();
  EXPECT_EQ(run.ExitStatus, 1);
  EXPECT_EQ(run.Output, Lines(StartLines() + LoadLines() +
                              Strings{"Error! Can't write the Setup directive OutputBaseFilename into " + Project +
                                          "default.iss: it is set by the included file " + Project +
                                          "Scripts\\Setup.iss at line 6",
                                      "Error. Setsmithing stopped.", ""}));
  EXPECT_EQ(ReadFile(Cache + "keep.txt"), "kept");
  EXPECT_FALSE(FileExists(Cache + "proj_1_0_0_5.flist"));
  EXPECT_FALSE(FileExists(Cache + "proj_1_0_0_5.iss"));
  EXPECT_FALSE(FileExists(Log));
}

}  // namespace
}  // namespace kiln::setsmithtest
