// A started program is ended together with every program it has started.
#include <gtest/gtest.h>

#include <string>

#include "FileSystem.h"
#include "KilledRunSupport.h"
#include "NameFixtures.h"
#include "StartedProcess.h"
#include "TestSupport.h"

namespace kiln {
namespace {

std::string TreeProbe() { return test::BuiltProgram("tests/platform/kiln_tree_probe"); }

TEST(StartedProcessTest, KillEndsTheProgramAndEveryProgramItStarted) {
  test::TempFolder dir;
  TStartedProcess run({{TreeProbe(), true, true}, {dir.Path(), true, true}}, "", {});
  ASSERT_TRUE(run.Started()) << run.ErrorMessage();
  ASSERT_TRUE(test::WaitUntil([&] { return FileExists(dir.Path() + "child-started"); }));
  // The program and its child are both seen, so a count of 0 below means gone.
  EXPECT_GE(run.LeftRunning(), 2);
  run.Kill();
  EXPECT_TRUE(test::KilledRunIsGone(run)) << run.LeftRunning() << " still run";
}

TEST(StartedProcessTest, AProgramThatCannotStartSaysWhy) {
  test::TempFolder dir;
  TStartedProcess run({{dir.Path() + "no-such-program" + test::ExeSuffix(), true, true}}, "", {});
  EXPECT_FALSE(run.Started());
  EXPECT_NE(run.ErrorMessage(), "");
  EXPECT_EQ(run.LeftRunning(), 0);
  run.Kill();  // nothing to end
}

}  // namespace
}  // namespace kiln
