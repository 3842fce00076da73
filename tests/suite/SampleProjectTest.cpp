// The sample project of the installed suite built as README.txt tells a new
// user: a copy of Examples\kilnsample, Stampwell, Setsmith and Crateforge in
// that order, then a second version with a changed file and its updates. The
// compiler is the suite's stand-in (it writes a manifest where Inno Setup
// writes an installer); the archiver is the installed one on POSIX (the
// system's 7zr) and the stand-in under Wine, where the suite has none.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../setsmith/SetsmithProgramFixture.h"
#include "ExtraFileUtilsLCL.h"
#include "FileSystem.h"
#include "TestSupport.h"

namespace kiln {
namespace {

using setsmithtest::CompilerRegistration;

class SampleProjectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(ForceDirectories(Inno));
    ASSERT_TRUE(CopyFile(test::BuiltProgram("tests/setsmith/IsccStandIn"), Inno + "ISCC.exe"));
    const std::string location = ChompPathDelim(Inno);
    Registration.Register(&location);
    ASSERT_TRUE(CopyDirectory(test::InstalledSuite() + "Examples\\kilnsample", Project, true, true));
    if (!FileExists(Archiver)) {
      ASSERT_TRUE(CopyFile(test::BuiltProgram("tests/crateforge/SevenZipStandIn"), Archiver));
      StandInArchiver = true;
    }
  }
  void TearDown() override {
    // The suite's own ExtTools stays as installed: empty on Windows.
    if (StandInArchiver) DeleteFile(Archiver);
  }

  // Runs a tool of the installed suite in the project's folder, in English.
  void Run(const std::string& tool) {
    std::vector<std::string> env = {"LC_ALL=C", "LANG=C", "KILN_STANDIN_TREE=1"};
    for (const std::string& item : Registration.Environment()) env.push_back(item);
    TCapturedRun run =
        test::RunProgram(test::InstalledProgram(tool), {"--filepath=kilnsample.sconf"}, Project, "", env);
    EXPECT_TRUE(run.Started) << tool;
    EXPECT_EQ(run.ExitStatus, 0) << tool << "\n" << run.Output;
  }

  CompilerRegistration Registration;
  test::TempFolder Root;
  std::string Inno = Root / "Inno Setup 5\\";
  std::string Project = Root / "kilnsample\\";
  std::string Archiver = test::InstalledSuite() + "ExtTools\\7zr.exe";
  bool StandInArchiver = false;
};

TEST_F(SampleProjectTest, BuildsAsTheReadmeSays) {
  Run("Stampwell");
  EXPECT_EQ(test::ReadFile(Project + "kilnsample.vit"), test::CrLfLines({"VerInfoTxt", "v 1", "1", "0", "0", "0", ""}));
  EXPECT_NE(test::ReadFile(Project + "kilnsample_ver.pas").find("unit kilnsample_ver;\r\n"), std::string::npos);
  Run("Setsmith");
  for (const char* made : {"kiln\\iss_cache\\kilnsample_1_0_0_0.iss", "kiln\\iss_cache\\kilnsample_1_0_0_0.flist",
                           "installers\\kilnsample_1_0_0_0.manifest.txt"})
    EXPECT_TRUE(FileExists(Project + made)) << made;
  Run("Crateforge");
  EXPECT_TRUE(FileExists(Project + "sources\\kilnsample_1_0_0_0_src.7z"));

  // A changed file and version 1.1.0.0: the full installer and the two updates,
  // which install the changed file alone.
  test::WriteFile(Project + "distro\\readme.txt", "Kiln Sample 1.1\r\n");
  test::WriteFile(Project + "kilnsample_dev.vit", test::CrLfLines({"VerInfoTxt", "v 1", "1", "1", "0", "0", ""}));
  Run("Stampwell");
  Run("Setsmith");
  EXPECT_TRUE(FileExists(Project + "installers\\kilnsample_1_1_0_0.manifest.txt"));
  for (const std::string update : {"kilnsample_1_0_0_0_to_1_1_0_0", "kilnsample_1_0_0_0_to_1_1_0_0_CumulateUpdate"}) {
    const std::string manifest = test::ReadFile(Project + "installers\\" + update + ".manifest.txt");
    EXPECT_NE(manifest.find("  Install: readme.txt -> {app}\\\r\n"), std::string::npos) << manifest;
    EXPECT_EQ(manifest.find("  Install: bin\\"), std::string::npos) << manifest;
  }
}

}  // namespace
}  // namespace kiln
