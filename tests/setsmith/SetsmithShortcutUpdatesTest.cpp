// The installed Setsmith on three releases whose template drops shortcuts and
// registry values: every update (separate, cumulative, and the full
// install's update components) deletes the shortcut files and the values
// that the earlier release's installer made and the current one lacks, and
// nothing that the current one still makes.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "NameFixtures.h"
#include "SetsmithProgramFixture.h"

namespace kiln::setsmithtest {
namespace {

// One release of the template: its version, its [Icons] and [Registry]
// entries (no [Registry] section when there are none).
struct RTemplateRelease {
  Strings Version;
  Strings Icons;
  Strings Registry;

  std::string Fn() const { return Version[0] + "_" + Version[1] + "_" + Version[2] + "_" + Version[3]; }
};

constexpr char MAIN[] = "; Components: CurrVersion_Main";
constexpr char TOOL_KEY[] = "Root: HKCU; Subkey: Software\\Kiln\\Tool";

// The CR LF lines of a file.
Strings LinesOf(const std::string& text) {
  Strings lines;
  for (size_t at = 0; at < text.size();) {
    const size_t end = text.find("\r\n", at);
    lines.push_back(text.substr(at, end - at));
    at = end == std::string::npos ? text.size() : end + 2;
  }
  return lines;
}

// The indented lines of one component of a manifest.
Strings ComponentLines(const std::string& manifest, const std::string& component) {
  Strings lines;
  bool inside = false;
  for (const std::string& line : LinesOf(manifest)) {
    if (line.rfind("Component: ", 0) == 0)
      inside = line == "Component: " + component || line.rfind("Component: " + component + ";", 0) == 0;
    else if (inside && line.rfind("  ", 0) == 0)
      lines.push_back(line);
  }
  return lines;
}

// The shortcut files of a component's "Shortcut:" lines; a line that leaves
// the kind open gives both names.
std::set<std::string> ShortcutFiles(const Strings& lines) {
  std::set<std::string> files;
  for (const std::string& line : lines) {
    if (line.rfind("  Shortcut: ", 0) != 0) continue;
    std::string rest = line.substr(12);
    for (size_t or_ = rest.find(" or "); or_ != std::string::npos; or_ = rest.find(" or ")) {
      files.insert(rest.substr(0, or_));
      rest = rest.substr(or_ + 4);
    }
    files.insert(rest);
  }
  return files;
}

// The deleted files outside {app}: the shortcuts.
Strings ShortcutDeletions(const Strings& lines) {
  Strings deleted;
  for (const std::string& line : lines)
    if (line.rfind("  Delete files: ", 0) == 0 && line.rfind("  Delete files: {app}", 0) != 0)
      deleted.push_back(line.substr(16));
  return deleted;
}

std::string WithoutExtension(const std::string& file) { return file.substr(0, file.size() - 4); }

// The script's registry deletions of the component, as written.
Strings RegistryDeletions(const std::string& script, const std::string& component) {
  Strings lines;
  const std::string tail = "; Components: " + component;
  for (const std::string& line : LinesOf(script)) {
    if (line.size() > tail.size() && line.compare(line.size() - tail.size(), tail.size(), tail) == 0 &&
        (line.find("Flags: deletevalue") != std::string::npos || line.find("Flags: deletekey") != std::string::npos))
      lines.push_back(line);
  }
  return lines;
}

class SetsmithShortcutUpdates : public SetsmithProgram {
 protected:
  void SetUp() override {
    SetsmithProgram::SetUp();
    Program = test::InstalledProgram("Setsmith");
    CompilerEnvironment = {"KILN_ISCC_SHORTCUTS=1"};
    if (!test::SuiteName("{group}\\R\xC3\xA9sum\xC3\xA9", Resume))
      GTEST_SKIP() << "the ANSI code page of this run cannot hold the accented shortcut name";
  }

  // The template of a release: a define the run cannot see through, the
  // release's shortcuts and registry entries, and a [Code] function that
  // gives a shortcut's target at install time.
  static std::string TemplateOf(const RTemplateRelease& release) {
    std::string icons;
    for (const std::string& icon : release.Icons) icons += (icons.empty() ? "" : "\r\n") + icon;
    std::string iss = "#define SiteUrl \"https://example.com/kiln\"\r\n" + Template(icons);
    if (!release.Registry.empty())
      iss.insert(iss.find("[Code]"), FileLines(Strings{"[Registry]"} + release.Registry + Strings{""}));
    return iss + FileLines({"", "function GetTarget(Param: String): String;", "begin",
                            "  Result := ExpandConstant('{app}\\tool.exe');", "end;"});
  }

