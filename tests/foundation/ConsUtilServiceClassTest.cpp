// The program skeleton and the console-tool framework as users meet them: the
// bare test tool run as an executable.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BareToolInstall.h"

namespace kiln::test {
namespace {

// Expected output of a run that reaches the tool's work: the banner, one blank line, then the
// given lines, so Work("Done." + NL()) is the banner, NL(), "Done.", NL().
std::string Work(const std::string& lines) { return Banner() + NL() + lines; }
// Printed last when -p or --pause is given; the cases that pause supply stdin, or end their input,
// so the run can finish.
std::string Prompt() { return "Press Enter to close application..." + NL(); }

// One run of the bare tool. Name becomes the test's name, and Expected is called only when the
// test runs. Captureless lambdas convert to this function pointer, so they and Banner both fit.
struct RunCase {
  const char* Name;
  std::vector<std::string> Args;
  std::string StdinText;
  std::string (*Expected)();
  int32_t ExitStatus;
};

// Help wins over version in either order and over --fail or a bad --number. A lone -v prints only
// the banner, without the blank line or "Done.". Option names match case-sensitively, so -H and
// --HELP are plain work.
const RunCase kRunCases[] = {
    {"NoArguments", {}, "", [] { return Work("Done." + NL()); }, 0},
    {"HelpAndVersionShowOneBanner", {"-h", "-v"}, "", [] { return HelpScreen(); }, 0},
    {"VersionAndHelpShowOneBanner", {"--version", "--help"}, "", [] { return HelpScreen(); }, 0},
    {"ShortHelp", {"-h"}, "", [] { return HelpScreen(); }, 0},
    {"QuestionMark", {"-?"}, "", [] { return HelpScreen(); }, 0},
    {"LongHelpWithValue", {"--help=yes"}, "", [] { return HelpScreen(); }, 0},
    {"LongNameAfterOneDash", {"-help"}, "", [] { return HelpScreen(); }, 0},
    {"ShortNameAfterTwoDashes", {"--h"}, "", [] { return HelpScreen(); }, 0},
    {"CapitalHIsNoHelp", {"-H"}, "", [] { return Work("Done." + NL()); }, 0},
    {"CapitalHelpIsNoHelp", {"--HELP"}, "", [] { return Work("Done." + NL()); }, 0},
    {"Version", {"-v"}, "", Banner, 0},
    {"LongVersion", {"--version"}, "", Banner, 0},
    {"HelpStopsTheWork", {"-h", "--fail", "--number=x"}, "", [] { return HelpScreen(); }, 0},
    {"VersionStopsTheWork", {"--fail", "-v"}, "", Banner, 0},
    {"SilentChangesNothing", {"-s"}, "", [] { return Work("Done." + NL()); }, 0},
    {"PlainArgumentsAreIgnored", {"project.sconf", "--unknown=1"}, "",
     [] { return Work("Done." + NL()); }, 0},
    {"VersionAndPause", {"-v", "-p"}, "first line\nsecond line\n",
     [] { return Banner() + Prompt(); }, 0},
    {"PauseAtEndOfInput", {"--pause"}, "", [] { return Work("Done." + NL() + Prompt()); }, 0},
    {"PauseTakesTheNextArgumentAsValue", {"-p", "-v"}, "\n",
     [] { return Banner() + Prompt(); }, 0},
    {"ToolFailureGivesStatusOne", {"--fail"}, "",
     [] { return Work("Error! Bare work failed." + NL()); }, 1},
    {"ToolFailureThenPause", {"--fail", "-p"}, "\n",
     [] { return Work("Error! Bare work failed." + NL() + Prompt()); }, 1},
    {"UnheldTextIsRefusedAsAToolFailureThenPause", {"--unheld", "-p"}, "\n",
     [] {
       // The --unheld failure shows the character the code page lacks as <U+00E9>, exits with
       // status 1 like --fail, and the pause prompt still follows.
       return Work("Error! The system's ANSI code page cannot hold the temporary folder "
                   "Z:\\t\\caf<U+00E9>\\" + NL() + Prompt());
     },
     1},
    {"ToolOptionValue", {"--number=0x1F"}, "", [] { return Work("31" + NL() + "Done." + NL()); },
     0},
    {"LastOccurrenceWins", {"--number=1", "-number", "2"}, "",
     [] { return Work("2" + NL() + "Done." + NL()); }, 0},
    {"EscapedErrorIsReportedAndSkipsThePause", {"--number=abc", "-p"}, "\n",
     [] {
       // An error that escapes the work gives status 217, and the prompt is missing even though -p
       // was given.
       return Work("An unhandled exception occurred: EConvertError: \"abc\" is an invalid integer" +
                   NL());
     },
     217},
    {"EscapedErrorOfAnEmptyValue", {"--number"}, "",
     [] {
       // --number with no value converts the empty text and fails the same way.
       return Work("An unhandled exception occurred: EConvertError: \"\" is an invalid integer" +
                   NL());
     },
     217},
};

class SkeletonRunTest : public ::testing::TestWithParam<RunCase> {};

// Each case installs a fresh tool in its own temporary folder, so no run sees another's files.
TEST_P(SkeletonRunTest, OutputAndExitStatus) {
  const RunCase& c = GetParam();
  TBareToolInstall tool;
  TCapturedRun run = tool.Run(c.Args, c.StdinText);
  EXPECT_EQ(run.Output, c.Expected());
  EXPECT_EQ(run.ExitStatus, c.ExitStatus);
}

// Test names come from Name, so each Name must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(BareTool, SkeletonRunTest, ::testing::ValuesIn(kRunCases),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace kiln::test
