// Setsmith's runs on a project with earlier versions in its versions cache:
// the update components, the selections of earlier versions, the separate and
// cumulative update scripts, and the cache options.
#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <string>

#include "ExtraFileUtilsLCL.h"
#include "FaultSupport.h"
#include "LCLAnIniFile.h"
#include "SetsmithProgramFixture.h"

namespace kiln::setsmithtest {
namespace {

using SetsmithSecondRun = SetsmithProgram;
using SetsmithSelection = SetsmithProgram;

// The last line of a run that made everything but some updates.
constexpr char UNMADE[] = "Error. Setsmithing finished, but the updates from these versions could not be made: ";
using SetsmithCache = SetsmithProgram;

constexpr char OLD_ICON[] = "Name: {group}\\Old tool; Filename: {app}\\oldtool.exe; Components: CurrVersion_Main";
constexpr char NEW_ICON[] = "Name: {group}\\Tool; Filename: {app}\\tool.exe; Components: CurrVersion_Main";
// The component that the expected scripts give to every entry copied for updating from 1.0.0.5. It
// is the cached version's dotted number with underscores, between "UpdFrom_" and "_Main".
constexpr char UPD[] = "UpdFrom_1_0_0_5_Main";

// Counts every match, overlapping ones too, because each search restarts one character after the
// last match and not after its end. For example, Count("aaa", "aa") is 2. The tests assert exact
// counts of 1u on pieces that begin with "\r\n" or "Function", and those cannot overlap
// themselves.
size_t Count(const std::string& text, const std::string& piece) {
  size_t count = 0;
  for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++count;
  return count;
}

// A plain substring test. The tests use it on whole script texts, so the pieces carry their CRLF
// line ends to pin a match to whole lines.
bool Has(const std::string& text, const std::string& piece) { return text.find(piece) != std::string::npos; }

// ---- Version 1, then version 2 with a changed distribution ---------------------------

class SetsmithTwoVersions : public SetsmithProgram {
 protected:
  // Version 1.0.0.5 built with every script kind switched on, then version 1.1.0.7
  // with readme.txt changed, old\ removed, sub\b.txt added and the shortcut renamed.
  void BuildBoth() {
    // The settings are set once and kept in Settings, so both versions are built with the same
    // options. "All" and "all" mix letter case because UpdVers is read without regard to case, as
    // the "ALL" and "aLl" cases below show.
    Settings.CreateFull_AllowUpdate = "1";
    Settings.CreateFull_UpdVers = "All";
    Settings.CreateSeparateUpds = "1";
    Settings.CreateSeparateUpds_UpdVers = "all";
    Settings.CreateCumulateUpdate = "1";
    Settings.CreateCumulateUpdate_UpdVers = "all";
    // The first version's template carries OLD_ICON. Its distribution gets old\gone.txt on top of
    // the project's files, so that the second version has a file and a folder to remove.
    WriteProject(Settings, Vit("1", "0", "0", "5"), Template(OLD_ICON));
    WriteDistro({{"old\\gone.txt", "gone"}});
    // The first run must succeed, since it leaves proj_1_0_0_5's file list and script in the
    // cache, and those are what the second run offers as the earlier version.
    TCapturedRun first = RunProject();
    ASSERT_EQ(first.ExitStatus, 0) << first.Output;

    WriteProject(Settings, Vit("1", "1", "0", "7"), Template(NEW_ICON));
    ASSERT_TRUE(DeleteDirectory(Distro + "old", false));
    WriteDistro({{"readme.txt", "Read me, version 2\r\n"}, {"sub\\b.txt", "new"}});
    // The log is deleted between the runs so that it holds only the second run's compiles, which
    // UpdateInstallsOnlyWhatChanged compares whole. The assertion also requires that the first run
    // wrote a log.
    ASSERT_TRUE(DeleteFile(Log));
    // Only stored here: each test checks Second's status and output itself.
    Second = RunProject();
  }

  // The separate and the cumulative update script differ only in their name.
  // The template's sections where they stand; the sections it lacks after
  // them, in the order the run adds them.
  static std::string UpdateScript(const std::string& outputBase) {
    // Both update scripts pass "true" as the third CodeLines argument and "false" as the fourth,
    // which the separate-script test reads back as NoFullInstall = true and NoUpdate = false. In
    // [Files], [InstallDelete] and the copied [Icons] line, only UPD entries are expected: the
    // changed readme.txt, the added sub\b.txt, and three deletions. In these scripts the added
    // [InstallDelete] comes right after [Components] and before an empty [Dirs].
    return FileLines(
        Strings{"; Test template"} + SetupLines("1.1.0.7", outputBase) +
        Strings{"", "[Types]", "Name: StandardInstall; Description: Standard", "", "[Icons]", NEW_ICON,
                "Name: {group}\\Tool; Filename: {app}\\tool.exe; Components: UpdFrom_1_0_0_5_Main", "", "[Code]"} +
        CodeLines("'proj'", "'1.1.0.7'", "true", "false", "'1.0.0.5'") + Strings{""} +
        UpdateFunction("1_0_0_5", "1.0.0.5") +
        Strings{"", "[Components]", MainComponent(), UpdateComponent("1_0_0_5", "1.0.0.5"), "",
                "[InstallDelete]", "Name: {group}\\Old tool.lnk; Type: files; Components: UpdFrom_1_0_0_5_Main",
                "Name: {app}\\old\\gone.txt; Type: files; Components: UpdFrom_1_0_0_5_Main",
                "Name: {app}\\old; Type: dirifempty; Components: UpdFrom_1_0_0_5_Main", "", "[Dirs]", "", "[Files]",
                FileEntry("readme.txt", "{app}\\", UPD), FileEntry("sub\\b.txt", "{app}\\sub\\", UPD)});
  }
  // The same update component block ends all three manifests. It installs only the two changed or
  // added files and deletes the renamed shortcut's .lnk and the removed file. It deletes the
  // removed folder only if it is empty.
  static Strings UpdateManifestLines() {
    return {"Component: UpdFrom_1_0_0_5_Main; Check: CheckUpdate_1_0_0_5",
            "  Install: readme.txt -> {app}\\",
            "  Install: sub\\b.txt -> {app}\\sub\\",
            "  Delete files: {group}\\Old tool.lnk",
            "  Delete files: {app}\\old\\gone.txt",
            "  Delete dirifempty: {app}\\old"};
  }

