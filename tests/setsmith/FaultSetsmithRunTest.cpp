// Setsmith meeting faults as its users do: cache files that may not be
// replaced, a cache folder closed to the user, a distribution file held open
// by another program, a full-install script that fails to compile half-way
// through a run with updates, and two runs of one project at the same time.
// Each ends with a clear error line and exit status 1 (or succeeds whole), and
// no earlier file of the versions cache is damaged.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "FaultSupport.h"
#include "SetsmithProgramFixture.h"

namespace kiln::setsmithtest {
namespace {

using Contents = std::map<std::string, std::string>;

class SetsmithFaults : public SetsmithProgram {
 protected:
  // The error, the staged files the run deletes on its way out, and the closing line.
  Strings StopLines(const std::string& error, const Strings& discarded = {}) const {
    return Strings{"Error! " + error} + discarded + Strings{"Error. Setsmithing stopped.", ""};
  }
  std::string CompileFailure(int status, const std::string& script) const {
    return "Inno Setup compiler returned ExitStatus=" + IntToStr(status) +
           " - seems that it was any error! Try to compile " + script + " manually to check for errors in script.";
  }
  // A run with every kind of script, on a cache that holds two earlier versions.
  void WriteProjectWithUpdates() {
    WriteProject(EveryScriptKind());
    SeedCache({"1_0_0_1", "1_0_0_3"});
    ASSERT_TRUE(ForceDirectories(Output));
  }

