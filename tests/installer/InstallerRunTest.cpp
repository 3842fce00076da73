// Installer as its users run it: from an unpacked suite, answering on standard
// input, against a registry of the test's own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Console.h"
#include "FileSystem.h"
#include "KilnworksShared.h"
#include "RegistrySandbox.h"
#include "RtlStrings.h"
#include "TestSupport.h"

namespace kiln {
namespace {

using test::ExpandStringValue;
using test::MachinePath;
using test::ReadRegValue;
using test::SetMachinePath;
using test::SetUserPath;
using test::StringValue;
using test::SUITE_KEY;
using test::TRegValue;
using test::UserPath;
using test::WriteRegValue;

const char* const TOOLS[] = {"Setsmith", "Stampwell", "Hullwright", "Hullmirror", "Crateforge"};
const char* const SUITE_VALUES[] = {"path",
                                    "ver",
                                    "Setsmith_installed",
                                    "Stampwell_installed",
                                    "Hullwright_installed",
                                    "Hullmirror_installed",
                                    "Crateforge_installed"};

// The text as the console writes it: every line followed by the platform's line end.
std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + ConsoleLineEnd();
  return text;
}

std::string Head() {
  return Lines({"Kilnworks v 0.2.0.176a Installer utility.", COPYRIGHTSTRING, "",
                "Gathering infirmation...", ""});
}

const std::string CONFIRM = "All is ready. Really want to install? (y/n) > ";
const std::string CONFIRMED = CONFIRM + "Ok, installing is confirmed.";
const std::string REPLACE_QUESTION =
    "Continue installing this version, deinstalling this another? (y/n) > ";
const std::string ABORTED = Lines({"This version is already installed into this directory.",
                                   "So, we no need to reinstall now.", "Installation aborted %)"});
const std::string UPDATE_QUESTION = "Update (y) or cancel (n) ? (y/n) > ";

std::string ToolLine(const std::string& name, bool present) {
  std::string label = name;
  label.resize(40, ' ');
  return label + (present ? "[  OK  ]" : "[ FAIL ]");
}

// Everything from "Installing started!" to the end of a successful run.
// Cleanup: the lines between the tool check and "Standard installation started.".
std::string InstallBody(const std::string& bin, const std::vector<std::string>& cleanup,
                        bool hullwrightPresent = true) {
  std::vector<std::string> lines = {"", "", "", "Installing started!", "", "", "Checking tools: "};
  for (const char* tool : TOOLS)
    lines.push_back(ToolLine(tool, hullwrightPresent || std::string(tool) != "Hullwright"));
  lines.push_back("");
  lines.insert(lines.end(), cleanup.begin(), cleanup.end());
  for (const char* line : {"", "Standard installation started.", ""}) lines.push_back(line);
  lines.push_back("Adding into PATH wariable: " + bin);
  for (const char* line : {"done.", "", "Registering in a registry...", "done.", "",
                           "Installation completed succesfully!", ""})
    lines.push_back(line);
  return Lines(lines);
}

class InstallerRunTest : public ::testing::Test {
 protected:
  // Lays out an unpacked suite: the built Installer at the root, the tools'
  // executables (named with the platform's suffix) in bin. Returns the root
  // without a final backslash.
  std::string LayOutSuite(const std::string& name, bool withHullwright = true) {
    const std::string root = Temp / name;
    const std::string installer = root + "\\Installer" + test::ExeSuffix();
    ForceDirectories(root + "\\bin");
    EXPECT_TRUE(CopyFile(test::BuiltProgram("installer/Installer"), installer)) << installer;
    for (const char* tool : TOOLS)
      if (withHullwright || std::string(tool) != "Hullwright")
        test::WriteFile(root + "\\bin\\" + tool + test::ExeSuffix(), "tool");
    return root;
  }

