// The installed Windows programs meet folders, paths and registry values that
// the system's ANSI code page cannot hold (café under code page 1251): each is
// refused with a line naming it and exit status 1, never read as a look-alike
// (cafe) that names another folder. The Windows side of these tests starts
// programs with ANSI texts only, so a Linux shell, which Wine starts directly,
// makes the names in UTF-8 and starts the programs through Wine.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Console.h"
#include "Encoding.h"
#include "Environment.h"
#include "FaultSupport.h"
#include "FileSystem.h"
#include "NameFixtures.h"
#include "Registry.h"
#include "RegistrySandbox.h"
#include "TestSupport.h"

namespace kiln {
namespace {

// café in the shell's UTF-8, as the scripts write it.
constexpr char CAFE[] = "\"$(printf 'caf\\303\\251')\"";

class UnheldSystemTexts : public ::testing::Test {
 protected:
  void SetUp() override {
    if (IsPosixBackend())
      GTEST_SKIP() << "POSIX names reach the tools as the bytes they are: no code page stands between";
    std::string name;
    if (test::SuiteName("caf\xC3\xA9", name))
      GTEST_SKIP() << "the ANSI code page " << GetDefaultTextEncoding() << " holds \"café\"";
    if (!FileExists(Shell()) || !FileExists(FromNativePath("/usr/bin/wine")))
      GTEST_SKIP() << "no Linux shell and wine to start the programs with wide names";
    Folder = test::BuildDir() + "unheld-" + CreateGuidString() + "\\";
    ASSERT_TRUE(ForceDirectories(Folder));
  }

  void TearDown() override {
    if (Folder.empty()) return;
    test::RunProgram(Shell(), {"-c", "rm -rf \"$0\"", test::UnixPath(Folder)}, test::BuildDir());
    test::WaitUntil([&] { return !DirectoryExists(Folder); });
  }

  static std::string Shell() { return FromNativePath("/bin/sh"); }

  // Runs Script in the test's folder ($0 its Linux path, $1... the Args) with
  // the output of its commands in Output and the exit status of the last one
  // in Status.
  void RunScript(const std::string& script, const std::vector<std::string>& args) {
    std::vector<std::string> argv = {
        "-c",
        "cd \"$0\" && (" + script + ") >output.txt 2>/dev/null; echo $? >status.tmp; "
        "mv status.tmp status.txt",
        test::UnixPath(Folder)};
    argv.insert(argv.end(), args.begin(), args.end());
    test::RunProgram(Shell(), argv, Folder);
    ASSERT_TRUE(test::WaitUntil([&] { return FileExists(Folder + "status.txt"); }));
    Status = test::ReadFile(Folder + "status.txt");
    Output = test::ReadFile(Folder + "output.txt");
  }

  // Russian text (UTF-8 here) as the Russian console gets it.
  static std::string Russian(const std::string& utf8) {
    return ConvertEncoding(utf8, "utf-8", "cp866");
  }

  bool HasLine(const std::string& line) const {
    const std::string nl = ConsoleLineEnd();
    return (nl + Output).find(nl + line + nl) != std::string::npos;
  }

