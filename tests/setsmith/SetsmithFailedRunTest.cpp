// The installed Setsmith on runs that fail part-way, as a user meets them: a
// script the compiler refuses stays where the error line says until the next
// run of the version removes it; a cached file list that cannot be read makes
// the updates that need it fail with lines that name what was not made; and
// what a run killed half-way left in the versions cache goes with the next
// run of that version.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "FaultSupport.h"
#include "SetsmithProgramFixture.h"

namespace kiln::setsmithtest {
namespace {

using Contents = std::map<std::string, std::string>;

constexpr char UNMADE[] = "Error. Setsmithing finished, but the updates from these versions could not be made: ";
constexpr char CUMULATIVE_NOT_MADE[] = "Cumulative update is not made - not every selected version could be added.";

class SetsmithFailedRun : public SetsmithProgram {
 protected:
  void SetUp() override {
    SetsmithProgram::SetUp();
    Program = test::InstalledProgram("Setsmith");
  }
  // The names in the cache that no whole run leaves: staged, set aside, or
  // compiled there without cache writes by earlier releases.
  Strings LeftoverNames() const {
    Strings names;
    for (const std::string& name : test::FolderNames(Cache))
      if (name.find(".new") != std::string::npos || name.find(".old") != std::string::npos ||
          name.find(".nocachewrite") != std::string::npos)
        names.push_back(name);
    return names;
  }
  // Every file or folder a line of Run names as saved, or as the script to
  // compile by hand, is there after the run, unless a later line names it
  // deleted (and then it is gone).
  static void ExpectNamedFilesAreThere(const TCapturedRun& run) {
    Strings lines;
    for (size_t at = 0, end; at < run.Output.size(); at = end + 1) {
      end = std::min(run.Output.find('\n', at), run.Output.size());
      std::string line = run.Output.substr(at, end - at);
      if (line.ends_with('\r')) line.pop_back();
      lines.push_back(line);
    }
    const auto namedLater = [&](size_t from, const std::string& line) {
      return std::find(lines.begin() + from, lines.end(), line) != lines.end();
    };
    size_t named = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
      const std::string& line = lines[i];
      std::string file;
      std::string folder;
      if (line.starts_with("Saved file ")) file = line.substr(11);
      // A copy is saved when its line is followed by "Done.".
      if (line.starts_with("Saving files cache to ") && i + 1 < lines.size() && lines[i + 1] == "Done.")
        folder = line.substr(22);
      // The script to compile by hand stays, whatever follows.
      const size_t kept = line.find("Try to compile ");
      const size_t manually = line.rfind(" manually");
      if (kept != std::string::npos && manually != std::string::npos && manually > kept) {
        const std::string script = line.substr(kept + 15, manually - kept - 15);
        ++named;
        EXPECT_TRUE(FileExists(script)) << "kept: " << script;
        EXPECT_FALSE(namedLater(i + 1, "Deleted file " + script)) << "kept: " << script;
      }
      if (!file.empty()) {
        ++named;
        if (namedLater(i + 1, "Deleted file " + file))
          EXPECT_FALSE(FileExists(file)) << "named deleted: " << file;
        else
          EXPECT_TRUE(FileExists(file)) << "named on line " << i + 1 << ": " << file << "\n" << run.Output;
      }
      if (!folder.empty()) {
        ++named;
        if (namedLater(i + 1, "Deleted folder " + folder))
          EXPECT_FALSE(DirectoryExists(folder)) << "named deleted: " << folder;
        else
          EXPECT_TRUE(DirectoryExists(folder)) << "named on line " << i + 1 << ": " << folder << "\n" << run.Output;
      }
    }
    EXPECT_GT(named, 0u) << "a failed run of the fixture names what it saved\n" << run.Output;
  }
  static std::string DamagedFlist() {
    return FileLines({"[Main]", "FormatName=FileList", "FormatVersion=2", "PathsAreAbsolute=0", "AddSize=1",
                      "AddCRC32=1", "FilesNum=2", "UseGroups=0", "UsedGroups=", "", "[Files]",
                      "File: .\\; Type: Dir"}) +
           "File: .\\readme.txt; Type: File; Size: 12a; CRC32: 00000001";
  }
};

// Version 1.0.0.5 is cached with all three scripts (the full install, the
// separate and the cumulative update from 1.0.0.1); rebuilt from a changed
// distribution, the second script fails to compile.
TEST_F(SetsmithFailedRun, RefusedScriptStaysUntilTheNextRunOfTheVersion) {
  struct RCase {
    std::string What;
    Strings FailedRunArgs;
    Strings NextRunArgs;
  };
  const std::vector<RCase> cases = {{"writing the cache", {}, {}},
                                    {"-n, then -n again", {"-n"}, {"-n"}},
                                    {"-n, then writing the cache", {"--nocachewrite"}, {}}};
  for (const RCase& c : cases) {
    SCOPED_TRACE(c.What);
    DeleteDirectory(Project + "kiln", false);
    DeleteDirectory(Output, false);
    WriteDistro({{"readme.txt", "Read me\r\n"}});
    WriteProject(EveryScriptKind());
    SeedCache({"1_0_0_1"});
    CompilerExit = 0;
    TCapturedRun cached = RunProject();
    ASSERT_EQ(cached.ExitStatus, 0) << cached.Output;
    const Contents before = test::FolderContents(Cache);

    WriteDistro({{"readme.txt", "Read me, once more\r\n"}});
    ASSERT_TRUE(DeleteDirectory(Output, true));
    CompilerExit = 5;
    CompilerFailMatch = "proj_1_0_0_1_to_1_0_0_5.";
    const bool noCacheWrite = !c.FailedRunArgs.empty();
    const std::string full = "proj_1_0_0_5.iss";
    const std::string update = "proj_1_0_0_1_to_1_0_0_5.iss";
    const std::string refused = Compiled(update);
    TCapturedRun failed = RunProject(c.FailedRunArgs);
    Strings lines = StartLines() + LoadLines() + Strings{"Creating distributive file list..."};
    if (!noCacheWrite) lines.push_back("Saved file " + Cache + "proj_1_0_0_5.new.flist");
    lines = lines + AddedLines({"1_0_0_1"}) + (noCacheWrite ? NoCacheCompileLines(full) : CompileLines(full)) +
            RefusedCompileLines(update, "5", noCacheWrite);
    // What was staged in the cache goes; the refused script stays beside the template.
    if (!noCacheWrite) lines = lines + DiscardedLines({"proj_1_0_0_5.flist", full, update});
    EXPECT_EQ(failed.Output, Lines(lines + Strings{"Error. Setsmithing stopped.", ""}));
    EXPECT_EQ(failed.ExitStatus, 1);
    ExpectNamedFilesAreThere(failed);

    // The script the line names is there to compile by hand, and reads the
    // distribution from the template's folder; every cached version is as
    // it was.
    const std::string script = ReadFile(refused);
    EXPECT_NE(script.find("\r\n  UpdateFrom = '1.0.0.1';\r\n"), std::string::npos) << script;
    EXPECT_NE(script.find("\r\nOutputBaseFilename=proj_1_0_0_1_to_1_0_0_5\r\n"), std::string::npos) << script;
    EXPECT_NE(script.find("\r\nSourceDir=.\\distro\\\r\n"), std::string::npos) << script;
    EXPECT_EQ(CompiledLeftovers(), Strings{ExtractFileName(refused)});
    EXPECT_EQ(test::FolderContents(Cache), before);
    EXPECT_EQ(test::FolderNames(Output), (Strings{"proj_1_0_0_5.manifest.txt"}));

    // The next run of the version removes it first and builds everything.
    CompilerExit = 0;
    TCapturedRun next = RunProject(c.NextRunArgs);
    EXPECT_EQ(next.ExitStatus, 0) << next.Output;
    EXPECT_TRUE(next.Output.starts_with(
        Lines(StartLines() + LoadLines() + Strings{"Deleted file " + refused, "Creating distributive file list..."})))
        << next.Output;
    EXPECT_EQ(LeftoverNames(), Strings{});
    EXPECT_EQ(CompiledLeftovers(), Strings{});
    if (c.NextRunArgs.empty()) {
      EXPECT_NE(ReadFile(Cache + "proj_1_0_0_5.flist"), before.at("proj_1_0_0_5.flist")) << "the new list is cached";
    } else {
      EXPECT_EQ(test::FolderContents(Cache), before);
    }
  }
}

// Version 1.0.0.5 is cached whole (every kind of script from 1.0.0.1 and a
// copy of its distribution); rebuilt from a changed distribution, the run
// fails in each way it can: what its lines name as saved or kept is there
// afterwards or named deleted later, a refused script is never named deleted,
// and the cache's versions are as they were.
TEST_F(SetsmithFailedRun, EveryWayOutNamesOnlyWhatIsThere) {
  struct RCase {
    std::string What;
    std::string FailMatch;  // the script the compiler refuses
    Strings ReadOnly;       // cached files that cannot be replaced
    std::function<void()> Prepare;
    int ExitStatus = 1;
  };
  const std::vector<RCase> cases = {
      {"the full install is refused", "proj_1_0_0_5.setsmith-run.iss", {}, {}},
      {"a separate update is refused", "proj_1_0_0_1_to_1_0_0_5.setsmith-run.iss", {}, {}},
      {"the cumulative update is refused", "_CumulateUpdate.setsmith-run.iss", {}, {}},
      {"the cached file list is read-only", "", {"proj_1_0_0_5.flist"}, {}},
      {"the last cached script is read-only", "", {"proj_1_0_0_1_to_1_0_0_5_CumulateUpdate.iss"}, {}},
      {"a file takes the copy's name", "", {},
       [this] {
         ASSERT_TRUE(DeleteDirectory(Cache + "proj_1_0_0_5", false));
         WriteFile(Cache + "proj_1_0_0_5", "in the way");
       }},
      {"the template's [Code] refuses an edit", "", {},
       [this] {
         const std::string iss = Template();
         WriteFile(Project + "default.iss", iss.substr(0, iss.find("[Code]")));
       }},
      {"the compiler cannot be started", "", {}, [this] {
         ASSERT_TRUE(DeleteFile(Iscc));
         WriteFile(Iscc, "not a program");
       },
       217},
  };
  SconfSettings settings = EveryScriptKind();
  settings.SaveToCache = "1";
  for (const RCase& c : cases) {
    SCOPED_TRACE(c.What);
    DeleteDirectory(Project + "kiln", false);
    DeleteDirectory(Output, false);
    ASSERT_TRUE(CopyFile(test::BuiltProgram("tests/setsmith/IsccStandIn"), Iscc));
    WriteDistro({{"readme.txt", "Read me\r\n"}});
    WriteProject(settings);
    SeedCache({"1_0_0_1"});
    CompilerExit = 0;
    CompilerFailMatch.clear();
    TCapturedRun cached = RunProject();
    ASSERT_EQ(cached.ExitStatus, 0) << cached.Output;

    WriteDistro({{"readme.txt", "Read me, once more\r\n"}});
    test::ReadOnlyFiles readOnly;
    for (const std::string& name : c.ReadOnly) readOnly.Add(Cache + name);
    if (c.Prepare) c.Prepare();
    if (!c.FailMatch.empty()) {
      CompilerExit = 2;
      CompilerFailMatch = c.FailMatch;
    }
    const Contents before = test::FolderContents(Cache);
    TCapturedRun failed = RunProject();
    EXPECT_EQ(failed.ExitStatus, c.ExitStatus) << failed.Output;
    ExpectNamedFilesAreThere(failed);
    EXPECT_EQ(test::FolderContents(Cache), before);
    // The refused script alone stays beside the template.
    EXPECT_EQ(CompiledLeftovers().size(), c.FailMatch.empty() ? 0u : 1u);
    for (const std::string& name : CompiledLeftovers()) DeleteFile(TemplateFolder + name);
  }
}

// Two cached versions, the older with a file list that cannot be read: the
// separate update from it and every cumulative update that selects it cannot
// be made; the run makes the rest and names, for each version, the updates
// that could not take it. The cache stays as it was.
TEST_F(SetsmithFailedRun, UpdatesFromAnUnreadableCachedList) {
  struct RCase {
    std::string What;
    std::string SeparateVers;
    std::string CumulativeVers;
    Strings Lines;  // after the scan
    Strings Installers;
  };
  const std::string compareError = "Error! Can't compare flists " + Cache + "proj_1_0_0_0.flist and " + Cache +
                                   "proj_2_0_0_0.new.flist";
  const Strings separateFromNewer = CompileLines("proj_1_5_0_0_to_2_0_0_0.iss");
  const std::vector<RCase> cases = {
      {"both updates take both versions", "all", "all",
       Strings{compareError} + separateFromNewer +
           Strings{"Adding updates:", compareError, CUMULATIVE_NOT_MADE} +
           DiscardedLines({"proj_2_0_0_0.flist", "proj_1_5_0_0_to_2_0_0_0.iss"}) +
           Strings{UNMADE + std::string("1_0_0_0 (separate update, cumulative update), 1_5_0_0 (cumulative update)")},
       {"proj_1_5_0_0_to_2_0_0_0.manifest.txt"}},
      {"the cumulative update takes the readable one", "all", "1",
       Strings{compareError} + separateFromNewer + AddedLines({"1_5_0_0"}) +
           CompileLines("proj_1_5_0_0_to_2_0_0_0_CumulateUpdate.iss") +
           DiscardedLines({"proj_2_0_0_0.flist", "proj_1_5_0_0_to_2_0_0_0.iss",
                           "proj_1_5_0_0_to_2_0_0_0_CumulateUpdate.iss"}) +
           Strings{UNMADE + std::string("1_0_0_0 (separate update)")},
       {"proj_1_5_0_0_to_2_0_0_0.manifest.txt", "proj_1_5_0_0_to_2_0_0_0_CumulateUpdate.manifest.txt"}},
      {"the separate updates take the readable one", "1", "all",
       separateFromNewer + Strings{"Adding updates:", compareError, CUMULATIVE_NOT_MADE} +
           DiscardedLines({"proj_2_0_0_0.flist", "proj_1_5_0_0_to_2_0_0_0.iss"}) +
           Strings{UNMADE + std::string("1_0_0_0 (cumulative update), 1_5_0_0 (cumulative update)")},
       {"proj_1_5_0_0_to_2_0_0_0.manifest.txt"}},
  };
  for (const RCase& c : cases) {
    SCOPED_TRACE(c.What);
    DeleteDirectory(Project + "kiln", false);
    DeleteDirectory(Output, false);
    SconfSettings settings;
    settings.CreateFull = "0";
    settings.CreateSeparateUpds = "1";
    settings.CreateSeparateUpds_UpdVers = c.SeparateVers;
    settings.CreateCumulateUpdate = "1";
    settings.CreateCumulateUpdate_UpdVers = c.CumulativeVers;
    WriteProject(settings, Vit("2", "0", "0", "0"));
    SeedCache({"1_0_0_0", "1_5_0_0"});
    WriteFile(Cache + "proj_1_0_0_0.flist", DamagedFlist());
    ASSERT_TRUE(ForceDirectories(Output));
    const Contents before = test::FolderContents(Cache);
    TCapturedRun run = RunProject();
    EXPECT_EQ(run.Output, Lines(StartLines() + LoadLines() + ScanLines("proj_2_0_0_0.flist") + c.Lines + Strings{""}));
    EXPECT_EQ(run.ExitStatus, 1);
    ExpectNamedFilesAreThere(run);
    EXPECT_EQ(test::FolderContents(Cache), before);
    EXPECT_EQ(test::FolderNames(Output), c.Installers);
  }
}

// What a run of 1.0.0.5 left when it was ended between setting the cached copy
// of its distribution aside and putting the new copy in its place, beside what
// earlier such runs left: the next run of the version sets the copy back, then
// removes every leftover of the version, saying so, and builds it whole.
// Leftovers of another version and files of another project stay.
TEST_F(SetsmithFailedRun, NextRunRemovesWhatAKilledRunLeft) {
  SconfSettings settings = EveryScriptKind();
  settings.SaveToCache = "1";
  WriteProject(settings);
  SeedCache({"1_0_0_1"});
  TCapturedRun cached = RunProject();
  ASSERT_EQ(cached.ExitStatus, 0) << cached.Output;
  const Contents whole = test::FolderContents(Cache);

  // The killed run: its copy went aside as .old2 (an earlier killed run's
  // copy holds .old), its new copy and scripts are staged.
  const std::string copy = Cache + "proj_1_0_0_5";
  WriteFile(copy + ".old\\readme.txt", "an earlier build");
  ASSERT_TRUE(RenameFile(copy, copy + ".old2"));
  WriteFile(copy + ".new\\readme.txt", "Read me, half\r\n");
  const Strings staged = {"proj_1_0_0_5.new.flist", "proj_1_0_0_5.new.iss", "proj_1_0_0_1_to_1_0_0_5.new.iss",
                          "proj_1_0_0_1_to_1_0_0_5_CumulateUpdate.new.iss", "proj_1_0_0_5.nocachewrite.iss",
                          "proj_1_0_0_1_to_1_0_0_5.nocachewrite2.iss"};
  for (const std::string& name : staged) WriteFile(Cache + name, "staged");
  const Strings others = {"proj_1_0_0_1.new.flist", "proj_1_0_0_1_to_1_0_0_4.new.iss", "proj_1_0_0_55.new.iss",
                          "proj_extra_1_0_0_5.new.iss", "proj_1_0_0_5.older.iss"};
  for (const std::string& name : others) WriteFile(Cache + name, "another's");
  // Refused scripts beside the template, and files there of other names.
  const Strings compiled = {"proj_1_0_0_1_to_1_0_0_5_CumulateUpdate.setsmith-run3.iss", "proj_1_0_0_5.setsmith-run.iss"};
  for (const std::string& name : compiled) WriteFile(TemplateFolder + name, "refused");
  const Strings users = {"proj_1_0_0_4.setsmith-run.iss", "proj_1_0_0_5.setsmith-run.txt", "proj_1_0_0_5.new.iss",
                         "proj_1_0_0_5.iss", "other_1_0_0_5.setsmith-run.iss"};
  for (const std::string& name : users) WriteFile(TemplateFolder + name, "the user's");

  TCapturedRun next = RunProject();
  // In the listing's order (upper-cased names), before the run stages its own.
  const Strings removed = {"Deleted file " + Cache + "proj_1_0_0_1_to_1_0_0_5.new.iss",
                           "Deleted file " + Cache + "proj_1_0_0_1_to_1_0_0_5.nocachewrite2.iss",
                           "Deleted file " + Cache + "proj_1_0_0_1_to_1_0_0_5_CumulateUpdate.new.iss",
                           "Deleted folder " + copy + ".new",
                           "Deleted file " + Cache + "proj_1_0_0_5.new.flist",
                           "Deleted file " + Cache + "proj_1_0_0_5.new.iss",
                           "Deleted file " + Cache + "proj_1_0_0_5.nocachewrite.iss",
                           "Deleted folder " + copy + ".old",
                           "Deleted file " + TemplateFolder + compiled[0],
                           "Deleted file " + TemplateFolder + compiled[1]};
  EXPECT_TRUE(next.Output.starts_with(
      Lines(StartLines() + LoadLines() + Strings{"Set back the old files cache " + copy + " from " + copy + ".old2"} +
            removed + Strings{"Creating distributive file list..."})))
      << next.Output;
  EXPECT_EQ(next.ExitStatus, 0) << next.Output;

  Contents now = test::FolderContents(Cache);
  for (const std::string& name : others) EXPECT_EQ(now[name], "another's") << name;
  for (const std::string& name : others) now.erase(name);
  EXPECT_EQ(now, whole);
  for (const std::string& name : compiled) EXPECT_FALSE(FileExists(TemplateFolder + name)) << name;
  for (const std::string& name : users) EXPECT_EQ(ReadFile(TemplateFolder + name), "the user's") << name;
}

// The versions a later run offers never include a leftover: a staged list
// and a kept script read as no version.
TEST_F(SetsmithFailedRun, LeftoversOfAVersionAreNotOffered) {
  WriteProject({}, Vit("2", "0", "0", "0"));
  SeedCache({"1_0_0_0"});
  for (const std::string base : {"proj_1_5_0_0.new", "proj_1_5_0_0.old"}) {
    WriteFile(Cache + base + ".flist", RootOnlyFlist());
    WriteFile(Cache + base + ".iss", Template());
  }
  ASSERT_TRUE(ForceDirectories(Output));
  TCapturedRun run = RunProject({"--CreateFull_UpdVers=all"});
  EXPECT_EQ(run.Output, Lines(StartLines() + LoadLines() + ScanLines("proj_2_0_0_0.flist") + AddedLines({"1_0_0_0"}) +
                              CompileLines("proj_2_0_0_0.iss") + FullInstallSavedLines("2_0_0_0") +
                              Strings{"Done.", ""}));
  EXPECT_EQ(run.ExitStatus, 0);
}

}  // namespace
}  // namespace kiln::setsmithtest
