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

// Every template line other than those the run writes stands in the script,
// in the template's order: each section where it stood, its own lines in it.
void ExpectTemplateLinesKept(const Strings& templateLines, const std::string& script) {
  Strings have;
  std::string rest = script;
  while (!rest.empty()) {
    const size_t end = rest.find("\r\n");
    if (!Trim(rest.substr(0, end)).empty()) have.push_back(rest.substr(0, end));
    rest = end == std::string::npos ? std::string() : rest.substr(end + 2);
  }
  std::string section;
  size_t at = 0;
  for (const std::string& line : templateLines) {
    if (Trim(line).empty()) continue;
    if (line.front() == '[') section = LowerCase(line);
    if (WrittenByTheRun(section, line)) continue;
    while (at < have.size() && have[at] != line) ++at;
    ASSERT_LT(at, have.size()) << "missing or out of order: " << line;
    ++at;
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
  // A section the full install does not write stays as it stood.
  const size_t icons = script.find("\r\n[Icons]\r\n");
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
                  SecondReleaseSavedLines() +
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
    // No deletion of the changed shortcut's file: the unchanged one of the
    // other branch is that file, and the update does not make it again.
    EXPECT_EQ(AddedBy(kSecond, script, "[installdelete]"), Strings{});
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

// A conditional around whole sections stays as it stood: [Icons] inside it
// takes the update's copies before its #endif, inside the conditional.
TEST_F(SetsmithTemplateLines, AConditionalAroundWholeSectionsIsKept) {
  const auto around = [](Strings lines) {
    lines.insert(lines.begin() + LineNumberOf(lines, "[Icons]") - 1, "#ifndef NoShortcuts");
    lines.insert(lines.begin() + LineNumberOf(lines, "[Registry]") - 1, "#endif");
    return lines;
  };
  const Strings first = around(kFirst);
  const Strings second = around(kSecond);
  WriteRelease("5", first);
  TCapturedRun run = RunProject();
  ASSERT_EQ(run.ExitStatus, 0) << run.Output;
  ExpectTemplateLinesKept(first, ReadFile(Cache + "proj_1_0_0_5.iss"));

  WriteRelease("7", second);
  run = RunProject();
  ASSERT_EQ(run.ExitStatus, 0) << run.Output;
  EXPECT_TRUE(run.Output.ends_with(Lines(CompileLines("proj_1_0_0_5_to_1_1_0_7_CumulateUpdate.iss") +
                                         SecondReleaseSavedLines() + Strings{"Done.", ""})))
      << run.Output;
  for (const std::string name : {"proj_1_1_0_7.iss", "proj_1_0_0_5_to_1_1_0_7.iss"}) {
    SCOPED_TRACE(name);
    const std::string script = ReadFile(Cache + name);
    ExpectTemplateLinesKept(second, script);
    const Strings icons = SectionOf(script, "[icons]");
    ASSERT_GE(icons.size(), 3u);
    EXPECT_EQ(icons.back(), "#endif");
    EXPECT_EQ(icons[icons.size() - 2], "#endif");
    EXPECT_EQ(icons[icons.size() - 3],
              "Name: \"{group}\\Kiln Demo\"; Filename: \"{app}\\tool.exe\"; Parameters: \"--x64; --faster\"; "
              "Components: " + std::string(UPD));
  }
}

// A full-install shortcut after the #else of a conditional opened outside
// its section: the update's copy would go into the other branch.
TEST_F(SetsmithTemplateLines, AnEntryThatAnUpdateCannotCopyUnderItsConditionsStopsTheRun) {
  // [Setup] is read only with WithShortcuts, and the #else branch leaves
  // [Icons] before it ends, so the update's copies go into that branch's
  // [Icons]: the #else branch's shortcut cannot stand there.
  Strings lines = kFirst;
  lines.insert(lines.begin() + LineNumberOf(lines, "[Setup]") - 1, "#ifdef WithShortcuts");
  const std::string copied =
      "Name: \"{group}\\Kiln Demo\"; Filename: \"{app}\\tool.exe\"; Components: CurrVersion_Main";
  lines.insert(lines.begin() + LineNumberOf(lines, "[Registry]") - 1, {"#else", "[Icons]", copied, "[Registry]", "#endif"});
  WriteRelease("5", lines);
  TCapturedRun run = RunProject();
  // The copied entry's line: the last of the two alike.
  int32_t line = 0;
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i] == copied) line = static_cast<int32_t>(i + 1);
  EXPECT_EQ(run.Output,
            Lines(StartLines() + LoadLines() +
                  Strings{"Error! Can't rewrite the section Icons of " + Project + "default.iss at line " +
                              IntToStr(line) + ": an update can't copy the entry under its preprocessor conditions: " +
                              copied,
                          "Error. Setsmithing stopped.", ""}));
  EXPECT_EQ(run.ExitStatus, 1);
  EXPECT_FALSE(DirectoryExists(Cache)) << "nothing generated";
  EXPECT_FALSE(FileExists(Log)) << "nothing compiled";
}

