// The distribution scan meeting what would make it lose files without a word:
// a link that leads back to a folder above it, and a folder too deep to be
// listed. Each stops the run with "Can't create file list for directory" and
// the reason, exit status 1, and no file list is written.
#include <gtest/gtest.h>

#include "FlistFormat.h"
#include "SetsmithProgramFixture.h"

namespace kiln::setsmithtest {
namespace {

#define SKIP_WITHOUT_LINKS(made) \
  if (!(made)) GTEST_SKIP() << "no symbolic link can be made here (the host's ln does not run)"

class DistroScanFaults : public SetsmithProgram {
 protected:
  Strings StopLines(const std::string& reason) const {
    return {"Error! Can't create file list for directory " + Distro + ". Error message was: " + reason,
            "Error. Setsmithing stopped.", ""};
  }
  test::SymbolicLinks Links;  // removed before the project's folders
};

TEST_F(DistroScanFaults, LinkLoopStopsTheRun) {
  WriteProject();
  SKIP_WITHOUT_LINKS(Links.Make(Distro + "sub\\", "back", ".."));
  TCapturedRun run = RunProject();
  EXPECT_EQ(run.Output,
            Lines(StartLines() + LoadLines() + CreatedLines() + Strings{"Creating distributive file list..."} +
                  StopLines("Link loop: folder " + Distro + "sub\\back leads back to " + ChompPathDelim(Distro))));
  EXPECT_EQ(run.ExitStatus, 1);
  EXPECT_FALSE(FileExists(Cache + "proj_1_0_0_5.flist"));
  EXPECT_FALSE(FileExists(Log)) << "nothing is compiled";
}

TEST_F(DistroScanFaults, LinkToAFolderOutsideIsListedLikeAFolder) {
  WriteFile(Root / "shared\\lib.dll", "MZ lib");
  SKIP_WITHOUT_LINKS(Links.Make(Distro, "shared", "../../shared"));
  TFlistFormat list;
  list.GlobalRoot = Distro;
  ASSERT_TRUE(list.AddRealDirectory(Distro, true)) << list.ErrorMessage;
  EXPECT_TRUE(list.DirExistsHere(".\\shared"));
  EXPECT_TRUE(list.FileExistsHere(".\\shared\\lib.dll"));
  EXPECT_EQ(list.FilesNum, 7);  // the root, readme.txt, shared, lib.dll, sub, a.bin, tool.exe
}

TEST_F(DistroScanFaults, FolderTooDeepToBeListedStopsTheScan) {
  if (!IsPosixBackend()) GTEST_SKIP() << "Windows reaches deep folders through the long path form";
  // Twenty levels of 240 characters: deeper than a path may be (4096 bytes).
  std::string deep;
  for (int level = 0; level < 20; ++level) deep += (deep.empty() ? "" : "/") + std::string(240, 'd');
  ASSERT_EQ(test::RunProgram(FromNativePath("/bin/mkdir"), {"-p", deep}, Distro).ExitStatus, 0);
  TFlistFormat list;
  list.GlobalRoot = Distro;
  const bool scanned = list.AddRealDirectory(Distro, true);
  // The tree goes before the fixture's folder, which cannot reach so deep.
  test::RunProgram(FromNativePath("/bin/rm"), {"-rf", std::string(240, 'd')}, Distro);
  EXPECT_FALSE(scanned);
  EXPECT_EQ(list.ErrorMessage.rfind("Can't list folder " + Distro + std::string(240, 'd') + "\\", 0), 0)
      << list.ErrorMessage;
  EXPECT_NE(list.ErrorMessage.find("File name too long"), std::string::npos) << list.ErrorMessage;
}

}  // namespace
}  // namespace kiln::setsmithtest
