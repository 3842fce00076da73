// Setsmith killed at several points of a run on a large distribution with
// updates from two earlier versions: every file of the versions cache (the
// .flist files and the scripts) is afterwards as it was or as a whole run
// writes it, never cut short; and the next run builds everything again.
#include <gtest/gtest.h>

#include "KilledRunSupport.h"
#include "SetsmithProgramFixture.h"

namespace kiln::setsmithtest {
namespace {

using test::Clock;
using test::Files;

class SetsmithKilled : public SetsmithProgram {
 protected:
  void WriteLargeProject() {
    SconfSettings settings;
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

  for (const Clock::duration delay : test::KillPoints(length, 8)) {
    SCOPED_TRACE("killed after " + IntToStr(static_cast<int32_t>(
                                       std::chrono::duration_cast<std::chrono::milliseconds>(delay).count())) +
                 " ms");
    RestoreCache(before);
    test::RunKilledAfter(test::BuiltProgram("setsmith/Setsmith"), {"--filepath=proj.sconf"}, Project,
                         Environment(), delay);
    test::ExpectEachFileAsItWasOrWhole(test::OutputFiles(Cache), before, after);
    // The next run finds nothing in its way.
    TCapturedRun next = RunProject();
    EXPECT_EQ(next.ExitStatus, 0) << next.Output;
    EXPECT_EQ(test::OutputFiles(Cache), after);
  }
}

}  // namespace
}  // namespace kiln::setsmithtest
