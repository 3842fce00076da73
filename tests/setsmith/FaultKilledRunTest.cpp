// Setsmith killed at several points of a run on a large distribution with
// updates from two earlier versions: every file of the versions cache (the
// .flist files and the scripts) is afterwards as it was or as a whole run
// writes it, never cut short; and the next run builds everything again and
// leaves nothing of the killed run (staged files, a copy set aside).
#include <gtest/gtest.h>

#include "KilledRunSupport.h"
#include "SetsmithProgramFixture.h"

namespace kiln::setsmithtest {
namespace {

using test::Clock;
using test::Files;

class SetsmithKilled : public SetsmithProgram {
 protected:
  void WriteLargeProject(const std::string& saveToCache = "0") {
    SconfSettings settings;
    settings.SaveToCache = saveToCache;
    settings.CreateFull_UpdVers = "all";
    settings.CreateSeparateUpds = "1";
    settings.CreateSeparateUpds_UpdVers = "all";
    settings.CreateCumulateUpdate = "1";
    settings.CreateCumulateUpdate_UpdVers = "all";
    WriteProject(settings);
    // Several hundred files in nested folders, with accented names.
    for (int folder = 0; folder < 12; ++folder)
      for (int file = 0; file < 40; ++file)
        WriteFile(Distro + "data\\caf\xE9_" + IntToStr(folder) + "\\f" + IntToStr(file) + ".bin",
                  std::string(20000 + folder * 1000 + file, static_cast<char>('a' + file % 26)));
    SeedCache({"1_0_0_1", "1_0_0_3"});
    ASSERT_TRUE(ForceDirectories(Output));
  }
  void RestoreCache(const Files& files) {
    DeleteDirectory(Cache, true);
    for (const auto& [path, bytes] : files) WriteFile(Cache + path, bytes);
  }
  std::vector<std::string> Environment() const {
    std::vector<std::string> env = {"LC_ALL=C", "LANG=C", "KILN_ISCC_LOG=" + Log};
    for (const auto& item : Registration.Environment()) env.push_back(item);
    return env;
  }
  // Names in the cache that only a run ended part-way leaves: staged or set
  // aside. (A save cut short leaves its temporary file, a dot-name on POSIX
  // and "~kw<process>-<n>.tmp" on Windows, which is no name of the cache.)
  Strings LeftoverNames() const {
    Strings names;
    for (const std::string& name : test::FolderNames(Cache)) {
      const bool temporary = name[0] == '.' || (name.starts_with("~kw") && name.ends_with(".tmp"));
      if (!temporary && (name.find(".new") != std::string::npos || name.find(".old") != std::string::npos))
        names.push_back(name);
    }
    return names;
  }
  // The files but those in a copy of the distribution that a run staged or set aside.
  static Files OutsideLeftoverFolders(Files files) {
    std::erase_if(files, [](const auto& file) {
      const std::string top = file.first.substr(0, file.first.find('\\'));
      return top.size() < file.first.size() && (top.ends_with(".new") || top.find(".old") != std::string::npos);
    });
    return files;
  }
  void KillEachWayThenRunAgain(const Files& before, const Files& after, int points, Clock::duration length) {
    for (const Clock::duration delay : test::KillPoints(length, points)) {
      SCOPED_TRACE("killed after " + IntToStr(static_cast<int32_t>(
                                         std::chrono::duration_cast<std::chrono::milliseconds>(delay).count())) +
                   " ms");
      RestoreCache(before);
      test::RunKilledAfter(test::BuiltProgram("setsmith/Setsmith"), {"--filepath=proj.sconf"}, Project,
                           Environment(), delay);
      test::ExpectEachFileAsItWasOrWhole(OutsideLeftoverFolders(test::OutputFiles(Cache)), before, after);
      // The next run finds nothing in its way, and removes what the killed one left.
      TCapturedRun next = RunProject();
      EXPECT_EQ(next.ExitStatus, 0) << next.Output;
      EXPECT_EQ(test::OutputFiles(Cache), after);
      EXPECT_EQ(LeftoverNames(), Strings{});
    }
  }
};

TEST_F(SetsmithKilled, CacheFilesAreAsTheyWereOrWhole) {
  WriteLargeProject();
  const Files before = test::OutputFiles(Cache);
  const Clock::time_point start = Clock::now();
  TCapturedRun whole = RunProject();
  const Clock::duration length = Clock::now() - start;
  ASSERT_EQ(whole.ExitStatus, 0) << whole.Output;
  const Files after = test::OutputFiles(Cache);
  ASSERT_EQ(after.size(), before.size() + 5) << "the list, the full script, two separate updates, the cumulative one";

  KillEachWayThenRunAgain(before, after, 8, length);
}

// A rebuild of a cached version with a copy of its distribution: the earlier
// copy is set aside and the new one takes its name, and a run killed anywhere
// in between leaves nothing past the next run.
TEST_F(SetsmithKilled, RebuildWithACopyOfTheDistribution) {
  WriteLargeProject("1");
  TCapturedRun first = RunProject();
  ASSERT_EQ(first.ExitStatus, 0) << first.Output;
  const Files before = test::OutputFiles(Cache);
  WriteFile(Distro + "data\\caf\xE9_0\\f0.bin", "changed");
  const Clock::time_point start = Clock::now();
  TCapturedRun whole = RunProject();
  const Clock::duration length = Clock::now() - start;
  ASSERT_EQ(whole.ExitStatus, 0) << whole.Output;
  const Files after = test::OutputFiles(Cache);
  ASSERT_NE(after, before);
  KillEachWayThenRunAgain(before, after, 6, length);
}

}  // namespace
}  // namespace kiln::setsmithtest