// A template as projects write them for the Unicode compiler: a #define in
// [Files] that [Icons] uses, [Files] ending in an #include of a file beside
// the template that opens [InstallDelete], [Files] named twice, entries that
// a #for emits from a #sub, a comment going on into a blank line, [Registry]
// inside a conditional that closes after it, and [Code] inside #ifdef UNICODE.
Strings LanternTemplate(const std::string& parameters, const std::string& greeting) {
  return {
      "; Lantern Notes - installer template",
      "#define AppTitle \"Lantern Notes\"",
      "; built with the Unicode compiler only",
      "#define UNICODE",
      "",
      "[Setup]",
      "AppName={#AppTitle}",
      "AppVerName={#AppTitle}",
      "DefaultDirName={pf}\\Lantern Notes",
      "DefaultGroupName=Lantern Notes",
      "OutputDir=Output",
      "SourceDir=.",
      "OutputBaseFilename=setup",
      "VersionInfoVersion=0.0.0.0",
      "VersionInfoTextVersion=0",
      "VersionInfoDescription=0",
      "",
      "[Types]",
      "Name: StandardInstall; Description: \"Standard installation\"",
      "",
      "[Components]",
      "Name: AlwaysInstall; Description: \"Shared files\"; Types: StandardInstall; Flags: fixed",
      "",
      "[Files]",
      "#define AppBin \"{app}\\bin\"",
      "Source: \"tool.exe\"; DestDir: \"{#AppBin}\"; Components: AlwaysInstall",
      "#include \"uninstall-arch.iss\"",
      "",
      "[Dirs]",
      "Name: \"{app}\\logs\"",
      "",
      "[Files]",
      "#sub LanguageFile",
      "Source: \"lang\\{#Lang}.txt\"; DestDir: \"{app}\\lang\"; Components: AlwaysInstall",
      "#endsub",
      "#define Lang 0",
      "#for {Lang = 0; Lang < 2; Lang++} LanguageFile",
      "",
      "[InstallDelete]",
      "; what each update deletes follows \\",
      "",
      "[Icons]",
      "Name: \"{group}\\Lantern Notes\"; Filename: \"{#AppBin}\\tool.exe\"; Parameters: \"" + parameters +
          "\"; Components: CurrVersion_Main",
      "",
      "#ifndef NoRegistry",
      "[Registry]",
      "Root: HKCU; Subkey: \"Software\\Tolvane Group\\Lantern Notes\"; ValueType: string; ValueName: \"Greeting\"; "
      "ValueData: \"" + greeting + "\"; Components: CurrVersion_Main",
      "#endif",
      "",
      "#ifdef UNICODE",
      "[Code]",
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
      "function CheckDoNewInstall(): Boolean;",
      "begin",
      "  Result := not NoFullInstall;",
      "end;",
      "#endif",
  };
}