  std::string Folder;  // Windows form, with its final backslash
  std::string Output, Status;
};

TEST_F(UnheldSystemTexts, ACurrentFolderTheCodePageCannotHoldIsRefused) {
  // Beside café lies cafe, with a project of its own, which a look-alike
  // would read and build.
  test::WriteFile(Folder + "cafe\\proj.sconf", "[Main]\r\nFormatName=Sconf\r\n");
  RunScript(std::string("mkdir ") + CAFE + " && cp cafe/proj.sconf " + CAFE + " && cd " + CAFE +
                " && /usr/bin/wine \"$1\" --filepath=proj.sconf",
            {test::UnixPath(test::InstalledProgram("Setsmith"))});
  EXPECT_EQ(Status, "1\n");
  EXPECT_EQ(Output,
            Russian("Ошибка! ANSI-кодировка системы не может передать текущую папку ") + Folder +
                "caf<U+00E9>" + ConsoleLineEnd());
}

TEST_F(UnheldSystemTexts, ATemporaryFolderTheCodePageCannotHoldIsRefused) {
  test::WriteFile(Folder + "proj.sconf",
                  test::CrLfLines({"[Main]", "FormatName=Sconf", "FormatVersion=2", "ProjectVer=1.0",
                                   "ProjectRootDir=.\\", "", "[Crateforge]", "FilesDir=.\\src\\",
                                   "OutputDir=.\\out\\", "ArchiveFormat=7z"}));
  test::WriteFile(Folder + "src\\a.txt", "a");
  // cmd sets TEMP for Crateforge: Wine takes TEMP from the registry, not from
  // the Linux environment.
  RunScript(std::string("mkdir ") + CAFE + " cafe && /usr/bin/wine cmd /c \"set TEMP=$1" + CAFE +
                "&& $2 --filepath=proj.sconf\"",
            {Folder, test::InstalledProgram("Crateforge")});
  EXPECT_EQ(Status, "1\n");
  EXPECT_TRUE(HasLine(Russian("Ошибка! ANSI-кодировка системы не может передать временную папку ") +
                      Folder + "caf<U+00E9>"))
      << Output;
  EXPECT_EQ(test::FolderNames(Folder + "cafe\\"), std::vector<std::string>{});
  EXPECT_FALSE(DirectoryExists(Folder + "out"));
}

TEST_F(UnheldSystemTexts, ASuiteInAFolderTheCodePageCannotHoldIsNotRegistered) {
  test::RegistrySandbox sandbox;
  RunScript(std::string("cp -r \"$1\" ") + CAFE + " && cd / && /usr/bin/wine \"$0\"/" + CAFE +
                "/Installer.exe -s",
            {ChompPathDelim(test::UnixPath(test::InstalledSuite()))});
  EXPECT_EQ(Status, "1\n");
  // Refused before a catalogue is looked for: the line is in English.
  EXPECT_EQ(Output, "Error! The system's ANSI code page cannot hold the program's path " + Folder +
                        "caf<U+00E9>\\Installer.exe" + ConsoleLineEnd());
  TRegistry registry(TRegRoot::CurrentUser);
  EXPECT_FALSE(registry.KeyExists(test::SUITE_KEY));
  EXPECT_FALSE(test::UserPath().Exists);
}

TEST_F(UnheldSystemTexts, APathValueTheCodePageCannotHoldStopsInstallerAndIsKept) {
  test::RegistrySandbox sandbox;
  RunScript(std::string("/usr/bin/wine reg add 'HKCU\\Environment' /v PATH /t REG_EXPAND_SZ /d "
                        "'Z:\\tools\\'") +
                CAFE + " /f >/dev/null && /usr/bin/wine \"$1\" -s",
            {test::InstalledProgram("Installer")});
  const std::string reason =
      "The system's ANSI code page (1251) cannot hold the value \"PATH\": Z:\\tools\\caf<U+00E9>";
  EXPECT_EQ(Status, "1\n");
  EXPECT_TRUE(HasLine(Russian("Ошибка! ") + reason)) << Output;
  // The value is as it was: not rewritten with a look-alike.
  TRegistry registry(TRegRoot::CurrentUser);
  ASSERT_TRUE(registry.OpenKeyReadOnly(test::USER_ENV_KEY));
  EXPECT_EQ(registry.GetDataType("PATH"), TRegDataType::ExpandString);
  std::string value;
  EXPECT_FALSE(registry.ReadString("PATH", value));
  EXPECT_EQ(registry.ErrorMessage(), reason);
  EXPECT_FALSE(registry.KeyExists(test::SUITE_KEY));
}

}  // namespace
}  // namespace kiln
