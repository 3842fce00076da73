// The stand-in compiler's preprocessor: what it selects from a script, where
// it finds included files, and the line and reason of what stops it.
#include "IssPreprocessor.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "FileSystem.h"
#include "TestSupport.h"

namespace kiln::isccstandin {
namespace {

using Strings = std::vector<std::string>;

class IssPreprocessorTest : public testing::Test {
 protected:
  std::string Write(const std::string& relative, const Strings& lines) {
    test::WriteFile(Root / relative, test::CrLfLines(lines));
    return Root / relative;
  }

  // The texts of the selected lines, or the fault's line and reason.
  Strings Selected(const std::string& script, const std::vector<std::string>& includePath = {}) {
    std::vector<RScriptLine> lines;
    Fault = {};
    if (!PreprocessScript(script, includePath, lines, Fault)) return {"fault"};
    Strings texts;
    for (const RScriptLine& line : lines) texts.push_back(line.Text);
    return texts;
  }

  test::TempFolder Root;
  RScriptFault Fault;
};

TEST_F(IssPreprocessorTest, SelectsWhatTheCompilerReads) {
  struct Case {
    const char* Name;
    Strings Script;
    Strings Selected;
  };
  const std::vector<Case> cases = {
      {"defines and their expansions",
       {"#define AppTitle \"Kiln\"", "#define public Build 412", "#define private Flag", "#define Twice = 2 * 21",
        "AppName={#AppTitle} b{#=Build} [{#Flag}] {#emit AppTitle + \" \" + \"Demo\"} {#Twice}"},
       {"AppName=Kiln b412 [] Kiln Demo 42"}},
      {"undef ends a definition",
       {"#define X", "#ifdef X", "one", "#endif", "#undef X", "#ifndef X", "two", "#endif"},
       {"one", "two"}},
      {"nested conditionals with elif and else",
       {"#define Arch \"arm\"", "#if Arch == \"x64\"", "a", "#elif Arch == \"arm\"", "b", "#ifdef Missing", "c",
        "#else", "d", "#endif", "#else", "e", "#endif", "#if 0", "#if Undefined", "#endif", "#elif 1", "f", "#endif"},
       {"b", "d", "f"}},
      {"conditions of names, numbers, texts and operators",
       {"#define A", "#define Count 3", "#if defined(A) && !Defined B && (Count > 2 || Nope) && \"a\" != \"b\"", "yes",
        "#endif", "#if Count - 3 || !defined A", "no", "#endif", "#if Count >= 3 ? 1 : Nope", "ternary", "#endif"},
       {"yes", "ternary"}},
      {"keywords after blanks, in any case",
       {"  #  define X", "\t#IfDef X", "kept", "  #  else", "dropped", "#EndIf"},
       {"kept"}},
      {"a conditional around whole sections",
       {"[Setup]", "AppName=A", "#ifndef NoRegistry", "[Registry]", "Root: HKCU; Subkey: x", "#endif", "[Code]",
        "#define NoRegistry", "#ifndef NoRegistry", "[Icons]", "#endif", "x"},
       {"[Setup]", "AppName=A", "[Registry]", "Root: HKCU; Subkey: x", "[Code]", "x"}},
      {"lines joined before directives are read",
       {"#define Long \"a\" + \\", "    \"b\"", "#if 1 && \\", "  0", "hidden", "#endif",
        "Source: {#Long}; \\", "   DestDir: {app}", "no\\", "next"},
       {"Source: ab; DestDir: {app}", "no\\", "next"}},
      {"a sub emits nothing where it stands, its lines at each call",
       {"[Files]", "#sub FileEntry", "Source: f{#i}.txt; DestDir: {app}", "#if i == 1", "; one", "#endif",
        "#endsub", "#for {i = 0; i < 3; i++} FileEntry", "#expr FileEntry"},
       {"[Files]", "Source: f0.txt; DestDir: {app}", "Source: f1.txt; DestDir: {app}", "; one",
        "Source: f2.txt; DestDir: {app}", "Source: f3.txt; DestDir: {app}"}},
      {"emit, expr and pragmas",
       {"#define n 1", "#expr n += 4", "#= n", "#emit \"n is \" + (n == 5 ? \"five\" : \"other\")",
        "#pragma option -v+", "#pragma spansymbol \"\\\""},
       {"5", "n is five"}},
      {"SetupSetting reads the [Setup] lines before it",
       {"[Setup]", "  appname = \"Demo App\"", "[Code]", "Title = '{#SetupSetting(\"AppName\")}';"},
       {"[Setup]", "  appname = \"Demo App\"", "[Code]", "Title = 'Demo App';"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(Selected(Write("script.iss", c.Script)), c.Selected) << Fault.Line << ": " << Fault.Reason;
  }
}

TEST_F(IssPreprocessorTest, SourcePathIsTheScriptsFolder) {
  EXPECT_EQ(Selected(Write("sub\\script.iss", {"{#SourcePath}"})), Strings{Root / "sub\\"});
}

TEST_F(IssPreprocessorTest, StopsAtTheLineOfTheFault) {
  struct Case {
    const char* Name;
    Strings Script;
    int32_t Line;
    std::string Reason;
  };
  const std::vector<Case> cases = {
      {"a name used before its define", {"[Icons]", "Name: {#AppBin}", "#define AppBin \"bin\""}, 2,
       "Undeclared identifier: \"AppBin\""},
      {"an undefined name in a condition", {"#if Arch == \"x64\"", "#endif"}, 1, "Undeclared identifier: \"Arch\""},
      {"an endif with none open", {"a", "#endif"}, 2, "#endif without #if"},
      {"an else with none open", {"#ifdef A", "#endif", "  # else"}, 3, "#else without #if"},
      {"an elif after else", {"#ifdef A", "#else", "#elif 1", "#endif"}, 3, "#elif after #else"},
      {"a conditional left open", {"#ifdef A", "#endif", "#ifndef B", "[Files]"}, 3, "Missing #endif"},
      {"an error directive", {"#ifndef Arch", "#error Arch is not set", "#endif"}, 2, "Arch is not set"},
      {"a macro with parameters", {"#define Twice(x) x + x"}, 1,
       "Macros with parameters are not supported by this stand-in: Twice"},
      {"a directive not supported here", {"#dim Names[2]"}, 1, "The directive #dim is not supported by this stand-in"},
      {"an unknown directive", {"#frobnicate"}, 1, "Unknown preprocessor directive \"#frobnicate\""},
      {"a Pascal line that begins with a character code", {"[Code]", "  #13#10 + 'x'"}, 2,
       "Unknown preprocessor directive \"#13\""},
      {"a sub without its end", {"#sub Files", "Source: a"}, 1, "Missing #endsub"},
      {"a function not supported here", {"x", "V={#GetFileVersion(\"a.exe\")}"}, 2,
       "The function \"GetFileVersion\" is not supported by this stand-in"},
      {"a for without its parts", {"#for {i = 0; i < 2} Files"}, 1,
       "#for expects {init; condition; step} and the expression to repeat"},
      {"an inline directive without its end", {"Name: {#AppBin"}, 1, "Missing \"}\" after \"{#\""},
      {"the line after joined lines", {"#define A \"x\" + \\", "  \"y\"", "{#B}"}, 3, "Undeclared identifier: \"B\""},
      {"a missing include", {"[Files]", "#include \"missing.iss\""}, 2, "Couldn't open include file \"missing.iss\""},
      {"a text added to a number", {"#define N 1 + \"a\""}, 1, "Type mismatch"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string script = Write("script.iss", c.Script);
    EXPECT_EQ(Selected(script), Strings{"fault"});
    EXPECT_EQ(Fault.File, script);
    EXPECT_EQ(Fault.Line, c.Line);
    EXPECT_EQ(Fault.Reason, c.Reason);
  }
}

// A quoted name is searched beside the file that includes it, then beside its
// includers up to the script, then on the include path, then in INCLUDE.
TEST_F(IssPreprocessorTest, IncludeSearchOrder) {
  const std::string script = Write("main\\script.iss", {"[Files]", "#include \"sub\\inner.iss\"", "after"});
  const std::string inner = Write("main\\sub\\inner.iss", {"; inner", "#include \"common.iss\""});
  const std::vector<std::pair<std::string, std::string>> places = {
      {"main\\sub\\common.iss", "beside"}, {"main\\common.iss", "up the chain"}, {"inc\\common.iss", "include path"},
      {"env\\common.iss", "INCLUDE"}};
  for (const auto& [place, found] : places) Write(place, {"; " + found});
  test::ScopedEnvironmentVariable include("INCLUDE", Root / "none;" + Root / "env");
  const std::vector<std::string> includePath = {Root / "none\\;" + Root / "inc"};
  for (const auto& [place, found] : places) {
    SCOPED_TRACE(found);
    EXPECT_EQ(Selected(script, includePath), (Strings{"[Files]", "; inner", "; " + found, "after"}));
    ASSERT_TRUE(DeleteFile(Root / place));
  }
  EXPECT_EQ(Selected(script, includePath), Strings{"fault"});
  EXPECT_EQ(Fault.File, inner);
  EXPECT_EQ(Fault.Line, 2);
  EXPECT_EQ(Fault.Reason, "Couldn't open include file \"common.iss\"");
}

TEST_F(IssPreprocessorTest, AngleBracketsAndPragmaUseTheIncludePathOnly) {
  Write("main\\common.iss", {"; beside"});
  Write("inc\\common.iss", {"; include path"});
  Write("pragma\\extra.iss", {"; pragma path"});
  const std::string script = Write("main\\script.iss", {"#include <common.iss>", "#pragma include \"" + Root / "pragma" + "\"",
                                                        "#include \"extra.iss\"", "#include \"co\" + \"mmon.iss\""});
  EXPECT_EQ(Selected(script, {Root / "inc"}), (Strings{"; include path", "; pragma path", "; include path"}));
  EXPECT_EQ(Selected(script), Strings{"fault"});
  EXPECT_EQ(Fault.Reason, "Couldn't open include file \"common.iss\"");
}

// The fault of an included file names that file and its line; #ifexist finds
// a file as a quoted #include does.
TEST_F(IssPreprocessorTest, IncludedFilesAreReadInPlace) {
  Write("lang\\english.iss", {"[Languages]", "Name: en; MessagesFile: compiler:Default.isl", "#define Lang \"en\"",
                              "[Files]"});
  const std::string script = Write("script.iss", {"[Setup]", "AppName=A", "#include \"lang/english.iss\"",
                                                  "Source: {#Lang}.txt; DestDir: {app}", "#ifexist \"lang\\english.iss\"",
                                                  "found", "#endif", "#ifnexist \"lang\\french.iss\"", "no french",
                                                  "#endif"});
  EXPECT_EQ(Selected(script), (Strings{"[Setup]", "AppName=A", "[Languages]", "Name: en; MessagesFile: compiler:Default.isl",
                                       "[Files]", "Source: en.txt; DestDir: {app}", "found", "no french"}));
  const std::string bad = Write("bad.iss", {"; fine", "{#Nope}"});
  EXPECT_EQ(Selected(Write("script.iss", {"a", "#include \"bad.iss\""})), Strings{"fault"});
  EXPECT_EQ(Fault.File, bad);
  EXPECT_EQ(Fault.Line, 2);
}

}  // namespace
}  // namespace kiln::isccstandin
