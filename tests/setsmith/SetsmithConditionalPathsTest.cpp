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

#include "IssPreprocessor.h"
#include "SetsmithProgramFixture.h"

namespace kiln::setsmithtest {
namespace {

// What one path through a script reads: per section (lower case), its lines
// in order; the [Setup] directives by name (lower case) with every value read.
struct RPathReading {
  bool Read = false;
  std::string Fault;
  std::map<std::string, Strings> Sections;
  std::map<std::string, Strings> Directives;
  bool HasSetup = false;
};

RPathReading ReadPath(const std::string& script, const Strings& defined) {
  RPathReading reading;
  std::vector<isccstandin::RScriptLine> lines;
  isccstandin::RScriptFault fault;
  if (!isccstandin::PreprocessScript(script, {ExtractFilePath(script)}, defined, lines, fault)) {
    reading.Fault = fault.File + ":" + IntToStr(fault.Line) + ": " + fault.Reason;
    return reading;
  }
  reading.Read = true;
  std::string section;
  for (const isccstandin::RScriptLine& line : lines) {
    const std::string text = Trim(line.Text);
    if (text.empty() || text[0] == ';') continue;
    if (text[0] == '[') {
      section = LowerCase(text.substr(1, text.find(']') - 1));
      reading.HasSetup = reading.HasSetup || section == "setup";
      continue;
    }
    reading.Sections[section].push_back(text);
    if (section == "setup" && text.find('=') != std::string::npos)
      reading.Directives[LowerCase(Trim(text.substr(0, text.find('='))))].push_back(
          Trim(text.substr(text.find('=') + 1)));
  }
  return reading;
}

// The lines of a section, or of a directive, that a path read.
Strings ReadOf(const std::map<std::string, Strings>& read, const std::string& name) {
  const auto found = read.find(name);
  return found == read.end() ? Strings{} : found->second;
}

// Every combination of Names, each a list of the names defined.
std::vector<Strings> Combinations(const Strings& names) {
  std::vector<Strings> all;
  for (size_t mask = 0; mask < (size_t{1} << names.size()); ++mask) {
    Strings defined;
    for (size_t k = 0; k < names.size(); ++k)
      if ((mask >> k) & 1) defined.push_back(names[k]);
    all.push_back(defined);
  }
  return all;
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
  for (const Strings& defined : Combinations(names)) {
    SCOPED_TRACE(script + ", " + Described(defined));
    const RPathReading reading = ReadPath(script, defined);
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
    return {{"OutputDir", "..\\..\\installers"},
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
    const RPathReading reading = ReadPath(path, {});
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
  const RPathReading reading = ReadPath(Cache + "proj_1_0_0_5.iss", {});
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
  const RPathReading vst3 = ReadPath(Cache + "proj_1_0_0_5_to_1_1_0_7.iss", {"VST3"});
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
