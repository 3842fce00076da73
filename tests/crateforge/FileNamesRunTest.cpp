// Crateforge on source trees whose names the ANSI code page may not hold and
// whose paths run past 260 characters: the copy that is packed holds every
// file under its own name, or the run stops with its copy failure and writes
// no archive. Also run under code page 1251 (test_crateforge_cp1251), where
// café has no form.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FileSystem.h"
#include "NameFixtures.h"
#include "RtlStrings.h"
#include "TestSupport.h"

namespace kiln {
namespace {

using test::ReadFile;
using test::TempFolder;
using test::WriteFile;

constexpr char BANNER[] = "Kilnworks v 0.2.0.176a Crateforge utility.";

class CrateforgeFileNames : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(ForceDirectories(Root / "suite\\bin\\"));
    ASSERT_TRUE(ForceDirectories(Root / "suite\\ExtTools\\"));
    ASSERT_TRUE(ForceDirectories(Temp));
    ASSERT_TRUE(CopyFile(test::BuiltProgram("crateforge/Crateforge"), Exe));
    // The stand-in archiver writes the tree it is given as the archive.
    ASSERT_TRUE(CopyFile(test::BuiltProgram("tests/crateforge/SevenZipStandIn"), Archiver));
    WriteFile(Project + "proj.sconf",
              test::CrLfLines({"[Main]", "FormatName=Sconf", "FormatVersion=2", "ProjectVer=1.0",
                               "ProjectRootDir=.\\", "", "[Crateforge]", "FilesDir=.\\src\\",
                               "OutputDir=.\\out\\", "ArchiveFormat=7z"}));
    WriteFile(Project + "src\\a.txt", "alpha");
  }

  TCapturedRun Run() {
    TCapturedRun run = test::RunProgram(
        Exe, {"--filepath=proj"}, Project, "",
        {"TEMP=" + ChompPathDelim(Temp), "TMP=" + ChompPathDelim(Temp), "KILN_STANDIN_LOG=" + Log,
         "KILN_STANDIN_TREE=1"});
    EXPECT_TRUE(run.Started);
    return run;
  }
  static std::string RunLines(const std::vector<std::string>& rest) {
    std::vector<std::string> lines = {BANNER, test::CopyrightNotice(), "",
                                      "Loading project settings...", "proj.sconf",
                                      "Creating temporary source distro proj_1_0_src"};
    lines.insert(lines.end(), rest.begin(), rest.end());
    return test::ConsoleLines(lines);
  }
  // A run that packed the tree: the archive holds these lines (a.txt first).
  void ExpectPacked(const TCapturedRun& run, const std::string& tree) {
    EXPECT_EQ(run.Output, RunLines({"done.", "Creating archive .\\out\\proj_1_0_src.7z", "done."}));
    EXPECT_EQ(run.ExitStatus, 0);
    EXPECT_EQ(ReadFile(Archive), tree);
  }
  // A run whose copy stopped at a name the code page lacks, saying which (as
  // Shown: the characters the code page lacks as <U+XXXX>): no archive.
  void ExpectCopyRefused(const TCapturedRun& run, const std::string& shown) {
    const std::string failed = RunLines({"Error! Can't copy source directory .\\src\\"});
    EXPECT_EQ(run.Output.substr(0, failed.size()), failed);
    EXPECT_NE(run.Output.find(shown, failed.size()), std::string::npos)
        << run.Output;
    EXPECT_EQ(run.ExitStatus, 1);
    EXPECT_FALSE(FileExists(Archive));
    EXPECT_FALSE(FileExists(Log)) << "the archiver is not started";
    EXPECT_FALSE(DirectoryExists(Temp + "proj_1_0_src"));
  }

  TempFolder Root;
  std::string Exe = Root / "suite\\bin\\Crateforge" + test::ExeSuffix();
  std::string Archiver = Root / "suite\\ExtTools\\7zr.exe";
  std::string Project = Root / "proj\\";
  std::string Source = Project + "src\\";
  std::string Archive = Project + "out\\proj_1_0_src.7z";
  std::string Temp = Root / "temp\\";
  std::string Log = Root / "archiver.log";
};

TEST_F(CrateforgeFileNames, AccentedNameBesideItsPlainTwinIsCopiedOnceEachOrStopsTheCopy) {
  const std::string accented = "caf\xC3\xA9.txt";
  test::WriteUtf8Named(Source + "docs\\", "cafe.txt", "plain");
  test::WriteUtf8Named(Source + "docs\\", accented, "accent");
  TCapturedRun run = Run();
  std::string name;
  if (!test::SuiteName(accented, name)) return ExpectCopyRefused(run, "caf<U+00E9>.txt");
  ExpectPacked(run, "a.txt: alpha\ndocs\\cafe.txt: plain\ndocs\\" + name + ": accent\n");
}

TEST_F(CrateforgeFileNames, NameOutsideTheCodePageStopsTheCopy) {
  const std::string japanese = "\xE6\x97\xA5\xE6\x9C\xAC.txt";
  test::WriteUtf8Named(Source + "docs\\", japanese, "nihon");
  TCapturedRun run = Run();
  std::string name;
  if (!test::SuiteName(japanese, name)) return ExpectCopyRefused(run, "<U+65E5><U+672C>.txt");
  ExpectPacked(run, "a.txt: alpha\ndocs\\" + name + ": nihon\n");
}

TEST_F(CrateforgeFileNames, FileThreeHundredCharactersDeepIsPacked) {
  const std::string deep = test::DeepFolder(300);
  WriteFile(Source + deep + "leaf.txt", "leaf");
  ASSERT_GT((Source + deep).size(), 300u);
  TCapturedRun run = Run();
  ExpectPacked(run, "a.txt: alpha\n" + deep + "leaf.txt: leaf\n");
}

}  // namespace
}  // namespace kiln
