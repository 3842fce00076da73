// Setsmith's runs on a template written as projects write them: entry
// sections with quoted values holding ";", entries closed with ";", entries
// continued over lines, #include and #if ... #else ... #endif lines and
// comments. Every line of the template that the run does not write stands in
// every script it makes, in its section and in order.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "ExtraFileUtilsLCL.h"
#include "LCLAnIniFile.h"
#include "SetsmithProgramFixture.h"

namespace kiln::setsmithtest {
namespace {

constexpr char UPD[] = "UpdFrom_1_0_0_5_Main";

// The template of a project, in two releases: the second changes the
// parameters of the 64-bit shortcut and the data of the greeting value.
Strings ProjectTemplate(const std::string& x64Parameters, const std::string& greeting) {
  return {
      "; Kiln Demo - installer script (edit the template, not the generated scripts)",
      "#define MyAppName \"Kiln Demo\"",
      "#define localize \"true\"",
      "#define x64Build",
      "",
      "[Setup]",
      "AppName={#MyAppName}",
      "AppVerName={#MyAppName}",
      "AppPublisher=Kilnworks",
      "DefaultDirName={pf}\\Kiln Demo",
      "DefaultGroupName=Kiln Demo",
      "ChangesEnvironment=yes",
      "OutputDir=Output",
      "SourceDir=.",
      "OutputBaseFilename=setup",
      "VersionInfoVersion=0.0.0.0",
      "VersionInfoTextVersion=0",
      "VersionInfoDescription=0",
      "",
      "[Languages]",
      "Name: \"en\"; MessagesFile: \"compiler:Default.isl\"",
      "",
      "[Types]",
      "Name: StandardInstall; Description: \"Standard installation\"",
      "Name: custom; Description: \"Custom installation\"; Flags: iscustom",
      "",
      "[Components]",
      "; The parts a user may choose",
      "Name: AlwaysInstall; Description: \"Always installed; shared files\"; Types: StandardInstall custom; "
      "Flags: fixed",
      "#if localize == \"true\"",
      "Name: Localization; Description: \"Translations\"; Types: StandardInstall;",
      "#endif",
      "",
      "[Dirs]",
      "Name: \"{app}\\logs\"; Flags: uninsalwaysuninstall;",
      "",
      "[Files]",
      "; Shared runtime files",
      "Source: \"tool.exe\"; DestDir: \"{app}\"; Components: AlwaysInstall; Flags: ignoreversion;",
      "#include \"files-base.isx\"",
      "#if localize == \"true\"",
      "Source: readme.txt; DestDir: {app}; \\",
      "    Components: Localization; Flags: isreadme",
      "#endif",
      "",
      "[InstallDelete]",
      "; Left over by 0.9",
      "Type: files; Name: \"{app}\\old.log\";",
      "",
      "[Icons]",
      "#ifdef x64Build",
      "Name: \"{group}\\Kiln Demo\"; Filename: \"{app}\\tool.exe\"; Parameters: \"" + x64Parameters +
          "\"; Components: CurrVersion_Main",
      "#else",
      "Name: \"{group}\\Kiln Demo\"; Filename: \"{app}\\tool.exe\"; Components: CurrVersion_Main",
      "#endif",
      "Name: \"{group}\\Uninstall\"; Filename: \"{uninstallexe}\"; Components: AlwaysInstall;",
      "",
      "[Registry]",
      "; The program's folder on the PATH",
      "Root: HKLM; Subkey: \"SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment\"; "
      "ValueType: expandsz; ValueName: \"Path\"; ValueData: \"{olddata};{app}\"; Components: CurrVersion_Main; "
      "Flags: preservestringtype",
      "Root: HKCU; Subkey: \"Software\\Kiln\\Demo\"; ValueType: string; ValueName: \"Greeting\"; \\",
      "    ValueData: \"" + greeting + "\"; Components: CurrVersion_Main; Flags: uninsdeletekey",
      "",
      "[Code]",
      "{ The constants below are written by Setsmith for every script }",
      "const",
      "  AppName = '';",
      "  AppVer = '';",
      "  NoFullInstall = false;",
      "  NoUpdate = true;",
      "  UpdateFrom = '';",
      "",
      "var",
      "  CurrentVer: String;",
      "",
      "// The full install's component is offered unless this is an update",
      "function CheckDoNewInstall(): Boolean;",
      "begin",
      "  Result := not NoFullInstall;",
      "end;",
  };
}
const Strings kFirst = ProjectTemplate("--x64; --fast", "Say \"\"hi\"\"; then go");
const Strings kSecond = ProjectTemplate("--x64; --faster", "Say \"\"hello\"\"; then go");

// A script's lines by section, blank lines left out; the lines before the
// first header are the section "".
std::map<std::string, Strings> Sections(const std::string& text) {
  std::map<std::string, Strings> sections;
  std::string section;
  std::string rest = text;
  while (!rest.empty()) {
    const size_t end = rest.find("\r\n");
    const std::string line = rest.substr(0, end);
    rest = end == std::string::npos ? std::string() : rest.substr(end + 2);
    if (Trim(line).empty()) continue;
    if (line.front() == '[') {
      section = LowerCase(line);
      sections[section];
      continue;
    }
    sections[section].push_back(line);
  }
  return sections;
}

// A line the run writes: a [Setup] key of its own or a [Code] constant.
bool WrittenByTheRun(const std::string& section, const std::string& line) {
  if (section == "[setup]") {
    for (const char* key : {"AppVerName=", "OutputDir=", "SourceDir=", "OutputBaseFilename=",
                            "VersionInfoVersion=", "VersionInfoTextVersion=", "VersionInfoDescription="})
      if (line.rfind(key, 0) == 0) return true;
  }
  if (section == "[code]") {
    for (const char* constant : {"  AppName = ", "  AppVer = ", "  NoFullInstall = ", "  NoUpdate = ",
                                 "  UpdateFrom = "})
      if (line.rfind(constant, 0) == 0) return true;
  }
  return false;
}

bool IsRewrittenEntrySection(const std::string& section) {
  for (const char* name : {"[components]", "[dirs]", "[files]", "[installdelete]", "[icons]", "[registry]"})
    if (section == name) return true;
  return false;
}

// Every template line other than those the run writes stands in the script,
// in its section and in the template's order; an entry section that the run
// rewrites begins with the template's lines, the run's own entries after them.
void ExpectTemplateLinesKept(const Strings& templateLines, const std::string& script) {
  const std::map<std::string, Strings> written = Sections(script);
  for (const auto& [section, lines] : Sections(FileLines(templateLines))) {
    SCOPED_TRACE("section " + section);
    const auto found = written.find(section);
    ASSERT_NE(found, written.end());
    const Strings& have = found->second;
    size_t at = 0;
    for (const std::string& line : lines) {
      if (WrittenByTheRun(section, line)) continue;
      if (IsRewrittenEntrySection(section)) {
        ASSERT_LT(at, have.size()) << line;
        EXPECT_EQ(have[at], line);
        ++at;
        continue;
      }
      while (at < have.size() && have[at] != line) ++at;
      ASSERT_LT(at, have.size()) << "missing or out of order: " << line;
      ++at;
    }
  }
}

// The body of a section of a script file, its lines without the blank ones.
Strings SectionOf(const std::string& script, const std::string& section) {
  const std::map<std::string, Strings> sections = Sections(script);
  const auto found = sections.find(section);
  return found == sections.end() ? Strings{} : found->second;
}

// The lines after the template's own in a rewritten section of a script.
Strings AddedBy(const Strings& templateLines, const std::string& script, const std::string& section) {
  const Strings own = SectionOf(FileLines(templateLines), section);
  const Strings all = SectionOf(script, section);
  return all.size() > own.size() ? Strings(all.begin() + static_cast<std::ptrdiff_t>(own.size()), all.end())
                                 : Strings{};
}

class SetsmithTemplateLines : public SetsmithProgram {
 protected:
  void WriteRelease(const std::string& v4, const Strings& templateLines) {
    WriteProject(EveryScriptKind(), Vit("1", v4 == "5" ? "0" : "1", "0", v4), FileLines(templateLines));
    WriteFile(Project + "files-base.isx", FileLines({"; files every edition installs"}));
  }
};

TEST_F(SetsmithTemplateLines, FirstReleaseKeepsEveryLineOfTheTemplate) {
  WriteRelease("5", kFirst);
  TCapturedRun run = RunProject();
  EXPECT_EQ(run.Output, Lines(StartLines() + LoadLines() + CreatedLines() + ScanLines() + AddedLines({}) +
                              CompileLines("proj_1_0_0_5.iss") + AddedLines({}) +
                              Strings{"Nothing to update - cumulative update is not needable."} +
                              FullInstallSavedLines() + Strings{"Done.", ""}));
  EXPECT_EQ(run.ExitStatus, 0);

  const std::string script = ReadFile(Cache + "proj_1_0_0_5.iss");
  ExpectTemplateLinesKept(kFirst, script);
  const std::string main = "CurrVersion_Main";
  EXPECT_EQ(AddedBy(kFirst, script, "[components]"), Strings{MainComponent()});
  EXPECT_EQ(AddedBy(kFirst, script, "[dirs]"), Strings{"Name: {app}\\sub; Components: CurrVersion_Main"});
  EXPECT_EQ(AddedBy(kFirst, script, "[files]"),
            (Strings{FileEntry("readme.txt", "{app}\\", main), FileEntry("sub\\a.bin", "{app}\\sub\\", main),
                     FileEntry("tool.exe", "{app}\\", main)}));
  // Sections the full install does not write stay where they stood.
  const size_t icons = script.find("\r\n[Icons]\r\n");
  EXPECT_LT(icons, script.find("\r\n[Components]\r\n"));
  const auto from = std::find(kFirst.begin(), kFirst.end(), "[Icons]");
  const auto to = std::find(kFirst.begin(), kFirst.end(), "[Registry]");
  EXPECT_EQ(script.substr(icons + 2, script.find("[Registry]") - icons - 2), FileLines(Strings(from, to)));
}

TEST_F(SetsmithTemplateLines, SecondReleaseReadsTheFirstOnesCachedScriptAsItWasWritten) {
  WriteRelease("5", kFirst);
  TCapturedRun first = RunProject();
  ASSERT_EQ(first.ExitStatus, 0) << first.Output;

  WriteRelease("7", kSecond);
  WriteDistro({{"readme.txt", "Read me, version 2\r\n"}});
  TCapturedRun second = RunProject();
  EXPECT_EQ(second.Output,
            Lines(StartLines() + LoadLines() + ScanLines("proj_1_1_0_7.flist") + AddedLines({"1_0_0_5"}) +
                  CompileLines("proj_1_1_0_7.iss") + CompileLines("proj_1_0_0_5_to_1_1_0_7.iss") +
                  AddedLines({"1_0_0_5"}) + CompileLines("proj_1_0_0_5_to_1_1_0_7_CumulateUpdate.iss") +
                  CacheSavedLines({"proj_1_1_0_7.flist", "proj_1_1_0_7.iss", "proj_1_0_0_5_to_1_1_0_7.iss",
                                   "proj_1_0_0_5_to_1_1_0_7_CumulateUpdate.iss"}) +
                  Strings{"Done.", ""}));
  EXPECT_EQ(second.ExitStatus, 0);

  for (const std::string name :
       {"proj_1_1_0_7.iss", "proj_1_0_0_5_to_1_1_0_7.iss", "proj_1_0_0_5_to_1_1_0_7_CumulateUpdate.iss"}) {
    SCOPED_TRACE(name);
    const std::string script = ReadFile(Cache + name);
    ExpectTemplateLinesKept(kSecond, script);
    // Only what changed comes into the update: the shortcut whose parameters
    // changed, under its conditions, and the changed registry value. The
    // PATH entry and the unchanged shortcuts read as the cached ones.
    EXPECT_EQ(AddedBy(kSecond, script, "[icons]"),
              (Strings{"#ifdef x64Build",
                       "Name: \"{group}\\Kiln Demo\"; Filename: \"{app}\\tool.exe\"; Parameters: \"--x64; "
                       "--faster\"; Components: " + std::string(UPD),
                       "#endif"}));
    EXPECT_EQ(AddedBy(kSecond, script, "[registry]"),
              Strings{"Root: HKCU; Subkey: \"Software\\Kiln\\Demo\"; ValueType: string; ValueName: \"Greeting\"; "
                      "ValueData: \"Say \"\"hello\"\"; then go\"; Components: " + std::string(UPD) +
                      "; Flags: uninsdeletekey"});
    EXPECT_EQ(AddedBy(kSecond, script, "[installdelete]"),
              (Strings{"Name: \"{group}\\Kiln Demo\"; Type: files; Components: " + std::string(UPD)}));
    EXPECT_EQ(AddedBy(kSecond, script, "[files]").back(), FileEntry("readme.txt", "{app}\\", UPD));
  }
}

// A template line number, 1-based.
int32_t LineNumberOf(const Strings& lines, const std::string& line) {
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i] == line) return static_cast<int32_t>(i + 1);
  ADD_FAILURE() << "no line " << line;
  return 0;
}

