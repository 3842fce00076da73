// The [Setup] directives a run writes: found as the compiler finds them and
// written at every place, or added once where the compiler reads them in
// [Setup] whatever branch the preprocessor takes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "IssFormat.h"
#include "IssSetupSection.h"
#include "PascalTestTexts.h"
#include "ExtraFileUtilsLCL.h"
#include "TestSupport.h"

namespace kiln {
namespace {

using test::Crlf;

// One row of the directive table: What labels the row in failure output through SCOPED_TRACE,
// Script is the template before the write, and Written is the whole text expected after writing
// OutputDir with the value ..\out, so every byte outside the touched lines must come back
// unchanged.
struct DirectiveCase {
  const char* What;
  std::string Script;  // LF line ends, made CR LF
  // Compared with the entire FileString, so a line end added or dropped anywhere fails the row;
  // both texts pass through Crlf, which keeps the table readable in LF while the comparison runs
  // on CR LF text.
  std::string Written;
};

// OutputDir=..\out written into each script.
std::vector<DirectiveCase> DirectiveCases() {
  // Each expected directive is spelled OutputDir=..\out with no blanks, whatever case, spacing or
  // continuation the script used, so a found line is replaced whole rather than patched: "
  // OutputDir = .  " comes back as "OutputDir=..\out", and a value continued over three backslash
  // lines collapses to one line. An added line goes after the section's last directive and before
  // trailing comments, blank lines or a closing #include, and a last line without a line end is
  // ended first.
  return {
      // Places of the directive.
      {"the name in another case", "[Setup]\nAppName=A\noutputdir=Output\n\n[Files]\n",
       "[Setup]\nAppName=A\nOutputDir=..\\out\n\n[Files]\n"},
      {"blanks around the name and the equals sign", "[Setup]\n  OutputDir = .  \nAppName=A\n",
       "[Setup]\nOutputDir=..\\out\nAppName=A\n"},
      {"an empty value", "[Setup]\nOUTPUTDIR=\nAppName=A\n", "[Setup]\nOutputDir=..\\out\nAppName=A\n"},
      {"a continued line is rewritten whole",
       "[Setup]\nOutputDir=C:\\very \\\n    \\long \\\n  \\path\nAppName=A\n",
       "[Setup]\nOutputDir=..\\out\nAppName=A\n"},
      {"every branch of a conditional",
       "#define Arch \"x64\"\n[Setup]\nAppName=A\n#if Arch == \"x64\"\nOutputDir=out64\n"
       "#elif Arch == \"ia64\"\n  #  ifdef Sign\n  outputdir = signed\n  #  else\nOutputDir=x\n  #  endif\n"
       "#else\nOutputDir=out32\n#endif\n",
       "#define Arch \"x64\"\n[Setup]\nAppName=A\n#if Arch == \"x64\"\nOutputDir=..\\out\n"
       "#elif Arch == \"ia64\"\n  #  ifdef Sign\nOutputDir=..\\out\n  #  else\nOutputDir=..\\out\n  #  endif\n"
       "#else\nOutputDir=..\\out\n#endif\n"},
      {"every [Setup] section",
       "#ifdef Portable\n[Setup]\nOutputDir=portable\n#else\n[Setup]\noutputdir = installed\n#endif\n",
       "#ifdef Portable\n[Setup]\nOutputDir=..\\out\n#else\n[Setup]\nOutputDir=..\\out\n#endif\n"},
      {"a #sub body is a place wherever #for emits it",
       "[Setup]\n#sub OutputLine\nOutputDir=sub\n#endsub\n#for {i = 0; i < 1; i++} OutputLine\nAppName=A\n",
       "[Setup]\n#sub OutputLine\nOutputDir=..\\out\n#endsub\n#for {i = 0; i < 1; i++} OutputLine\nAppName=A\n"},
      {"a header in another case, with blanks", " [setup] \nOutputDir=x\n", " [setup] \nOutputDir=..\\out\n"},
      {"lines of other sections and other names stay",
       "[Setup]\nOutputDirX=1\n; OutputDir=comment\n\n[CustomMessages]\nOutputDir=message\n",
       "[Setup]\nOutputDirX=1\nOutputDir=..\\out\n; OutputDir=comment\n\n[CustomMessages]\nOutputDir=message\n"},
      {"a comment going on takes the next line with it: the directive is missing",
       "[Setup]\nAppName=A\n; was: \\\nOutputDir=old\n\n[Files]\n",
       "[Setup]\nAppName=A\nOutputDir=..\\out\n; was: \\\nOutputDir=old\n\n[Files]\n"},

      // A directive that some path reads never or twice: its lines go, and it
      // stands once where every path reads it in [Setup].
      {"an #ifdef without #else: after its #endif",
       "[Setup]\nAppName=A\n#ifdef x64Build\nOutputDir=out64\nArchitecturesInstallIn64BitMode=x64\n#endif\n\n[Files]\n",
       "[Setup]\nAppName=A\n#ifdef x64Build\nArchitecturesInstallIn64BitMode=x64\n#endif\nOutputDir=..\\out\n\n[Files]\n"},
      {"an #if and #elif without #else: after the section's last directive",
       "[Setup]\n#if Arch == \"x64\"\nOutputDir=out64\n#elif Arch == \"ia64\"\nAppName=A\n#endif\nAppVersion=1\n",
       "[Setup]\n#if Arch == \"x64\"\n#elif Arch == \"ia64\"\nAppName=A\n#endif\nAppVersion=1\nOutputDir=..\\out\n"},
      {"nested conditionals, a branch without it",
       "[Setup]\nAppName=A\n#ifdef Full\n  #ifdef Sign\nOutputDir=signed\n  #endif\n#else\nAppVersion=1\n#endif\n",
       "[Setup]\nAppName=A\n#ifdef Full\n  #ifdef Sign\n  #endif\n#else\nAppVersion=1\n#endif\nOutputDir=..\\out\n"},
      {"in the #else only",
       "[Setup]\n#ifdef Portable\n#else\noutputdir = installed\n#endif\nAppName=A\n",
       "[Setup]\n#ifdef Portable\n#else\n#endif\nAppName=A\nOutputDir=..\\out\n"},
      {"twice on one path", "[Setup]\nOutputDir=a\n#ifdef Sign\nOutputDir=b\n#endif\nAppName=A\n",
       "[Setup]\n#ifdef Sign\n#endif\nAppName=A\nOutputDir=..\\out\n"},
      {"in a branch of the second of two [Setup] sections: after its #endif, read in [Setup] on both paths",
       "[Setup]\nAppName=A\n\n[Files]\nSource: a.txt\n\n[Setup]\n#ifdef Sign\nSignTool=s\nOutputDir=signed\n#endif\n",
       "[Setup]\nAppName=A\n\n[Files]\nSource: a.txt\n\n[Setup]\n#ifdef Sign\nSignTool=s\n#endif\nOutputDir=..\\out\n"},
      {"a conditional that closes in a later section: before it",
       "[Setup]\nAppName=A\n#ifdef x64Build\nOutputDir=out64\n\n[Files]\nSource: x64.dll\n#endif\nSource: a.txt\n",
       "[Setup]\nAppName=A\nOutputDir=..\\out\n#ifdef x64Build\n\n[Files]\nSource: x64.dll\n#endif\nSource: a.txt\n"},
      {"each branch opens [Setup]: after the #endif, where both paths are in it",
       "[Code]\n#ifdef Portable\n[Setup]\nOutputDir=portable\n#else\n[Setup]\nAppName=A\n#endif\n",
       "[Code]\n#ifdef Portable\n[Setup]\n#else\n[Setup]\nAppName=A\n#endif\nOutputDir=..\\out\n"},
      {"each branch opens [Setup], then another section: a [Setup] added at the end",
       "#ifdef Portable\n[Setup]\nAppName=P\n[Files]\nSource: p.exe\n#else\n[Setup]\nOutputDir=x\n[Files]\nSource: i.exe\n#endif\n",
       "#ifdef Portable\n[Setup]\nAppName=P\n[Files]\nSource: p.exe\n#else\n[Setup]\n[Files]\nSource: i.exe\n#endif\n"
       "\n[Setup]\nOutputDir=..\\out\n"},
      {"[Setup] only in one branch: once there, rewritten in place",
       "#ifdef Full\n[Setup]\nOutputDir=x\n[Files]\nSource: a.txt\n#endif\n",
       "#ifdef Full\n[Setup]\nOutputDir=..\\out\n[Files]\nSource: a.txt\n#endif\n"},
      {"[Setup] only inside one branch: a section added at the end inside that branch's conditional",
       "#ifdef Full\n#ifdef Sign\n[Setup]\n[Files]\n#else\n[Setup]\nOutputDir=x\n[Files]\n#endif\n#endif\n",
       "#ifdef Full\n#ifdef Sign\n[Setup]\n[Files]\n#else\n[Setup]\n[Files]\n#endif\n#endif\n"
       "\n#ifdef Full\n[Setup]\nOutputDir=..\\out\n#endif\n"},
      {"each branch opens [Setup], then another section, inside an include guard: at the end of the guard's branch",
       "#ifndef G\n#define G\n#ifdef Sign\n[Setup]\n[Files]\n#else\n[Setup]\nOutputDir=x\n[Files]\n#endif\n#endif\n",
       "#ifndef G\n#define G\n#ifdef Sign\n[Setup]\n[Files]\n#else\n[Setup]\n[Files]\n#endif\n[Setup]\nOutputDir=..\\out\n"
       "#endif\n"},
      {"two conditionals that may exclude each other: the directive once, at the section's level",
       "[Setup]\nAppName=A\n#if Arch == \"x64\"\nOutputDir=out64\n#endif\n"
       "#if Arch == \"x86\"\noutputdir = \\\n  out32\n#endif\nAppVersion=1\n\n[Files]\n",
       "[Setup]\nAppName=A\n#if Arch == \"x64\"\n#endif\n#if Arch == \"x86\"\n#endif\nAppVersion=1\nOutputDir=..\\out\n"
       "\n[Files]\n"},
      {"a #sub body is not counted: its place is rewritten, nothing added",
       "[Setup]\n#sub OutputLine\nOutputDir=sub\n#endsub\n#ifdef Sub\n#for {i = 0; i < 1; i++} OutputLine\n#endif\n",
       "[Setup]\n#sub OutputLine\nOutputDir=..\\out\n#endsub\n"
       "#ifdef Sub\n#for {i = 0; i < 1; i++} OutputLine\n#endif\n"},

      // A missing directive.
      {"after the last directive, before comments and blank lines",
       "; template\n[Setup]\nAppName=A\nAppVersion=1\n; the end\n\n[Files]\nSource: a.txt\n",
       "; template\n[Setup]\nAppName=A\nAppVersion=1\nOutputDir=..\\out\n; the end\n\n[Files]\nSource: a.txt\n"},
      {"after the #endif of a branch at the section's end",
       "[Setup]\nAppName=A\n#ifdef Sign\n  #if Sign == \"sha\"\nSignTool=sha\n  #endif\n#endif\n\n[Files]\n",
       "[Setup]\nAppName=A\n#ifdef Sign\n  #if Sign == \"sha\"\nSignTool=sha\n  #endif\n#endif\nOutputDir=..\\out\n\n[Files]\n"},
      {"not after a branch that holds no directive",
       "[Setup]\nAppName=A\n#ifdef Lang\n#include \"lang.iss\"\n#endif\n",
       "[Setup]\nAppName=A\nOutputDir=..\\out\n#ifdef Lang\n#include \"lang.iss\"\n#endif\n"},
      {"before the section's closing #include", "[Setup]\nAppName=A\n#include \"lang\\english.iss\"\n\n[Code]\n",
       "[Setup]\nAppName=A\nOutputDir=..\\out\n#include \"lang\\english.iss\"\n\n[Code]\n"},
      {"before a last line that goes on into nothing", "[Setup]\nAppName=A\n; see \\",
       "[Setup]\nAppName=A\nOutputDir=..\\out\n; see \\"},
      {"before a last directive that goes on into nothing", "[Setup]\nAppName=A \\\n",
       "[Setup]\nOutputDir=..\\out\nAppName=A \\\n"},
      {"a last line without a line end is ended first", "[Setup]\nAppName=A",
       "[Setup]\nAppName=A\nOutputDir=..\\out"},
      {"after the header of a section without directives", "[Setup]\n; to be filled\n[Files]\n",
       "[Setup]\nOutputDir=..\\out\n; to be filled\n[Files]\n"},
      {"in the last of several [Setup] sections",
       "[Setup]\nAppName=A\n\n[Files]\nSource: a.txt\n\n[Setup]\nAppVersion=1\n",
       "[Setup]\nAppName=A\n\n[Files]\nSource: a.txt\n\n[Setup]\nAppVersion=1\nOutputDir=..\\out\n"},
      {"after a conditional [Setup] that follows [Setup]: read in [Setup] on both paths",
       "[Setup]\nAppName=A\n\n#ifdef Sign\n[Setup]\nSignTool=s\n#endif\n",
       "[Setup]\nAppName=A\n\n#ifdef Sign\n[Setup]\nSignTool=s\n#endif\nOutputDir=..\\out\n"},
      {"in the last [Setup] that every path reads",
       "[Setup]\nAppName=A\n\n[Files]\n#ifdef Sign\n[Setup]\nSignTool=s\n#endif\n",
       "[Setup]\nAppName=A\nOutputDir=..\\out\n\n[Files]\n#ifdef Sign\n[Setup]\nSignTool=s\n#endif\n"},
      {"at the level of a section that stands in a conditional",
       "#ifdef Full\n[Setup]\nAppName=A\n#endif\nAppVersion=1\n",
       "#ifdef Full\n[Setup]\nAppName=A\nOutputDir=..\\out\n#endif\nAppVersion=1\n"},
      {"a script without [Setup] gets one at its end", "[Files]\nSource: a.txt\n",
       "[Files]\nSource: a.txt\n\n[Setup]\nOutputDir=..\\out\n"},
  };
}

// A fresh TAnIniFile per row carries no text or flag over from the row before; ScriptHeaders is
// switched on before the text is set, the same way for every row.
TEST(IssSetupDirective, IsWrittenWhereTheCompilerReadsIt) {
  for (const DirectiveCase& c : DirectiveCases()) {
    SCOPED_TRACE(c.What);
    TAnIniFile document;
    document.ScriptHeaders = true;
    // The script enters through TextFil1.FileString and the result is read back from the same
    // field, so the write edits that text in place.
    document.TextFil1.FileString = Crlf(c.Script);
    // "..\\out" is the C++ spelling of ..\out; one call handles every place of the name, so a row
    // with three branches gets three rewritten lines from this single write.
    WriteSetupDirective(document, "OutputDir", "..\\out");
    EXPECT_EQ(document.TextFil1.FileString, Crlf(c.Written));
  }
}

// The run's directives one after the other: the missing ones follow each
// other in the order written, the present ones stay where they are.
TEST(IssSetupDirective, MissingDirectivesFollowEachOther) {
  // Unlike the table rows, this document leaves ScriptHeaders as constructed and runs four writes
  // in a row on the same text, each one seeing the result of the one before.
  TAnIniFile document;
  // The template holds sourcedir in another case on every path, OutputBaseFilename once in each
  // branch of an #if/#else, neither OutputDir nor VersionInfoVersion, and an #include that closes
  // [Setup].
  document.TextFil1.FileString = Crlf(
      "[Setup]\nAppName=A\nsourcedir = .\n#if Arch == \"x64\"\nOutputBaseFilename=a_x64\n#else\n"
      "OutputBaseFilename=a_x86\n#endif\n#include \"common.iss\"\n\n[Code]\nconst X = 1;\n");
  WriteSetupDirective(document, "OutputDir", "out");
  // SourceDir is present on every path, so its line is rewritten where it stands as SourceDir=src
  // and nothing is added for it.
  WriteSetupDirective(document, "SourceDir", "src");
  WriteSetupDirective(document, "VersionInfoVersion", "1.2.3.4");
  // OutputBaseFilename appears once in each branch, so every path reads it exactly once and both
  // lines become OutputBaseFilename=a_1_2_3_4 in place.
  WriteSetupDirective(document, "OutputBaseFilename", "a_1_2_3_4");
  EXPECT_EQ(document.TextFil1.FileString,
            Crlf("[Setup]\nAppName=A\nSourceDir=src\n#if Arch == \"x64\"\nOutputBaseFilename=a_1_2_3_4\n#else\n"
                 "OutputBaseFilename=a_1_2_3_4\n#endif\nOutputDir=out\nVersionInfoVersion=1.2.3.4\n"
                 "#include \"common.iss\"\n\n[Code]\nconst X = 1;\n"));
}

// With the includes followed, the directive goes where it is read in
// [Setup], also where only an included file opens it.
TEST(IssSetupDirective, IsWrittenWhereItIsReadInSetupAfterTheIncludedFiles) {
  // root holds the files this test writes; folder ends in a backslash so that folder + "head.iss"
  // is a path inside it.
  test::TempFolder root;
  const std::string folder = root / "setup\\";
  // head.iss opens [Setup] after a comment line, so lines that follow its #include in the script
  // are [Setup] lines; files.iss opens [Files], so lines after its #include belong to [Files] even
  // when the include stands in [Setup].
  test::WriteFile(folder + "head.iss", Crlf("; shared head\n[Setup]\nAppPublisher=K\n"));
  test::WriteFile(folder + "files.iss", Crlf("[Files]\nSource: a.txt; DestDir: {app}\n"));
  // In the last row the OutputDir after the include of files.iss is left as y because it is read
  // in [Files], while the x before the include is the [Setup] place and is rewritten.
  const std::vector<DirectiveCase> cases = {
      {"[Setup] opened by an include, the directive after it", "#include \"head.iss\"\nOutputDir=Output\nAppName=A\n",
       "#include \"head.iss\"\nOutputDir=..\\out\nAppName=A\n"},
      {"[Setup] opened by an include, the directive missing", "#include \"head.iss\"\nAppName=A\n\n[Files]\n",
       "#include \"head.iss\"\nAppName=A\nOutputDir=..\\out\n\n[Files]\n"},
      {"an include in [Setup] that opens [Files], then entries",
       "[Setup]\nAppName=A\n#include \"files.iss\"\nSource: b.txt; DestDir: {app}\n",
       "[Setup]\nAppName=A\nOutputDir=..\\out\n#include \"files.iss\"\nSource: b.txt; DestDir: {app}\n"},
      {"the directive after an include that opens [Files] is another section's line",
       "[Setup]\nAppName=A\nOutputDir=x\n#include \"files.iss\"\nOutputDir=y\n",
       "[Setup]\nAppName=A\nOutputDir=..\\out\n#include \"files.iss\"\nOutputDir=y\n"},
  };
  for (const DirectiveCase& c : cases) {
    SCOPED_TRACE(c.What);
    // TIssFormat carries a ScriptContext; ScriptPath names template.iss in folder, a file this
    // test never writes, beside which the two included files stand, and SourcePath is that same
    // folder.
    TIssFormat document;
    document.ScriptContext.ScriptPath = folder + "template.iss";
    document.ScriptContext.SourcePath = folder;
    document.TextFil1.FileString = Crlf(c.Script);
    // Same write and value as the table test; the expected texts differ from it only in that what
    // the included files open decides which section the script's lines are in.
    WriteSetupDirective(document, "OutputDir", "..\\out");
    EXPECT_EQ(document.TextFil1.FileString, Crlf(c.Written));
  }
}

// What of the run's writes a template keeps out of its reach, found as the
// preprocessor reads the script and finds its includes; the first in the
// order of the script.
struct ConflictCase {
  // Labels the row in failure output through SCOPED_TRACE.
  const char* What;
  std::string Script;  // LF line ends, made CR LF
  // When empty, the row expects FindRunWriteConflict to return false, and File, Line and Kind are
  // not checked.
  std::string Name;    // empty: none found
  // Joined to the project folder with ResolveLocalPath before comparison, so
  // "..\\shared\\Common.iss" reaches a sibling folder under root and "default.iss" is the script
  // itself.
  std::string File;    // below the script's folder
  int32_t Line = 0;
  // Rows that name no kind expect IncludedDirective; only the #emit, #=, #expr, #sub and [Code]
  // rows give another.
  TRunWriteConflict Kind = TRunWriteConflict::IncludedDirective;
};

TEST(IssSetupDirective, WhatTheRunCannotWriteIsFoundWhereverTheIncludeStands) {
  test::TempFolder root;
  const std::string folder = root / "project\\";
  // Setup.iss has no section header, so the section of its lines comes from where it is included;
  // AppPublisher and SignTool are not among the names searched for, leaving its sixth line as the
  // only hit.
  test::WriteFile(folder + "Scripts\\Setup.iss",
                  Crlf("; shared\nAppPublisher=K\n#ifdef Sign\nSignTool=s\n#endif\n  outputbasefilename = x\n"));
  // Outer.iss and Inner.iss stand side by side, so Outer's quoted include is found in its own
  // folder.
  test::WriteFile(folder + "Scripts\\Outer.iss", Crlf("#include \"Inner.iss\"\n"));
  test::WriteFile(folder + "Scripts\\Inner.iss", Crlf("AppName=A\nAppVerName=A 1\n"));
  test::WriteFile(folder + "Scripts\\Deep\\Mid.iss", Crlf("; finds Inner.iss beside Outer2.iss\n#include \"Inner.iss\"\n"));
  test::WriteFile(folder + "Scripts\\Outer2.iss", Crlf("#include \"Deep\\Mid.iss\"\n"));
  // The OutputDir in Files.iss follows its [Files] header, so it is not a [Setup] line and the row
  // including it expects nothing found.
  test::WriteFile(folder + "Scripts\\Files.iss", Crlf("[Files]\nOutputDir=x\n"));
  test::WriteFile(folder + "Scripts\\Common.iss", Crlf("; the chain\n#include \"Chain.iss\"\n"));
  test::WriteFile(folder + "Scripts\\Chain.iss", Crlf("#ifdef Beta\n[Setup]\nAppPublisher=K\nOutputDir=beta\n#endif\n"));
  test::WriteFile(folder + "Scripts\\Whole.iss",
                  Crlf("; the whole script\n[Setup]\nAppName=A\nSourceDir=.\n\n[Files]\nSource: a.txt; DestDir: {app}\n"));
  test::WriteFile(folder + "Scripts\\OpensSetup.iss", Crlf("[Setup]\nAppName=A\n"));
  test::WriteFile(folder + "Scripts\\Consts.iss", Crlf("const\n  Edition = 'x';\n  AppVer = '';\n"));
  // A var declaration of a searched name counts as well, reported with the same IncludedConstant
  // kind as a const.
  test::WriteFile(folder + "Scripts\\Vars.iss", Crlf("var UpdateFrom: String;\n"));
  // Uses.iss only assigns to UpdateFrom and reads AppName, so no declaration of a searched name is
  // found.
  test::WriteFile(folder + "Scripts\\Uses.iss", Crlf("procedure Show;\nbegin\n  UpdateFrom := AppName;\nend;\n"));
  // LoopA and LoopB include each other; the row expects the search to come back false, and
  // AppPublisher is not searched for.
  test::WriteFile(folder + "Scripts\\LoopA.iss", Crlf("#include \"LoopB.iss\"\n"));
  test::WriteFile(folder + "Scripts\\LoopB.iss", Crlf("#include \"LoopA.iss\"\nAppPublisher=K\n"));
  // Common.iss exists twice, Scripts\Common.iss for the chain and shared\Common.iss on
  // IncludePath; the angle-bracket row expects the shared one, and the ".\Common.iss" row expects
  // none because the project folder itself holds no Common.iss.
  test::WriteFile(root / "shared\\Common.iss", Crlf("SourceDir=.\n"));
  test::WriteFile(root / "pragma\\Pragma.iss", Crlf("; found through #pragma include\nVersionInfoVersion=1.0\n"));
  using K = TRunWriteConflict;
  // Rows of kind PreprocessorDirective or SubDirective report the script itself, default.iss, at
  // the line of the #emit, #= or #expr, or of the #sub body line, such as 2 for "  OutputDir=out"
  // under #sub Folders.
  const std::vector<ConflictCase> cases = {
      {"a quoted name beside the script", "[Setup]\nAppName=A\n#include \"Scripts\\Setup.iss\"\n",
       "OutputBaseFilename", "Scripts\\Setup.iss", 6},
      {"an include inside an included file, beside that file",
       "[Setup]\n#ifdef Full\n#include \"Scripts\\Outer.iss\"\n#endif\n", "AppVerName", "Scripts\\Inner.iss", 2},
      {"beside a file that included the including one", "[Setup]\n#include \"Scripts\\Outer2.iss\"\n", "AppVerName",
       "Scripts\\Inner.iss", 2},
      {"an include read in [Files] only", "[Files]\n#include \"Scripts\\Setup.iss\"\n[Setup]\nAppName=A\n", "", "", 0},
      {"a directive after the included file opens another section", "[Setup]\n#include \"Scripts\\Files.iss\"\n", "",
       "", 0},
      {"a name in angle brackets on the include path", "[Setup]\n#include <Common.iss>\n", "SourceDir",
       "..\\shared\\Common.iss", 1},
      {"a dotted name is not searched on the include path", "[Setup]\n#include \".\\Common.iss\"\n", "", "", 0},
      {"a dotted name from the script's folder", "[Setup]\n#include \".\\Scripts\\Setup.iss\"\n", "OutputBaseFilename",
       "Scripts\\Setup.iss", 6},
      {"a file nobody wrote", "[Setup]\n#include \"Missing.iss\"\n", "", "", 0},
      {"a name given by an expression", "[Setup]\n#include AddBackslash(SourcePath) + \"Scripts\\Setup.iss\"\n", "", "",
       0},
      {"an include at the end whose chain opens [Setup] in a branch",
       "[Setup]\nAppName=A\n\n[Files]\nSource: a.txt; DestDir: {app}\n#include \"Scripts\\Common.iss\"\n", "OutputDir",
       "Scripts\\Chain.iss", 4},
      {"a script that includes another whole", "; main\n#include \"Scripts\\Whole.iss\"\n", "SourceDir",
       "Scripts\\Whole.iss", 4},
      {"[Setup] opened by an include and gone on with in the script",
       "#include \"Scripts\\OpensSetup.iss\"\nOutputBaseFilename=x\n", "", "", 0},
      {"a folder that #pragma include names", "#pragma include \"..\\pragma\"\n[Setup]\n#include \"Pragma.iss\"\n",
       "VersionInfoVersion", "..\\pragma\\Pragma.iss", 2},
      {"#emit in [Setup]", "[Setup]\nAppName=A\n#emit \"OutputDir=\" + Folder\n", "OutputDir", "default.iss", 3,
       K::PreprocessorDirective},
      {"#= in [Setup], in a branch", "[Setup]\n#ifdef Beta\n  #= ' AppVerName = ' + Ver\n#endif\n", "AppVerName",
       "default.iss", 3, K::PreprocessorDirective},
      {"#expr in [Setup]", "[Setup]\n#expr AddLine(\"SourceDir=\" + Root)\n", "SourceDir", "default.iss", 2,
       K::PreprocessorDirective},
      {"#emit of another directive", "[Setup]\n#emit \"AppPublisher=\" + Who\n", "", "", 0},
      {"#emit in [Files]", "[Setup]\nAppName=A\n[Files]\n#emit \"OutputDir=x\"\n", "", "", 0},
      {"a #sub body that [Setup] calls",
       "#sub Folders\n  OutputDir=out\n#endsub\n[Setup]\n#ifdef Out\n#for {i = 0; i < 1; i++} Folders\n#endif\n",
       "OutputDir", "default.iss", 2, K::SubDirective},
      {"a constant an included file declares in [Code]", "[Setup]\nAppName=A\n\n[Code]\n#include \"Scripts\\Consts.iss\"\n",
       "AppVer", "Scripts\\Consts.iss", 3, K::IncludedConstant},
      {"a variable of the same name", "[Code]\n#include \"Scripts\\Vars.iss\"\n[Setup]\nAppName=A\n", "UpdateFrom",
       "Scripts\\Vars.iss", 1, K::IncludedConstant},
      {"a constant used, not declared", "[Setup]\nAppName=A\n\n[Code]\n#include \"Scripts\\Uses.iss\"\n", "", "", 0},
      {"constants of an include read in [Setup]", "[Setup]\n#include \"Scripts\\Consts.iss\"\n", "", "", 0},
      {"includes that include each other", "[Setup]\n#include \"Scripts\\LoopA.iss\"\n", "", "", 0},
  };
  // One context serves all rows: the script is taken as default.iss in the project folder, a file
  // that is never written, and shared is the only IncludePath entry, the one the angle-bracket row
  // is expected to be found in.
  RIssScriptContext context;
  context.ScriptPath = folder + "default.iss";
  context.SourcePath = folder;
  context.IncludePath = {root / "shared"};
  for (const ConflictCase& c : cases) {
    SCOPED_TRACE(c.What);
    TAnIniFile document;
    document.TextFil1.FileString = Crlf(c.Script);
    RIncludedDirective found;
    // The first list holds the directive names the run writes and the second the constant names;
    // Kind in found tells which list a hit came from.
    const bool isFound = FindRunWriteConflict(
        document, context, {"OutputDir", "SourceDir", "AppVerName", "OutputBaseFilename", "VersionInfoVersion"},
        {"AppName", "AppVer", "UpdateFrom"}, found);
    // The return value must be true exactly when the row names a conflict; found is checked only
    // after a true result.
    EXPECT_EQ(isFound, !c.Name.empty());
    if (!isFound) continue;
    EXPECT_EQ(found.Name, c.Name);
    // ResolveLocalPath turns the row's name, relative to folder, into the form the finder reports.
    EXPECT_EQ(found.File, ResolveLocalPath(c.File, folder));
    EXPECT_EQ(found.Line, c.Line);
    EXPECT_EQ(found.Kind, c.Kind);
  }
}

}  // namespace
}  // namespace kiln
