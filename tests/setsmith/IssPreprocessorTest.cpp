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

// Each test gets a fresh fixture, so Root is a new temporary folder and every file a test writes
// starts from an empty tree.
class IssPreprocessorTest : public testing::Test {
 protected:
  // Writes the lines with CRLF endings at the path relative to Root and returns the full path, so
  // a test can pass it to the preprocessor or compare it with Fault.File.
  std::string Write(const std::string& relative, const Strings& lines) {
    test::WriteFile(Root / relative, test::CrLfLines(lines));
    return Root / relative;
  }

  // The texts of the selected lines, or the fault's line and reason.
  Strings Selected(const std::string& script, const std::vector<std::string>& includePath = {},
                   const std::string& compilerFolder = "") {
    // Runs the preprocessor on one script and flattens the result: the selected lines' texts on
    // success, or the single sentinel "fault" on failure, leaving the details in Fault.
    std::vector<RScriptLine> lines;
    // Fault is cleared first so a line or reason left over from an earlier case in the same test
    // can never be mistaken for this run's fault.
    Fault = {};
    if (!PreprocessScript(script, includePath, {}, lines, Fault, compilerFolder)) return {"fault"};
    Strings texts;
    for (const RScriptLine& line : lines) texts.push_back(line.Text);
    return texts;
  }

  // Holds every script, include and data file a test writes; paths are built as Root / "relative".
  test::TempFolder Root;
  // Filled by the last failed Selected call; tests read File, Line and Reason from it after seeing
  // the "fault" sentinel.
  RScriptFault Fault;
};

// Each case is a whole script and the exact lines expected to come out, so directives, dropped
// branches and expansions are all checked through the output text alone.
TEST_F(IssPreprocessorTest, SelectsWhatTheCompilerReads) {
  struct Case {
    const char* Name;
    Strings Script;
    Strings Selected;
  };
  // Worked values: "Twice = 2 * 21" evaluates to 42, "{#=Build}" gives 412, and Flag, defined with
  // no value, expands to nothing, hence "[]". In the sub case, #for calls FileEntry for i = 0, 1,
  // 2, and "; one" appears only after f1. The loop leaves i at 3, so "#expr FileEntry" adds f3.
  // "no\\" has no blank before its backslash, so it stays a separate line ending in "\\".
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
  // SCOPED_TRACE tags any failure with the case name, and the streamed Fault line and reason
  // explain an unexpected "fault" result.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(Selected(Write("script.iss", c.Script)), c.Selected) << Fault.Line << ": " << Fault.Reason;
  }
}

// SourcePath is the folder of the script as it is given, whatever the
// current folder; a relative script name is taken from the current folder.
TEST_F(IssPreprocessorTest, SourcePathIsTheScriptsFolder) {
  // The script lies under sub, so SourcePath must end in "sub\\" whether the script is named by
  // its whole path or relative to Root.
  const std::string script = Write("sub\\script.iss", {"{#SourcePath}"});
  // Writing a file into elsewhere makes that folder exist before SetCurrentDir moves into it.
  test::WriteFile(Root / "elsewhere\\keep.txt", "");
  const std::string current = GetCurrentDir();
  ASSERT_TRUE(SetCurrentDir(Root / "elsewhere"));
  // The current folder is elsewhere here, yet SourcePath is still the script's own folder, with a
  // trailing backslash.
  EXPECT_EQ(Selected(script), Strings{Root / "sub\\"});
  ASSERT_TRUE(SetCurrentDir(Root.Path()));
  // With Root as the current folder, the relative name "sub\\script.iss" resolves to the same
  // folder as the whole path did.
  EXPECT_EQ(Selected("sub\\script.iss"), Strings{Root / "sub\\"});
  // Puts back the process's current folder, which later tests and relative paths rely on.
  ASSERT_TRUE(SetCurrentDir(current));
}