  // The project settings used by both runs of BuildBoth. A test could change them before calling
  // BuildBoth.
  SconfSettings Settings;
  // The second run's captured output and exit status, filled by BuildBoth.
  TCapturedRun Second;
};

TEST_F(SetsmithTwoVersions, SecondRunBuildsTheUpdatesFromTheCachedVersion) {
  BuildBoth();
  // The full pass prints the versions it adds and then compiles. The separate pass compiles with
  // no "Adding" lines, and the cumulative pass adds the same version again before its compile. All
  // four files are cached only after every compile.
  EXPECT_EQ(Second.Output,
            Lines(StartLines() + LoadLines() + ScanLines("proj_1_1_0_7.flist") + AddedLines({"1_0_0_5"}) +
                  CompileLines("proj_1_1_0_7.iss") + CompileLines("proj_1_0_0_5_to_1_1_0_7.iss") +
                  AddedLines({"1_0_0_5"}) + CompileLines("proj_1_0_0_5_to_1_1_0_7_CumulateUpdate.iss") +
                  CacheSavedLines({"proj_1_1_0_7.flist", "proj_1_1_0_7.iss", "proj_1_0_0_5_to_1_1_0_7.iss",
                                   "proj_1_0_0_5_to_1_1_0_7_CumulateUpdate.iss"}) +
                  Strings{"Done.", ""}));
  EXPECT_EQ(Second.ExitStatus, 0);

  // The separate and cumulative scripts are compared with one expected text, which differs only in
  // the output base name.
  EXPECT_EQ(ReadFile(Cache + "proj_1_0_0_5_to_1_1_0_7.iss"), UpdateScript("proj_1_0_0_5_to_1_1_0_7"));
  EXPECT_EQ(ReadFile(Cache + "proj_1_0_0_5_to_1_1_0_7_CumulateUpdate.iss"),
            UpdateScript("proj_1_0_0_5_to_1_1_0_7_CumulateUpdate"));

  // Every section stays where it stands in the template; the sections it
  // lacks come after its last one.
  const std::string main = "CurrVersion_Main";
  // In the full script the template's order holds as well, but the added sections come in another
  // order than in the update scripts: [Dirs] and [Files] first, with the update's two files after
  // the full install's four, and [InstallDelete] last. CodeLines gets "false", "false" here, so
  // this script offers both the full install and the update.
  EXPECT_EQ(ReadFile(Cache + "proj_1_1_0_7.iss"),
            FileLines(Strings{"; Test template"} + SetupLines("1.1.0.7", "proj_1_1_0_7") +
                      Strings{"", "[Types]", "Name: StandardInstall; Description: Standard", "", "[Icons]", NEW_ICON,
                              "Name: {group}\\Tool; Filename: {app}\\tool.exe; Components: UpdFrom_1_0_0_5_Main", "",
                              "[Code]"} +
                      CodeLines("'proj'", "'1.1.0.7'", "false", "false", "'1.0.0.5'") + Strings{""} +
                      UpdateFunction("1_0_0_5", "1.0.0.5") +
                      Strings{"", "[Components]", MainComponent(), UpdateComponent("1_0_0_5", "1.0.0.5"), "",
                              "[Dirs]", "Name: {app}\\sub; Components: CurrVersion_Main", "", "[Files]",
                              FileEntry("readme.txt", "{app}\\", main), FileEntry("sub\\a.bin", "{app}\\sub\\", main),
                              FileEntry("sub\\b.txt", "{app}\\sub\\", main), FileEntry("tool.exe", "{app}\\", main),
                              FileEntry("readme.txt", "{app}\\", UPD), FileEntry("sub\\b.txt", "{app}\\sub\\", UPD),
                              "", "[InstallDelete]",
                              "Name: {group}\\Old tool.lnk; Type: files; Components: UpdFrom_1_0_0_5_Main",
                              "Name: {app}\\old\\gone.txt; Type: files; Components: UpdFrom_1_0_0_5_Main",
                              "Name: {app}\\old; Type: dirifempty; Components: UpdFrom_1_0_0_5_Main"}));
}

// Each script's manifest is compared whole, so an extra installed or deleted entry would show up
// as a difference.
TEST_F(SetsmithTwoVersions, UpdateInstallsOnlyWhatChanged) {
  BuildBoth();
  ASSERT_EQ(Second.ExitStatus, 0) << Second.Output;
  // The full install's component is defined, for the template's entries that
  // name it, and brings nothing of its own.
  EXPECT_EQ(Manifest("proj_1_0_0_5_to_1_1_0_7"),
            FileLines(ManifestSetupLines("1.1.0.7", "proj_1_0_0_5_to_1_1_0_7") +
                      Strings{ManifestScriptLine("proj_1_0_0_5_to_1_1_0_7.iss"), InstallerLine("proj_1_0_0_5_to_1_1_0_7"),
                              "Component: CurrVersion_Main; Check: CheckDoNewInstall"} +
                      UpdateManifestLines()));
  EXPECT_EQ(Manifest("proj_1_0_0_5_to_1_1_0_7_CumulateUpdate"),
            FileLines(ManifestSetupLines("1.1.0.7", "proj_1_0_0_5_to_1_1_0_7_CumulateUpdate") +
                      Strings{ManifestScriptLine("proj_1_0_0_5_to_1_1_0_7_CumulateUpdate.iss"), InstallerLine("proj_1_0_0_5_to_1_1_0_7_CumulateUpdate"),
                              "Component: CurrVersion_Main; Check: CheckDoNewInstall"} +
                      UpdateManifestLines()));
  // Only the full install's manifest lists the {app}\sub folder and all four distribution files
  // under CurrVersion_Main. The update block after them is the same one the update-only manifests
  // end with.
  EXPECT_EQ(Manifest("proj_1_1_0_7"),
            FileLines(ManifestSetupLines("1.1.0.7", "proj_1_1_0_7") + Strings{ManifestScriptLine("proj_1_1_0_7.iss"), InstallerLine("proj_1_1_0_7"),
                              "Component: CurrVersion_Main; Check: CheckDoNewInstall", "  Dir: {app}\\sub",
                              "  Install: readme.txt -> {app}\\", "  Install: sub\\a.bin -> {app}\\sub\\",
                              "  Install: sub\\b.txt -> {app}\\sub\\", "  Install: tool.exe -> {app}\\"} +
                      UpdateManifestLines()));
  // Each script compiled beside the template, in its folder, with the
  // template's folder on the include path, in the order of the passes.
  EXPECT_EQ(ReadFile(Log), FileLines(CompileLog("proj_1_1_0_7.iss") + CompileLog("proj_1_0_0_5_to_1_1_0_7.iss") +
                                     CompileLog("proj_1_0_0_5_to_1_1_0_7_CumulateUpdate.iss")));
}

// The template with a [Registry] section in front of [Code].
std::string TemplateWithRegistry(const Strings& entries) {
  // The section and a blank line go in front of the first "[Code]". If Template() has no "[Code]",
  // find returns npos and std::string::insert throws std::out_of_range.
  std::string iss = Template();
  iss.insert(iss.find("[Code]"), FileLines(Strings{"[Registry]"} + entries + Strings{""}));
  return iss;
}

// Registry entries of version 1.0.0.5 and 1.1.0.7: a value whose data changed
// (its key written in other letters now), a value renamed, a key removed with
// its value, and a key kept with one of its two values removed.
TEST_F(SetsmithSecondRun, UpdatesLeaveTheRegistryAsTheFullInstallWould) {
  // The tool key is written in other letters in the current version (SOFTWARE against Software).
  // The expected output deletes neither that key nor its Path value, so registry keys are matched
  // without regard to letter case.
  const std::string main = "; Components: CurrVersion_Main";
  const std::string tool = "Root: HKCU; Subkey: Software\\Kiln\\Tool";
  const std::string kept = "Root: HKCU; Subkey: Software\\Kiln\\Kept";
  const std::string gone = "Root: HKCU; Subkey: Software\\Kiln\\Gone";
  const Strings earlier = {tool + "; ValueType: string; ValueName: Path; ValueData: {app}" + main,
                           tool + "; ValueType: string; ValueName: OldName; ValueData: x" + main,
                           gone + "; Flags: uninsdeletekey" + main,
                           gone + "; ValueType: string; ValueName: V; ValueData: 1" + main,
                           kept + "; Flags: uninsdeletekey" + main,
                           kept + "; ValueType: dword; ValueName: A; ValueData: 1" + main,
                           kept + "; ValueType: dword; ValueName: B; ValueData: 2" + main};
  const std::string toolNow = "Root: HKCU; Subkey: SOFTWARE\\Kiln\\Tool";
  const Strings current = {toolNow + "; ValueType: string; ValueName: Path; ValueData: {app}\\bin" + main,
                           tool + "; ValueType: string; ValueName: NewName; ValueData: x" + main,
                           kept + "; Flags: uninsdeletekeyifempty" + main,
                           kept + "; ValueType: dword; ValueName: A; ValueData: 1" + main};
  // Both the full script and the separate update are built, and the loop below expects the same
  // [Registry] section in each.
  SconfSettings settings;
  settings.CreateFull_UpdVers = "all";
  settings.CreateSeparateUpds = "1";
  settings.CreateSeparateUpds_UpdVers = "all";
  WriteProject(settings, Vit("1", "0", "0", "5"), TemplateWithRegistry(earlier));
  TCapturedRun first = RunProject();
  ASSERT_EQ(first.ExitStatus, 0) << first.Output;
  WriteProject(settings, Vit("1", "1", "0", "7"), TemplateWithRegistry(current));
  TCapturedRun second = RunProject();
  ASSERT_EQ(second.ExitStatus, 0) << second.Output;

  // The suffix that marks the entries copied into the update component.
  const std::string upd = std::string("; Components: ") + UPD;
  // The template's entries, the copies of the changed ones, and deletions of
  // only what is really gone: the renamed value, the removed key and its
  // value, and the removed value of the kept key.
  const std::string expected =
      FileLines({current[0], current[1], current[2], current[3],
                 toolNow + "; ValueType: string; ValueName: Path; ValueData: {app}\\bin" + upd,
                 tool + "; ValueType: string; ValueName: NewName; ValueData: x" + upd,
                 kept + "; Flags: uninsdeletekeyifempty" + upd,
                 tool + "; ValueType: none; ValueName: OldName; Flags: deletevalue" + upd,
                 gone + "; Flags: deletekey" + upd,
                 gone + "; ValueType: none; ValueName: V; Flags: deletevalue" + upd,
                 kept + "; ValueType: none; ValueName: B; Flags: deletevalue" + upd});
  // Each script is loaded and only its raw [Registry] section is compared. SCOPED_TRACE names the
  // script whose section differs.
  for (const std::string script : {"proj_1_1_0_7.iss", "proj_1_0_0_5_to_1_1_0_7.iss"}) {
    SCOPED_TRACE(script);
    TAnIniFile iss;
    ASSERT_TRUE(iss.Load(Cache + script));
    EXPECT_EQ(iss.ReadRawSection("Registry"), expected);
  }
}

// The first run has CreateFull off, so it caches the file list without a script. That incomplete
// version must not be offered for updates.
TEST_F(SetsmithSecondRun, VersionBuiltWithoutFullInstallIsNeverOffered) {
  SconfSettings settings;
  settings.CreateFull_UpdVers = "all";
  WriteProject(settings);
  TCapturedRun first = RunProject({"--CreateFull=0"});
  // The cache holds nothing yet, so the first run's output includes the creation lines that the
  // later runs lack.
  EXPECT_EQ(first.Output, Lines(StartLines() + LoadLines() + CreatedLines() + ScanLines() +
                                CacheSavedLines({"proj_1_0_0_5.flist"}) + Strings{"Done.", ""}));
  // There is no .iss beside the cached file list.
  EXPECT_FALSE(FileExists(Cache + "proj_1_0_0_5.iss"));

  WriteProject(settings, Vit("1", "0", "0", "6"));
  // This run's AddedLines is empty, and its script names no UpdFrom_ component at all.
  TCapturedRun second = RunProject();
  // The earlier file list matches the pattern, so the cache is not called empty.
  EXPECT_EQ(second.Output, Lines(StartLines() + LoadLines() + ScanLines("proj_1_0_0_6.flist") +
                                 AddedLines({}) + CompileLines("proj_1_0_0_6.iss") +
                                 CacheSavedLines({"proj_1_0_0_6.flist", "proj_1_0_0_6.iss"}) + Strings{"Done.", ""}));
  EXPECT_FALSE(Has(ReadFile(Cache + "proj_1_0_0_6.iss"), "UpdFrom_"));
}

// ---- Selections among five cached versions -------------------------------------------

// Five earlier versions, oldest first. Their file names come from the file
// system in another order (1_0_0_0 before 1_0_0_0b, 1_10 before 1_2).
const Strings FIVE = {"0_9_0_0", "1_0_0_0b", "1_0_0_0", "1_2_0_0rc1", "1_10_0_0"};
const Strings FIVE_DOTTED = {"0.9.0.0", "1.0.0.0", "1.0.0.0", "1.2.0.0", "1.10.0.0"};

class SetsmithFiveVersions : public SetsmithProgram {
 protected:
  void SetUp() override {
    SetsmithProgram::SetUp();
    WriteProject({}, Vit("2", "0", "0", "0"));
    SeedCache(FIVE);
    ASSERT_TRUE(ForceDirectories(Output));
  }
  // The versions FIVE[From..] and their UpdateFrom text.
  static Strings Newest(size_t from) { return Strings(FIVE.begin() + static_cast<long>(from), FIVE.end()); }
  static std::string UpdateFromOf(size_t from) {
    std::string text;
    for (size_t i = from; i < FIVE.size(); ++i) text += (text.empty() ? "" : ";") + FIVE_DOTTED[i];
    return "'" + text + "'";
  }
};

TEST_F(SetsmithFiveVersions, UpdVersSelectsTheNewestVersions) {
  struct Case {
    std::string updVers;
    // The index in FIVE of the oldest selected version, so the selection is FIVE[from..4].
    size_t from;  // the oldest selected, or 5 for none
  };
  const std::vector<Case> cases = {
      {"0", 5},          {"2", 3},           {"7", 0},           {"all", 0},         {"ALL", 0},
      {"aLl", 0},        {"", 0},            {"-1", 0},          {"abc", 0},         {"from:", 0},
      {"From:x.y", 0},   {"From:1.0.0.0", 2}, {"FROM:1.0.0.0", 2}, {"fRoM:1.0.0.0b", 1}, {"from:3.0.0.0", 5},
      {"from:0.1.0.0", 0}, {"99999999999", 0}, {"0005", 0},       {"2147483647", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("UpdVers \"" + c.updVers + "\"");
    TCapturedRun run = RunProject({"--CreateFull_UpdVers=" + c.updVers});
    EXPECT_EQ(run.Output, Lines(StartLines() + LoadLines() + ScanLines("proj_2_0_0_0.flist") +
                                AddedLines(Newest(c.from)) + CompileLines("proj_2_0_0_0.iss") + FullInstallSavedLines("2_0_0_0") +
                                Strings{"Done.", ""}));
    EXPECT_EQ(run.ExitStatus, 0);
    const std::string script = ReadFile(Cache + "proj_2_0_0_0.iss");
    // With no version selected, UpdateFrom is the empty script string ''.
    EXPECT_TRUE(Has(script, "\r\n  UpdateFrom = " + (c.from == 5 ? "''" : UpdateFromOf(c.from)) + ";\r\n"))
        << script;
  }
}

TEST_F(SetsmithFiveVersions, VersionsDifferingOnlyInStatusShareOneComponent) {
  TCapturedRun run = RunProject({"--CreateFull_UpdVers=all"});
  ASSERT_EQ(run.ExitStatus, 0) << run.Output;
  const std::string script = ReadFile(Cache + "proj_2_0_0_0.iss");
  EXPECT_EQ(Count(script, "\r\nName: UpdFrom_1_0_0_0_Main;"), 1u);
  EXPECT_EQ(Count(script, "Function CheckUpdate_1_0_0_0()"), 1u);
  // The later of the two (the release) wrote the component last.
  EXPECT_TRUE(Has(script, UpdateComponent("1_0_0_0", "1.0.0.0")));
  // The rc1 status is dropped from the component name here as well, so the name is
  // UpdFrom_1_2_0_0_Main.
  for (const std::string fn : {"0_9_0_0", "1_2_0_0", "1_10_0_0"})
    EXPECT_EQ(Count(script, "\r\nName: UpdFrom_" + fn + "_Main;"), 1u) << fn;
}

TEST_F(SetsmithFiveVersions, SeparateScriptsOldestFirstAndCumulativeNamedAfterTheOldest) {
  // With the full install off, only the two newest versions get separate scripts, and one
  // cumulative script covers both.
  TCapturedRun run = RunProject({"--CreateFull=0", "--CreateSeparateUpds=1", "--CreateSeparateUpds_UpdVers=2",
                                 "--CreateCumulateUpdate=1", "--CreateCumulateUpdate_UpdVers=2"});
  // The separate scripts are compiled oldest first in version order, 1.2 before 1.10, even though
  // the file system lists 1_10 first. Script names keep the rc1 suffix. The cumulative script is
  // named after the oldest version it covers.
  EXPECT_EQ(run.Output,
            Lines(StartLines() + LoadLines() + ScanLines("proj_2_0_0_0.flist") +
                  CompileLines("proj_1_2_0_0rc1_to_2_0_0_0.iss") + CompileLines("proj_1_10_0_0_to_2_0_0_0.iss") +
                  AddedLines(Newest(3)) + CompileLines("proj_1_2_0_0rc1_to_2_0_0_0_CumulateUpdate.iss") +
                  CacheSavedLines({"proj_2_0_0_0.flist", "proj_1_2_0_0rc1_to_2_0_0_0.iss",
                                   "proj_1_10_0_0_to_2_0_0_0.iss", "proj_1_2_0_0rc1_to_2_0_0_0_CumulateUpdate.iss"}) +
                  Strings{"Done.", ""}));
  EXPECT_EQ(run.ExitStatus, 0);

  const std::string newer = ReadFile(Cache + "proj_1_10_0_0_to_2_0_0_0.iss");
  EXPECT_TRUE(Has(newer, "\r\n" + UpdateComponent("1_10_0_0", "1.10.0.0") + "\r\n"));
  EXPECT_TRUE(Has(newer, "Function CheckUpdate_1_10_0_0() : boolean;"));
  EXPECT_TRUE(Has(newer, "\r\n  UpdateFrom = '1.10.0.0';\r\n"));
  EXPECT_TRUE(Has(newer, "\r\nOutputBaseFilename=proj_1_10_0_0_to_2_0_0_0\r\n"));
  // The update-only script turns off the full install and keeps the update.
  EXPECT_TRUE(Has(newer, "\r\n  NoFullInstall = true;\r\n  NoUpdate = false;\r\n"));
  EXPECT_FALSE(Has(newer, "1_2_0_0")) << "nothing of the other version";
  EXPECT_TRUE(Has(newer, "\r\n[Components]\r\n" + MainComponent() + "\r\n"))
      << "the full install's component, which the template's shortcut names";
  // Lines ending in "Components: CurrVersion_Main; Flags:" would be the full install's [Files]
  // entries, as FileEntry writes them.
  EXPECT_FALSE(Has(newer, "Components: CurrVersion_Main; Flags:")) << "none of the full install's files";

  const std::string older = ReadFile(Cache + "proj_1_2_0_0rc1_to_2_0_0_0.iss");
  // The rc1 script's UpdateFrom drops the status, and it mentions nothing of the other version.
  EXPECT_TRUE(Has(older, "\r\n  UpdateFrom = '1.2.0.0';\r\n"));
  EXPECT_FALSE(Has(older, "1_10_0_0"));

  const std::string cumulative = ReadFile(Cache + "proj_1_2_0_0rc1_to_2_0_0_0_CumulateUpdate.iss");
  EXPECT_TRUE(Has(cumulative, "\r\n  UpdateFrom = '1.2.0.0;1.10.0.0';\r\n"));
  EXPECT_TRUE(Has(cumulative, "\r\nOutputBaseFilename=proj_1_2_0_0rc1_to_2_0_0_0_CumulateUpdate\r\n"));
  EXPECT_TRUE(Has(cumulative, UpdateComponent("1_2_0_0", "1.2.0.0rc1")));
  EXPECT_TRUE(Has(cumulative, UpdateComponent("1_10_0_0", "1.10.0.0")));
  // With CreateFull=0 no full script reaches the cache.
  EXPECT_FALSE(FileExists(Cache + "proj_2_0_0_0.iss"));
}

TEST_F(SetsmithFiveVersions, FailedSeparateCompileStopsTheRun) {
  // According to the expected output, the compile of the script whose name contains this match is
  // refused with status 5. "_1_0_0_0_to_" does not match the beta's "_1_0_0_0b_to_", so the first
  // two separate scripts compile and the third is refused.
  CompilerExit = 5;
  CompilerFailMatch = "_1_0_0_0_to_";  // the third separate script, not the beta's
  TCapturedRun run = RunProject({"--CreateFull=0", "--CreateSeparateUpds=1", "--CreateSeparateUpds_UpdVers=all",
                                 "--CreateCumulateUpdate=1", "--CreateCumulateUpdate_UpdVers=all"});
  const std::string failed = Compiled("proj_1_0_0_0_to_2_0_0_0.iss");
  // Everything made so far is discarded, including the two scripts that compiled, and the run
  // stops at once.
  EXPECT_EQ(run.Output,
            Lines(StartLines() + LoadLines() + ScanLines("proj_2_0_0_0.flist") +
                  CompileLines("proj_0_9_0_0_to_2_0_0_0.iss") + CompileLines("proj_1_0_0_0b_to_2_0_0_0.iss") +
                  RefusedCompileLines("proj_1_0_0_0_to_2_0_0_0.iss", "5") +
                  DiscardedLines({"proj_2_0_0_0.flist", "proj_0_9_0_0_to_2_0_0_0.iss", "proj_1_0_0_0b_to_2_0_0_0.iss",
                                  "proj_1_0_0_0_to_2_0_0_0.iss"}) +
                  Strings{"Error. Setsmithing stopped.", ""}));
  EXPECT_EQ(run.ExitStatus, 1) << "an update without its installer fails the run";
  // The newer separate scripts and the cumulative pass are not reached after the refusal.
  EXPECT_FALSE(FileExists(Cache + "proj_1_2_0_0rc1_to_2_0_0_0.iss")) << "the newer ones are not tried";
  EXPECT_FALSE(FileExists(Cache + "proj_0_9_0_0_to_2_0_0_0_CumulateUpdate.iss")) << "nor the cumulative one";
  // The failed run cached nothing of its version, not even the scripts that
  // compiled; the script the compiler refused stays beside the template for
  // the user, alone.
  for (const std::string name : {"proj_2_0_0_0.flist", "proj_0_9_0_0_to_2_0_0_0.iss", "proj_1_0_0_0b_to_2_0_0_0.iss",
                                 "proj_1_0_0_0_to_2_0_0_0.iss", "proj_0_9_0_0_to_2_0_0_0.new.iss",
                                 "proj_1_0_0_0_to_2_0_0_0.new.iss", "proj_2_0_0_0.new.flist"})
    EXPECT_FALSE(FileExists(Cache + name)) << name;
  // The refused script is kept beside the template with its content, and it is the only compiled
  // file left there.
  EXPECT_TRUE(Has(ReadFile(failed), "\r\n  UpdateFrom = '1.0.0.0';\r\n"));
  EXPECT_EQ(CompiledLeftovers(), Strings{ExtractFileName(failed)});
}

TEST_F(SetsmithFiveVersions, FailedFullInstallCompileStopsTheRun) {
  // The match is the full script's compile-time name ending in ".setsmith-run.iss".
  // CreateFull_UpdVers=0 makes the full pass add no versions.
  CompilerExit = 3;
  CompilerFailMatch = "proj_2_0_0_0.setsmith-run.iss";
  TCapturedRun run = RunProject({"--CreateFull_UpdVers=0", "--CreateSeparateUpds=1",
                                 "--CreateSeparateUpds_UpdVers=all", "--CreateCumulateUpdate=1",
                                 "--CreateCumulateUpdate_UpdVers=all"});
  // The full install is compiled first. When it is refused the run stops, so the separate and
  // cumulative passes make nothing.
  EXPECT_EQ(run.Output,
            Lines(StartLines() + LoadLines() + ScanLines("proj_2_0_0_0.flist") + AddedLines({}) +
                  RefusedCompileLines("proj_2_0_0_0.iss", "3") +
                  DiscardedLines({"proj_2_0_0_0.flist", "proj_2_0_0_0.iss"}) +
                  Strings{"Error. Setsmithing stopped.", ""}));
  EXPECT_EQ(run.ExitStatus, 1);
  EXPECT_FALSE(FileExists(Cache + "proj_0_9_0_0_to_2_0_0_0.iss"));
}

// ---- What the cache offers --------------------------------------------------------------

TEST_F(SetsmithSelection, OnlyCompleteOlderVersionsOfThisProjectAreOffered) {
  WriteProject({}, Vit("2", "0", "0", "0"));
  SeedCache({"1_0_0_0", "3_0_0_0", "2_0_0_0a"});                    // older, newer, older (alpha)
  WriteFile(Cache + "proj_1_5_0_0.flist", RootOnlyFlist());            // its script is missing
  SeedCache({"extra_1_0_0_0"});                                        // another project, proj_extra
  ASSERT_TRUE(ForceDirectories(Cache + "proj_1_1_0_0.flist"));         // a folder
  WriteFile(Cache + "proj_1_1_0_0.iss", Template());
  ASSERT_TRUE(ForceDirectories(Output));
  TCapturedRun run = RunProject({"--CreateFull_UpdVers=all"});
  // The versions are listed oldest first, and none of the incomplete or foreign entries cause an
  // error line.
  EXPECT_EQ(run.Output, Lines(StartLines() + LoadLines() + ScanLines("proj_2_0_0_0.flist") +
                              AddedLines({"1_0_0_0", "2_0_0_0a"}) + CompileLines("proj_2_0_0_0.iss") + FullInstallSavedLines("2_0_0_0") +
                              Strings{"Done.", ""}));
}

// Cache files whose names differ from the names the version's lookups use
// only in letter case: offered where file names ignore case (and then loaded),
// left out where they do not, so a listed version is always one that loads.
TEST_F(SetsmithSelection, CacheSearchAndLookupsFollowOneCaseRule) {
  WriteProject({}, Vit("2", "0", "0", "0"));
  // The lower-case names the version lookups use are proj_1_0_0_0 and proj_1_1_0_0rc1. Each pair
  // here differs from them only in letter case.
  for (const std::string base : {"PROJ_1_0_0_0", "proj_1_1_0_0RC1"}) {
    WriteFile(Cache + base + ".flist", RootOnlyFlist());
    WriteFile(Cache + base + ".iss", Template());
  }
  ASSERT_TRUE(ForceDirectories(Output));
  TCapturedRun run = RunProject({"--CreateFull_UpdVers=all"});
  // The file system is probed, and the expected list follows from the result: both versions where
  // names ignore case, none where they do not.
  const Strings offered =
      test::NamesDifferingInCaseAreOneFile(Cache) ? Strings{"1_0_0_0", "1_1_0_0RC1"} : Strings{};
  EXPECT_EQ(run.Output, Lines(StartLines() + LoadLines() + ScanLines("proj_2_0_0_0.flist") +
                              AddedLines(offered) + CompileLines("proj_2_0_0_0.iss") + FullInstallSavedLines("2_0_0_0") + Strings{"Done.", ""}));
  EXPECT_EQ(run.ExitStatus, 0);
}

// The full install is still compiled, but it updates none of the selected
// versions: the run names them and caches nothing of its version.
TEST_F(SetsmithSelection, NameWithALeadingZeroStopsTheLoopAtItsMissingScript) {
  WriteProject({}, Vit("2", "0", "0", "0"));
  // 1_02_0_0 is selected under its cached name, but its script is looked up as proj_1_2_0_0.iss,
  // which does not exist. So adding stops there, after 1_0_0_1, and 1_5_0_0 is never tried.
  SeedCache({"1_0_0_1", "1_02_0_0", "1_5_0_0"});
  ASSERT_TRUE(ForceDirectories(Output));
  // A snapshot of names and contents, which must be unchanged after the failed run.
  const auto before = test::FolderContents(Cache);
  TCapturedRun run = RunProject({"--CreateFull_UpdVers=all"});
  // The final error names every selected version, including 1_0_0_1, which had been added. Each is
  // marked as missing from the full install.
  EXPECT_EQ(run.Output, Lines(StartLines() + LoadLines() + ScanLines("proj_2_0_0_0.flist") +
                              Strings{"Adding updates:", "         1_0_0_1",
                                      "Error! Can't load file " + Cache + "proj_1_2_0_0.iss"} +
                              CompileLines("proj_2_0_0_0.iss") + DiscardedLines({"proj_2_0_0_0.flist", "proj_2_0_0_0.iss"}) +
                              Strings{UNMADE + std::string("1_0_0_1 (full install), 1_02_0_0 (full install), 1_5_0_0 (full install)"), ""}));
  EXPECT_EQ(run.ExitStatus, 1);
  EXPECT_EQ(test::FolderContents(Cache), before);
  // The failing version's component and function stay; the newer one is not tried.
  const std::string manifest = Manifest("proj_2_0_0_0");
  // The manifest still carries the component and check that were written for 1_2_0_0 before its
  // script failed to load.
  EXPECT_TRUE(Has(manifest, "Component: UpdFrom_1_2_0_0_Main; Check: CheckUpdate_1_2_0_0\r\n")) << manifest;
  EXPECT_FALSE(Has(manifest, "1_5_0_0"));
}

TEST_F(SetsmithSelection, UnreadableEarlierFileListIsReported) {
  WriteProject({}, Vit("2", "0", "0", "0"));
  SeedCache({"1_0_0_0"});
  // The cached file list's format name is not the file-list format, so comparing it with this
  // version's staged .new list fails.
  WriteFile(Cache + "proj_1_0_0_0.flist", FileLines({"[Main]", "FormatName=Other"}));
  ASSERT_TRUE(ForceDirectories(Output));
  TCapturedRun run = RunProject({"--CreateFull_UpdVers=all"});
  // The comparison failure does not stop the full compile, but the compiled script and the file
  // list are discarded, and the exit status is 1.
  EXPECT_EQ(run.Output, Lines(StartLines() + LoadLines() + ScanLines("proj_2_0_0_0.flist") +
                              Strings{"Adding updates:", "Error! Can't compare flists " + Cache +
                                                             "proj_1_0_0_0.flist and " + Cache +
                                                             "proj_2_0_0_0.new.flist"} +
                              CompileLines("proj_2_0_0_0.iss") + DiscardedLines({"proj_2_0_0_0.flist", "proj_2_0_0_0.iss"}) +
                              Strings{UNMADE + std::string("1_0_0_0 (full install)"), ""}));
  EXPECT_EQ(run.ExitStatus, 1);
}

// Two cached versions, the older with a file list that cannot be read (a
// damaged line, another format): every pass goes on with what it can make,
// the separate update from the newer version is made, and the run ends
// naming the versions whose updates some script lacks, with exit status 1.
// Nothing of the version reaches the cache.
TEST_F(SetsmithSelection, DamagedEarlierFileListLeavesTheOtherScriptsMadeAndFailsTheRun) {
  // The first damage gives a size value that is not a number. The second gives a file list whose
  // format name is a settings format.
  const std::vector<std::pair<std::string, std::string>> damages = {
      {"a damaged line", FileLines({"[Main]", "FormatName=FileList", "FormatVersion=2", "PathsAreAbsolute=0",
                                    "AddSize=1", "AddCRC32=1", "FilesNum=2", "UseGroups=0", "UsedGroups=", "",
                                    "[Files]", "File: .\\; Type: Dir"}) +
                                    "File: .\\readme.txt; Type: File; Size: 12a; CRC32: 00000001"},
      {"another format", FileLines({"[Main]", "FormatName=Sconf", "FormatVersion=2"})}};
  // The project's kiln folder and the output folder are removed, so each damage runs on a freshly
  // seeded cache.
  for (const auto& [what, flist] : damages) {
    SCOPED_TRACE(what);
    DeleteDirectory(Project + "kiln", false);
    DeleteDirectory(Output, false);
    WriteProject(EveryScriptKind(), Vit("2", "0", "0", "0"));
    SeedCache({"1_0_0_0", "1_5_0_0"});
    WriteFile(Cache + "proj_1_0_0_0.flist", flist);
    ASSERT_TRUE(ForceDirectories(Output));
    const auto before = test::FolderContents(Cache);
    TCapturedRun run = RunProject();
    const std::string compareError = "Error! Can't compare flists " + Cache + "proj_1_0_0_0.flist and " + Cache +
                                     "proj_2_0_0_0.new.flist";
    // Each pass adds versions oldest first and stops at the first failure. So the full pass never
    // reaches 1_5_0_0, and the cumulative script is not made. The separate pass treats each
    // version alone: 1_0_0_0 fails, and 1_5_0_0's update still compiles.
    EXPECT_EQ(run.Output, Lines(StartLines() + LoadLines() + ScanLines("proj_2_0_0_0.flist") +
                                Strings{"Adding updates:", compareError} + CompileLines("proj_2_0_0_0.iss") +
                                Strings{compareError} + CompileLines("proj_1_5_0_0_to_2_0_0_0.iss") +
                                Strings{"Adding updates:", compareError,
                                        "Cumulative update is not made - not every selected version could be added."} +
                                DiscardedLines({"proj_2_0_0_0.flist", "proj_2_0_0_0.iss", "proj_1_5_0_0_to_2_0_0_0.iss"}) +
                                Strings{UNMADE + std::string("1_0_0_0 (full install, separate update, cumulative "
                                                             "update), 1_5_0_0 (full install, cumulative update)"),
                                        ""}));
    EXPECT_EQ(run.ExitStatus, 1);
    EXPECT_EQ(test::FolderContents(Cache), before);
    // Only the two scripts that compiled left manifests in Output, though neither reached the
    // cache.
    EXPECT_EQ(test::FolderNames(Output),
              (Strings{"proj_1_5_0_0_to_2_0_0_0.manifest.txt", "proj_2_0_0_0.manifest.txt"}));
  }
}

// ---- Cache options -------------------------------------------------------------------------

TEST_F(SetsmithCache, NoCacheWriteKeepsNothingButWhatWasThere) {
  // The short and long forms must behave the same, and each starts from an empty project folder.
  for (const std::string option : {"-n", "--nocachewrite"}) {
    SCOPED_TRACE(option);
    DeleteDirectory(Project + "kiln", false);
    DeleteDirectory(Output, false);
    WriteProject();
    TCapturedRun run = RunProject({option});
    // Nothing is cached: the cache is only searched, and the script is compiled under the no-cache
    // compile lines.
    EXPECT_EQ(run.Output,
              Lines(StartLines() + LoadLines() + CreatedLines() +
                    Strings{"Creating distributive file list...", "Can't find any version in directory " + Cache} +
                    AddedLines({}) + NoCacheCompileLines("proj_1_0_0_5.iss") + Strings{"Done.", ""}));
    EXPECT_EQ(run.ExitStatus, 0);
    // Even the cache folder the run searched stays empty, and no compiled script is left beside
    // the template.
    EXPECT_TRUE(test::FolderNames(Cache).empty());
    EXPECT_EQ(CompiledLeftovers(), Strings{});
    EXPECT_FALSE(FileExists(Cache + "proj_1_0_0_5.flist"));
    EXPECT_TRUE(FileExists(Output + "proj_1_0_0_5.manifest.txt")) << "the script was compiled";
  }
}

TEST_F(SetsmithCache, NoCacheWriteStillUsesTheCachedVersionsAndDeletesEveryScriptThatCompiled) {
  // SaveToCache is turned on, but -n must override it.
  SconfSettings settings;
  settings.SaveToCache = "1";
  settings.CreateSeparateUpds = "1";
  settings.CreateSeparateUpds_UpdVers = "all";
  WriteProject(settings, Vit("2", "0", "0", "0"));
  SeedCache({"1_0_0_0"});
  ASSERT_TRUE(ForceDirectories(Output));
  CompilerExit = 4;
  // Every update script, whose name contains "_to_", is refused with status 4.
  CompilerFailMatch = "_to_";
  const std::map<std::string, std::string> before = test::FolderContents(Cache);
  TCapturedRun run = RunProject({"-n"});
  const std::string full = Compiled("proj_2_0_0_0.iss");
  const std::string update = Compiled("proj_1_0_0_0_to_2_0_0_0.iss");
  // Under -n the run prints no scan lines and no discard lines, since nothing staged needs
  // removing.
  EXPECT_EQ(run.Output,
            Lines(StartLines() + LoadLines() + Strings{"Creating distributive file list..."} +
                  AddedLines({}) + NoCacheCompileLines("proj_2_0_0_0.iss") +
                  RefusedCompileLines("proj_1_0_0_0_to_2_0_0_0.iss", "4", /*noCacheWrite=*/true) +
                  Strings{"Error. Setsmithing stopped.", ""}));
  EXPECT_EQ(run.ExitStatus, 1);
  EXPECT_EQ(test::FolderContents(Cache), before);
  // The full script that compiled is deleted from beside the template. The refused update script
  // stays.
  EXPECT_FALSE(FileExists(full));
  EXPECT_TRUE(Has(ReadFile(update), "\r\n  UpdateFrom = '1.0.0.0';\r\n")) << "the refused script stays, as its line says";
  EXPECT_FALSE(FileExists(Cache + "proj_2_0_0_0.flist"));
  EXPECT_FALSE(DirectoryExists(Cache + "proj_2_0_0_0")) << "SaveToCache is ignored";
}

// A -n run of a version that is cached already, with every kind of script:
// each script is compiled beside the template, and the cache ends as it was,
// byte for byte, but for the script an earlier -n run of a release that
// compiled in the cache kept there, which goes as that run's leftover.
TEST_F(SetsmithCache, NoCacheWriteOverACachedVersionLeavesTheCacheAsItWas) {
  WriteProject(EveryScriptKind());
  SeedCache({"1_0_0_1"});
  ASSERT_TRUE(ForceDirectories(Output));
  TCapturedRun cached = RunProject();
  ASSERT_EQ(cached.ExitStatus, 0) << cached.Output;
  const std::map<std::string, std::string> before = test::FolderContents(Cache);
  // A script that an earlier -n run kept after its compile failed.
  const std::string kept = Cache + "proj_1_0_0_5.nocachewrite.iss";
  WriteFile(kept, "left over");

  WriteDistro({{"readme.txt", "Read me again\r\n"}});
  ASSERT_TRUE(DeleteDirectory(Output, false));
  TCapturedRun run = RunProject({"-n"});
  // Each kind of script is still built, with its update from 1_0_0_1, and compiled outside the
  // cache.
  EXPECT_EQ(run.Output,
            Lines(StartLines() + LoadLines() + Strings{"Created directory " + Output, "Deleted file " + kept} +
                  Strings{"Creating distributive file list..."} + AddedLines({"1_0_0_1"}) +
                  NoCacheCompileLines("proj_1_0_0_5.iss") + NoCacheCompileLines("proj_1_0_0_1_to_1_0_0_5.iss") +
                  AddedLines({"1_0_0_1"}) + NoCacheCompileLines("proj_1_0_0_1_to_1_0_0_5_CumulateUpdate.iss") +
                  Strings{"Done.", ""}));
  EXPECT_EQ(run.ExitStatus, 0);
  EXPECT_EQ(test::FolderContents(Cache), before);
  EXPECT_EQ(CompiledLeftovers(), Strings{});
  // The installers are built from the scripts as the cache names them.
  for (const std::string name : {"proj_1_0_0_5", "proj_1_0_0_1_to_1_0_0_5", "proj_1_0_0_1_to_1_0_0_5_CumulateUpdate"})
    EXPECT_TRUE(FileExists(Output + name + ".manifest.txt")) << name;
}

TEST_F(SetsmithCache, NoCacheWriteNamesTheScannedFolderWhenAComparisonFails) {
  WriteProject({}, Vit("2", "0", "0", "0"));
  SeedCache({"1_0_0_0"});
  // A cached list with an unknown format, so the comparison fails.
  WriteFile(Cache + "proj_1_0_0_0.flist", FileLines({"[Main]", "FormatName=Other"}));
  ASSERT_TRUE(ForceDirectories(Output));
  TCapturedRun run = RunProject({"--CreateFull_UpdVers=all", "-n"});
  // With -n there is no staged list in the cache, so the error names the scanned distribution
  // folder instead.
  EXPECT_EQ(run.Output, Lines(StartLines() + LoadLines() + Strings{"Creating distributive file list..."} +
                              Strings{"Adding updates:", "Error! Can't compare flists " + Cache +
                                                             "proj_1_0_0_0.flist and the file list of directory " +
                                                             Distro} +
                              NoCacheCompileLines("proj_2_0_0_0.iss") +
                              Strings{UNMADE + std::string("1_0_0_0 (full install)"), ""}));
  EXPECT_EQ(run.ExitStatus, 1);
}

TEST_F(SetsmithCache, SaveToCacheCopiesTheDistributionIntoANewFolder) {
  SconfSettings settings;
  settings.SaveToCache = "1";
  WriteProject(settings);
  // The copy is staged as copy.new before the compile and renamed into place only after the
  // compile succeeds.
  TCapturedRun run = RunProject();
  const std::string copy = Cache + "proj_1_0_0_5";
  // Made beside its place, put there when the run has made everything.
  EXPECT_EQ(run.Output, Lines(StartLines() + LoadLines() + CreatedLines() + ScanLines() +
                              Strings{"Saving files cache to " + copy + ".new", "Done."} + AddedLines({}) +
                              CompileLines("proj_1_0_0_5.iss") + Strings{"Saving files cache to " + copy, "Done."} +
                              FullInstallSavedLines() + Strings{"Done.", ""}));
  // The staged folder is gone after the rename, and the copy holds the distribution's files byte
  // for byte, binary ones included.
  EXPECT_FALSE(DirectoryExists(copy + ".new"));
  EXPECT_EQ(ReadFile(copy + "\\readme.txt"), "Read me\r\n");
  EXPECT_EQ(ReadFile(copy + "\\sub\\a.bin"), std::string("\0\1\2", 3));
  EXPECT_EQ(ReadFile(copy + "\\tool.exe"), "MZ tool");
}

TEST_F(SetsmithCache, SaveToCacheEmptiesAnExistingFolderFirst) {
  SconfSettings settings;
  settings.SaveToCache = "1";
  WriteProject(settings);
  const std::string copy = Cache + "proj_1_0_0_5";
  // A file in an existing copy of this version, which the run must not carry over.
  WriteFile(copy + "\\stale\\old.txt", "stale");
  ASSERT_TRUE(ForceDirectories(Output));
  TCapturedRun run = RunProject();
  // The old copy is removed only after the compile, just before the staged copy takes its place.
  EXPECT_EQ(run.Output, Lines(StartLines() + LoadLines() + ScanLines() +
                              Strings{"Saving files cache to " + copy + ".new", "Done."} + AddedLines({}) +
                              CompileLines("proj_1_0_0_5.iss") +
                              Strings{"Removing old files cache from " + copy, "Done.",
                                      "Saving files cache to " + copy, "Done."} +
                              FullInstallSavedLines() + Strings{"Done.", ""}));
  EXPECT_FALSE(DirectoryExists(copy + "\\stale"));
  EXPECT_EQ(ReadFile(copy + "\\readme.txt"), "Read me\r\n");
  // The cache holds only the copy, the file list and the script.
  EXPECT_EQ(test::FolderNames(Cache), (Strings{"proj_1_0_0_5", "proj_1_0_0_5.flist", "proj_1_0_0_5.iss"}))
      << "neither the earlier copy nor the staged one is left";
}

// A file where the copy's folder belongs: the copy cannot take its place, and
// the run, which has compiled its script by then, caches nothing.
TEST_F(SetsmithCache, SaveToCacheThatCannotPutTheCopyInPlaceFailsTheRun) {
  SconfSettings settings;
  settings.SaveToCache = "1";
  WriteProject(settings);
  const std::string copy = Cache + "proj_1_0_0_5";
  // A plain file with the copy's folder name blocks the rename.
  WriteFile(copy, "in the way");
  ASSERT_TRUE(ForceDirectories(Output));
  TCapturedRun run = RunProject();
  // The discard lines name the staged copy as well as the file list and script, and the cache
  // keeps only the blocking file, unchanged.
  EXPECT_EQ(run.Output, Lines(StartLines() + LoadLines() + ScanLines() +
                              Strings{"Saving files cache to " + copy + ".new", "Done."} + AddedLines({}) +
                              CompileLines("proj_1_0_0_5.iss") +
                              Strings{"Saving files cache to " + copy, "Error! Can't save files cache to " + copy} +
                              DiscardedLines({"proj_1_0_0_5.flist", "proj_1_0_0_5.iss"}, "proj_1_0_0_5") +
                              Strings{"Error. Setsmithing stopped.", ""}));
  EXPECT_EQ(run.ExitStatus, 1);
  EXPECT_EQ(test::FolderContents(Cache), (std::map<std::string, std::string>{{"proj_1_0_0_5", "in the way"}}));
}

// ---- The sample project ------------------------------------------------------------------

TEST_F(SetsmithCache, SampleProjectBuildsAnUpdateOfItsChangedFile) {
  const std::string sample = Root / "kilnsample\\";
  // The example project is copied into the test root, so the runs write their cache and installers
  // there.
  ASSERT_TRUE(CopyDirectory(test::SourceDir() + "examples\\kilnsample", sample, true, true));
  // The version Stampwell would stamp from the working version (no Subversion).
  ASSERT_TRUE(CopyFile(sample + "kilnsample_dev.vit", sample + "kilnsample.vit"));
  TCapturedRun first = Run({"--filepath=kilnsample.sconf"}, sample);
  ASSERT_EQ(first.ExitStatus, 0) << first.Output;

  WriteFile(sample + "distro\\readme.txt", "Kiln Sample 1.1\r\n");
  WriteFile(sample + "kilnsample.vit", Vit("1", "1", "0", "0"));
  TCapturedRun second = Run({"--filepath=kilnsample.sconf"}, sample);
  ASSERT_EQ(second.ExitStatus, 0) << second.Output;
  // The update manifest installs only the changed readme.txt under the update component. Its
  // CurrVersion_Main component lists no files.
  EXPECT_EQ(ReadFile(sample + "installers\\kilnsample_1_0_0_0_to_1_1_0_0.manifest.txt"),
            FileLines({"Setup: AppName=Kiln Sample", "Setup: AppVerName=kilnsample 1.1.0.0",
                       "Setup: AppPublisher=Tolvane Group", "Setup: DefaultDirName={pf}\\Kiln Sample",
                       "Setup: DefaultGroupName=Kiln Sample", "Setup: OutputDir=..\\installers",
                       "Setup: SourceDir=.\\distro\\", "Setup: OutputBaseFilename=kilnsample_1_0_0_0_to_1_1_0_0",
                       "Setup: VersionInfoVersion=1.1.0.0", "Setup: VersionInfoTextVersion=kilnsample 1.1.0.0",
                       "Setup: VersionInfoDescription=kilnsample 1.1.0.0", "Setup: Compression=lzma",
                       "Setup: SolidCompression=yes", "Script: kilnsample_1_0_0_0_to_1_1_0_0.setsmith-run.iss",
                       "Installer: " + sample + "installers\\kilnsample_1_0_0_0_to_1_1_0_0.exe", "Component: AlwaysInstall",
                       "Component: CurrVersion_Main; Check: CheckDoNewInstall", "Component: UpdFrom_1_0_0_0_Main; Check: CheckUpdate_1_0_0_0",
                       "  Install: readme.txt -> {app}\\"}));
  EXPECT_TRUE(FileExists(sample + "installers\\kilnsample_1_0_0_0_to_1_1_0_0_CumulateUpdate.manifest.txt"));
  EXPECT_TRUE(FileExists(sample + "installers\\kilnsample_1_1_0_0.manifest.txt"));
  // The cache's script reads the distribution from the cache.
  EXPECT_NE(ReadFile(sample + "kiln\\iss_cache\\kilnsample_1_0_0_0_to_1_1_0_0.iss").find("\r\nSourceDir=..\\..\\distro\r\n"),
            std::string::npos);
}

}  // namespace
}  // namespace kiln::setsmithtest
