// Installer as its users run it: from the installed suite (cmake --install),
// answering on standard input, against a registry of the test's own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Console.h"
#include "Encoding.h"
#include "Environment.h"
#include "ExtraFileUtilsLCL.h"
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

// The tools Installer checks for, and whether the suite installs them: the
// sibling tools Hullwright and Hullmirror are not part of it.
struct TTool {
  const char* Name;
  bool Installed;
};
const TTool TOOLS[] = {{"Setsmith", true},
                       {"Stampwell", true},
                       {"Hullwright", false},
                       {"Hullmirror", false},
                       {"Crateforge", true}};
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
  return Lines({"Kilnworks v 0.2.0.176a Installer utility.", test::CopyrightNotice(), "",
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
// Bin: the folder the run adds to the user PATH; empty when that value holds
// it already, and the run says nothing of it.
std::string InstallBody(const std::string& bin, const std::vector<std::string>& cleanup) {
  std::vector<std::string> lines = {"", "", "", "Installing started!", "", "", "Checking tools: "};
  for (const TTool& tool : TOOLS) lines.push_back(ToolLine(tool.Name, tool.Installed));
  lines.push_back("");
  lines.insert(lines.end(), cleanup.begin(), cleanup.end());
  for (const char* line : {"", "Standard installation started.", ""}) lines.push_back(line);
  if (!bin.empty()) {
    lines.push_back("Adding into PATH wariable: " + bin);
    lines.push_back("done.");
  }
  for (const char* line : {"", "Registering in a registry...", "done.", "",
                           "Installation completed succesfully!", ""})
    lines.push_back(line);
  return Lines(lines);
}

const std::string UPDATED = Lines({"Older version ( 0.2.0.175 ) is installed.", UPDATE_QUESTION + CONFIRMED});

// A run that replaced the registration in OldRoot, answering yes twice, and
// took the old folder off PATH.
std::string ReplacedOutput(const std::string& oldRoot, const std::string& bin) {
  return Head() +
         Lines({"Another version is installed with path:", oldRoot, REPLACE_QUESTION + CONFIRMED}) +
         InstallBody(bin, {"Deleted old path from environment.", "Deleted old registry key."});
}

class InstallerRunTest : public ::testing::Test {
 protected:
  // The root of the installed suite, without a final backslash.
  static std::string SuiteRoot() { return ChompPathDelim(test::InstalledSuite()); }

  TCapturedRun Run(const std::string& root, const std::string& input,
                   const std::vector<std::string>& args = {},
                   const std::vector<std::string>& environment = {}) {
    std::vector<std::string> variables = Sandbox.Environment();
    variables.insert(variables.end(), environment.begin(), environment.end());
    TCapturedRun run = test::RunProgram(root + "\\Installer" + test::ExeSuffix(), args, Temp.Path(),
                                        input, variables);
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

  static void ExpectRegistered(const std::string& root) {
    EXPECT_EQ(Suite("path"), StringValue(root));
    EXPECT_EQ(Suite("ver"), StringValue("0.2.0.176"));
    for (const TTool& tool : TOOLS)
      EXPECT_EQ(Suite(std::string(tool.Name) + "_installed"),
                (TRegValue{true, TRegDataType::Integer, tool.Installed ? "1" : "0"}))
          << tool.Name;
  }

  test::RegistrySandbox Sandbox;
  test::TempFolder Temp;
};

TEST_F(InstallerRunTest, FirstInstallationRegistersTheSuiteAndItsBinFolder) {
  // The installed suite's three tools are found; the sibling tools, which it
  // does not hold, are recorded as missing.
  const std::string root = SuiteRoot();
  const TRegValue machineBefore = MachinePath();
  const TCapturedRun run = Run(root, "y\n");
  EXPECT_EQ(run.Output, Head() + Lines({CONFIRMED}) + InstallBody(root + "\\bin", {}));
  EXPECT_EQ(run.ExitStatus, 0);
  ExpectRegistered(root);
  EXPECT_EQ(UserPath(), StringValue(root + "\\bin"));
  EXPECT_EQ(MachinePath(), machineBefore);
  Sandbox.ExpectBroadcasts(1);
}

TEST_F(InstallerRunTest, AFirstInstallationMovesTheBinFolderFromTheMachineValueToTheUserValue) {
  // The suite is registered for this user: its bin folder goes onto the user
  // value and, in every form that names it, out of the machine value.
  const std::string root = SuiteRoot();
  const std::string bin = root + "\\bin";
  SetUserPath(StringValue("C:\\Other"));
  SetMachinePath(
      Sandbox.MachineValue("C:\\Apps;" + bin + ";\"" + UpperCase(root) + "\\BIN\\\";D:\\Last"));
  const TCapturedRun run = Run(root, "y\n");
  EXPECT_EQ(run.Output, Head() + Lines({CONFIRMED}) + InstallBody(bin, {}));
  EXPECT_EQ(run.ExitStatus, 0);
  ExpectRegistered(root);
  EXPECT_EQ(UserPath(), StringValue("C:\\Other;" + bin));
  EXPECT_EQ(MachinePath(), Sandbox.MachineValue("C:\\Apps;D:\\Last"));
  Sandbox.ExpectBroadcasts(2);
}

TEST_F(InstallerRunTest, ASecondRunFromTheSameFolderChangesNothing) {
  const std::string root = SuiteRoot();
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
  const std::string root = SuiteRoot();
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

TEST_F(InstallerRunTest, AnUpdateInTheSameFolderPutsTheMissingBinFolderBackOnPath) {
  // The user took the bin folder out of PATH after the earlier installation;
  // the machine value lists the suite's root, which is not its bin folder.
  const std::string root = SuiteRoot();
  const std::string bin = root + "\\bin";
  Register(root, "0.2.0.175");
  WriteRegValue(TRegRoot::CurrentUser, SUITE_KEY, "stale", StringValue("left by 0.2.0.175"));
  SetUserPath(ExpandStringValue("%USERPROFILE%\\bin;C:\\Other"));
  const TRegValue machineBefore = Sandbox.MachineValue(UpperCase(root));
  SetMachinePath(machineBefore);
  const TCapturedRun run = Run(root, "y\ny\n");
  EXPECT_EQ(run.Output, Head() + UPDATED + InstallBody(bin, {"Deleted old registry key."}));
  EXPECT_EQ(run.ExitStatus, 0);
  ExpectRegistered(root);
  EXPECT_FALSE(Suite("stale").Exists);  // the key was deleted, then written again
  EXPECT_EQ(UserPath(), ExpandStringValue("%USERPROFILE%\\bin;C:\\Other;" + bin));
  EXPECT_EQ(MachinePath(), machineBefore);
  Sandbox.ExpectBroadcasts(1);
}

// The PATH items of an update in place. In an item, "<bin>" stands for the
// suite's bin folder as Installer names it and "<BIN>" for it in capitals; an
// empty item is none.
struct UpdatePathCase {
  const char* Name;
  const char* UserItem;
  const char* MachineItem;
  bool Expandable;  // both values are expandable strings, else plain ones
  bool Added;       // the run puts the bin folder onto the user value
};

class UpdatePathTest : public InstallerRunTest,
                       public ::testing::WithParamInterface<UpdatePathCase> {
 protected:
  static std::string Item(const char* pattern) {
    std::string item = pattern;
    const std::string root = SuiteRoot();
    for (const std::string mark : {"<bin>", "<BIN>"}) {
      const size_t at = item.find(mark);
      if (at != std::string::npos)
        item.replace(at, mark.size(), mark == "<bin>" ? root + "\\bin" : UpperCase(root) + "\\BIN");
    }
    return item;
  }
  // The value's first items, then the case's item if any, then a last one.
  static std::string Items(const std::string& first, const char* item, const std::string& last) {
    return first + (*item ? ";" + Item(item) : "") + ";" + last;
  }
};

TEST_P(UpdatePathTest, TheMachineValueIsNeverWrittenAndBinIsAddedOnlyWhenNeitherValueHoldsIt) {
  // An administrator's machine PATH serves every user of the computer: an
  // update in place neither takes the bin folder out of it nor adds it to the
  // user value when the machine value holds it already.
  const UpdatePathCase& c = GetParam();
  const std::string root = SuiteRoot();
  const std::string bin = root + "\\bin";
  const TRegDataType type = c.Expandable ? TRegDataType::ExpandString : TRegDataType::String;
  Register(root, "0.2.0.175");
  const TRegValue userBefore{true, type, Items("%USERPROFILE%\\bin", c.UserItem, "D:\\Last")};
  SetUserPath(userBefore);
  TRegValue machineBefore = Sandbox.MachineValue(Items("C:\\Apps", c.MachineItem, "C:\\Shared"));
  // Windows keeps the type its own machine value has: programs starting
  // meanwhile still read it.
  if (IsPosixBackend()) machineBefore.Type = type;
  SetMachinePath(machineBefore);
  const TCapturedRun run = Run(root, "y\ny\n");
  EXPECT_EQ(run.Output,
            Head() + UPDATED + InstallBody(c.Added ? bin : "", {"Deleted old registry key."}));
  EXPECT_EQ(run.ExitStatus, 0);
  ExpectRegistered(root);
  TRegValue userAfter = userBefore;
  if (c.Added) userAfter.Text += ";" + bin;
  EXPECT_EQ(UserPath(), userAfter);
  EXPECT_EQ(MachinePath(), machineBefore);
  Sandbox.ExpectBroadcasts(c.Added ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Values, UpdatePathTest,
    ::testing::Values(UpdatePathCase{"MachineOnly", "", "<bin>", false, false},
                      UpdatePathCase{"MachineOnlyExpandable", "", "<bin>", true, false},
                      UpdatePathCase{"MachineOnlyUpperCased", "", "<BIN>", false, false},
                      UpdatePathCase{"MachineOnlyQuoted", "", "\"<bin>\"", true, false},
                      UpdatePathCase{"MachineOnlyTrailingBackslash", "", "<bin>\\", false, false},
                      UpdatePathCase{"MachineOnlyQuotedUpperCasedWithBackslash", "",
                                     "\"<BIN>\\\"", true, false},
                      UpdatePathCase{"UserOnly", "<bin>", "", false, false},
                      UpdatePathCase{"UserAndMachine", "<BIN>", "<bin>\\", true, false},
                      UpdatePathCase{"Neither", "", "", false, true},
                      UpdatePathCase{"NeitherExpandable", "", "", true, true},
                      // Two final backslashes: another folder text, not the bin folder.
                      UpdatePathCase{"MachineTwoBackslashes", "", "<bin>\\\\", true, true}),
    [](const ::testing::TestParamInfo<UpdatePathCase>& info) { return info.param.Name; });

struct ListedBinCase {
  const char* Name;
  bool Quoted;
  bool UpperCased;
  const char* Suffix;
};

class ListedBinTest : public InstallerRunTest, public ::testing::WithParamInterface<ListedBinCase> {};

TEST_P(ListedBinTest, AnUpdateLeavesAUserPathThatNamesTheBinFolderAsItWas) {
  // The bin folder as users write it: in quotes, in capitals, with a final
  // backslash. It is the suite's: not added again, and not spoken of.
  const ListedBinCase& c = GetParam();
  const std::string root = SuiteRoot();
  std::string item = (c.UpperCased ? UpperCase(root) + "\\BIN" : root + "\\bin") + c.Suffix;
  if (c.Quoted) item = "\"" + item + "\"";
  Register(root, "0.2.0.175");
  const TRegValue before = StringValue("C:\\Users\\O'Brien\\bin;" + item + ";D:\\Last");
  SetUserPath(before);
  const TRegValue machineBefore = MachinePath();
  const TCapturedRun run = Run(root, "y\ny\n");
  EXPECT_EQ(run.Output, Head() + UPDATED + InstallBody("", {"Deleted old registry key."}));
  EXPECT_EQ(run.ExitStatus, 0);
  ExpectRegistered(root);
  EXPECT_EQ(UserPath(), before);
  EXPECT_EQ(MachinePath(), machineBefore);
  Sandbox.ExpectBroadcasts(0);
}

INSTANTIATE_TEST_SUITE_P(
    Items, ListedBinTest,
    ::testing::Values(ListedBinCase{"AsWritten", false, false, ""},
                      ListedBinCase{"Quoted", true, false, ""},
                      ListedBinCase{"QuotedWithBackslash", true, false, "\\"},
                      ListedBinCase{"UpperCased", false, true, ""},
                      ListedBinCase{"QuotedUpperCased", true, true, "\\"}),
    [](const ::testing::TestParamInfo<ListedBinCase>& info) { return info.param.Name; });

// The suite unpacked into a folder whose name holds a letter of the ANSI code
// page beyond ASCII, and the upper-case form of that folder: "Kiln café" and
// "KILN CAFÉ" under code page 1252 (POSIX sets it for the run), "Kiln жук"
// and "KILN ЖУК" under 1251.
class AccentedFolderTest : public InstallerRunTest {
 protected:
  void SetUp() override {
    const std::string codePage = IsPosixBackend() ? "cp1252" : GetDefaultTextEncoding();
    std::string lower, upper;
    if (codePage == "cp1252") {
      lower = "Kiln caf\xE9";
      upper = "KILN CAF\xC9";
    } else if (codePage == "cp1251") {
      lower = "Kiln \xE6\xF3\xEA";
      upper = "KILN \xC6\xD3\xCA";
    } else {
      GTEST_SKIP() << "no letter pair of this system's code page " << codePage;
    }
    Root = Temp / lower;
    UpperRoot = UpperCase(Temp.Path()) + upper;
    OldRoot = Temp / ("Old " + lower);
    UpperOldRoot = UpperCase(Temp.Path()) + "OLD " + upper;
    TextCodePage = codePage;
    std::string failure;
    ASSERT_TRUE(CopyDirectory(test::InstalledSuite(), Root, false, true, failure)) << failure;
    // Without catalogues the lines are English in every session, a Russian one too.
    ASSERT_TRUE(DeleteDirectory(Root + "\\Languages", false));
  }

  // POSIX: the code page of the names, and a console of that code page, so
  // the lines keep their bytes.
  TCapturedRun RunThere(const std::string& input) {
    return Run(Root, input, {}, {"KILNWORKS_ANSI_CODEPAGE=1252", "LC_ALL=C"});
  }

  // The text as the run's console shows it: Windows hands a pipe the OEM code
  // page, as it does to this test's own output.
  std::string Shown(const std::string& text) const {
    return IsPosixBackend() ? text : ConvertEncodingForConsole(text, TextCodePage, ConsoleEncoding());
  }

  std::string Root, UpperRoot, OldRoot, UpperOldRoot, TextCodePage;
};

TEST_F(AccentedFolderTest, ARegistrationInAnotherLetterCaseIsThisInstallation) {
  Register(UpperRoot + "\\", "0.2.0.176");
  const std::vector<TRegValue> before = Snapshot();
  const TCapturedRun run = RunThere("y\ny\n");
  EXPECT_EQ(run.Output, Head() + ABORTED);
  EXPECT_EQ(run.ExitStatus, 0);
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(AccentedFolderTest, AnUpdateFindsItsBinFolderInCapitalsAndInQuotes) {
  for (const std::string& item : {UpperRoot + "\\BIN", "\"" + UpperRoot + "\\Bin\\\""}) {
    SCOPED_TRACE(item);
    Register(UpperRoot, "0.2.0.175");
    const TRegValue before = ExpandStringValue("%USERPROFILE%\\bin;" + item);
    SetUserPath(before);
    const TCapturedRun run = RunThere("y\ny\n");
    EXPECT_EQ(run.Output, Head() + UPDATED + InstallBody("", {"Deleted old registry key."}));
    EXPECT_EQ(run.ExitStatus, 0);
    ExpectRegistered(Root);
    EXPECT_EQ(UserPath(), before);
  }
  Sandbox.ExpectBroadcasts(0);
}

TEST_F(AccentedFolderTest, AMoveTakesTheOldBinFolderOffPathInCapitalsAndInQuotes) {
  const std::string bin = Root + "\\bin";
  Register(OldRoot, "0.2.0.100");
  SetUserPath(StringValue("C:\\Other;\"" + UpperOldRoot + "\\BIN\""));
  SetMachinePath(Sandbox.MachineValue(UpperOldRoot + "\\Bin\\"));
  const TCapturedRun run = RunThere("y\ny\n");
  EXPECT_EQ(run.Output, Shown(ReplacedOutput(OldRoot, bin)));
  EXPECT_EQ(run.ExitStatus, 0);
  ExpectRegistered(Root);
  EXPECT_EQ(UserPath(), StringValue("C:\\Other;" + bin));
  EXPECT_EQ(MachinePath(), Sandbox.MachineValue(""));
}

TEST_F(InstallerRunTest, AnotherFolderIsReplacedAndItsRootLeavesBothPathValues) {
  const std::string root = SuiteRoot();
  const std::string oldRoot = Temp / "old-suite";
  const std::string bin = root + "\\bin";
  Register(oldRoot + "\\", "0.3.0.1");  // even a newer registration is replaced
  SetUserPath(ExpandStringValue("%USERPROFILE%\\bin;" + oldRoot + "\\;C:\\Other;\"" + oldRoot +
                                "\\bin\""));
  SetMachinePath(Sandbox.MachineValue(UpperCase(oldRoot) + ";" + bin));
  const TCapturedRun run = Run(root, "y\ny\n");
  EXPECT_EQ(run.Output, ReplacedOutput(oldRoot, bin));
  EXPECT_EQ(run.ExitStatus, 0);
  ExpectRegistered(root);
  // The old root and its bin folder go; the new bin folder moves to the user value.
  EXPECT_EQ(UserPath(), ExpandStringValue("%USERPROFILE%\\bin;C:\\Other;" + bin));
  EXPECT_EQ(MachinePath(), Sandbox.MachineValue(""));
  Sandbox.ExpectBroadcasts(4);
}

TEST_F(InstallerRunTest, MovingTheSuiteTakesTheOldBinFolderOffPath) {
  // Only the old bin folder is listed, in the machine value: the old tools
  // would stand before the new ones.
  const std::string root = SuiteRoot();
  const std::string oldRoot = Temp / "old-suite";
  const std::string bin = root + "\\bin";
  Register(oldRoot, "0.2.0.176");
  SetUserPath(StringValue("C:\\Other"));
  SetMachinePath(Sandbox.MachineValue(oldRoot + "\\BIN\\"));
  const TCapturedRun run = Run(root, "", {"-s"});
  EXPECT_EQ(run.Output, Head() +
                            Lines({"Another version is installed with path:", oldRoot,
                                   "I'll deinstall this another!",
                                   "All is ready. Installing is confirmed automatically."}) +
                            InstallBody(bin, {"Deleted old path from environment.",
                                              "Deleted old registry key."}));
  EXPECT_EQ(run.ExitStatus, 0);
  ExpectRegistered(root);
  EXPECT_EQ(UserPath(), StringValue("C:\\Other;" + bin));
  EXPECT_EQ(MachinePath(), Sandbox.MachineValue(""));
}

TEST_F(InstallerRunTest, SilentModeAsksNothingAndAnswersYes) {
  const std::string root = SuiteRoot();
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
  // A reset profile: no user PATH at all.
  const std::string root = SuiteRoot();
  Register(root, "0.1");
  const TCapturedRun run = Run(root, "", {"-s"});
  EXPECT_EQ(run.Output, Head() +
                            Lines({"Older version ( 0.1 ) is installed.", "Updating!",
                                   "All is ready. Installing is confirmed automatically."}) +
                            InstallBody(root + "\\bin", {"Deleted old registry key."}));
  EXPECT_EQ(run.ExitStatus, 0);
  ExpectRegistered(root);
  EXPECT_EQ(UserPath(), StringValue(root + "\\bin"));
}

struct AnswerCase {
  const char* Name;
  const char* Input;
  bool Yes;
};

class AnswerTest : public InstallerRunTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(AnswerTest, OnlyYCountsAsYes) {
  const std::string root = SuiteRoot();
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
  const std::string root = SuiteRoot();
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
  const std::string root = SuiteRoot();
  Register(root, "0.2.0.175");
  const std::vector<TRegValue> before = Snapshot();
  const TCapturedRun run = Run(root, "");
  EXPECT_EQ(run.Output,
            Head() + Lines({"Older version ( 0.2.0.175 ) is installed."}) + UPDATE_QUESTION);
  EXPECT_EQ(run.ExitStatus, 0);
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(InstallerRunTest, HelpShowsTheDescriptionAndInstallsNothing) {
  const std::string root = SuiteRoot();
  const TCapturedRun run = Run(root, "y\ny\n", {"--help"});
  EXPECT_EQ(
      run.Output,
      Lines(
          {"", "Kilnworks v 0.2.0.176a Installer utility.", test::CopyrightNotice(), "",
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
  const std::string root = SuiteRoot();
  const TCapturedRun run = Run(root, "y\n", {"-v"});
  EXPECT_EQ(run.Output, Lines({"Kilnworks v 0.2.0.176a Installer utility.", test::CopyrightNotice()}));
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

TEST_F(InstallerRunTest, MovingTheSuitePastAnApostropheItemTakesTheOldBinOffAndKeepsTheRest) {
  // A user folder with an apostrophe stands before the old bin folder; the
  // other items are as real users have them, and come back byte for byte.
  const std::string root = SuiteRoot();
  const std::string oldRoot = Temp / "Kilnworks 0.2";
  const std::string bin = root + "\\bin";
  const std::string python = "C:\\Users\\O'Brien\\AppData\\Local\\Programs\\Python\\Python311";
  const std::string tools = "%USERPROFILE%\\.dotnet\\tools;\"C:\\Program Files\\Tool;2\"";
  const std::string last = "D:\\O'Neil's bin ";
  Register(oldRoot, "0.2.0.100");
  SetUserPath(ExpandStringValue(python + ";" + oldRoot + "\\bin;" + tools + ";" + oldRoot +
                                "\\BIN\\;" + last));
  const TRegValue machineBefore = Sandbox.MachineValue("C:\\Apps\\Mc'Tool");
  SetMachinePath(machineBefore);
  const TCapturedRun run = Run(root, "y\ny\n");
  EXPECT_EQ(run.Output, ReplacedOutput(oldRoot, bin));
  EXPECT_EQ(run.ExitStatus, 0);
  ExpectRegistered(root);
  EXPECT_EQ(UserPath(), ExpandStringValue(python + ";" + tools + ";" + last + ";" + bin));
  EXPECT_EQ(MachinePath(), machineBefore);
}

struct SemicolonFolderCase {
  const char* Name;
  bool RegisteredElsewhere;
  std::vector<std::string> Args;
  const char* Input;
};

class SemicolonFolderTest : public InstallerRunTest,
                            public ::testing::WithParamInterface<SemicolonFolderCase> {};

TEST_P(SemicolonFolderTest, IsRefusedWithNothingChanged) {
  // The suite unpacked into a folder whose name holds the separator of PATH.
  const std::string root = Temp / "Kiln;works";
  std::string failure;
  ASSERT_TRUE(CopyDirectory(test::InstalledSuite(), root, false, true, failure)) << failure;
  if (GetParam().RegisteredElsewhere) Register(SuiteRoot(), "0.2.0.100");
  SetUserPath(StringValue("C:\\Other;" + SuiteRoot() + "\\bin"));
  const std::vector<TRegValue> before = Snapshot();
  const TCapturedRun run = Run(root, GetParam().Input, GetParam().Args);
  EXPECT_EQ(run.Output,
            Head() + Lines({"Error! The suite's folder holds \";\", which separates the items of "
                            "PATH: " + root}));
  EXPECT_EQ(run.ExitStatus, 1);
  EXPECT_EQ(Snapshot(), before);
  TRegistry reg(TRegRoot::CurrentUser);
  EXPECT_EQ(reg.KeyExists(SUITE_KEY), GetParam().RegisteredElsewhere);
  Sandbox.ExpectBroadcasts(0);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, SemicolonFolderTest,
    ::testing::Values(SemicolonFolderCase{"FirstInstallation", false, {}, "y\n"},
                      SemicolonFolderCase{"MoveInSilentMode", true, {"-s"}, ""},
                      SemicolonFolderCase{"MoveAnsweringYes", true, {}, "y\ny\n"}),
    [](const ::testing::TestParamInfo<SemicolonFolderCase>& info) { return info.param.Name; });

struct UnreadablePathCase {
  const char* Name;
  bool RegisteredElsewhere;
  bool MachineUnreadable;  // else the user PATH
  bool OlderHere = false;  // an older version registered in the same folder
};

class UnreadablePathTest : public InstallerRunTest,
                           public ::testing::WithParamInterface<UnreadablePathCase> {};

TEST_P(UnreadablePathTest, StopsTheRunBeforeAnythingIsChanged) {
  // Every value the run would change is read first: one that cannot be read
  // leaves the others, which the run could have written first, as they were.
  const UnreadablePathCase& c = GetParam();
  const std::string root = SuiteRoot();
  const std::string oldRoot = Temp / "old-suite";
  const TRegValue unreadable{true, TRegDataType::Integer, "7"};
  if (c.RegisteredElsewhere) Register(oldRoot, "0.2.0.100");
  if (c.OlderHere) Register(root, "0.2.0.175");
  if (c.MachineUnreadable) {
    SetUserPath(StringValue("C:\\Users\\O'Brien\\bin;" + oldRoot + ";" + oldRoot + "\\bin"));
    SetMachinePath(unreadable);
  } else {
    SetUserPath(unreadable);
    SetMachinePath(Sandbox.MachineValue(oldRoot + "\\bin;" + root + "\\bin"));
  }
  const std::vector<TRegValue> before = Snapshot();
  const TCapturedRun run = Run(root, "y\ny\n");
  ExpectErrorLineAfter(run.Output, Head());
  EXPECT_NE(run.Output.find("\"PATH\""), std::string::npos) << run.Output;
  EXPECT_EQ(run.ExitStatus, 1);
  EXPECT_EQ(Snapshot(), before);
  TRegistry reg(TRegRoot::CurrentUser);
  EXPECT_EQ(reg.KeyExists(SUITE_KEY), c.RegisteredElsewhere || c.OlderHere);
  Sandbox.ExpectBroadcasts(0);
}

INSTANTIATE_TEST_SUITE_P(
    Values, UnreadablePathTest,
    ::testing::Values(UnreadablePathCase{"FirstInstallationUserPath", false, false},
                      UnreadablePathCase{"FirstInstallationMachinePath", false, true},
                      UnreadablePathCase{"MoveUserPath", true, false},
                      UnreadablePathCase{"MoveMachinePath", true, true},
                      UnreadablePathCase{"UpdateUserPath", false, false, true},
                      UnreadablePathCase{"UpdateMachinePath", false, true, true}),
    [](const ::testing::TestParamInfo<UnreadablePathCase>& info) { return info.param.Name; });

TEST_F(InstallerRunTest, ARegisteredVersionThatIsNoStringEndsTheRunWithAnError) {
  const std::string root = SuiteRoot();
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
