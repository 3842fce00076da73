/*
 * Checks that TApplication reads options by the command-line rules in its table and keeps its
 * parameters and executable name as given. AppWith starts each case from a parameter list. Each
 * table row then goes through both HasOption and GetOptionValue, so presence and value are checked
 * together.
 */
#include "CommandLine.h"

#include <gtest/gtest.h>

#include "FileSystem.h"
#include "RtlStrings.h"

namespace kiln {
namespace {

// Uses a fixed executable path, so no result depends on where the test binary runs.
TApplication AppWith(std::vector<std::string> params) {
  TApplication app;
  app.Initialize(std::move(params), "C:\\kw\\bin\\Setsmith.exe");
  return app;
}

// One row: the parameters, the name looked up, whether it counts as present and the value expected
// ("" when absent or valueless).
struct OptionCase {
  std::vector<std::string> Params;
  const char* Name;
  bool Has;
  const char* Value;
};

// From the rows: after two dashes the name ends at the first "=" and the rest is the value. After
// one dash the whole rest is the name and the following argument is the value. When an option
// repeats, in either form, the later occurrence wins.
TEST(CommandLineTest, OptionReaderRules) {
  const OptionCase cases[] = {
      {{}, "h", false, ""},
      {{"-h"}, "h", true, ""},
      {{"--h"}, "h", true, ""},  // a short name after two dashes
      {{"-H"}, "h", false, ""},  // names compare case-sensitively
      {{"--help=yes"}, "help", true, "yes"},
      {{"-help"}, "help", true, ""},
      {{"--HELP"}, "help", false, ""},
      {{"--filepath"}, "filepath", true, ""},  // long form without "="
      {{"--filepath="}, "filepath", true, ""},
      {{"--filepath=a=b"}, "filepath", true, "a=b"},  // the first "=" splits
      {{"--filepath=a", "--filepath=b"}, "filepath", true, "b"},  // the last one wins
      {{"-filepath", "X"}, "filepath", true, "X"},  // a long name after one dash
      {{"-filepath", "-n"}, "filepath", true, "-n"},  // the next argument, whatever it is
      {{"-filepath"}, "filepath", true, ""},
      {{"-filepath=X"}, "filepath", false, ""},  // no "=" split in the short form
      {{"-filepath=X"}, "filepath=X", true, ""},
      {{"--filepath=a", "-filepath", "b"}, "filepath", true, "b"},
      {{"-filepath", "b", "--filepath=a"}, "filepath", true, "a"},
      {{"filepath"}, "filepath", false, ""},  // not an option
      {{"x", "-n", "y"}, "n", true, "y"},
      {{"--nocachewrite"}, "n", false, ""},
  };
  for (const auto& c : cases) {
    TApplication app = AppWith(c.Params);
    std::string shown;
    // Brackets each parameter, e.g. "[-filepath][X]", so a failure shows the exact list, empty
    // strings included.
    for (const auto& p : c.Params) shown += "[" + p + "]";
    EXPECT_EQ(app.HasOption(c.Name), c.Has) << shown << " " << c.Name;
    EXPECT_EQ(app.GetOptionValue(c.Name), c.Value) << shown << " " << c.Name;
  }
}

TEST(CommandLineTest, KeepsParamsAndExeName) {
  TApplication app = AppWith({"-v", "--pause"});
  EXPECT_EQ(app.ExeName(), "C:\\kw\\bin\\Setsmith.exe");
  EXPECT_EQ(app.Params(), (std::vector<std::string>{"-v", "--pause"}));
}

// Initialize(argc, argv) drops argv[0] and takes the executable name from GetProgramFilePath
// instead.
TEST(CommandLineTest, InitializeFromMainTakesTheProgramPath) {
  char arg0[] = "whatever-argv0";
  char arg1[] = "--filepath=p.sconf";
  char* argv[] = {arg0, arg1, nullptr};
  TApplication app;
  app.Initialize(2, argv);
  EXPECT_EQ(app.Params(), std::vector<std::string>{"--filepath=p.sconf"});
  EXPECT_EQ(app.ExeName(), GetProgramFilePath());
  EXPECT_TRUE(FileExists(app.ExeName())) << app.ExeName();
  // rfind at position 0 is a prefix test: the running binary's upper-cased file name must start
  // with TEST_PLATFORM.
  EXPECT_EQ(UpperCase(ExtractFileName(app.ExeName())).rfind("TEST_PLATFORM", 0), 0u) << app.ExeName();
}

}  // namespace
}  // namespace kiln
