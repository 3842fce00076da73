// The sample project of the installed suite built as README.txt tells a new
// user: a copy of Examples\kilnsample, Stampwell, Setsmith and Crateforge in
// that order, then a second version with a changed file and its updates. The
// compiler is the suite's stand-in (it writes a manifest where Inno Setup
// writes an installer); the archiver is the installed one on POSIX (the
// system's 7zr) and the stand-in under Wine, where the suite has none.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "../setsmith/SetsmithProgramFixture.h"
#include "ExtraFileUtilsLCL.h"
#include "FaultSupport.h"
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
  void Run(const std::string& tool, const std::vector<std::string>& moreArgs = {}) {
    std::vector<std::string> env = {"LC_ALL=C", "LANG=C", "KILN_STANDIN_TREE=1"};
    for (const std::string& item : Registration.Environment()) env.push_back(item);
    std::vector<std::string> args = {"--filepath=kilnsample.sconf"};
    args.insert(args.end(), moreArgs.begin(), moreArgs.end());
    TCapturedRun run = test::RunProgram(test::InstalledProgram(tool), args, Project, "", env);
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

// Where the versions cache lies decides the scripts' folder, from which the
// compiler reads SourceDir, and OutputDir is read from SourceDir: with the
// cache one, two (as shipped) and three folders deep, and with the output
// folder beside the project, every installer of three releases (the third
// built with -n) lands in the output folder that the .sconf names, and none
// anywhere else.
TEST_F(SampleProjectTest, EveryInstallerLandsWhereTheSconfSays) {
  struct Layout {
    const char* Name;
    std::string CacheDir, OutputDir;
    std::string Output;  // the output folder in full
  };
  const std::vector<Layout> layouts = {
      {"cache one folder deep", ".\\iss_cache\\", ".\\installers\\", Project + "installers\\"},
      {"cache as shipped", ".\\kiln\\iss_cache\\", ".\\installers\\", Project + "installers\\"},
      {"cache three folders deep", ".\\build\\kiln\\iss_cache\\", ".\\installers\\", Project + "installers\\"},
      {"output beside the project", ".\\kiln\\iss_cache\\", "..\\kilnsample-setups\\", Root / "kilnsample-setups\\"},
      {"output beside, cache three deep", ".\\build\\kiln\\iss_cache", "..\\kilnsample-setups",
       Root / "kilnsample-setups\\"},
  };
  const std::string shippedSconf = test::ReadFile(Project + "kilnsample.sconf");
  for (const Layout& layout : layouts) {
    SCOPED_TRACE(layout.Name);
    std::string sconf = shippedSconf;
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"VersionsCacheDir=.\\kiln\\iss_cache\\\r\n",
                                                                       "VersionsCacheDir=" + layout.CacheDir + "\r\n"},
                                   {"OutputDir=.\\installers\\\r\n", "OutputDir=" + layout.OutputDir + "\r\n"}}) {
      const size_t at = sconf.find(from);
      ASSERT_NE(at, std::string::npos) << from;
      sconf.replace(at, from.size(), to);
    }
    test::WriteFile(Project + "kilnsample.sconf", sconf);

    struct Release {
      std::string Minor;  // of the version 1.<Minor>.0.0
      std::vector<std::string> Args;
      std::vector<std::string> Installers;
    };
    const std::vector<Release> releases = {
        {"0", {}, {"kilnsample_1_0_0_0"}},
        {"1", {}, {"kilnsample_1_1_0_0", "kilnsample_1_0_0_0_to_1_1_0_0", "kilnsample_1_0_0_0_to_1_1_0_0_CumulateUpdate"}},
        {"2",
         {"-n"},
         {"kilnsample_1_2_0_0", "kilnsample_1_0_0_0_to_1_2_0_0", "kilnsample_1_1_0_0_to_1_2_0_0",
          "kilnsample_1_0_0_0_to_1_2_0_0_CumulateUpdate"}},
    };
    std::set<std::string> expected;
    for (const Release& release : releases) {
      test::WriteFile(Project + "distro\\readme.txt", "Kiln Sample 1." + release.Minor + "\r\n");
      test::WriteFile(Project + "kilnsample_dev.vit", test::CrLfLines({"VerInfoTxt", "v 1", "1", release.Minor, "0", "0", ""}));
      Run("Stampwell");
      Run("Setsmith", release.Args);
      for (const std::string& installer : release.Installers) {
        const std::string manifest = layout.Output + installer + ".manifest.txt";
        expected.insert(manifest);
        EXPECT_NE(test::ReadFile(manifest).find("\r\nInstaller: " + layout.Output + installer + ".exe\r\n"),
                  std::string::npos)
            << manifest;
      }
    }
    std::set<std::string> manifests;
    for (const auto& [path, bytes] : test::FolderContents(Root / ""))
      if (path.ends_with(".manifest.txt")) manifests.insert(Root / path);
    EXPECT_EQ(manifests, expected);

    // The next layout starts from the project as shipped.
    ASSERT_TRUE(DeleteDirectory(Project, false));
    DeleteDirectory(Root / "kilnsample-setups", false);
    ASSERT_TRUE(CopyDirectory(test::InstalledSuite() + "Examples\\kilnsample", Project, true, true));
  }
}

}  // namespace
}  // namespace kiln