  // Builds each release with every kind of script taking every earlier one.
  void BuildAll() {
    for (size_t k = 0; k < Releases.size(); ++k) {
      const Strings& v = Releases[k].Version;
      SCOPED_TRACE("release " + Releases[k].Fn());
      WriteDistro({{"tool.exe", "MZ tool " + Releases[k].Fn()}});
      WriteProject(EveryScriptKind(), Vit(v[0], v[1], v[2], v[3]), TemplateOf(Releases[k]));
      TCapturedRun run = RunProject();
      ASSERT_EQ(run.ExitStatus, 0) << run.Output;
      ASSERT_NE(run.Output.find("\nDone."), std::string::npos) << run.Output;
    }
  }

  // The update from release J in release K's script of that base name: its
  // shortcut deletions and registry deletions as given, every shortcut file
  // that release J made and release K lacks among them, none that release K
  // makes unless the update makes it again, and only files of J's shortcuts.
  void ExpectUpdate(const std::string& baseName, size_t j, size_t k, const Strings& shortcuts,
                    const Strings& registry) {
    SCOPED_TRACE(baseName);
    const std::string component = "UpdFrom_" + Releases[j].Fn() + "_Main";
    const Strings lines = ComponentLines(Manifest(baseName), component);
    const Strings deleted = ShortcutDeletions(lines);
    EXPECT_EQ(deleted, shortcuts);
    const std::set<std::string> deletedSet(deleted.begin(), deleted.end());

    const std::set<std::string> earlier =
        ShortcutFiles(ComponentLines(Manifest("proj_" + Releases[j].Fn()), "CurrVersion_Main"));
    const std::set<std::string> current =
        ShortcutFiles(ComponentLines(Manifest("proj_" + Releases[k].Fn()), "CurrVersion_Main"));
    const std::set<std::string> madeAgain = ShortcutFiles(lines);
    std::set<std::string> earlierNames;
    for (const std::string& file : earlier) earlierNames.insert(WithoutExtension(file));
    for (const std::string& file : earlier) {
      if (!current.count(file)) {
        EXPECT_TRUE(deletedSet.count(file)) << "left behind: " << file;
      }
    }
    for (const std::string& file : deleted) {
      EXPECT_TRUE(earlierNames.count(WithoutExtension(file))) << "no shortcut of the earlier release: " << file;
      if (current.count(file)) {
        EXPECT_TRUE(madeAgain.count(file)) << "lost: " << file;
      }
    }
    EXPECT_EQ(RegistryDeletions(ReadFile(Cache + baseName + ".iss"), component), registry);
  }

  // Every script that holds the update from release J to release K.
  void ExpectUpdates(size_t j, size_t k, const Strings& shortcuts, const Strings& registry) {
    const std::string from = Releases[j].Fn(), to = Releases[k].Fn();
    ExpectUpdate("proj_" + from + "_to_" + to, j, k, shortcuts, registry);
    ExpectUpdate("proj_" + Releases[0].Fn() + "_to_" + to + "_CumulateUpdate", j, k, shortcuts, registry);
    ExpectUpdate("proj_" + to, j, k, shortcuts, registry);
  }

