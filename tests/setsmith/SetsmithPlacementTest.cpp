// The installed Setsmith on templates whose shape decides where the run's
// lines can go: a template wholly inside an include guard, section headers
// written after blanks, the run's component named in both branches of an
// #ifdef, and a template where a section added for [Setup] could stand
// nowhere, which is refused before anything is compiled.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "ScriptPathReading.h"
#include "SetsmithProgramFixture.h"

namespace kiln::setsmithtest {
namespace {

// Per section (lower case), the lines one path through the script reads.
std::map<std::string, Strings> SectionsRead(const std::string& script, const Strings& defined, bool& hasSetup) {
  RPathReading path;
  EXPECT_TRUE(ReadScriptPath(script, defined, path)) << path.Fault;
  hasSetup = path.HasSetup;
  std::map<std::string, Strings> sections;
  for (const RPathLine& line : path.Lines) sections[line.Section].push_back(line.Text);
  return sections;
}

size_t CountOf(const Strings& lines, const std::string& line) {
  return static_cast<size_t>(std::count(lines.begin(), lines.end(), line));
}

// The lines of a manifest that begin with Prefix.
Strings ManifestLines(const std::string& manifest, const std::string& prefix) {
  Strings lines;
  for (size_t at = 0; at < manifest.size();) {
    size_t end = manifest.find_first_of("\r\n", at);
    if (end == std::string::npos) end = manifest.size();
    const std::string line = manifest.substr(at, end - at);
    if (line.rfind(prefix, 0) == 0) lines.push_back(line);
    at = manifest.find_first_not_of("\r\n", end);
    if (at == std::string::npos) break;
  }
  return lines;
}

class SetsmithPlacement : public SetsmithProgram {
 protected:
  void SetUp() override {
    SetsmithProgram::SetUp();
    Program = test::InstalledProgram("Setsmith");
  }
  static Strings TemplateBody(const Strings& icons) {
    Strings lines = {"[Setup]", "AppName=Demo", "AppVerName=Demo", "", "[Types]",
                     "Name: StandardInstall; Description: Standard", ""};
    lines = lines + icons + Strings{"", "[Code]"} + CodeLines("''", "''", "false", "true", "''");
    return lines;
  }
  // Two releases of every script kind; the second drops sub\a.bin.
  void RunTwoReleases(const std::string& first, const std::string& second) {
    const SconfSettings settings = EveryScriptKind();
    WriteProject(settings, Vit("1", "0", "0", "5"), first);
    const TCapturedRun one = RunProject();
    ASSERT_EQ(one.ExitStatus, 0) << one.Output;
    ASSERT_TRUE(DeleteFile(Distro + "sub\\a.bin"));
    WriteProject(settings, Vit("1", "1", "0", "7"), second);
    const TCapturedRun two = RunProject();
    ASSERT_EQ(two.ExitStatus, 0) << two.Output;
  }
  static Strings SecondReleaseScripts() {
    return {"proj_1_1_0_7.iss", "proj_1_0_0_5_to_1_1_0_7.iss", "proj_1_0_0_5_to_1_1_0_7_CumulateUpdate.iss"};
  }
};

// The whole template inside #ifndef / #define ... #endif: the sections the
// run adds stand inside the guard's branch, so the compiler reads them.
TEST_F(SetsmithPlacement, ATemplateInsideAnIncludeGuardGetsEveryFileOverTwoReleases) {
  const std::string iss = FileLines(Strings{"; guarded", "#ifndef PROJ_ISS", "#define PROJ_ISS"} +
                                    TemplateBody({}) + Strings{"#endif"});
  RunTwoReleases(iss, iss);
  // The first release's full install has every file; the second's too, and
  // its updates delete the dropped file.
  for (const std::string& base : {std::string("proj_1_1_0_7"), std::string("proj_1_0_0_5_to_1_1_0_7")}) {
    SCOPED_TRACE(base);
    const std::string manifest = Manifest(base);
    ASSERT_NE(manifest, "");
    EXPECT_FALSE(ManifestLines(manifest, "Component: CurrVersion_Main").empty()) << manifest;
  }
  const std::string full = Manifest("proj_1_1_0_7");
  EXPECT_NE(full.find("readme.txt"), std::string::npos) << full;
  EXPECT_NE(full.find("tool.exe"), std::string::npos) << full;
  const std::string update = Manifest("proj_1_0_0_5_to_1_1_0_7");
  EXPECT_NE(update.find("{app}\\sub\\a.bin"), std::string::npos) << update;
  for (const std::string& name : SecondReleaseScripts()) {
    SCOPED_TRACE(name);
    const std::string script = Cache + name;
    const std::string text = ReadFile(script);
    // Nothing after the guard's #endif but the end of the text.
    EXPECT_EQ(text.substr(text.size() - 8), "#endif\r\n");
    bool hasSetup = false;
    std::map<std::string, Strings> read = SectionsRead(script, {}, hasSetup);
    ASSERT_TRUE(hasSetup);
    EXPECT_EQ(CountOf(read["components"], MainComponent()), 1u);
    // The full install's files; an update's script has those of its update only.
    const size_t full = name == "proj_1_1_0_7.iss" ? 1 : 0;
    EXPECT_EQ(CountOf(read["files"], FileEntry("readme.txt", "{app}\\", "CurrVersion_Main")), full);
    EXPECT_EQ(CountOf(read["files"], FileEntry("tool.exe", "{app}\\", "CurrVersion_Main")), full);
    // With the guard's name given, as when a script includes this one twice: nothing.
    read = SectionsRead(script, {"PROJ_ISS"}, hasSetup);
    EXPECT_FALSE(hasSetup);
    EXPECT_TRUE(read.empty());
  }
  bool hasSetup = false;
  const std::map<std::string, Strings> update1 = SectionsRead(Cache + "proj_1_0_0_5_to_1_1_0_7.iss", {}, hasSetup);
  const auto deletes = update1.find("installdelete");
  ASSERT_NE(deletes, update1.end());
  EXPECT_EQ(deletes->second, Strings{"Name: {app}\\sub\\a.bin; Type: files; Components: UpdFrom_1_0_0_5_Main"});
}

// " [Icons]": the compiler trims the line, and so does the run: an update
// copies the shortcut the release added and deletes the one it dropped.
TEST_F(SetsmithPlacement, AnIconsHeaderAfterABlankIsReadOverTwoReleases) {
  const std::string tool = "Name: {group}\\Tool; Filename: {app}\\tool.exe; Components: CurrVersion_Main";
  const std::string manual = "Name: {group}\\Manual; Filename: {app}\\readme.txt; Components: CurrVersion_Main";
  const std::string help = "Name: {group}\\Help; Filename: {app}\\readme.txt; Components: CurrVersion_Main";
  RunTwoReleases(FileLines(TemplateBody({" [Icons]", tool, manual})),
                 FileLines(TemplateBody({" [Icons]", tool, help})));
  for (const std::string& name : SecondReleaseScripts()) {
    SCOPED_TRACE(name);
    bool hasSetup = false;
    const std::map<std::string, Strings> update = SectionsRead(Cache + name, {}, hasSetup);
    ASSERT_TRUE(hasSetup);
    const auto icons = update.find("icons");
    ASSERT_NE(icons, update.end());
    EXPECT_EQ(icons->second, (Strings{tool, help,
                                      "Name: {group}\\Help; Filename: {app}\\readme.txt; Components: "
                                      "UpdFrom_1_0_0_5_Main"}));
    const auto deletes = update.find("installdelete");
    ASSERT_NE(deletes, update.end());
    EXPECT_EQ(CountOf(deletes->second, "Name: {group}\\Manual.lnk; Type: files; Components: UpdFrom_1_0_0_5_Main"),
              1u)
        << testing::PrintToString(deletes->second);
  }
  const std::string manifest = Manifest("proj_1_0_0_5_to_1_1_0_7");
  EXPECT_NE(manifest.find("{group}\\Manual.lnk"), std::string::npos) << manifest;
}

// The run's components named in both branches of an #ifdef: every path
// reads the run's entry once, and no other entry of the name.
TEST_F(SetsmithPlacement, TheRunsComponentsInBothBranchesAreReplacedOnEveryPath) {
  const Strings components = {"[Components]",
                              "#ifdef Full",
                              "Name: CurrVersion_Main; Description: Everything; Types: StandardInstall",
                              "Name: UpdFrom_1_0_0_5_Main; Description: Old; Types: StandardInstall",
                              "#else",
                              "Name: currversion_main; Description: Core; Types: StandardInstall",
                              "#endif",
                              "Name: docs; Description: Docs; Types: StandardInstall",
                              ""};
  const std::string iss = FileLines(components + TemplateBody({}));
  RunTwoReleases(iss, iss);
  for (const std::string& name : SecondReleaseScripts()) {
    const bool update = name.find("_to_") != std::string::npos;
    for (const Strings& defined : NameCombinations({"Full"})) {
      SCOPED_TRACE(name + (defined.empty() ? "" : " with Full"));
      bool hasSetup = false;
      std::map<std::string, Strings> read = SectionsRead(Cache + name, defined, hasSetup);
      ASSERT_TRUE(hasSetup);
      Strings named;
      for (const std::string& line : read["components"])
        if (LowerCase(line).rfind("name: currversion_main;", 0) == 0 ||
            LowerCase(line).rfind("name: updfrom_1_0_0_5_main;", 0) == 0)
          named.push_back(line);
      Strings expected = {MainComponent()};
      if (update || name == "proj_1_1_0_7.iss") expected.push_back(UpdateComponent("1_0_0_5", "1.0.0.5"));
      EXPECT_EQ(named, expected);
      EXPECT_EQ(CountOf(read["components"], "Name: docs; Description: Docs; Types: StandardInstall"), 1u);
    }
  }
}

// A section the run adds for [Setup]'s level, where the guard's #define can
// change the condition and lines after its branch are read in a section:
// refused before anything is compiled, the cache as it was.
TEST_F(SetsmithPlacement, ASectionThatCanStandNowhereIsRefusedBeforeAnythingIsCompiled) {
  WriteProject({}, Vit("1", "0", "0", "5"),
               FileLines(Strings{"#ifndef PROJ_ISS", "#define PROJ_ISS"} + TemplateBody({}) +
                         Strings{"", "[Dirs]", "#endif", "Name: {app}\\data"}));
  ExpectRefusedAtLoad("Error! Can't add the section Components to " + Project +
                              "default.iss: the lines after the preprocessor's conditionals around the Setup section "
                              "open can change them, so it can stand only at the end of their branch, and line 29 "
                              "after that end would be read in the added section: Name: {app}\\data");
}

}  // namespace
}  // namespace kiln::setsmithtest