TEST_F(SetsmithTemplateLines, EverySectionIsReadWhereTheTemplateHasIt) {
  WriteFile(Project + "uninstall-arch.iss",
            FileLines({"; left by the 32-bit builds", "[InstallDelete]", "Type: files; Name: \"{app}\\arch32.dat\"; Components: AlwaysInstall"}));
  WriteDistro({{"lang\\0.txt", "en"}, {"lang\\1.txt", "ru"}});
  const Strings first = LanternTemplate("/notes", "Hello");
  WriteRelease("5", first);
  TCapturedRun run = RunProject();
  ASSERT_EQ(run.ExitStatus, 0) << run.Output;
  ExpectTemplateLinesKept(first, ReadFile(Cache + "proj_1_0_0_5.iss"));
  const std::string full = Manifest("proj_1_0_0_5");
  for (const std::string& line :
       Strings{"Component: AlwaysInstall", "  Install: tool.exe -> {app}\\bin", "  Install: lang\\0.txt -> {app}\\lang",
        "  Install: lang\\1.txt -> {app}\\lang", "  Install: lang\\1.txt -> {app}\\lang\\",
        "Component: CurrVersion_Main; Check: CheckDoNewInstall", "  Install: readme.txt -> {app}\\"})
    EXPECT_NE(full.find("\r\n" + line + "\r\n"), std::string::npos) << line << "\n" << full;

  const Strings second = LanternTemplate("/notes /fast", "Hello again");
  WriteRelease("7", second);
  WriteDistro({{"readme.txt", "Read me, version 2\r\n"}});
  DeleteFile(Distro + "sub\\a.bin");
  run = RunProject();
  ASSERT_EQ(run.ExitStatus, 0) << run.Output;
  EXPECT_TRUE(run.Output.ends_with(Lines(CompileLines("proj_1_0_0_5_to_1_1_0_7_CumulateUpdate.iss") +
                                         SecondReleaseSavedLines() + Strings{"Done.", ""})))
      << run.Output;
  for (const std::string name :
       {"proj_1_1_0_7", "proj_1_0_0_5_to_1_1_0_7", "proj_1_0_0_5_to_1_1_0_7_CumulateUpdate"}) {
    SCOPED_TRACE(name);
    const std::string script = ReadFile(Cache + name + ".iss");
    ExpectTemplateLinesKept(second, script);
    // The run's entries in the sections they were written for, where the
    // preprocessor reads them there.
    // [Registry]'s header stands in a conditional that [Setup] is outside
    // of: the update's copy goes into a [Registry] added at the end, under
    // the copied entry's conditional.
    const Strings registry = SectionOf(script, "[registry]");
    ASSERT_EQ(registry.size(), 6u);
    EXPECT_EQ(registry[1], "#endif");
    EXPECT_EQ(registry[2], "#ifdef UNICODE");
    EXPECT_EQ(registry[3], "#ifndef NoRegistry");
    EXPECT_NE(registry[4].find("ValueData: \"Hello again\"; Components: " + std::string(UPD)),
              std::string::npos);
    EXPECT_EQ(registry[5], "#endif");
    const Strings deletions = SectionOf(script, "[installdelete]");
    EXPECT_EQ(deletions.back(), "Name: {app}\\sub\\a.bin; Type: files; Components: " + std::string(UPD));
    const std::string manifest = Manifest(name);
    for (const std::string& line :
         Strings{"Component: " + std::string(UPD) + "; Check: CheckUpdate_1_0_0_5", "  Install: readme.txt -> {app}\\",
          "  Delete files: {app}\\sub\\a.bin"})
      EXPECT_NE(manifest.find("\r\n" + line + "\r\n"), std::string::npos) << line << "\n" << manifest;
    // The included file's [InstallDelete] entry is read as the template's.
    EXPECT_NE(manifest.find("\r\n  Delete files: {app}\\arch32.dat\r\n"), std::string::npos) << manifest;
    // [Code] up to the [Registry] added after it.
    std::string code = script.substr(script.rfind("[Code]"));
    code = code.substr(0, code.find("\r\n[Registry]"));
    EXPECT_TRUE(code.ends_with(FileLines(Strings{"end;", ""} + UpdateFunction("1_0_0_5", "1.0.0.5") +
                                         Strings{"#endif"})))
        << code;
  }
}

}  // namespace
}  // namespace kiln::setsmithtest
