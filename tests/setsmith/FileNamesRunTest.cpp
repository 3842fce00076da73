// Setsmith on distributions whose names the ANSI code page may not hold and
// whose paths run past 260 characters: every file is listed and installed
// under its own name, or the run stops naming the file; none is left out,
// merged with a look-alike or listed as "??". Also run under code page 1251
// (test_setsmith_cp1251), where café has no form.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "Encoding.h"
#include "Environment.h"
#include "NameFixtures.h"
#include "SetsmithProgramFixture.h"

namespace kiln::setsmithtest {
namespace {

class SetsmithFileNames : public SetsmithProgram {
 protected:
  // A copy of the program away from the build tree's catalogues: under Wine a
  // program takes its language from the locale of the run (Russian in the
  // code page 1251 run), and the lines looked for here are the English ones.
  void SetUp() override {
    SetsmithProgram::SetUp();
    const std::string copy = Root / ("bin\\Setsmith" + test::ExeSuffix());
    ASSERT_TRUE(ForceDirectories(Root / "bin"));
    ASSERT_TRUE(CopyFile(Program, copy));
    Program = copy;
  }
  std::string Flist() const { return Cache + "proj_1_0_0_5.flist"; }

  // The run stopped at the scan, naming the entry that the code page lacks.
  // Shown is the name as the failure shows it: the characters the code page
  // lacks as <U+XXXX>.
  void ExpectScanRefused(const TCapturedRun& run, const std::string& shown) {
    EXPECT_EQ(run.ExitStatus, 1) << run.Output;
    EXPECT_NE(run.Output.find("Error! Can't create file list for directory " + Distro),
              std::string::npos)
        << run.Output;
    EXPECT_NE(run.Output.find(shown), std::string::npos) << run.Output;
    const std::string last = Lines({"Error. Setsmithing stopped.", ""});
    const size_t tail = std::min(run.Output.size(), last.size());
    EXPECT_EQ(run.Output.substr(run.Output.size() - tail), last);
    EXPECT_FALSE(FileExists(Flist())) << "no file list of a failed scan";
    EXPECT_FALSE(FileExists(Cache + "proj_1_0_0_5.iss"));
  }
  // The file is in the file list and in the installer under Name.
  void ExpectListed(const std::string& name, const std::string& bytes) {
    const std::string flist = ReadFile(Flist());
    EXPECT_NE(flist.find("File: .\\docs\\" + name + "; Type: File; Size: " +
                         IntToStr(static_cast<int32_t>(bytes.size())) + ";"),
              std::string::npos)
        << flist;
    EXPECT_NE(Manifest("proj_1_0_0_5").find("  Install: docs\\" + name + " -> {app}\\docs\\"),
              std::string::npos);
  }
};

TEST_F(SetsmithFileNames, AccentedNameBesideItsPlainTwinIsListedOnceEachOrStopsTheRun) {
  const std::string accented = "caf\xC3\xA9.txt";
  test::WriteUtf8Named(Distro + "docs\\", "cafe.txt", "plain");
  test::WriteUtf8Named(Distro + "docs\\", accented, "accent!");
  WriteProject();
  TCapturedRun run = RunProject();
  std::string name;
  if (!test::SuiteName(accented, name)) return ExpectScanRefused(run, "caf<U+00E9>.txt");
  EXPECT_EQ(run.ExitStatus, 0) << run.Output;
  ExpectListed("cafe.txt", "plain");
  ExpectListed(name, "accent!");
}

TEST_F(SetsmithFileNames, NameOutsideTheCodePageStopsTheRun) {
  const std::string japanese = "\xE6\x97\xA5\xE6\x9C\xAC.txt";
  test::WriteUtf8Named(Distro + "docs\\", japanese, "nihon");
  WriteProject();
  TCapturedRun run = RunProject();
  std::string name;
  if (!test::SuiteName(japanese, name)) return ExpectScanRefused(run, "<U+65E5><U+672C>.txt");
  EXPECT_EQ(run.ExitStatus, 0) << run.Output;
  ExpectListed(name, "nihon");
}

TEST_F(SetsmithFileNames, FileThreeHundredCharactersDeepIsListedAndInstalled) {
  const std::string deep = test::DeepFolder(300);
  WriteFile(Distro + deep + "leaf.txt", "123456789");
  ASSERT_GT((Distro + deep).size(), 300u);
  WriteProject();
  TCapturedRun run = RunProject();
  EXPECT_EQ(run.ExitStatus, 0) << run.Output;
  const std::string flist = ReadFile(Flist());
  EXPECT_NE(flist.find("File: .\\" + deep + "leaf.txt; Type: File; Size: 9; CRC32: CBF43926"),
            std::string::npos)
      << flist;
  const std::string folder = ChompPathDelim(deep);
  EXPECT_NE(Manifest("proj_1_0_0_5").find("  Install: " + deep + "leaf.txt -> {app}\\" + deep),
            std::string::npos);
  EXPECT_NE(flist.find("File: .\\" + folder + "; Type: Dir"), std::string::npos);
}

// The project run as Проект.sconf and then as проект.sconf: on Windows one
// file, whose earlier version the cache search finds (every letter of the
// code page compared ignoring case, as the file system does) and the second
// run updates. Where names keep their case apart (POSIX) the two are two
// projects' files, and the earlier version, which cannot be opened under the
// other name, is not offered. The console lines name the project in the
// console's code page, so only the lines without names are compared.
TEST_F(SetsmithFileNames, ProjectRunUnderItsNameInOtherCaseFindsItsEarlierVersion) {
  std::optional<test::ScopedEnvironmentVariable> codePage;
  if (IsPosixBackend()) codePage.emplace("KILNWORKS_ANSI_CODEPAGE", "1251");
  const std::string upper = ConvertEncoding("\xD0\x9F\xD1\x80\xD0\xBE\xD0\xB5\xD0\xBA\xD1\x82", "utf-8",
                                            GetDefaultTextEncoding());  // Проект
  const std::string lower = ConvertEncoding("\xD0\xBF\xD1\x80\xD0\xBE\xD0\xB5\xD0\xBA\xD1\x82", "utf-8",
                                            GetDefaultTextEncoding());  // проект
  if (upper.size() != 6 || lower.size() != 6)
    GTEST_SKIP() << "the ANSI code page " << GetDefaultTextEncoding()
                 << " cannot hold the Cyrillic name (the test_setsmith_cp1251 run has it)";
  SconfSettings settings;
  settings.CreateFull_UpdVers = "all";
  settings.CreateSeparateUpds = "1";
  settings.CreateSeparateUpds_UpdVers = "all";
  WriteFile(Project + upper + ".sconf", Sconf(settings));
  WriteFile(Project + upper + ".vit", Vit("1", "0", "0", "0"));
  WriteFile(Project + "default.iss", Template());
  TCapturedRun first = Run({"--filepath=" + upper + ".sconf"});
  ASSERT_EQ(first.ExitStatus, 0) << first.Output;
  ASSERT_TRUE(FileExists(Cache + upper + "_1_0_0_0.flist"));

  // Written under the other name: on Windows that is the same file again.
  WriteFile(Project + lower + ".sconf", Sconf(settings));
  WriteFile(Project + lower + ".vit", Vit("2", "0", "0", "0"));
  TCapturedRun second = Run({"--filepath=" + lower + ".sconf"});
  EXPECT_EQ(second.ExitStatus, 0) << second.Output;
  const bool oneFile = !FileNamesCaseSensitive();
  const std::string added = Lines(AddedLines(oneFile ? Strings{"1_0_0_0"} : Strings{}));
  EXPECT_NE(second.Output.find(added), std::string::npos) << second.Output;
  EXPECT_EQ(second.Output.find("Error"), std::string::npos) << second.Output;
  EXPECT_EQ(FileExists(Output + lower + "_1_0_0_0_to_2_0_0_0.manifest.txt"), oneFile);
  if (oneFile) {
    EXPECT_NE(ReadFile(Output + lower + "_2_0_0_0.manifest.txt").find("Component: UpdFrom_1_0_0_0_Main"),
              std::string::npos);
  }
}

TEST_F(SetsmithFileNames, ArgumentTheCodePageCannotHoldIsRefused) {
  if (IsPosixBackend()) GTEST_SKIP() << "POSIX arguments reach the tool as the bytes they are";
  // This side starts programs with ANSI command lines only, so a Linux shell
  // starts the program through Wine with a wide one, in a folder of the build
  // tree that both sides name. Wine neither waits for a Linux program nor
  // passes its exit status on: the shell notes the status when it is done.
  const std::string shell = FromNativePath("/bin/sh");
  if (!FileExists(shell) || !FileExists(FromNativePath("/usr/bin/wine")))
    GTEST_SKIP() << "no Linux shell and wine to start the program with a wide command line";
  const std::string folder = test::BuildDir() + "wide-argument-" + CreateGuidString() + "\\";
  ASSERT_TRUE(ForceDirectories(folder));
  test::RunProgram(shell,
                   {"-c",
                    "cd \"$1\" && /usr/bin/wine \"$0\" \"--filepath=$(printf '\\346\\227\\245').sconf\" "
                    ">output.txt; echo $? >status.tmp; mv status.tmp status.txt",
                    Program, test::UnixPath(folder)},
                   folder);
  EXPECT_TRUE(test::WaitUntil([&] { return FileExists(folder + "status.txt"); }));
  const std::string status = ReadFile(folder + "status.txt");
  const std::string output = ReadFile(folder + "output.txt");
  DeleteDirectory(folder, false);
  EXPECT_EQ(status, "1\n");
  EXPECT_EQ(output, Lines({"Error! The system's ANSI code page cannot hold the argument "
                           "--filepath=<U+65E5>.sconf"}));
}

}  // namespace
}  // namespace kiln::setsmithtest