  std::string Resume;
  std::vector<RTemplateRelease> Releases;
};

// Release 1.1 drops a link and an Internet shortcut while others stay, and a
// registry value; release 2.0 drops every shortcut (an empty [Icons]) and
// every registry entry (no [Registry]).
TEST_F(SetsmithShortcutUpdates, UpdatesDeleteWhatTheTemplateDropped) {
  const std::string tool = std::string("Name: {group}\\Tool; Filename: {app}\\tool.exe") + MAIN;
  const std::string manual = std::string("Name: {group}\\Manual; Filename: {app}\\manual.pdf") + MAIN;
  const std::string home = std::string("Name: \"{group}\\Home page\"; Filename: \"https://example.com/\"") + MAIN;
  const std::string target = std::string("Name: {group}\\Target; Filename: {code:GetTarget}") + MAIN;
  const std::string site = std::string("Name: {group}\\Site; Filename: {#SiteUrl}") + MAIN;
  const std::string resume = "Name: \"" + Resume + "\"; Filename: \"{app}\\readme.txt\"" + MAIN;
  const std::string help = std::string("Name: {group}\\Help; Filename: {app}\\help.chm") + MAIN;
  const std::string path = std::string(TOOL_KEY) + "; ValueType: string; ValueName: Path; ValueData: {app}" + MAIN;
  const std::string old = std::string(TOOL_KEY) + "; ValueType: string; ValueName: Old; ValueData: x" + MAIN;
  const std::string channel = std::string(TOOL_KEY) + "; ValueType: string; ValueName: Channel; ValueData: beta" + MAIN;
  Releases = {{{"1", "0", "0", "0"}, {tool, manual, home, target, site, resume}, {path, old}},
              {{"1", "1", "0", "0"}, {tool, target, site, resume, help}, {path, channel}},
              {{"2", "0", "0", "0"}, {}, {}}};
  BuildAll();
  if (HasFatalFailure()) return;

  const std::string upd10 = "; Components: UpdFrom_1_0_0_0_Main";
  const std::string upd11 = "; Components: UpdFrom_1_1_0_0_Main";
  auto deleteValue = [](const std::string& name, const std::string& upd) {
    return std::string(TOOL_KEY) + "; ValueType: none; ValueName: " + name + "; Flags: deletevalue" + upd;
  };
  ExpectUpdates(0, 1, {"{group}\\Manual.lnk", "{group}\\Home page.url"}, {deleteValue("Old", upd10)});
  ExpectUpdates(0, 2,
                {"{group}\\Tool.lnk", "{group}\\Manual.lnk", "{group}\\Home page.url", "{group}\\Target.lnk",
                 "{group}\\Target.url", "{group}\\Site.lnk", "{group}\\Site.url", Resume + ".lnk"},
                {deleteValue("Path", upd10), deleteValue("Old", upd10)});
  ExpectUpdates(1, 2,
                {"{group}\\Tool.lnk", "{group}\\Target.lnk", "{group}\\Target.url", "{group}\\Site.lnk",
                 "{group}\\Site.url", Resume + ".lnk", "{group}\\Help.lnk"},
                {deleteValue("Path", upd11), deleteValue("Channel", upd11)});
  // The quoted names keep their quotes around the whole file name.
  const std::string script = ReadFile(Cache + "proj_1_0_0_0_to_1_1_0_0.iss");
  EXPECT_NE(script.find("\r\nName: \"{group}\\Home page.url\"; Type: files" + upd10 + "\r\n"), std::string::npos);
  // The copies of what release 1.1 added, for the update from 1.0.
  EXPECT_NE(script.find("\r\nName: {group}\\Help; Filename: {app}\\help.chm" + upd10 + "\r\n"), std::string::npos);
  EXPECT_NE(script.find("\r\n" + std::string(TOOL_KEY) + "; ValueType: string; ValueName: Channel; ValueData: beta" +
                        upd10 + "\r\n"),
            std::string::npos);
}

// Release 1.0 has two shortcuts of one name, for newer and for older Windows;
// release 1.1 keeps the first and drops the second, and points the manual's
// shortcut at another file. The kept shortcut's file stays (the update does
// not make it again); the manual's goes and is made again.
TEST_F(SetsmithShortcutUpdates, AFileThatAKeptShortcutMadeStays) {
  const std::string tool = std::string("Name: {group}\\Tool; Filename: {app}\\tool.exe; MinVersion: 0,6.1") + MAIN;
  const std::string oldTool =
      std::string("Name: \"{group}\\Tool\"; Filename: {app}\\tool-xp.exe; OnlyBelowVersion: 0,6.1") + MAIN;
  const std::string manual = std::string("Name: {group}\\Manual; Filename: {app}\\manual.pdf") + MAIN;
  const std::string newManual = std::string("Name: {group}\\Manual; Filename: {app}\\manual.html") + MAIN;
  Releases = {{{"1", "0", "0", "0"}, {tool, oldTool, manual}, {}}, {{"1", "1", "0", "0"}, {tool, newManual}, {}}};
  BuildAll();
  if (HasFatalFailure()) return;
  ExpectUpdates(0, 1, {"{group}\\Manual.lnk"}, {});
  const std::string script = ReadFile(Cache + "proj_1_0_0_0_to_1_1_0_0.iss");
  EXPECT_NE(script.find("\r\n" + newManual.substr(0, newManual.size() - std::string(MAIN).size()) +
                        "; Components: UpdFrom_1_0_0_0_Main\r\n"),
            std::string::npos)
      << script;
}

}  // namespace
}  // namespace kiln::setsmithtest