// Each case must stop with the exact reason and the 1-based line of the script where the fault is
// reported.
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
      {"a function not supported here", {"x", "V={#GetSHA1OfFile(\"a.exe\")}"}, 2,
       "The function \"GetSHA1OfFile\" is not supported by this stand-in"},
      {"a function given too few arguments", {"#if ReadIni(\"a.ini\", \"Setup\")", "#endif"}, 1,
       "Wrong number of arguments for \"ReadIni\""},
      {"a function given a number for a name", {"#define Found FileExists(1)"}, 1,
       "Type mismatch in argument 1 of \"FileExists\""},
      {"a text that is no number", {"#define N Int(\"12a\")"}, 1, "Cannot convert \"12a\" to an integer"},
      {"a read from a file never opened", {"#define Line FileRead(3)"}, 1, "Invalid file handle 3"},
      {"a name after #ifdef followed by more than a comment", {"#ifdef BETA GAMMA", "#endif"}, 1,
       "#ifdef expects a name"},
      {"a for without its parts", {"#for {i = 0; i < 2} Files"}, 1,
       "#for expects {init; condition; step} and the expression to repeat"},
      {"an inline directive without its end", {"Name: {#AppBin"}, 1, "Missing \"}\" after \"{#\""},
      {"an inline file that is missing", {"LicenseFile={#file \"doc\\License.txt\"}"}, 1,
       "Couldn't open file \"doc\\License.txt\""},
      {"the line after joined lines", {"#define A \"x\" + \\", "  \"y\"", "{#B}"}, 3, "Undeclared identifier: \"B\""},
      {"a missing include", {"[Files]", "#include \"missing.iss\""}, 2, "Couldn't open include file \"missing.iss\""},
      {"a text added to a number", {"#define N 1 + \"a\""}, 1, "Type mismatch"},
  };
  // Every fault here lies in the script itself, so Fault.File must equal the script's full path as
  // Write returned it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string script = Write("script.iss", c.Script);
    EXPECT_EQ(Selected(script), Strings{"fault"});
    EXPECT_EQ(Fault.File, script);
    EXPECT_EQ(Fault.Line, c.Line);
    EXPECT_EQ(Fault.Reason, c.Reason);
  }
}

// A plain quoted name is searched beside the file that includes it, then
// beside its includers up to the script, then on the include path, then in
// INCLUDE, then in the compiler's folder.
TEST_F(IssPreprocessorTest, IncludeSearchOrder) {
  // Three levels of nesting let the search reach the innermost file's folder, then its includer's,
  // then the script's folder, before the search paths are tried.
  const std::string script = Write("main\\script.iss", {"[Files]", "#include \"sub\\inner.iss\"", "after"});
  Write("main\\sub\\inner.iss", {"; inner", "#include \"deep\\innermost.iss\""});
  const std::string innermost = Write("main\\sub\\deep\\innermost.iss", {"; innermost", "#include \"common.iss\""});
  // The places are listed from the first searched to the last; each holds a common.iss whose only
  // line names its place.
  const std::vector<std::pair<std::string, std::string>> places = {
      {"main\\sub\\deep\\common.iss", "beside"}, {"main\\sub\\common.iss", "its includer"},
      {"main\\common.iss", "the script's folder"},  {"inc\\common.iss", "include path"},
      {"env\\common.iss", "INCLUDE"},               {"compiler\\common.iss", "the compiler's folder"}};
  for (const auto& [place, found] : places) Write(place, {"; " + found});
  // INCLUDE lists a folder that does not exist before env, so a missing entry must be skipped
  // rather than end the search.
  test::ScopedEnvironmentVariable include("INCLUDE", Root / "none;" + Root / "env");
  // The single include path entry is itself a semicolon-separated list, with a trailing backslash
  // on its first folder, so the entry must be split.
  const std::vector<std::string> includePath = {Root / "none\\;" + Root / "inc"};
  // After each check the place just found is deleted, so the next pass must find the next place in
  // order; that is six passes in all.
  for (const auto& [place, found] : places) {
    SCOPED_TRACE(found);
    EXPECT_EQ(Selected(script, includePath, Root / "compiler"),
              (Strings{"[Files]", "; inner", "; innermost", "; " + found, "after"}));
    ASSERT_TRUE(DeleteFile(Root / place));
  }
  EXPECT_EQ(Selected(script, includePath, Root / "compiler"), Strings{"fault"});
  EXPECT_EQ(Fault.File, innermost);
  EXPECT_EQ(Fault.Line, 2);
  EXPECT_EQ(Fault.Reason, "Couldn't open include file \"common.iss\"");
}