  TCapturedRun Run(const std::string& root, const std::string& input,
                   const std::vector<std::string>& args = {}) {
    TCapturedRun run = test::RunProgram(root + "\\Installer" + test::ExeSuffix(), args, root, input,
                                        Sandbox.Environment());
    EXPECT_TRUE(run.Started);
    return run;
  }

  static void Register(const std::string& path, const std::string& version) {
    WriteRegValue(TRegRoot::CurrentUser, SUITE_KEY, "path", StringValue(path));
    WriteRegValue(TRegRoot::CurrentUser, SUITE_KEY, "ver", StringValue(version));
  }

  static TRegValue Suite(const std::string& name) {
    return ReadRegValue(TRegRoot::CurrentUser, SUITE_KEY, name);
  }

  // The suite's values and both PATH values, to see that a run changed nothing.
  static std::vector<TRegValue> Snapshot() {
    std::vector<TRegValue> values;
    for (const char* name : SUITE_VALUES) values.push_back(Suite(name));
    values.push_back(Suite("stale"));
    values.push_back(UserPath());
    values.push_back(MachinePath());
    return values;
  }

  static void ExpectRegistered(const std::string& root, bool hullwrightPresent = true) {
    EXPECT_EQ(Suite("path"), StringValue(root));
    EXPECT_EQ(Suite("ver"), StringValue("0.2.0.176"));
    for (const char* tool : TOOLS) {
      const bool present = hullwrightPresent || std::string(tool) != "Hullwright";
      EXPECT_EQ(Suite(std::string(tool) + "_installed"),
                (TRegValue{true, TRegDataType::Integer, present ? "1" : "0"}))
          << tool;
    }
  }