  test::ReadOnlyFiles ReadOnly;  // made writable again before the fixture's folders go
};

// The files are put in place when the run has made everything: a read-only
// one stops the run there, and the ones put before it are set back, so the
// cache holds only what it held.
TEST_F(SetsmithFaults, ReadOnlyCacheFilesAreNotReplaced) {
  for (const std::string& readOnly : {Cache + "proj_1_0_0_5.flist", Cache + "proj_1_0_0_5.iss"}) {
    SCOPED_TRACE(readOnly);
    DeleteDirectory(Project + "kiln", false);
    DeleteDirectory(Output, false);
    WriteProject();
    WriteFile(readOnly, "earlier");
    ReadOnly.Add(readOnly);
    TCapturedRun run = RunProject();
    EXPECT_EQ(run.Output, Lines(StartLines() + LoadLines() + Strings{"Created directory " + Output} + ScanLines() +
                                AddedLines({}) + CompileLines("proj_1_0_0_5.iss") +
                                StopLines("Can't save file " + readOnly,
                                          DiscardedLines({"proj_1_0_0_5.flist", "proj_1_0_0_5.iss"}))));
    EXPECT_EQ(run.ExitStatus, 1);
    EXPECT_EQ(test::FolderContents(Cache), (Contents{{ExtractFileName(readOnly), "earlier"}}));
    ASSERT_EQ(FileSetAttr(readOnly, 0), 0);
  }
}

TEST_F(SetsmithFaults, CacheFolderWithoutWritePermission) {
  WriteProject();
  ASSERT_TRUE(ForceDirectories(Cache));
  ASSERT_TRUE(ForceDirectories(Output));
  ReadOnly.Add(Cache);
  if (!test::ReadOnlyFolderKeepsThisUserOut(Cache))
    GTEST_SKIP() << "this user may write into a read-only folder (root on POSIX, anyone on Windows)";
  TCapturedRun run = RunProject();
  EXPECT_EQ(run.Output, Lines(StartLines() + LoadLines() + Strings{"Creating distributive file list..."} +
                              StopLines("Can't save file " + Cache + "proj_1_0_0_5.flist")));
  EXPECT_EQ(run.ExitStatus, 1);
  EXPECT_TRUE(test::FolderNames(Cache).empty());
}

TEST_F(SetsmithFaults, DistributionFileHeldOpenByAnotherProgram) {
  WriteProject();
  const std::string flist = Cache + "proj_1_0_0_5.flist";
  WriteFile(flist, RootOnlyFlist());
  ASSERT_TRUE(ForceDirectories(Output));
  const std::string locked = Distro + "sub\\a.bin";
  TFileReader holder(locked, /*denyShare=*/true);
  if (!test::HeldFileKeepsOthersOut(locked))
    GTEST_SKIP() << "this platform has no share modes: a file held open stays readable";
  TCapturedRun run = RunProject();
  EXPECT_EQ(run.Output, Lines(StartLines() + LoadLines() + Strings{"Creating distributive file list..."} +
                              StopLines("Can't create file list for directory " + Distro +
                                        ". Error message was: Can't calc file size for " + locked)));
  EXPECT_EQ(run.ExitStatus, 1);
  EXPECT_EQ(ReadFile(flist), RootOnlyFlist()) << "the earlier list stays";
  EXPECT_FALSE(FileExists(Log));
}

// The refused script stays where its error line says, beside the template,
// until the next run of the version removes it.
TEST_F(SetsmithFaults, FullInstallThatFailsToCompileHalfWayThroughARunWithUpdates) {
  WriteProjectWithUpdates();
  const Contents earlier = test::FolderContents(Cache);
  CompilerExit = 3;
  CompilerFailMatch = "proj_1_0_0_5.";  // the full install
  std::string kept;
  for (const bool noCacheWrite : {true, false}) {
    SCOPED_TRACE(noCacheWrite ? "--nocachewrite" : "writing the cache");
    TCapturedRun run = noCacheWrite ? RunProject({"--nocachewrite"}) : RunProject();
    const std::string script = Compiled("proj_1_0_0_5.iss");
    Strings lines = StartLines() + LoadLines();
    if (!kept.empty()) lines.push_back("Deleted file " + kept);
    lines.push_back("Creating distributive file list...");
    if (!noCacheWrite) lines.push_back("Saved file " + Cache + "proj_1_0_0_5.new.flist");
    lines = lines + AddedLines({"1_0_0_1", "1_0_0_3"}) + RefusedCompileLines("proj_1_0_0_5.iss", "3", noCacheWrite);
    // What was staged in the cache goes; the refused script stays.
    if (!noCacheWrite) lines = lines + DiscardedLines({"proj_1_0_0_5.flist", "proj_1_0_0_5.iss"});
    EXPECT_EQ(run.Output, Lines(lines + Strings{"Error. Setsmithing stopped.", ""}));
    EXPECT_EQ(run.ExitStatus, 1);

    // The cache's versions are as they were, and no update script was started.
    EXPECT_NE(ReadFile(script).find("\r\nOutputBaseFilename=proj_1_0_0_5\r\n"), std::string::npos);
    EXPECT_EQ(CompiledLeftovers(), Strings{ExtractFileName(script)});
    EXPECT_EQ(test::FolderContents(Cache), earlier);
    EXPECT_TRUE(test::FolderNames(Output).empty()) << "nothing was compiled";
    kept = script;
  }

  // Once the script compiles, the same cache gives the whole run.
  CompilerExit = 0;
  ASSERT_TRUE(DeleteFile(Log));
  TCapturedRun run = RunProject();
  EXPECT_EQ(run.ExitStatus, 0) << run.Output;
  EXPECT_NE(run.Output.find(Lines({"Deleted file " + kept, "Creating distributive file list..."})), std::string::npos)
      << run.Output;
  EXPECT_FALSE(FileExists(kept));
  for (const std::string name : {"proj_1_0_0_5", "proj_1_0_0_1_to_1_0_0_5", "proj_1_0_0_3_to_1_0_0_5",
                                 "proj_1_0_0_1_to_1_0_0_5_CumulateUpdate"})
    EXPECT_TRUE(FileExists(Output + name + ".manifest.txt")) << name;
}

TEST_F(SetsmithFaults, SeparateUpdateThatFailsToCompileStopsTheRun) {
  WriteProjectWithUpdates();
  CompilerExit = 4;
  CompilerFailMatch = "proj_1_0_0_1_to_";  // the first separate update
  const Contents earlier = test::FolderContents(Cache);
  std::string kept;
  for (const bool noCacheWrite : {false, true}) {
    SCOPED_TRACE(noCacheWrite ? "--nocachewrite" : "writing the cache");
    DeleteDirectory(Output, true);
    TCapturedRun run = noCacheWrite ? RunProject({"-n"}) : RunProject();
    const std::string full = "proj_1_0_0_5.iss";
    const std::string separate = "proj_1_0_0_1_to_1_0_0_5.iss";
    Strings lines = StartLines() + LoadLines();
    if (!kept.empty()) lines.push_back("Deleted file " + kept);
    lines.push_back("Creating distributive file list...");
    if (!noCacheWrite) lines.push_back("Saved file " + Cache + "proj_1_0_0_5.new.flist");
    lines = lines + AddedLines({"1_0_0_1", "1_0_0_3"}) +
            (noCacheWrite ? NoCacheCompileLines(full) : CompileLines(full)) +
            RefusedCompileLines(separate, "4", noCacheWrite);
    // The update from 1.0.0.3 and the cumulative update are not made; what
    // was staged in the cache goes.
    if (!noCacheWrite) lines = lines + DiscardedLines({"proj_1_0_0_5.flist", full, separate});
    EXPECT_EQ(run.Output, Lines(lines + Strings{"Error. Setsmithing stopped.", ""}));
    EXPECT_EQ(run.ExitStatus, 1);
    EXPECT_EQ(test::FolderNames(Output), (Strings{"proj_1_0_0_5.manifest.txt"}));
    // The full install that compiled is not cached either; the refused script
    // stays beside the template.
    EXPECT_EQ(test::FolderContents(Cache), earlier);
    EXPECT_EQ(CompiledLeftovers(), Strings{ExtractFileName(Compiled(separate))});
    kept = Compiled(separate);
  }
}

// The earlier copy goes aside and the new one takes its name whole; an
// earlier copy that cannot be deleted afterwards is named, and the run has
// made everything all the same.
// The installed Setsmith builds a version with every kind of script and a copy
// of its distribution, then builds it again from a changed distribution: when
// one of its scripts fails to compile, every cached file of the version (its
// file list, scripts and copy) and of the earlier versions stays byte for byte
// as it was, and nothing staged is left; the refused script stays beside the
// template until the next run removes it. A first run that fails so leaves
// nothing of its version in the cache.
TEST_F(SetsmithFaults, RunWhoseCompileFailsLeavesTheVersionsCacheAsItWas) {
  Program = test::InstalledProgram("Setsmith");
  SconfSettings settings = EveryScriptKind();
  settings.SaveToCache = "1";
  WriteProject(settings);
  SeedCache({"1_0_0_1", "1_0_0_3"});
  ASSERT_TRUE(ForceDirectories(Output));
  const Contents seeded = test::FolderContents(Cache);
  TCapturedRun first = RunProject();
  ASSERT_EQ(first.ExitStatus, 0) << first.Output;
  const Contents cached = test::FolderContents(Cache);
  ASSERT_EQ(cached.count("proj_1_0_0_5\\readme.txt"), 1u);
  ASSERT_EQ(cached.count("proj_1_0_0_1_to_1_0_0_5_CumulateUpdate.iss"), 1u);

  WriteDistro({{"readme.txt", "Read me again\r\n"}, {"docs\\new.txt", "new"}});
  CompilerExit = 2;
  // The refused script, and the scripts that compiled before it, which go
  // with the file list and the copy.
  struct Failure {
    std::string Refused;
    Strings Compiled;
    std::string What;
  };
  const std::vector<Failure> failures = {
      {"proj_1_0_0_1_to_1_0_0_5_CumulateUpdate.iss",
       {"proj_1_0_0_5.iss", "proj_1_0_0_1_to_1_0_0_5.iss", "proj_1_0_0_3_to_1_0_0_5.iss"},
       "the cumulative update, the last script"},
      {"proj_1_0_0_3_to_1_0_0_5.iss", {"proj_1_0_0_5.iss", "proj_1_0_0_1_to_1_0_0_5.iss"},
       "the second separate update"},
      {"proj_1_0_0_5.iss", {}, "the full install"}};
  std::string kept;
  for (const auto& [refused, compiled, what] : failures) {
    SCOPED_TRACE(what);
    CompilerFailMatch = ExtractFileName(Compiled(refused));
    TCapturedRun run = RunProject();
    EXPECT_EQ(run.ExitStatus, 1) << run.Output;
    EXPECT_TRUE(run.Output.ends_with(Lines(StopLines(CompileFailure(2, Compiled(refused)),
                                                     DiscardedLines(Strings{"proj_1_0_0_5.flist"} + compiled +
                                                                        Strings{refused},
                                                                    "proj_1_0_0_5")))))
        << run.Output;
    EXPECT_EQ(run.Output.find("Saved file " + Cache + "proj_1_0_0_5.iss"), std::string::npos) << run.Output;
    EXPECT_TRUE(kept.empty() || run.Output.find(Lines({"Deleted file " + kept})) != std::string::npos)
        << run.Output;
    EXPECT_EQ(test::FolderContents(Cache), cached);
    EXPECT_EQ(CompiledLeftovers(), Strings{ExtractFileName(Compiled(refused))}) << "the refused script stays";
    kept = Compiled(refused);
  }

  ASSERT_TRUE(DeleteDirectory(Cache, true));
  for (const auto& [name, bytes] : seeded) WriteFile(Cache + name, bytes);
  CompilerFailMatch = "_CumulateUpdate.";
  TCapturedRun failedFirst = RunProject();
  EXPECT_EQ(failedFirst.ExitStatus, 1) << failedFirst.Output;
  EXPECT_EQ(test::FolderContents(Cache), seeded);
  EXPECT_EQ(test::FolderNames(Cache).size(), seeded.size()) << "no folder of the version either";
  EXPECT_EQ(CompiledLeftovers(), Strings{"proj_1_0_0_1_to_1_0_0_5_CumulateUpdate.setsmith-run.iss"});
}

TEST_F(SetsmithFaults, SaveToCacheOverACopyThatCannotBeEmptied) {
  SconfSettings settings;
  settings.SaveToCache = "1";
  const std::string copy = Cache + "proj_1_0_0_5";
  const std::string aside = copy + ".old";
  // A read-only file of an earlier build in the copy, at its top and deeper.
  for (const std::string stale : {"stale.txt", "old\\docs\\stale.txt"}) {
    SCOPED_TRACE(stale);
    DeleteDirectory(Project + "kiln", false);
    WriteProject(settings);
    ASSERT_TRUE(ForceDirectories(Output));
    WriteFile(copy + "\\" + stale, "an earlier build");
    WriteFile(copy + "\\readme.txt", "an earlier readme");
    ReadOnly.Add(copy + "\\" + stale);
    TCapturedRun run = RunProject();
    EXPECT_EQ(run.Output,
              Lines(StartLines() + LoadLines() + ScanLines() +
                    Strings{"Saving files cache to " + copy + ".new", "Done."} + AddedLines({}) +
                    CompileLines("proj_1_0_0_5.iss") +
                    Strings{"Removing old files cache from " + copy, "Done.", "Saving files cache to " + copy, "Done."} +
                    FullInstallSavedLines() +
                    Strings{"Achtung!!! Can't delete folder " + aside + ": Can't delete file " + aside + "\\" + stale,
                            "Done.", ""}));
    EXPECT_EQ(run.ExitStatus, 0);
    EXPECT_EQ(ReadFile(copy + "\\readme.txt"), "Read me\r\n");
    EXPECT_FALSE(FileExists(copy + "\\" + stale)) << "nothing of the earlier build in the copy";
    EXPECT_EQ(ReadFile(aside + "\\" + stale), "an earlier build");
    ASSERT_EQ(FileSetAttr(aside + "\\" + stale, 0), 0);
  }
}

TEST_F(SetsmithFaults, NoCacheWriteWithACompilerThatCannotBeStartedLeavesTheCacheAsItWas) {
  WriteProjectWithUpdates();
  ASSERT_TRUE(DeleteFile(Iscc));
  WriteFile(Iscc, "not a program");
  const Contents earlier = test::FolderContents(Cache);
  const Strings earlierNames = test::FolderNames(Cache);
  TCapturedRun run = RunProject({"--nocachewrite"});
  const std::string script = Compiled("proj_1_0_0_5.iss");
  // The script goes before the skeleton reports the escaped error.
  const std::string expectedStart =
      Lines(StartLines() + LoadLines() + Strings{"Creating distributive file list..."} +
            AddedLines({"1_0_0_1", "1_0_0_3"}) +
            Strings{"Saved file " + script, "Compilling file " + script, "Deleted file " + script}) +
      "An unhandled exception occurred: EProcessError: ";
  EXPECT_EQ(run.Output.substr(0, expectedStart.size()), expectedStart);
  EXPECT_EQ(run.ExitStatus, 217);
  EXPECT_EQ(test::FolderNames(Cache), earlierNames);
  EXPECT_EQ(test::FolderContents(Cache), earlier);
  EXPECT_EQ(CompiledLeftovers(), Strings{});
}

TEST_F(SetsmithFaults, TwoRunsOfOneProjectAtTheSameTime) {
  WriteProjectWithUpdates();
  const Contents earlierCache = test::FolderContents(Cache);
  TCapturedRun alone = RunProject();
  ASSERT_EQ(alone.ExitStatus, 0) << alone.Output;
  const Contents cache = test::FolderContents(Cache);
  const Contents output = test::FolderContents(Output);
  ASSERT_EQ(output.size(), 4u);

  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE("round " + IntToStr(round));
    DeleteDirectory(Output, true);
    for (const auto& [name, bytes] : cache)
      if (!earlierCache.count(name)) DeleteFile(Cache + name);
    TCapturedRun first, second;
    std::thread a([&] { first = RunProject(); });
    std::thread b([&] { second = RunProject(); });
    a.join();
    b.join();
    // Both runs do the whole work and write the same whole files.
    EXPECT_EQ(first.Output, alone.Output);
    EXPECT_EQ(second.Output, alone.Output);
    EXPECT_EQ(first.ExitStatus, 0);
    EXPECT_EQ(second.ExitStatus, 0);
    EXPECT_EQ(test::FolderContents(Cache), cache);
    EXPECT_EQ(test::FolderContents(Output), output);
  }
}

}  // namespace
}  // namespace kiln::setsmithtest