TEST_F(SetsmithTemplateLines, ConditionalReachingOutOfItsSectionStopsTheRun) {
  struct Case {
    std::string What;
    Strings Template;
    std::string Message;
  };
  // A conditional around the whole [Icons] section: it opens at the end of
  // the section before.
  Strings opened = kFirst;
  opened.insert(opened.begin() + LineNumberOf(kFirst, "[Icons]") - 1, "#ifdef WithShortcuts");
  opened.insert(opened.begin() + LineNumberOf(opened, "[Registry]") - 1, "#endif");
  // [Components] and its entries inside a conditional opened in [Types]: the
  // section's second #endif closes it.
  Strings closed = kFirst;
  closed.insert(closed.begin() + LineNumberOf(kFirst, "[Components]") - 1, "#ifdef WithComponents");
  const int32_t endifLine = LineNumberOf(closed, "[Dirs]");
  closed.insert(closed.begin() + endifLine - 1, "#endif");
  const std::string tpl = Project + "default.iss";
  const std::vector<Case> cases = {
      {"opened in [InstallDelete]", opened,
       "Error! Can't rewrite the section InstallDelete of " + tpl + " at line " +
           IntToStr(LineNumberOf(opened, "#ifdef WithShortcuts")) +
           ": the preprocessor conditional opened here does not close in the section: #ifdef WithShortcuts"},
      {"closed in [Components]", closed,
       "Error! Can't rewrite the section Components of " + tpl + " at line " + IntToStr(endifLine) +
           ": the preprocessor line belongs to a conditional opened outside the section: #endif"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    WriteRelease("5", c.Template);
    TCapturedRun run = RunProject();
    EXPECT_EQ(run.Output, Lines(StartLines() + LoadLines() + Strings{c.Message, "Error. Setsmithing stopped.", ""}));
    EXPECT_EQ(run.ExitStatus, 1);
    EXPECT_FALSE(DirectoryExists(Cache)) << "nothing generated";
    EXPECT_FALSE(FileExists(Log)) << "nothing compiled";
  }
}

}  // namespace
}  // namespace kiln::setsmithtest