  test::RegistrySandbox Sandbox;
  test::TempFolder Temp;
};

TEST_F(InstallerRunTest, FirstInstallationRegistersTheSuiteAndItsBinFolder) {
  const std::string root = LayOutSuite("suite");
  const TRegValue machineBefore = MachinePath();
  const TCapturedRun run = Run(root, "y\n");
  EXPECT_EQ(run.Output, Head() + Lines({CONFIRMED}) + InstallBody(root + "\\bin", {}));
  EXPECT_EQ(run.ExitStatus, 0);
  ExpectRegistered(root);
  EXPECT_EQ(UserPath(), StringValue(root + "\\bin"));
  EXPECT_EQ(MachinePath(), machineBefore);
  Sandbox.ExpectBroadcasts(1);
}

TEST_F(InstallerRunTest, AMissingToolIsReportedAndRecorded) {
  const std::string root = LayOutSuite("suite", /*withHullwright=*/false);
  const TCapturedRun run = Run(root, "y\n");
  EXPECT_EQ(run.Output, Head() + Lines({CONFIRMED}) + InstallBody(root + "\\bin", {}, false));
  EXPECT_EQ(run.ExitStatus, 0);
  ExpectRegistered(root, /*hullwrightPresent=*/false);
}

TEST_F(InstallerRunTest, ASecondRunFromTheSameFolderChangesNothing) {
  const std::string root = LayOutSuite("suite");
  ASSERT_EQ(Run(root, "y\n").ExitStatus, 0);
  const std::vector<TRegValue> before = Snapshot();
  const TCapturedRun run = Run(root, "y\ny\n");
  EXPECT_EQ(run.Output, Head() + ABORTED);
  EXPECT_EQ(run.ExitStatus, 0);
  EXPECT_EQ(Snapshot(), before);
  Sandbox.ExpectBroadcasts(1);
}

struct SameFolderCase {
  const char* Name;
  bool UpperCasePath;
  const char* PathSuffix;
  const char* Version;
};

class SameFolderTest : public InstallerRunTest,
                       public ::testing::WithParamInterface<SameFolderCase> {};

TEST_P(SameFolderTest, AnEqualNewerOrUnreadableVersionIsKept) {
  const SameFolderCase& c = GetParam();
  const std::string root = LayOutSuite("suite");
  Register((c.UpperCasePath ? UpperCase(root) : root) + c.PathSuffix, c.Version);
  const std::vector<TRegValue> before = Snapshot();
  const TCapturedRun run = Run(root, "y\ny\n");
  EXPECT_EQ(run.Output, Head() + ABORTED);
  EXPECT_EQ(run.ExitStatus, 0);
  EXPECT_EQ(Snapshot(), before);
  Sandbox.ExpectBroadcasts(0);
}

INSTANTIATE_TEST_SUITE_P(
    Registrations, SameFolderTest,
    ::testing::Values(SameFolderCase{"SameVersion", false, "", "0.2.0.176"},
                      SameFolderCase{"OtherLetterCase", true, "", "0.2.0.176"},
                      SameFolderCase{"TrailingBackslash", false, "\\", "0.2.0.176"},
                      SameFolderCase{"NewerVersion", false, "", "0.2.1.0"},
                      SameFolderCase{"StatusLetter", false, "", "0.2.0.175a"},
                      SameFolderCase{"EmptyComponent", false, "", "0.2.0."}),
    [](const ::testing::TestParamInfo<SameFolderCase>& info) { return info.param.Name; });

TEST_F(InstallerRunTest, AnOlderVersionInTheSameFolderIsUpdatedWithoutTouchingPath) {
  const std::string root = LayOutSuite("suite");
  Register(root, "0.2.0.175");
  WriteRegValue(TRegRoot::CurrentUser, SUITE_KEY, "stale", StringValue("left by 0.2.0.175"));
  SetUserPath(StringValue("C:\\Other"));
  const TRegValue machineBefore = MachinePath();
  const TCapturedRun run = Run(root, "y\ny\n");
  EXPECT_EQ(run.Output,
            Head() +
                Lines({"Older version ( 0.2.0.175 ) is installed.", UPDATE_QUESTION + CONFIRMED}) +
                InstallBody(root + "\\bin", {"Deleted old registry key."}));
  EXPECT_EQ(run.ExitStatus, 0);
  ExpectRegistered(root);
  EXPECT_FALSE(Suite("stale").Exists);  // the key was deleted, then written again
  EXPECT_EQ(UserPath(), StringValue("C:\\Other"));
  EXPECT_EQ(MachinePath(), machineBefore);
  Sandbox.ExpectBroadcasts(0);
}

TEST_F(InstallerRunTest, AnotherFolderIsReplacedAndItsRootLeavesBothPathValues) {
  const std::string root = LayOutSuite("suite");
  const std::string oldRoot = Temp / "old-suite";
  const std::string bin = root + "\\bin";
  Register(oldRoot + "\\", "0.3.0.1");  // even a newer registration is replaced
  SetUserPath(
      ExpandStringValue("%USERPROFILE%\\bin;" + oldRoot + "\\;C:\\Other;" + oldRoot + "\\bin"));
  SetMachinePath(Sandbox.MachineValue(UpperCase(oldRoot) + ";" + bin));
  const TCapturedRun run = Run(root, "y\ny\n");
  EXPECT_EQ(run.Output, Head() +
                            Lines({"Another version is installed with path:", oldRoot,
                                   REPLACE_QUESTION + CONFIRMED}) +
                            InstallBody(bin, {"Deleted old path from environment.",
                                              "Deleted old registry key."}));
  EXPECT_EQ(run.ExitStatus, 0);
  ExpectRegistered(root);
  // The old root goes, its bin folder stays; the new bin folder moves to the user value.
  EXPECT_EQ(UserPath(),
            ExpandStringValue("%USERPROFILE%\\bin;C:\\Other;" + oldRoot + "\\bin;" + bin));
  EXPECT_EQ(MachinePath(), Sandbox.MachineValue(""));
  Sandbox.ExpectBroadcasts(3);
}

TEST_F(InstallerRunTest, SilentModeAsksNothingAndAnswersYes) {
  const std::string root = LayOutSuite("suite");
  const std::string oldRoot = Temp / "old-suite";
  Register(oldRoot, "0.2.0.100");
  SetUserPath(StringValue("C:\\Other"));
  // No input at all: a question would read the end of input, which is no.
  const TCapturedRun run = Run(root, "", {"--silent"});
  EXPECT_EQ(run.Output, Head() +
                            Lines({"Another version is installed with path:", oldRoot,
                                   "I'll deinstall this another!",
                                   "All is ready. Installing is confirmed automatically."}) +
                            InstallBody(root + "\\bin", {"Deleted old registry key."}));
  EXPECT_EQ(run.ExitStatus, 0);
  ExpectRegistered(root);
  EXPECT_EQ(UserPath(), StringValue("C:\\Other;" + root + "\\bin"));
}

TEST_F(InstallerRunTest, SilentModeUpdatesAnOlderVersion) {
  const std::string root = LayOutSuite("suite");
  Register(root, "0.1");
  const TCapturedRun run = Run(root, "", {"-s"});
  EXPECT_EQ(run.Output, Head() +
                            Lines({"Older version ( 0.1 ) is installed.", "Updating!",
                                   "All is ready. Installing is confirmed automatically."}) +
                            InstallBody(root + "\\bin", {"Deleted old registry key."}));
  EXPECT_EQ(run.ExitStatus, 0);
  ExpectRegistered(root);
}

struct AnswerCase {
  const char* Name;
  const char* Input;
  bool Yes;
};

class AnswerTest : public InstallerRunTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(AnswerTest, OnlyYCountsAsYes) {
  const std::string root = LayOutSuite("suite");
  const TCapturedRun run = Run(root, GetParam().Input);
  EXPECT_EQ(run.ExitStatus, 0);
  if (GetParam().Yes) {
    EXPECT_EQ(run.Output, Head() + Lines({CONFIRMED}) + InstallBody(root + "\\bin", {}));
    ExpectRegistered(root);
  } else {
    EXPECT_EQ(run.Output, Head() + Lines({CONFIRM + "Ok, canceled."}));
    TRegistry reg(TRegRoot::CurrentUser);
    EXPECT_FALSE(reg.KeyExists(SUITE_KEY));
    EXPECT_FALSE(UserPath().Exists);
    Sandbox.ExpectBroadcasts(0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, AnswerTest,
    ::testing::Values(AnswerCase{"LowerY", "y\n", true}, AnswerCase{"UpperY", "Y\n", true},
                      AnswerCase{"Yes", "yes\n", false}, AnswerCase{"CapitalYes", "Yes\n", false},
                      AnswerCase{"BlankBeforeY", " y\n", false},
                      AnswerCase{"EmptyLine", "\n", false}, AnswerCase{"No", "n\n", false},
                      AnswerCase{"EndOfInput", "", false}),
    [](const ::testing::TestParamInfo<AnswerCase>& info) { return info.param.Name; });

TEST_F(InstallerRunTest, NoToTheReplaceQuestionEndsTheRunAtOnce) {
  const std::string root = LayOutSuite("suite");
  const std::string oldRoot = Temp / "old-suite";
  Register(oldRoot, "0.2.0.100");
  const std::vector<TRegValue> before = Snapshot();
  const TCapturedRun run = Run(root, "n\ny\n");
  EXPECT_EQ(run.Output, Head() + Lines({"Another version is installed with path:", oldRoot}) +
                            REPLACE_QUESTION);
  EXPECT_EQ(run.ExitStatus, 0);
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(InstallerRunTest, EndOfInputAtTheUpdateQuestionIsNo) {
  const std::string root = LayOutSuite("suite");
  Register(root, "0.2.0.175");
  const std::vector<TRegValue> before = Snapshot();
  const TCapturedRun run = Run(root, "");
  EXPECT_EQ(run.Output,
            Head() + Lines({"Older version ( 0.2.0.175 ) is installed."}) + UPDATE_QUESTION);
  EXPECT_EQ(run.ExitStatus, 0);
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(InstallerRunTest, HelpShowsTheDescriptionAndInstallsNothing) {
  const std::string root = LayOutSuite("suite");
  const TCapturedRun run = Run(root, "y\ny\n", {"--help"});
  EXPECT_EQ(
      run.Output,
      Lines(
          {"", "Kilnworks v 0.2.0.176a Installer utility.", COPYRIGHTSTRING, "",
           "Description:", "             Installs Kilnworks to your system. No files copying, only",
           "             registering in windows registry and environment variables.", "",
           "Usage: Installer" + test::ExeSuffix() + " [options]", "",
           "Options:", "          -h, --help, -? : shows this help message.",
           "          -v, --version : shows utility's version number and copyright.",
           "          -s, --silent : works in silent mode (without any questions).",
           "                         By default works in interactive mode and can ",
           "                         ask anything.",
           "          -p, --pause : waits until User press Enter after finishing all work.", ""}));
  EXPECT_EQ(run.ExitStatus, 0);
  TRegistry reg(TRegRoot::CurrentUser);
  EXPECT_FALSE(reg.KeyExists(SUITE_KEY));
}

TEST_F(InstallerRunTest, VersionShowsTheBannerAndInstallsNothing) {
  const std::string root = LayOutSuite("suite");
  const TCapturedRun run = Run(root, "y\n", {"-v"});
  EXPECT_EQ(run.Output, Lines({"Kilnworks v 0.2.0.176a Installer utility.", COPYRIGHTSTRING}));
  EXPECT_EQ(run.ExitStatus, 0);
  EXPECT_FALSE(UserPath().Exists);
}

// The text after Prefix is one error line of its own.
void ExpectErrorLineAfter(const std::string& output, const std::string& prefix) {
  ASSERT_EQ(output.substr(0, prefix.size()), prefix);
  const std::string rest = output.substr(prefix.size());
  const std::string lineEnd = ConsoleLineEnd();
  EXPECT_EQ(rest.substr(0, 7), "Error! ");
  EXPECT_GT(rest.size(), 7 + lineEnd.size());
  EXPECT_EQ(rest.find(lineEnd), rest.size() - lineEnd.size()) << rest;
}

TEST_F(InstallerRunTest, AUserPathThatIsNoStringEndsTheRunWithAnError) {
  const std::string root = LayOutSuite("suite");
  const TRegValue number{true, TRegDataType::Integer, "7"};
  SetUserPath(number);
  const TCapturedRun run = Run(root, "y\n");
  const std::string body = InstallBody(root + "\\bin", {});
  const std::string upToPath = body.substr(
      0, body.find(ConsoleLineEnd() + std::string("done.")) + std::string(ConsoleLineEnd()).size());
  ExpectErrorLineAfter(run.Output, Head() + Lines({CONFIRMED}) + upToPath);
  EXPECT_EQ(run.ExitStatus, 1);
  EXPECT_EQ(UserPath(), number);
  TRegistry reg(TRegRoot::CurrentUser);
  EXPECT_FALSE(reg.KeyExists(SUITE_KEY));
}

TEST_F(InstallerRunTest, ARegisteredVersionThatIsNoStringEndsTheRunWithAnError) {
  const std::string root = LayOutSuite("suite");
  WriteRegValue(TRegRoot::CurrentUser, SUITE_KEY, "path", StringValue(root));
  WriteRegValue(TRegRoot::CurrentUser, SUITE_KEY, "ver", {true, TRegDataType::Integer, "176"});
  const std::vector<TRegValue> before = Snapshot();
  const TCapturedRun run = Run(root, "y\ny\n");
  ExpectErrorLineAfter(run.Output, Head());
  EXPECT_EQ(run.ExitStatus, 1);
  EXPECT_EQ(Snapshot(), before);
}

}  // namespace
}  // namespace kiln
