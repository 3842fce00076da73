/*
 * Tests for the process runner. RenderWindowsCommandLine joins TCommandArg pieces into one Windows
 * command line; a piece with its flag set is wrapped in quotes, and the function refuses pieces
 * whose text would alter the split. RunProcess and RunAndCapture start a built probe program. The
 * probe writes NUL-terminated items: its working folder after a 4-character prefix, then its
 * remaining arguments. When its first argument is "-", it writes "stdin=" and its input as an item
 * to standard output. The test environment variable KILN_PROBE_EXIT sets the probe's exit status.
 */
#include "Process.h"

#include <gtest/gtest.h>

#include "Environment.h"
#include "FileSystem.h"
#include "RtlStrings.h"
#include "TestSupport.h"

namespace kiln {
namespace {

std::string Probe() { return test::BuiltProgram("tests/platform/kiln_argv_probe"); }

// The NUL-terminated items the probe wrote.
std::vector<std::string> Items(const std::string& bytes) {
  std::vector<std::string> items;
  size_t start = 0;
  // start moves past each NUL in turn; bytes after the last NUL form no item.
  for (size_t nul; (nul = bytes.find('\0', start)) != std::string::npos; start = nul + 1)
    items.push_back(bytes.substr(start, nul - start));
  return items;
}

std::string Rendered(const std::vector<TCommandArg>& args) {
  std::string line, error;
  // On refusal the test fails but still returns whatever line holds.
  EXPECT_TRUE(RenderWindowsCommandLine(args, line, error)) << error;
  return line;
}

TEST(ProcessTest, RendersTheExactWindowsCommandLine) {
  EXPECT_EQ(Rendered({{"C:\\Program Files (x86)\\Inno Setup 5\\ISCC.exe", true}, {"C:\\p\\cache\\proj_0_2_0_176a.iss", true}}),
            "\"C:\\Program Files (x86)\\Inno Setup 5\\ISCC.exe\" \"C:\\p\\cache\\proj_0_2_0_176a.iss\"");
  EXPECT_EQ(Rendered({{"C:\\kw\\ExtTools\\7zr.exe", true},
                      {"a"},
                      {"-mx=9"},
                      {"-ms=on"},
                      {"C:\\out\\my proj_0_2.7z", true},
                      {"C:\\tmp\\{GUID}\\my proj_0_2\\", true}}),
            "\"C:\\kw\\ExtTools\\7zr.exe\" a -mx=9 -ms=on \"C:\\out\\my proj_0_2.7z\" \"C:\\tmp\\{GUID}\\my proj_0_2\\\"");
  // An empty quoted piece renders as "" so it keeps its place, and a semicolon needs no quotes
  // because only blanks, tabs and quotes split a piece.
  EXPECT_EQ(Rendered({{"prog", false}, {"", true}, {"a;b", false}}), "prog \"\" a;b");
}

TEST(ProcessTest, RefusesPiecesThatWouldChangeTheCommand) {
  // The empty list is refused as well, and so is an unquoted empty piece, which would vanish from
  // the line.
  const std::vector<std::vector<TCommandArg>> refused = {
      {},
      {{"prog", true}, {"a\" -evil \"b", true}},  // a quote would end the piece
      {{"prog", true}, {"x\"", false}},
      {{"prog", true}, {"two words", false}},
      {{"prog", true}, {"tab\there", false}},
      {{"prog", true}, {"", false}},
  };
  for (const auto& args : refused) {
    std::string line = "unchanged", error;
    EXPECT_FALSE(RenderWindowsCommandLine(args, line, error)) << (args.size() > 1 ? args[1].Text : "(empty)");
    // Every refusal must explain itself through error.
    EXPECT_FALSE(error.empty());
  }
}

TEST(ProcessTest, RunProcessPassesEachArgumentWhole) {
  test::TempFolder dir;
  // The output path has a blank and a semicolon, so it reaches the probe whole only if quoting
  // works.
  const std::string out = dir / "out folder; with blanks\\argv.bin";
  ASSERT_TRUE(ForceDirectories(ExtractFilePath(out)));
  const std::string awkward = dir / "my file; v1.2 (copy).iss";
  TProcessResult r = RunProcess({{Probe(), true, true}, {out, true, true}, {awkward, true, true}, {"a;b c", true}, {"-x"}},
                                dir.Path());
  ASSERT_TRUE(r.Started) << r.ErrorMessage;
  EXPECT_EQ(r.ExitStatus, 0);
  std::vector<std::string> items = Items(test::ReadFile(out));
  // Four items: the working folder, then every argument after the output path, which the probe
  // uses as its target rather than echoing.
  ASSERT_EQ(items.size(), 4u);
  // The prefix is cut off, the trailing separator is removed from dir.Path(), and the names are
  // compared ignoring ASCII case.
  EXPECT_TRUE(SameTextAscii(FromNativePath(items[0].substr(4)), ChompPathDelim(dir.Path()))) << items[0];
  EXPECT_EQ(FromNativePath(items[1]), awkward);  // an IsPath argument arrives in native form
  EXPECT_EQ(items[2], "a;b c");
  EXPECT_EQ(items[3], "-x");
}

TEST(ProcessTest, RunProcessWithAQuoteInAFileName) {
  test::TempFolder dir;
  const std::string out = dir / "argv.bin";
  const std::string quoted = dir / "say \"hi\"; rm -rf x.iss";
  TProcessResult r = RunProcess({{Probe(), true, true}, {out, true, true}, {quoted, true, true}}, "");
  // On the POSIX backend the quote passes through as part of one argument.
  if (!IsPosixBackend()) {
    // Windows would split such a piece, so the runner refuses it.
    EXPECT_FALSE(r.Started);
    EXPECT_FALSE(r.ErrorMessage.empty());
    return;
  }
  ASSERT_TRUE(r.Started) << r.ErrorMessage;
  std::vector<std::string> items = Items(test::ReadFile(out));
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(FromNativePath(items[1]), quoted);
}

TEST(ProcessTest, ExitStatusAndWorkingFolder) {
  test::TempFolder dir;
  SetEnvironmentVariable("KILN_PROBE_EXIT", "3");
  TProcessResult r = RunProcess({{Probe(), true, true}, {"status.bin", true}}, dir.Path());
  // Set back to empty right after the run, so later probes exit with status 0, as the quick run in
  // the time-limit test expects.
  SetEnvironmentVariable("KILN_PROBE_EXIT", "");
  ASSERT_TRUE(r.Started) << r.ErrorMessage;
  EXPECT_EQ(r.ExitStatus, 3);
  // status.bin is not marked as a path, so the probe resolved it against the working folder given
  // to RunProcess.
  EXPECT_TRUE(FileExists(dir / "status.bin"));  // the relative name was resolved in WorkDir
}

TEST(ProcessTest, AProgramThatCannotStartIsToldApart) {
  test::TempFolder dir;
  // Started false separates a program that never ran from one that ran and failed; a missing
  // working folder counts the same way.
  TProcessResult missing = RunProcess({{dir / "no-such-program.exe", true, true}}, "");
  EXPECT_FALSE(missing.Started);
  EXPECT_FALSE(missing.ErrorMessage.empty());
  TProcessResult badFolder = RunProcess({{Probe(), true, true}, {"x", true}}, dir / "missing-folder");
  EXPECT_FALSE(badFolder.Started);
  TCapturedRun captured = RunAndCapture({{dir / "no-such-program.exe", true, true}}, "", "");
  EXPECT_FALSE(captured.Started);
  EXPECT_NE(captured.ErrorMessage.find("no-such-program"), std::string::npos) << captured.ErrorMessage;
}

// A program that never ends (the tree probe's child waits for ever) is ended
// at the run's time limit, with the program it started; a run within its
// limit is not touched.
TEST(ProcessTest, RunAndCaptureEndsAProgramStillRunningAtItsTimeLimit) {
  test::TempFolder dir;
  const std::string treeProbe = test::BuiltProgram("tests/platform/kiln_tree_probe");
  // The last two arguments are extra environment entries and the time limit in milliseconds; 3000
  // shows up in the message as "3 s".
  TCapturedRun r = RunAndCapture({{treeProbe, true, true}, {dir.Path(), true, true}}, "", "", {}, 3000);
  ASSERT_TRUE(r.Started) << r.ErrorMessage;
  EXPECT_TRUE(r.TimedOut);
  // The child-started file shows the probe's child really ran before the run was ended.
  EXPECT_TRUE(FileExists(dir / "child-started"));
  EXPECT_EQ(r.ErrorMessage, "\"" + treeProbe + "\" was still running after 3 s: ended, with the programs it started");

  // A run within its limit reports no time-out and an empty message.
  TCapturedRun quick = RunAndCapture({{Probe(), true, true}, {"-", true}}, "", "x", {}, 60000);
  EXPECT_FALSE(quick.TimedOut);
  EXPECT_EQ(quick.ErrorMessage, "");
  EXPECT_EQ(quick.ExitStatus, 0);
}

TEST(ProcessTest, RunAndCaptureFeedsInputAndCapturesOutput) {
  test::TempFolder dir;
  const std::vector<std::string> args = {"plain", "", "with blank", "quote\"inside", "C:\\dir\\", "back\\\\\"slash"};
  std::vector<TCommandArg> argv = {{Probe(), true, true}, {"-", true}};
  for (const auto& a : args) argv.push_back({a, true});
  // KILN_PROBE_EXIT=5 reaches only this child through the environment list, so the process's own
  // environment stays unchanged.
  TCapturedRun r = RunAndCapture(argv, dir.Path(), "line 1\nline 2\n", {"KILN_PROBE_EXIT=5"});
  ASSERT_TRUE(r.Started);
  EXPECT_EQ(r.ExitStatus, 5);
  std::vector<std::string> items = Items(r.Output);
  ASSERT_EQ(items.size(), 2 + args.size());
  EXPECT_TRUE(SameTextAscii(FromNativePath(items[0].substr(4)), ChompPathDelim(dir.Path()))) << items[0];
  EXPECT_EQ(items[1], "stdin=line 1\nline 2\n");
  // Empty, blank, embedded quote, trailing backslash and backslashes before a quote must each
  // arrive byte for byte.
  for (size_t i = 0; i < args.size(); ++i) EXPECT_EQ(items[2 + i], args[i]);
}

TEST(ProcessTest, AChildThatIgnoresItsInputDoesNotHarmTheCaller) {
  test::TempFolder dir;
  // 4 << 20 is 4 MiB of input, more than a pipe usually buffers, while the probe writes to f.bin
  // and never reads its input; the run must still end with status 0 and no output.
  TCapturedRun r = RunAndCapture({{Probe(), true, true}, {dir / "f.bin", true, true}}, "", std::string(4 << 20, 'x'));
  ASSERT_TRUE(r.Started);
  EXPECT_EQ(r.ExitStatus, 0);
  EXPECT_EQ(r.Output, "");
}

}  // namespace
}  // namespace kiln
