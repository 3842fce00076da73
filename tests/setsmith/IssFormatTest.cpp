// The script document: the [Code] section edited through the code editor,
// [Components] entries, and the [Dirs] and [Files] entries of a full install.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "FileSystem.h"
#include "FlistFormat.h"
#include "IssFormat.h"
#include "PascalCodeModifier.h"
#include "PascalTestTexts.h"
#include "TestSupport.h"

namespace kiln {
namespace {

using test::Crlf;

const std::string kSetup = Crlf("[Setup]\nAppName=Tool\n\n");
const std::string kFiles = Crlf("[Files]\nSource: license.txt; DestDir: {app}\n");

// A template: [Setup], then [Code] with the given body (LF line ends), then [Files].
std::string Template(const std::string& codeBody) {
  return kSetup + "[Code]\r\n" + Crlf(codeBody) + "\r\n" + kFiles;
}
// The same script after a [Code] write: the section in its place with Body.
std::string CodeInPlace(const std::string& codeBody) { return Template(codeBody); }

const std::string kCodeBody =
    "const\n"
    "  AppName = '';\n"
    "  AppVer = '1.0'; { shown in the wizard }\n"
    "\n"
    "function CheckDoNewInstall() : boolean;\n"
    "begin\n"
    "  Result := true;\n"
    "end;\n";

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

class IssCode : public ::testing::Test {
 protected:
  TIssFormat Doc;
  void Use(const std::string& text) {
    Doc.MakNewFile();
    Doc.TextFil1.FileString = text;
  }
  const std::string& Text() { return Doc.TextFil1.FileString; }
};

TEST_F(IssCode, AConstantDeclaredEmptyGetsItsValueInPlaceAndTheSectionStaysWhereItStands) {
  Use(Template(kCodeBody));
  EXPECT_EQ(Doc.ReadCodeConstValue("AppName"), "''");
  EXPECT_EQ(Text(), Template(kCodeBody));  // reading changes nothing
  EXPECT_TRUE(Doc.WriteCodeConstValue("appname", "'Kiln Tool'"));
  EXPECT_EQ(Text(), CodeInPlace(Replaced(kCodeBody, "AppName = ''", "AppName = 'Kiln Tool'")));
  EXPECT_EQ(Doc.ReadCodeConstValue("AppName"), "'Kiln Tool'");
  EXPECT_EQ(Doc.ErrorMessage, "");
}

TEST_F(IssCode, AMissingConstantIsAddedBelowTheLastOneAndLaterWritesKeepTheLayout) {
  Use(Template(kCodeBody));
  EXPECT_TRUE(Doc.WriteCodeConstValue("NoFullInstall", "false"));
  EXPECT_TRUE(Doc.WriteCodeConstValue("UpdateFrom", "''"));
  EXPECT_TRUE(Doc.WriteCodeConstValue("AppVer", "'2.0'"));
  EXPECT_EQ(Text(), CodeInPlace(Replaced(kCodeBody, "  AppVer = '1.0';",
                                            "  AppVer = '2.0';\n"
                                            "  NoFullInstall = false;\n"
                                            "  UpdateFrom = '';")));
  EXPECT_EQ(Doc.ReadCodeConstValue("UpdateFrom"), "''");
  EXPECT_EQ(Doc.ReadCodeConstValue("NoUpdate"), "");
}

TEST_F(IssCode, AConstantDeclaredTwiceOnOnePathIsReadAtItsFirstDeclarationAndNotWritten) {
  const std::string body = "const\n  AppVer = '1';\n  AppVer = '2';\n";
  Use(Template(body));
  EXPECT_EQ(Doc.ReadCodeConstValue("APPVER"), "'1'");
  // The compiler refuses the second declaration: no value makes it right.
  EXPECT_FALSE(Doc.WriteCodeConstValue("AppVer", "'3'"));
  EXPECT_TRUE(Doc.CodePathsRefused);
  EXPECT_EQ(Doc.ErrorMessage,
            "it is declared more than once on one path through the preprocessor's conditionals, at lines 6, 7");
  EXPECT_EQ(Text(), Template(body));
}

TEST_F(IssCode, ANewFunctionGoesAfterTheLastRoutineAndASecondWriteReplacesIt) {
  Use(Template(kCodeBody));
  const std::string check1 = Crlf(
      "Function CheckUpdate_1_0_0_0() : boolean;\n"
      "begin\n"
      "  if (CurrentVer = '1.0.0.0') then Result := true;\n"
      "end;");
  EXPECT_TRUE(Doc.WriteCodeFunction("CheckUpdate_1_0_0_0", check1));
  const std::string added = CodeInPlace(kCodeBody + "\n" +
                                           "Function CheckUpdate_1_0_0_0() : boolean;\n"
                                           "begin\n"
                                           "  if (CurrentVer = '1.0.0.0') then Result := true;\n"
                                           "end;\n");
  // The added routine stands after an empty line behind the last one.
  EXPECT_EQ(Text(), added);
  const std::string check2 = Crlf("Function CheckUpdate_1_0_0_0() : boolean;\nbegin\n  Result := false;\nend;");
  EXPECT_TRUE(Doc.WriteCodeFunction("checkupdate_1_0_0_0", check2));
  EXPECT_EQ(Text(), Replaced(added, check1, check2));
}

TEST_F(IssCode, AFunctionInCodeWithoutRoutinesGoesBelowTheDeclarations) {
  Use(Template("const\n  AppName = 'x';\n"));
  EXPECT_TRUE(Doc.WriteCodeFunction("CheckUpdate_1_0", Crlf("procedure CheckUpdate_1_0;\nbegin\nend;")));
  // The section's last blank line stays in front of the routine.
  EXPECT_EQ(Text(), kSetup + "[Code]\r\n" + Crlf("const\n  AppName = 'x';\n\n\n\nprocedure CheckUpdate_1_0;\nbegin\nend;\n") +
                        kFiles);
}

// A section written as a whole program keeps its heading and main block
// byte for byte; the routines the run adds go in front of the main block.
TEST_F(IssCode, ASectionWithItsOwnHeadingAndMainBlockTakesRoutinesInFrontOfTheMainBlock) {
  const std::string routine = "procedure CheckUpdate_1_0;\nbegin\nend;";
  const std::string body =
      "{ Setup code of the ledger }\nprogram LedgerSetup;\n\nconst\n  AppName = '';\n\n"
      "function CheckDoNewInstall(): Boolean;\nbegin\n  Result := True;\nend;\n\nbegin\nend.\n";
  Use(Template(body));
  EXPECT_TRUE(Doc.WriteCodeConstValue("AppName", "'Ledger'")) << Doc.ErrorMessage;
  EXPECT_TRUE(Doc.WriteCodeFunction("CheckUpdate_1_0", Crlf(routine))) << Doc.ErrorMessage;
  EXPECT_EQ(Text(), CodeInPlace(Replaced(Replaced(body, "AppName = ''", "AppName = 'Ledger'"),
                                            "  Result := True;\nend;", "  Result := True;\nend;\n\n" + routine)));

  const std::string noRoutines = "program LedgerSetup;\nconst\n  AppName = 'x';\n\nbegin\nend.\n";
  Use(Template(noRoutines));
  EXPECT_TRUE(Doc.WriteCodeFunction("CheckUpdate_1_0", Crlf(routine))) << Doc.ErrorMessage;
  EXPECT_EQ(Text(), CodeInPlace(Replaced(noRoutines, "\nbegin\nend.", "\n\n" + routine + "\n\nbegin\nend.")));
}

// Two [Code] sections are one program text: the constants of the first and
// the routines of the second are edited as one, and each part goes back
// into its own section, with the sections between them as they were.
TEST_F(IssCode, TwoCodeSectionsAreOneProgramAndEachPartStaysInItsSection) {
  const std::string first = "[Code]\nconst\n  AppName = '';\n\n";
  const std::string between = "[Files]\nSource: a.txt; DestDir: {app}\n\n#ifdef UNICODE\n";
  const std::string second =
      "[Code]\nfunction CheckDoNewInstall(): Boolean;\nbegin\n  Result := True;\nend;\n#endif\n";
  Use(Crlf("[Setup]\nAppName=Tool\n\n" + first + between + second));
  EXPECT_TRUE(Doc.WriteCodeConstValue("AppName", "'Kiln'")) << Doc.ErrorMessage;
  EXPECT_TRUE(Doc.WriteCodeConstValue("AppVer", "'1.0'")) << Doc.ErrorMessage;
  // Without UNICODE [Setup] is read, and no place of [Code] after a
  // routine: no routine can be written so that every path reads it.
  EXPECT_FALSE(Doc.WriteCodeFunction("CheckUpdate_1", Crlf("procedure CheckUpdate_1;\nbegin\nend;")));
  EXPECT_TRUE(Doc.CodePathsRefused);
  EXPECT_TRUE(Doc.WriteCodeConstValue("AppName", "'Kiln Tool'")) << Doc.ErrorMessage;
  EXPECT_EQ(Text(), Crlf("[Setup]\nAppName=Tool\n\n"
                         "[Code]\nconst\n  AppName = 'Kiln Tool';\n  AppVer = '1.0';\n\n" +
                         between +
                         "[Code]\nfunction CheckDoNewInstall(): Boolean;\nbegin\n  Result := True;\nend;\n#endif\n"));
  EXPECT_EQ(Doc.ReadCodeConstValue("AppVer"), "'1.0'");

  // A syntax error in the second part is placed there.
  Use(Crlf("[Setup]\nAppName=Tool\n\n" + first + between + "[Code]\nprocedure P;\nbegin\n  x := 'a;\nend;\n"));
  EXPECT_FALSE(Doc.UpdatePasModifier());
  EXPECT_EQ(Doc.ErrorLine, 15);
  EXPECT_EQ(Doc.ErrorColumn, 8);
}

TEST_F(IssCode, ASyntaxErrorFailsEveryCodeOperationAndChangesNothing) {
  const std::string body = "const\n  AppName = 'x';\nfunction Broken( : boolean;\nbegin\nend;\n";
  const std::string script = Template(body);
  std::string parserMessage;
  {
    TPascalCodeModifier editor;
    editor.FileString = test::Wrap(body);
    try {
      editor.ReparseFile();
    } catch (const EPascalSyntaxError& error) {
      parserMessage = error.what();
    }
  }
  ASSERT_FALSE(parserMessage.empty());
  const std::string expected = "TPascalCodeModifier, while parsing error: " + parserMessage;

  Use(script);
  EXPECT_FALSE(Doc.UpdatePasModifier());
  EXPECT_EQ(Doc.ErrorMessage, expected);
  Doc.ErrorMessage.clear();
  EXPECT_EQ(Doc.ReadCodeConstValue("AppName"), "");
  EXPECT_EQ(Doc.ErrorMessage, expected);
  Doc.ErrorMessage.clear();
  EXPECT_FALSE(Doc.WriteCodeConstValue("AppName", "'y'"));
  EXPECT_EQ(Doc.ErrorMessage, expected);
  Doc.ErrorMessage.clear();
  EXPECT_FALSE(Doc.WriteCodeFunction("CheckUpdate_1", Crlf("procedure CheckUpdate_1;\nbegin\nend;")));
  EXPECT_EQ(Doc.ErrorMessage, expected);
  EXPECT_EQ(Text(), script);
}

// The first parse places a syntax error in the script's own text: [Code] is
// line 4 of these scripts, so the body's first line is line 5. An error met
// in the wrapper behind the body stands at the section's end.
TEST_F(IssCode, ASyntaxErrorIsPlacedAtItsLineAndColumnInTheScript) {
  struct Case {
    std::string body;
    int32_t line, column;
    std::string detail;
  };
  const Case cases[] = {
      {"const\n  AppName = 'x;\n", 6, 13, "\"'\" closing the string expected, but a line end found"},
      {"const\n\tA = 1;\r\r  B = 'x;\n", 8, 7, "\"'\" closing the string expected, but a line end found"},
      {"const\n  A = 1;\nprocedure P;\nbegin\n  A := 2;\n", 10, 1, "\"end\" expected, but end of text found"},
      // A section with a program heading of its own is handed over without one.
      {"program P;\nconst\n  A = 'x;\n", 7, 7, "\"'\" closing the string expected, but a line end found"},
  };
  for (const Case& c : cases) {
    Use(Template(c.body));
    EXPECT_FALSE(Doc.UpdatePasModifier()) << c.body;
    EXPECT_EQ(Doc.ErrorLine, c.line) << c.body;
    EXPECT_EQ(Doc.ErrorColumn, c.column) << c.body;
    EXPECT_EQ(Doc.ErrorDetail, c.detail) << c.body;
    EXPECT_EQ(Doc.ErrorMessage.rfind("TPascalCodeModifier, while parsing error: Syntax error at position ", 0), 0u);
  }
  Doc.MakNewFile();
  EXPECT_EQ(Doc.ErrorLine, 0);
  EXPECT_EQ(Doc.ErrorDetail, "");
}

TEST_F(IssCode, AnEditThatDoesNotParseFailsAndLeavesTheScriptAsItWas) {
  const std::string script = Template(kCodeBody);
  Use(script);
  EXPECT_FALSE(Doc.WriteCodeConstValue("AppName", "'unterminated"));
  EXPECT_NE(Doc.ErrorMessage, "");
  EXPECT_EQ(Text(), script);
  EXPECT_FALSE(Doc.WriteCodeFunction("Broken", "function Broken( : boolean;"));
  // The editor's reason follows the document's own text.
  EXPECT_EQ(Doc.ErrorMessage.rfind("TPascalCodeModifier - unknown error while trying to write a function Broken: "
                                   "Syntax error at position ",
                                   0),
            0u)
      << Doc.ErrorMessage;
  EXPECT_EQ(Text(), script);
  // The next operation reads the section again, without the failed edits.
  EXPECT_EQ(Doc.ReadCodeConstValue("AppName"), "''");
  EXPECT_TRUE(Doc.WriteCodeConstValue("AppName", "'ok'"));
  EXPECT_EQ(Text(), CodeInPlace(Replaced(kCodeBody, "AppName = ''", "AppName = 'ok'")));
}

TEST_F(IssCode, CodeWithoutConstantsCannotTakeANewOne) {
  const std::string script = Template("procedure A;\nbegin\nend;\n");
  Use(script);
  EXPECT_FALSE(Doc.WriteCodeConstValue("AppName", "'x'"));
  EXPECT_NE(Doc.ErrorMessage, "");
  EXPECT_EQ(Text(), script);
}

TEST_F(IssCode, AScriptWithoutCodeReadsEmptyAndGetsNothingWritten) {
  const std::string script = kSetup + kFiles;
  Use(script);
  EXPECT_TRUE(Doc.UpdatePasModifier());
  EXPECT_EQ(Doc.ReadCodeConstValue("AppName"), "");
  EXPECT_EQ(Doc.ErrorMessage, "");
  EXPECT_FALSE(Doc.WriteCodeConstValue("AppName", "'x'"));
  EXPECT_NE(Doc.ErrorMessage, "");
  Doc.ErrorMessage.clear();
  EXPECT_FALSE(Doc.WriteCodeFunction("A", Crlf("procedure A;\nbegin\nend;")));
  EXPECT_NE(Doc.ErrorMessage, "");
  EXPECT_EQ(Text(), script);
}

TEST_F(IssCode, ChangesOfCodeOutsideTheEditorAreReadAgain) {
  Use(Template(kCodeBody));
  EXPECT_EQ(Doc.ReadCodeConstValue("AppName"), "''");
  Doc.WriteRawSection("CODE", Crlf("const\n  AppName = 'raw';\n"));
  EXPECT_EQ(Doc.ReadCodeConstValue("AppName"), "'raw'");
  Doc.RemoveSection("cODE");
  EXPECT_EQ(Doc.ReadCodeConstValue("AppName"), "");
  EXPECT_FALSE(Doc.WriteCodeConstValue("AppName", "'x'"));
  EXPECT_FALSE(Doc.SectionExists("Code"));
  // A whole new text without MakNewFile keeps the parse of the old one.
  Use(Template(kCodeBody));
  EXPECT_EQ(Doc.ReadCodeConstValue("AppVer"), "'1.0'");
  Doc.TextFil1.FileString = Template("const\n  AppVer = '9';\n");
  EXPECT_EQ(Doc.ReadCodeConstValue("AppVer"), "'1.0'");
  Use(Template("const\n  AppVer = '9';\n"));
  EXPECT_EQ(Doc.ReadCodeConstValue("AppVer"), "'9'");
}

// Inside an include guard whose branch ends in [Code], a section the run
// adds stands between the [Code] body and the #endif: the [Code] writes that
// follow read the shortened body, and the #endif stays once, after it.
TEST_F(IssCode, ASectionAddedAtTheEndOfTheGuardsBranchLeavesCodeWhole) {
  const std::string guarded = "#ifndef G\n#define G\n[Setup]\nAppName=Tool\n\n[Code]\n" + kCodeBody + "#endif\n";
  Use(Crlf(guarded));
  EXPECT_TRUE(Doc.WriteCodeConstValue("AppName", "'a'"));
  Doc.WriteComponent("CurrVersion_Main", "Name: CurrVersion_Main; Description: Main");
  EXPECT_TRUE(Doc.WriteCodeConstValue("AppVer", "'2.0'"));
  const std::string written = Replaced(Replaced(guarded, "AppName = ''", "AppName = 'a'"), "AppVer = '1.0'", "AppVer = '2.0'");
  EXPECT_EQ(Text(), Crlf(Replaced(written, "#endif", "[Components]\nName: CurrVersion_Main; Description: Main\n#endif")));
}

TEST_F(IssCode, MakNewFileEmptiesTextAndError) {
  Use(Template("const\nfunction ( ;\n"));
  EXPECT_FALSE(Doc.UpdatePasModifier());
  Doc.MakNewFile();
  EXPECT_EQ(Text(), "");
  EXPECT_EQ(Doc.ErrorMessage, "");
  EXPECT_TRUE(Doc.UpdatePasModifier());
}

// ---- [Components] ----

// What the generation writes: the full install's component, whose description
// reads "Основные файлы полной версии" in Windows-1251.
const std::string kMainComponent =
    "Name: CurrVersion_Main; Description: "
    "\xCE\xF1\xED\xEE\xE2\xED\xFB\xE5\x20\xF4\xE0\xE9\xEB\xFB\x20\xEF\xEE\xEB\xED\xEE\xE9\x20\xE2"
    "\xE5\xF0\xF1\xE8\xE8"
    "; Flags: fixed; Check: CheckDoNewInstall; Types: StandardInstall";
// An update component; its description reads "Обновление с версии 1.0".
const std::string kUpdateComponent =
    "Name: UpdFrom_1_0_0_0_Main; Description: "
    "\xCE\xE1\xED\xEE\xE2\xEB\xE5\xED\xE8\xE5\x20\xF1\x20\xE2\xE5\xF0\xF1\xE8\xE8\x20"
    "1.0; Flags: fixed; Check: CheckUpdate_1_0_0_0; Types: StandardInstall";

std::string WithComponents(const std::string& lines) {
  return kSetup + "[Components]\r\n" + Crlf(lines) + "\r\n" + kFiles;
}

TEST(IssComponents, WriteComponentReplacesAnEntryAndPutsItAfterTheOthersInPlace) {
  TIssFormat doc;
  doc.TextFil1.FileString = WithComponents(
      "; the install's parts\n"
      "Name: CurrVersion_Main; Description: old\n"
      "Name: AlwaysInstall; Description: Always; Flags: fixed\n");
  EXPECT_TRUE(doc.ComponentExists("currversion_main"));
  EXPECT_FALSE(doc.ComponentExists("CurrVersion"));
  doc.WriteComponent("CurrVersion_Main", kMainComponent);
  // The section's comment stays in its place, and the section in its own.
  EXPECT_EQ(doc.TextFil1.FileString, WithComponents("; the install's parts\n"
                                                    "Name: AlwaysInstall; Description: Always; Flags: fixed\n" +
                                                    kMainComponent + "\n"));
  doc.WriteComponent("UpdFrom_1_0_0_0_Main", kUpdateComponent);
  EXPECT_EQ(doc.TextFil1.FileString, WithComponents("; the install's parts\n"
                                                    "Name: AlwaysInstall; Description: Always; Flags: fixed\n" +
                                                    kMainComponent + "\n" + kUpdateComponent + "\n"));
}

TEST(IssComponents, TheOnlyEntryInAnotherCaseIsReplacedInPlace) {
  TIssFormat doc;
  doc.TextFil1.FileString = WithComponents("Name: CURRVERSION_MAIN; Description: old\n");
  doc.WriteComponent("CurrVersion_Main", kMainComponent);
  EXPECT_EQ(doc.TextFil1.FileString, WithComponents(kMainComponent + "\n"));
}

// The run's components written by a template in branches, in another
// occurrence or in capitals: each goes, and the new entry stands once after
// the section's entries, read on every path.
TEST(IssComponents, EveryTemplateEntryOfTheComponentIsReplaced) {
  struct Case {
    const char* What;
    std::string Components;
    std::string Expected;
  };
  const std::vector<Case> cases = {
      {"both branches of an #ifdef",
       "#ifdef Full\nName: CurrVersion_Main; Description: full\n#else\nName: currversion_main; Description: lite\n"
       "#endif\nName: AlwaysInstall; Description: Always\n",
       "#ifdef Full\n#else\n#endif\nName: AlwaysInstall; Description: Always\n" + kMainComponent + "\n"},
      {"twice on one path", "Name: CurrVersion_Main; Description: a\nName: CURRVERSION_MAIN; Description: b\n",
       kMainComponent + "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    TIssFormat doc;
    doc.TextFil1.FileString = WithComponents(c.Components);
    doc.WriteComponent("CurrVersion_Main", kMainComponent);
    EXPECT_EQ(doc.TextFil1.FileString, WithComponents(c.Expected));
  }
  // An update's component in a second occurrence of the section.
  TIssFormat doc;
  doc.TextFil1.FileString = WithComponents("Name: UpdFrom_1_0_0_0_Main; Description: a\n") +
                            "\r\n[Components]\r\nName: UpdFrom_1_0_0_0_Main; Description: b\r\n";
  doc.WriteComponent("UpdFrom_1_0_0_0_Main", kUpdateComponent);
  EXPECT_EQ(doc.TextFil1.FileString, WithComponents("") + "\r\n[Components]\r\n" + kUpdateComponent + "\r\n");
}

TEST(IssComponents, RemoveComponent) {
  TIssFormat doc;
  const std::string two = WithComponents("Name: A; Description: a\nName: B; Description: b\n");
  doc.TextFil1.FileString = two;
  EXPECT_FALSE(doc.RemoveComponent("C"));
  EXPECT_EQ(doc.TextFil1.FileString, two);
  doc.RemoveComponent("a");
  EXPECT_EQ(doc.TextFil1.FileString, WithComponents("Name: B; Description: b\n"));
  doc.RemoveComponent("B");
  EXPECT_EQ(doc.TextFil1.FileString, kSetup + "\r\n" + kFiles);
  EXPECT_FALSE(doc.SectionExists("Components"));
}

TEST(IssComponents, AComponentIsAddedToAScriptWithoutComponents) {
  TIssFormat doc;
  doc.TextFil1.FileString = kSetup + kFiles;
  EXPECT_FALSE(doc.ComponentExists("CurrVersion_Main"));
  doc.WriteComponent("CurrVersion_Main", kMainComponent);
  EXPECT_EQ(doc.TextFil1.FileString, kSetup + kFiles + "\r\n[Components]\r\n" + kMainComponent + "\r\n");
}

// A component goes where it is read in [Components]: the includes found
// beside the script tell where the lines after them are read.
struct IncludedComponentCase {
  const char* What;
  std::string Script;   // LF line ends, made CR LF; "@" stands for the component's line
  std::string Written;  // the script after the write, "@" the component's line
};

TEST(IssComponents, AComponentGoesWhereItIsReadInComponentsAfterAnIncludedFile) {
  test::TempFolder root;
  const std::string folder = root / "setup\\";
  test::WriteFile(folder + "files.iss", Crlf("; the shared files\n[Files]\nSource: shared.dll; DestDir: {app}\n"));
  test::WriteFile(folder + "publisher.iss", Crlf("#define Publisher \"Kilnworks\"\n"));
  const std::vector<IncludedComponentCase> cases = {
      {"an include that opens [Files], then the template's Source lines",
       "[Setup]\nAppName=A\n\n[Components]\nName: docs; Description: Docs\n#include \"files.iss\"\n"
       "Source: tool.exe; DestDir: {app}\n",
       "[Setup]\nAppName=A\n\n[Components]\nName: docs; Description: Docs\n@\n#include \"files.iss\"\n"
       "Source: tool.exe; DestDir: {app}\n"},
      {"an include that opens nothing: after it, in [Components]",
       "[Setup]\nAppName=A\n\n[Components]\nName: docs; Description: Docs\n#include \"publisher.iss\"\n"
       "Name: help; Description: Help\n",
       "[Setup]\nAppName=A\n\n[Components]\nName: docs; Description: Docs\n#include \"publisher.iss\"\n"
       "Name: help; Description: Help\n@\n"},
      {"[Components] that holds no entry before the include",
       "[Setup]\nAppName=A\n\n[Components]\n#include \"files.iss\"\nSource: tool.exe; DestDir: {app}\n",
       "[Setup]\nAppName=A\n\n[Components]\n@\n#include \"files.iss\"\nSource: tool.exe; DestDir: {app}\n"},
  };
  for (const IncludedComponentCase& c : cases) {
    SCOPED_TRACE(c.What);
    TIssFormat doc;
    doc.ScriptContext.ScriptPath = folder + "template.iss";
    doc.ScriptContext.SourcePath = folder;
    doc.TextFil1.FileString = Crlf(c.Script);
    doc.WriteComponent("CurrVersion_Main", kMainComponent);
    std::string written = Crlf(c.Written);
    written.replace(written.find('@'), 1, kMainComponent);
    EXPECT_EQ(doc.TextFil1.FileString, written);
  }
}

// The template check judges the places as the writes find them, the
// included files read: inside an include guard, with a line after its end, a
// [Files] that only an included file opens would be added where no path reads
// it, and is refused; one the template heads takes the distribution's
// entries where it stands.
struct AddedSectionCase {
  const char* What;
  std::string Files;    // the template's lines between [InstallDelete]'s entry and the guard's end
  std::string Refused;  // the section the check names, or empty
};

TEST(IssAddedSections, TheCheckJudgesThePlacesAsTheWritesFindThem) {
  test::TempFolder root;
  const std::string folder = root / "setup\\";
  test::WriteFile(folder + "files.iss", Crlf("[Files]\nSource: shared.dll; DestDir: {app}\n"));
  test::WriteFile(folder + "publisher.iss", Crlf("#define Publisher \"Kilnworks\"\n"));
  const std::vector<AddedSectionCase> cases = {
      {"[Files] opened by an included file only", "#include \"files.iss\"\n", "Files"},
      {"[Files] of the template's own, then an include that opens nothing",
       "[Files]\nSource: own.dll; DestDir: {app}\n#include \"publisher.iss\"\n", ""},
      {"[Files] of the template's own after the include that opens it too",
       "#include \"files.iss\"\n[Files]\nSource: own.dll; DestDir: {app}\n", ""},
  };
  for (const AddedSectionCase& c : cases) {
    SCOPED_TRACE(c.What);
    TIssFormat doc;
    doc.ScriptContext.ScriptPath = folder + "template.iss";
    doc.ScriptContext.SourcePath = folder;
    doc.TextFil1.FileString =
        Crlf("#ifndef PROJ_ISS\n#define PROJ_ISS\n[Setup]\nAppName=A\n[Components]\nName: docs\n[Dirs]\n"
             "Name: {app}\\docs\n[InstallDelete]\nType: files; Name: {app}\\old.txt\n" +
             c.Files + "#endif\nSource: tail.dll; DestDir: {app}\n");
    RUnplaceableSection found;
    EXPECT_EQ(doc.FindUnplaceableSection(found) ? found.Section : "", c.Refused);
    if (!c.Refused.empty()) continue;
    TFlistFormat flist;
    flist.GlobalRoot = "C:\\dist";
    flist.PathsAreAbsolute = false;
    flist.FileList.push_back({});
    flist.FileList.back().FilePath = ".\\a.txt";
    flist.FilesNum = 1;
    doc.AddFilesFromFlist(flist, "CurrVersion_Main");
    // Read in [Files] inside the guard, before its end.
    const std::string& written = doc.TextFil1.FileString;
    EXPECT_LT(written.find("Source: a.txt"), written.find("#endif")) << written;
    EXPECT_EQ(written.find("#ifndef PROJ_ISS", 1), std::string::npos) << written;
  }
}

// ---- [Dirs] and [Files] of a full install ----

RFlistFile Element(const std::string& path, uint8_t type) {
  RFlistFile e;
  e.FilePath = path;
  e.FileType = type;
  return e;
}

class IssFullInstall : public ::testing::Test {
 protected:
  test::TempFolder Dist;
  TFlistFormat List;
  TIssFormat Doc;
  void Fill(const std::vector<RFlistFile>& elements) {
    List.GlobalRoot = Dist.Path();
    List.FileList = elements;
    List.FilesNum = static_cast<int32_t>(elements.size());
  }
};

TEST_F(IssFullInstall, FoldersAndFilesAtEveryDepth) {
  Fill({Element(".\\", FLIST_FILETYPE_DIRECTORY), Element(".\\readme.txt", FLIST_FILETYPE_FILE),
        Element(".\\a", FLIST_FILETYPE_DIRECTORY), Element(".\\a\\b\\", FLIST_FILETYPE_DIRECTORY),
        Element(".\\a\\b\\c.txt", FLIST_FILETYPE_FILE), Element(".\\odd", FLIST_FILETYPE_UNKNOWN),
        Element(".\\bin\\App.EXE", FLIST_FILETYPE_FILE)});
  // An element past FilesNum is not part of the list.
  List.FileList.push_back(Element(".\\stale.txt", FLIST_FILETYPE_FILE));
  Doc.TextFil1.FileString = kSetup + kFiles;
  EXPECT_TRUE(Doc.AddFilesFromFlist(List, "CurrVersion_Main"));
  const std::string flags = "; Flags: overwritereadonly replacesameversion sortfilesbyextension";
  // [Files] keeps its place, the missing [Dirs] comes after it.
  EXPECT_EQ(Doc.TextFil1.FileString,
            kSetup +
                "[Files]\r\n"
                "Source: license.txt; DestDir: {app}\r\n"
                "Source: readme.txt; DestDir: {app}\\; Components: CurrVersion_Main" + flags + "\r\n" +
                "Source: a\\b\\c.txt; DestDir: {app}\\a\\b\\; Components: CurrVersion_Main" + flags + "\r\n" +
                "Source: bin\\App.EXE; DestDir: {app}\\bin\\; Components: CurrVersion_Main" + flags + "\r\n" +
                "\r\n[Dirs]\r\n"
                "Name: {app}\\a; Components: CurrVersion_Main\r\n"
                "Name: {app}\\a\\b; Components: CurrVersion_Main\r\n");
}

TEST_F(IssFullInstall, AListOfTheRootAloneStillRewritesBothSections) {
  Fill({Element(".\\", FLIST_FILETYPE_DIRECTORY)});
  Doc.TextFil1.FileString = Crlf("[Dirs]\nName: {app}\\logs\n\n") + kSetup;
  EXPECT_TRUE(Doc.AddFilesFromFlist(List, "C"));
  EXPECT_EQ(Doc.TextFil1.FileString, Crlf("[Dirs]\nName: {app}\\logs\n\n") + kSetup + "[Files]\r\n");
}

TEST_F(IssFullInstall, AScannedDistribution) {
  test::WriteFile(Dist / "readme.txt", "r");
  test::WriteFile(Dist / "bin\\tool.exe", "t");
  ForceDirectories(Dist / "bin\\res");
  List.GlobalRoot = Dist.Path();
  ASSERT_TRUE(List.AddRealDirectory(Dist.Path(), true)) << List.ErrorMessage;
  EXPECT_TRUE(Doc.AddFilesFromFlist(List, "CurrVersion_Main"));
  const std::string flags = "; Flags: overwritereadonly replacesameversion sortfilesbyextension";
  EXPECT_EQ(Doc.TextFil1.FileString,
            "[Dirs]\r\n"
            "Name: {app}\\bin; Components: CurrVersion_Main\r\n"
            "Name: {app}\\bin\\res; Components: CurrVersion_Main\r\n\r\n"
            "[Files]\r\n"
            "Source: bin\\tool.exe; DestDir: {app}\\bin\\; Components: CurrVersion_Main" + flags + "\r\n" +
            "Source: readme.txt; DestDir: {app}\\; Components: CurrVersion_Main" + flags + "\r\n");
}


// ------------------------------------------------------------ [Code] in branches

// A script whose [Code] stands in conditionals (LF line ends), a write, and
// the script it gives; an empty Expected: the write is refused and changes
// nothing.
struct CodePlacementCase {
  const char* Name;
  std::string Script;
  bool Routine;  // the write: the routine CheckUpdate_1, else NoUpdate := true
  std::string Expected;
};

void PrintTo(const CodePlacementCase& c, std::ostream* os) { *os << c.Name; }

const std::string kRoutine = "procedure CheckUpdate_1;\nbegin\nend;";
const std::string kEditionsHead = "[Setup]\nAppName=Tool\n\n#ifdef Portable\n[Code]\n";
const std::string kPortableCode =
    "const\n  NoUpdate = false;\n  Mode = 1;\n\nfunction CheckDoNewInstall(): Boolean;\nbegin\n  Result := True;\nend;\n\n";
const std::string kInstalledCode =
    "const\n  Mode = 2;\n\nfunction CheckDoNewInstall(): Boolean;\nbegin\n  Result := False;\nend;\n\n";

std::string Editions(const std::string& portable, const std::string& installed) {
  return kEditionsHead + portable + "[Files]\nSource: p.txt; DestDir: {app}\n#else\n[Code]\n" + installed +
         "[Files]\nSource: i.txt; DestDir: {app}\n#endif\n";
}

std::string WithAfter(std::string text, const std::string& after, const std::string& added) {
  const size_t at = text.find(after);
  EXPECT_NE(at, std::string::npos) << after;
  if (at != std::string::npos) text.insert(at + after.size(), added);
  return text;
}

const std::vector<CodePlacementCase>& CodePlacementCases() {
  const std::string branchConsts =
      "[Setup]\nAppName=Tool\n\n[Code]\nconst\n#ifdef Beta\n  NoUpdate = false;\n  Beta = 1;\n#else\n  Beta = 0;\n"
      "#endif\n  AppVer = '';\n\nfunction CheckDoNewInstall(): Boolean;\nbegin\n  Result := True;\nend;\n";
  static const std::vector<CodePlacementCase> cases = {
      // Each edition's own [Code] gets the constant: in place where it is
      // declared, behind the edition's last constant where it is not.
      {"ConstantOfTwoEditions", Editions(kPortableCode, kInstalledCode), false,
       Editions(Replaced(kPortableCode, "NoUpdate = false", "NoUpdate = true"),
                WithAfter(kInstalledCode, "Mode = 2;", "\n  NoUpdate = true;"))},
      // Behind the last routine of each edition.
      {"RoutineOfTwoEditions", Editions(kPortableCode, kInstalledCode), true,
       Editions(WithAfter(kPortableCode, "Result := True;\nend;", "\n\n" + kRoutine),
                WithAfter(kInstalledCode, "Result := False;\nend;", "\n\n" + kRoutine))},
      // Declared in one branch of a conditional inside [Code]: the other
      // branch gets it behind its last constant; a routine goes once, behind
      // the last routine, which every path reads.
      {"ConstantInOneBranch", branchConsts, false,
       WithAfter(Replaced(branchConsts, "NoUpdate = false", "NoUpdate = true"), "Beta = 0;", "\n  NoUpdate = true;")},
      {"RoutineOnceWithoutConditionalsAroundIt", branchConsts, true,
       WithAfter(branchConsts, "  Result := True;\nend;", "\n\n" + kRoutine)},
      // Declared in both branches: each keeps its place.
      {"ConstantInBothBranches",
       "[Code]\nconst\n#ifdef Beta\n  NoUpdate = false;\n#else\n  NoUpdate = false; // stable\n#endif\n\n[Setup]\nAppName=T\n",
       false,
       "[Code]\nconst\n#ifdef Beta\n  NoUpdate = true;\n#else\n  NoUpdate = true; // stable\n#endif\n\n[Setup]\nAppName=T\n"},
      // The same under a condition that goes on in the next line.
      {"ConstantInBothBranchesOfAContinuedCondition",
       "[Code]\nconst\n#if defined(Beta) \\\n    || defined(Rc)\n  NoUpdate = false;\n#else\n  NoUpdate = false;\n#endif\n\n"
       "[Setup]\nAppName=T\n",
       false,
       "[Code]\nconst\n#if defined(Beta) \\\n    || defined(Rc)\n  NoUpdate = true;\n#else\n  NoUpdate = true;\n#endif\n\n"
       "[Setup]\nAppName=T\n"},
      // A path that reads [Setup] but no [Code] gets nothing there.
      {"NoCodeOnOnePath", "[Setup]\nAppName=T\n#ifdef Full\n[Code]\nconst\n  NoUpdate = false;\n#endif\n", false,
       "[Setup]\nAppName=T\n#ifdef Full\n[Code]\nconst\n  NoUpdate = true;\n#endif\n"},
      // One that reads [Code] with no place for it: refused.
      {"NoConstantPlaceOnOnePath",
       "[Setup]\nAppName=T\n#ifdef Full\n[Code]\nconst\n  NoUpdate = false;\nfunction F: Boolean;\nbegin\nend;\n#else\n"
       "[Code]\nvar\n  V: Integer;\n#endif\n",
       false, ""},
      {"NoRoutinePlaceOnOnePath",
       "[Setup]\nAppName=T\n#ifdef Full\n[Code]\nconst\n  NoUpdate = false;\nfunction F: Boolean;\nbegin\nend;\n#else\n"
       "[Code]\nvar\n  V: Integer;\n#endif\n",
       true, ""},
      // Declared outside the branch and again inside it: read twice there.
      {"DeclaredTwiceOnOnePath",
       "[Setup]\nAppName=T\n[Code]\nconst\n  NoUpdate = false;\n#ifdef Beta\n  NoUpdate = true;\n#endif\n", false, ""},
  };
  return cases;
}

class IssCodePlacement : public testing::TestWithParam<CodePlacementCase> {};

TEST_P(IssCodePlacement, EveryPathThatReadsSetupReadsTheWriteOnce) {
  const CodePlacementCase& c = GetParam();
  TIssFormat doc;
  doc.TextFil1.FileString = Crlf(c.Script);
  const bool written = c.Routine ? doc.WriteCodeFunction("CheckUpdate_1", Crlf(kRoutine))
                                 : doc.WriteCodeConstValue("NoUpdate", "true");
  if (c.Expected.empty()) {
    EXPECT_FALSE(written);
    EXPECT_TRUE(doc.CodePathsRefused);
    EXPECT_EQ(doc.TextFil1.FileString, Crlf(c.Script));
  } else {
    ASSERT_TRUE(written) << doc.ErrorMessage;
    EXPECT_EQ(doc.TextFil1.FileString, Crlf(c.Expected));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, IssCodePlacement, testing::ValuesIn(CodePlacementCases()),
                         [](const testing::TestParamInfo<CodePlacementCase>& info) { return info.param.Name; });

TEST(IssCodeCrLines, ConstantInBothBranchesWithCrLineEnds) {
  TIssFormat doc;
  doc.TextFil1.FileString =
      "[Code]\rconst\r#ifdef Beta\r  NoUpdate = false;\r  Mode = 1;\r#else\r  Mode = 2;\r  NoUpdate = false;\r#endif\r\r[Setup]\rAppName=T\r";
  ASSERT_TRUE(doc.WriteCodeConstValue("NoUpdate", "true")) << doc.ErrorMessage;
  EXPECT_EQ(doc.TextFil1.FileString,
            "[Code]\rconst\r#ifdef Beta\r  NoUpdate = true;\r  Mode = 1;\r#else\r  Mode = 2;\r  NoUpdate = true;\r#endif\r\r[Setup]\rAppName=T\r");
}

}  // namespace
}  // namespace kiln