// ".\" and "..\" are taken from the folder of the file that holds the
// #include and searched nowhere else; a whole name is used as it is.
TEST_F(IssPreprocessorTest, IncludesFromTheHoldersFolder) {
  // The same name, common.iss, sits in setup and in shared, so the output shows which folder ".\\"
  // was taken from.
  Write("setup\\common.iss", {"; setup's common"});
  Write("shared\\common.iss", {"; shared common"});
  Write("shared\\a.iss", {"; shared a", "#include \".\\common.iss\""});
  // setup-only.iss exists beside the script and on the include path but not in shared, so finding
  // it anywhere would mean it was searched beyond the holder's folder.
  Write("shared\\only-setup.iss", {"#include \".\\setup-only.iss\""});
  Write("setup\\setup-only.iss", {"; in setup only"});
  Write("inc\\setup-only.iss", {"; on the include path"});
  struct Case {
    const char* Name;
    Strings Script;
    Strings Selected;  // {"fault", reason} when it stops
  };
  // "..\\shared\\a.iss" is taken from setup, and a.iss's own ".\\common.iss" then resolves in
  // shared, giving "; shared common". The last case builds the whole name setup\\common.iss from
  // SourcePath.
  const std::vector<Case> cases = {
      {"the script's own folder", {"#include \".\\common.iss\""}, {"; setup's common"}},
      {"a folder beside the script's", {"#include \"..\\shared\\a.iss\""}, {"; shared a", "; shared common"}},
      {"forward slashes", {"#include \"../shared/a.iss\""}, {"; shared a", "; shared common"}},
      {"not searched beside the includers nor on the include path",
       {"#include \"..\\shared\\only-setup.iss\""},
       {"fault", "Couldn't open include file \".\\setup-only.iss\""}},
      {"a whole name", {"#include \"" + Root / "shared\\common.iss\""}, {"; shared common"}},
      {"a whole name that an expression gives", {"#include AddBackslash(SourcePath) + \"common.iss\""},
       {"; setup's common"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Every case compiles as setup\\x.iss, with inc as the include path, so the include path is
    // there to be wrongly searched.
    const Strings selected = Selected(Write("setup\\x.iss", c.Script), {Root / "inc"});
    // The sentinel is swapped for {"fault", reason} so a case can state the exact reason it
    // expects in the same field as its lines.
    EXPECT_EQ(selected[0] == "fault" ? (Strings{"fault", Fault.Reason}) : selected, c.Selected);
  }
}

// The same template in its folder and as a copy in another folder: every
// relative name of #ifexist and of the file functions is taken from the
// folder of the script the preprocessor is given.
TEST_F(IssPreprocessorTest, FilesAreFoundFromTheScriptsFolder) {
  // The data files are plain text: idp.dll's first line stands as its version, and a ProductName=
  // line holds its string info. The copy's idp.dll has only a version.
  test::WriteFile(Root / "sign.txt", "signing");
  test::WriteFile(Root / "build\\x.isl", "messages");
  test::WriteFile(Root / "setup\\unicode\\idp.dll", test::CrLfLines({"2.1.0.7", "ProductName=Download Plugin"}));
  test::WriteFile(Root / "setup\\tool.exe", "MZ no version here");
  test::WriteFile(Root / "setup\\build.ini",
                  test::CrLfLines({"; the build", "[Other]", "Flavor=none", "[ build ]", "  flavor = \"pro\" ",
                                   "Empty="}));
  test::WriteFile(Root / "cache\\v1\\unicode\\idp.dll", "9.9.9.9");
  struct Case {
    const char* Name;
    Strings Script;
    Strings InPlace;  // compiled as setup\x.iss
    Strings Copied;   // compiled as cache\v1\x.iss
  };
  // Traced values: "signing" is 7 bytes, so FileSize gives 7 in setup. From cache\\v1,
  // "../sign.txt" is cache\\sign.txt, which is missing, so it gives -1. GetStringFileInfo matches
  // "productname" regardless of case. ReadIni finds section "[ build ]" despite the blanks and the
  // key "FLAVOR" regardless of case, and strips the quotes and blanks to give pro. "Empty=" yields
  // "" rather than the default "x", and a missing key with no default yields "". In the copy,
  // FileOpen fails, h is 0, and "no ini" is chosen.
  const std::vector<Case> cases = {
      {"#ifexist and #ifnexist of a relative name",
       {"#ifexist \"..\\sign.txt\"", "signed", "#else", "unsigned", "#endif", "#ifnexist \"..\\build\\x.isl\"",
        "no messages", "#endif"},
       {"signed"},
       {"unsigned", "no messages"}},
      {"FileExists of SourcePath and of a relative name",
       {"#if FileExists(AddBackslash(SourcePath) + '..\\build\\x.isl')", "Name: zh", "#endif",
        "{#FileExists(\"..\\build\\x.isl\")} {#FileExists(\"" + Root / "sign.txt\")} {#FileExists(\"unicode\")}"},
       {"Name: zh", "1 1 0"},
       {"0 1 0"}},
      {"DirExists and FileSize",
       {"{#DirExists(\"unicode\")} {#DirExists(\"unicode\\idp.dll\")} {#FileSize(\"../sign.txt\")}"},
       {"1 0 7"},
       {"1 0 -1"}},
      {"GetFileVersion of a version fixture, another file and a missing one",
       {"V={#GetFileVersion(\"unicode\\idp.dll\")};{#GetFileVersion(\"tool.exe\")};{#GetFileVersion(\"none.dll\")}"},
       {"V=2.1.0.7;;"},
       {"V=9.9.9.9;;"}},
      {"GetStringFileInfo",
       {"P={#GetStringFileInfo(\"unicode\\idp.dll\", \"productname\")};{#GetStringFileInfo(\"unicode\\idp.dll\", "
        "\"CompanyName\")}"},
       {"P=Download Plugin;"},
       {"P=;"}},
      {"ReadIni as Windows reads an ini file",
       {"{#ReadIni(\"build.ini\", \"Build\", \"FLAVOR\", \"std\")} {#ReadIni(\"build.ini\", \"Build\", \"Size\", \"big\")} "
        "[{#ReadIni(\"build.ini\", \"build\", \"Empty\", \"x\")}] [{#ReadIni(\"build.ini\", \"Build\", \"Size\")}]"},
       {"pro big [] []"},
       {"std big [x] []"}},
      {"FileOpen, FileRead, FileEof and FileClose",
       {"#define h FileOpen(\"build.ini\")", "#if h", "{#FileRead(h)}|{#FileRead(h)}|{#FileEof(h)}",
        "#expr FileReset(h)", "{#FileRead(h)}", "#expr FileClose(h)", "#else", "no ini", "#endif"},
       {"; the build|[Other]|0", "; the build"},
       {"no ini"}},
      {"an included file's names are taken from SourcePath too",
       {"#include \"" + Root / "shared\\probe.iss\""},
       {"from SourcePath", "0"},
       {"from SourcePath", "0"}},
      {"a file named inline", {"LicenseFile={#file AddBackslash(SourcePath) + \"..\\sign.txt\"}"},
       {"LicenseFile=" + Root / "setup\\..\\sign.txt"},
       {"fault"}},
      {"#include \".\\\" from the copy's folder",
       {"#ifexist \"common.iss\"", "#include \".\\common.iss\"", "#endif", "end"},
       {"; setup's common", "end"},
       {"end"}},
  };
  // These fixtures are written after the table but before the loop, so they exist for every case.
  // probe.txt sits beside probe.iss, yet both checks in probe.iss resolve from SourcePath and miss
  // it.
  Write("setup\\common.iss", {"; setup's common"});
  Write("shared\\probe.iss", {"#ifexist \"probe.txt\"", "beside the include", "#else", "from SourcePath", "#endif",
                               "{#FileExists(\"probe.txt\")}"});
  test::WriteFile(Root / "shared\\probe.txt", "");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // The same script is written once under setup and once under cache\\v1, so any difference in
    // output comes only from the script's folder.
    EXPECT_EQ(Selected(Write("setup\\x.iss", c.Script)), c.InPlace) << Fault.Line << ": " << Fault.Reason;
    EXPECT_EQ(Selected(Write("cache\\v1\\x.iss", c.Script)), c.Copied) << Fault.Line << ": " << Fault.Reason;
  }
}

// A ";" after a conditional's expression ends it, outside quotes.
TEST_F(IssPreprocessorTest, ASemicolonEndsTheCondition) {
  // A file whose name holds a semicolon shows that a ";" inside quotes belongs to the name and
  // does not end the condition.
  test::WriteFile(Root / "a;b.txt", "");
  // Ver is 0x05060100, so "< 0x05050000" fails and the #elif picks "new". "#ifnexist \"a\" ;
  // b.txt" tests only the file a, which is absent. 'x;y' and "x;y" compare equal across the two
  // quote styles.
  const Strings script = {"#define BETA", "#ifdef BETA ; beta builds", "beta", "#endif", "#ifndef BETA; not beta",
                          "not beta", "#endif", "#if Ver < 0x05050000 ; old", "old", "#elif Ver >= 0x05060100 ;new",
                          "new", "#endif", "#ifexist \"a;b.txt\" ; a name with a semicolon", "found", "#endif",
                          "#ifnexist \"a\" ; b.txt", "no a", "#endif", "#if \"x;y\" == 'x;y' ; texts", "same", "#endif"};
  EXPECT_EQ(Selected(Write("script.iss", script)), (Strings{"beta", "new", "found", "no a", "same"}))
      << Fault.Line << ": " << Fault.Reason;
}

TEST_F(IssPreprocessorTest, BuiltInNames) {
  // This file is reached through angle brackets on the include path, so __FILE__ and
  // __PATHFILENAME__ must name it rather than the script.
  Write("inc\\names.iss", {"{#__FILE__}:{#__LINE__}", "{#__PATHFILENAME__}"});
  const std::string script =
      Write("setup\\x.iss",
            {"#if defined(ISPP_INVOKED) && defined(ISPPCC_INVOKED) && defined WINDOWS && defined __WIN32__", "all",
             "#endif", "#ifdef UNICODE", "unicode", "#endif", "#if Ver == 0x05060100 && PREPROCVER == Ver", "5.6.1",
             "#endif", "{#CompilerPath}|{#SourcePath}", "{#__FILE__}:{#__LINE__} {#__PATHFILENAME__}",
             "#include <names.iss>", "{#__COUNTER__} {#__COUNTER__} {#__COUNTER__}", "{#__INCLUDE__}",
             "#pragma include \"" + Root / "more" + "\"", "{#__INCLUDE__}", "#undef UNICODE", "#ifndef UNICODE",
             "undefined", "#endif"});
  EXPECT_EQ(Selected(script, {Root / "inc"}, Root / "compiler"),
            (Strings{"all", "unicode", "5.6.1", Root / "compiler\\|" + Root / "setup\\", "x.iss:11 " + script,
                     "names.iss:1", Root / "inc\\names.iss", "0 1 2", Root / "inc\\",
                     Root / "inc\\;" + Root / "more\\", "undefined"}))
      << Fault.Line << ": " << Fault.Reason;
  // No compiler's folder given: CompilerPath is empty and nothing is searched there.
  EXPECT_EQ(Selected(Write("setup\\x.iss", {"[{#CompilerPath}]"})), Strings{"[]"});
}

// Worked values: Copy is 1-based, so Copy("abcdef", 2, 3) is "bcd" and Copy("abcdef", 5) is "ef".
// Copy("abc", 4) is empty, and a start of 0 acts as 1, giving "ab". Pos gives 0 when the text is
// absent. Int trims blanks (" 42 " + 1 is 43), reads "0x10" as 16, and falls back to its second
// argument for "q". ExtractFileExt takes only the last extension, ".gz". For "5.2.1", Pos(".") is
// 2, so Copy(AppVersion, 1, 1) gives "5".
TEST_F(IssPreprocessorTest, TextFunctions) {
  const Strings script = {
      "{#AddBackslash(\"C:\\a\")}|{#AddBackslash(\"C:\\a\\\")}|{#AddBackslash(\"\")}",
      "{#RemoveBackslash(\"C:\\a\\\")}|{#RemoveBackslash(\"C:\\\")}|{#RemoveBackslash(\"a\")}",
      "{#ExtractFilePath(\"C:\\a\\b.txt\")}|{#ExtractFileName(\"C:\\a\\b.txt\")}|{#ExtractFileExt(\"b.tar.gz\")}",
      "{#Copy(\"abcdef\", 2, 3)}|{#Copy(\"abcdef\", 5)}|{#Copy(\"abc\", 4)}|{#Copy(\"abc\", 0, 2)}",
      "{#Pos(\"cd\", \"abcdef\")}|{#Pos(\"x\", \"abc\")}|{#Len(\"abc\")}|{#Len(\"\")}",
      "{#Str(12) + \"x\"}|{#Int(\" 42 \") + 1}|{#Int(\"0x10\")}|{#Int(\"q\", 7)}|{#Int(5)}",
      "#define AppVersion \"5.2.1\"", "{#Copy(AppVersion, 1, Pos(\".\", AppVersion) - 1)}"};
  EXPECT_EQ(Selected(Write("script.iss", script)),
            (Strings{"C:\\a\\|C:\\a\\|", "C:\\a|C:\\|a", "C:\\a\\|b.txt|.gz", "bcd|ef||ab", "3|0|3|0",
                     "12x|43|16|7|5", "5"}))
      << Fault.Line << ": " << Fault.Reason;
}

// <file> is looked for on the include path only; a name that an expression
// gives is searched as a quoted one, beside the script first.
TEST_F(IssPreprocessorTest, AngleBracketsAndPragmaUseTheIncludePathOnly) {
  // common.iss exists both beside the script and on the include path, so the first line of output
  // shows which one <common.iss> chose.
  Write("main\\common.iss", {"; beside"});
  Write("inc\\common.iss", {"; include path"});
  Write("pragma\\extra.iss", {"; pragma path"});
  const std::string script = Write("main\\script.iss", {"#include <common.iss>", "#pragma include \"" + Root / "pragma" + "\"",
                                                        "#include \"extra.iss\"", "#include \"co\" + \"mmon.iss\""});
  EXPECT_EQ(Selected(script, {Root / "inc"}), (Strings{"; include path", "; pragma path", "; beside"}));
  // With no include path, <common.iss> fails even though main\\common.iss lies beside the script.
  EXPECT_EQ(Selected(script), Strings{"fault"});
  EXPECT_EQ(Fault.Reason, "Couldn't open include file \"common.iss\"");
}

// The fault of an included file names that file and its line; #ifexist takes
// its name from the script's folder.
TEST_F(IssPreprocessorTest, IncludedFilesAreReadInPlace) {
  // The included file defines Lang, and the script uses it after the #include, so a definition
  // made in an include stays visible afterwards.
  Write("lang\\english.iss", {"[Languages]", "Name: en; MessagesFile: compiler:Default.isl", "#define Lang \"en\"",
                              "[Files]"});
  const std::string script = Write("script.iss", {"[Setup]", "AppName=A", "#include \"lang/english.iss\"",
                                                  "Source: {#Lang}.txt; DestDir: {app}", "#ifexist \"lang\\english.iss\"",
                                                  "found", "#endif", "#ifnexist \"lang\\french.iss\"", "no french",
                                                  "#endif"});
  EXPECT_EQ(Selected(script), (Strings{"[Setup]", "AppName=A", "[Languages]", "Name: en; MessagesFile: compiler:Default.isl",
                                       "[Files]", "Source: en.txt; DestDir: {app}", "found", "no french"}));
  // The undeclared Nope on bad.iss's second line must be reported with bad.iss as the file and 2
  // as the line, not the including script's #include line.
  const std::string bad = Write("bad.iss", {"; fine", "{#Nope}"});
  EXPECT_EQ(Selected(Write("script.iss", {"a", "#include \"bad.iss\""})), Strings{"fault"});
  EXPECT_EQ(Fault.File, bad);
  EXPECT_EQ(Fault.Line, 2);
}

}  // namespace
}  // namespace kiln::isccstandin
