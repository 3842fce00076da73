/*
 * Checks TPascalCodeModifier, which holds Pascal source in FileString, fills its Consts and
 * Functions tables through ReparseFile, writes constant values in place and inserts or replaces
 * routines. Most tests go through the fixture: Open resets the editor with MakNewFile, wraps the
 * code between test::kCodeHead and test::kCodeTail and parses it, and Code cuts the wrappers off
 * again so only the middle is compared. Table positions are one-based with exclusive ends, and
 * after every edit they must still index the changed text. WriteRoutine follows a
 * replace-else-insert path through ReplaceFunction, NewFunctionPosition and InsertFunctionAt.
 * Failures surface as false, an ErrorMessage text or an EPascalSyntaxError.
 */
#include "PascalCodeModifier.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PascalTestTexts.h"
#include "RtlStrings.h"
#include "TestSupport.h"

namespace kiln {
namespace {

using test::Crlf;
using test::Span;
using test::Wrap;
// Shared wrapper texts: Open puts each test's code between them and Unwrap takes them off by
// length.
const std::string& kHead = test::kCodeHead;
const std::string& kTail = test::kCodeTail;

// Cuts kHead.size() characters from the front and kTail.size() from the back without comparing
// them, so it relies on the text still starting and ending with the wrappers.
std::string Unwrap(const std::string& text) {
  return text.substr(kHead.size(), text.size() - kHead.size() - kTail.size());
}

// A routine written as the script document writes it into a text without
// conditionals: the routine of that name replaced, else a new one where the
// editor puts it; false when the text has no place for it.
bool WriteRoutine(TPascalCodeModifier& editor, const std::string& name, const std::string& text) {
  // Only a body is replaced: forward and external declarations have IsDeclaration set and are
  // passed over, so IsUpgrade's body is found after its forward declaration, while GetTickCount,
  // which exists only as an external declaration, falls through to an append; names match ignoring
  // ASCII case.
  for (const RPascalFunction& routine : editor.Functions)
    if (!routine.IsDeclaration && SameTextAscii(routine.Name, name)) return editor.ReplaceFunction(routine, text);
  int32_t pos = -1;
  // NewFunctionPosition throws EPascalSyntaxError when the text does not parse; that becomes false
  // here, and a position of 0 or less keeps InsertFunctionAt from being called.
  try {
    pos = editor.NewFunctionPosition();
  } catch (const EPascalSyntaxError&) {
    return false;
  }
  return pos > 0 && editor.InsertFunctionAt(pos, text);
}

class PascalCodeModifierTest : public ::testing::Test {
 protected:
  // The editor with the wrapped code, parsed once.
  void Open(const std::string& code) {
    // MakNewFile clears the text, the tables and the error message first, so a second Open in one
    // test inherits nothing from the first.
    Editor.MakNewFile();
    Editor.FileString = Wrap(code);
    // ASSERT_TRUE in a void helper returns only from the helper when it fails; the calling test
    // goes on with the failure already recorded.
    ASSERT_TRUE(Editor.ReparseFile());
  }
  std::string Code() const { return Unwrap(Editor.FileString); }

  std::vector<std::string> FunctionNames() const {
    std::vector<std::string> names;
    for (const RPascalFunction& f : Editor.Functions) names.push_back(f.Name);
    return names;
  }

  // Every entry's name and value spans index the current text.
  void ExpectTablesMatchTheText() const {
    const std::string& text = Editor.FileString;
    for (const RPascalConst& c : Editor.Consts) {
      EXPECT_EQ(Span(text, c.NameStart, c.NameEnd), c.Name);
      EXPECT_EQ(Span(text, c.ValueStart, c.ValueEnd), c.Value);
      EXPECT_EQ(c.ConstStart, c.NameStart);
      EXPECT_EQ(text[static_cast<size_t>(c.ConstEnd - 2)], ';');
    }
    for (const RPascalFunction& f : Editor.Functions) EXPECT_EQ(Span(text, f.NameStart, f.NameEnd), f.Name);
  }

  TPascalCodeModifier Editor;
};

// ------------------------------------------------------------ the smallest section

const char* const kSmallest = "const\n  AppName = 'x';\n";

TEST_F(PascalCodeModifierTest, ReadsTheSmallestSectionToTheByte) {
  Open(kSmallest);
  // After Crlf the code is 25 characters ("const\r\n" is 7, "  AppName = 'x';\r\n" is 18), so the
  // two wrappers make up the other 33 of the 58.
  ASSERT_EQ(Editor.FileString.size(), 58u);
  ASSERT_EQ(Editor.Consts.size(), 1u);
  const RPascalConst& c = Editor.Consts[0];
  EXPECT_EQ(c.Name, "AppName");
  // AppName runs from 31 to NameEnd 38, seven characters, its length, so ends are exclusive; 'x'
  // spans 41 to 44, and ConstEnd 45 lies one past the semicolon at 44.
  EXPECT_EQ(c.ConstStart, 31);
  EXPECT_EQ(c.NameStart, 31);
  EXPECT_EQ(c.NameEnd, 38);
  EXPECT_EQ(c.Value, "'x'");
  EXPECT_EQ(c.ValueStart, 41);
  EXPECT_EQ(c.ValueEnd, 44);
  EXPECT_EQ(c.ConstEnd, 45);
  EXPECT_TRUE(Editor.Functions.empty());
  // The code starts at 22 (31 less the 9 characters before AppName) and ends at 46, so 49 lies
  // inside the tail: a first routine goes there, in front of the main block.
  EXPECT_EQ(Editor.NewFunctionPosition(), 49);
  // A successful parse leaves the text "none", not an empty message.
  EXPECT_EQ(Editor.ErrorMessage, "none");
}

TEST_F(PascalCodeModifierTest, WritesAValueInPlaceWhateverTheNamesCase) {
  Open(kSmallest);
  // The lower-case name finds AppName, whose spelling in the text is kept; only the value changes.
  EXPECT_TRUE(Editor.WriteCodeConstValue("appname", "'y'"));
  EXPECT_EQ(Editor.FileString, Wrap("const\n  AppName = 'y';\n"));
  EXPECT_EQ(Editor.ReadCodeConstValue("APPNAME"), "'y'");
  // 'y' is as long as 'x', so ValueEnd stays 44 after the table update.
  EXPECT_EQ(Editor.Consts[0].ValueEnd, 44);
}

TEST_F(PascalCodeModifierTest, AppendsANewConstantOnALineOfItsOwn) {
  Open(kSmallest);
  // The new constant follows the last one on a line of its own with the same two-blank indent and
  // CR LF, and both values read back from the updated table.
  EXPECT_TRUE(Editor.WriteCodeConstValue("AppVer", "'1.0'"));
  EXPECT_EQ(Code(), "const\r\n  AppName = 'x';\r\n  AppVer = '1.0';\r\n");
  ASSERT_EQ(Editor.Consts.size(), 2u);
  EXPECT_EQ(Editor.ReadCodeConstValue("AppVer"), "'1.0'");
  EXPECT_EQ(Editor.ReadCodeConstValue("AppName"), "'x'");
  ExpectTablesMatchTheText();
}

TEST_F(PascalCodeModifierTest, AppendsIntoTheLastConstantSection) {
  Open("const\n  A = 1;\nvar\n  V: Integer;\nconst\n  B = 2; // last\n");
  EXPECT_TRUE(Editor.WriteCodeConstValue("C", "3"));
  // C goes right after B's semicolon in the last const section, so the // last comment that
  // followed B now follows C.
  EXPECT_EQ(Code(), Crlf("const\n  A = 1;\nvar\n  V: Integer;\nconst\n  B = 2;\n  C = 3; // last\n"));
}

TEST_F(PascalCodeModifierTest, ValuesAreReplacedWithoutTouchingTheirSurroundings) {
  struct Case {
    std::string Definition;
    std::string Value;     // as read
    std::string NewValue;  // as written
    std::string Written;   // the definition afterwards
  };
  // The value runs from the first non-blank after = up to the definition's own semicolon:
  // semicolons inside strings do not end it, and a comment between value and semicolon stays
  // outside it.
  const std::vector<Case> cases = {
      {"Greeting: string = 'a';", "'a'", "'b'", "Greeting: string = 'b';"},
      {"Sizes: array[0..1] of string = ('x;', 'y');", "('x;', 'y')", "('z', 'w')",
       "Sizes: array[0..1] of string = ('z', 'w');"},
      {"Text = 'one;two' { keep } ;", "'one;two'", "''", "Text = '' { keep } ;"},
      {"Sum = 1 + 2;", "1 + 2", "3", "Sum = 3;"},
      {"Line = 'a' + #13#10;", "'a' + #13#10", "'b'#13#10", "Line = 'b'#13#10;"},
      {"Flag =false;", "false", "true", "Flag =true;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Definition);
    Open("const\n  " + c.Definition + "\n");
    // The name is the text before the first colon, equals sign or blank: Greeting, Sizes, Text,
    // Sum, Line or Flag.
    std::string name = c.Definition.substr(0, c.Definition.find_first_of(":= "));
    EXPECT_EQ(Editor.ReadCodeConstValue(name), c.Value);
    EXPECT_TRUE(Editor.WriteCodeConstValue(name, c.NewValue));
    EXPECT_EQ(Code(), Crlf("const\n  " + c.Written + "\n"));
    EXPECT_EQ(Editor.ReadCodeConstValue(name), c.NewValue);
  }
}

TEST_F(PascalCodeModifierTest, TheFirstOfTwoConstantsOfOneNameIsReadAndWritten) {
  Open("const\n  Mode = 1;\nprocedure P;\nconst Mode = 5;\nbegin end;\nconst\n  MODE = 2;\n");
  ASSERT_EQ(Editor.Consts.size(), 2u);  // the routine's own constant is not listed
  // The case-insensitive lookup takes the first listed match, so Mode = 1 is read and written and
  // MODE = 2 stays untouched.
  EXPECT_EQ(Editor.ReadCodeConstValue("mode"), "1");
  EXPECT_TRUE(Editor.WriteCodeConstValue("Mode", "7"));
  EXPECT_EQ(Code(), Crlf("const\n  Mode = 7;\nprocedure P;\nconst Mode = 5;\nbegin end;\nconst\n  MODE = 2;\n"));
}

TEST_F(PascalCodeModifierTest, MissingNamesAreNoFailures) {
  Open(kSmallest);
  EXPECT_EQ(Editor.ReadCodeConstValue("Nothing"), "");
  EXPECT_EQ(Editor.ErrorMessage, "none");
}

TEST_F(PascalCodeModifierTest, ANewConstantInACodeWithoutConstantsIsRefusedAndNothingChanges) {
  Open("var\n  V: Integer;\n");
  const std::string before = Editor.FileString;
  // With no const section there is nowhere to append: the call returns false, leaves the text as
  // it was and names the constant in ErrorMessage.
  EXPECT_FALSE(Editor.WriteCodeConstValue("AppVer", "'1.0'"));
  EXPECT_EQ(Editor.FileString, before);
  EXPECT_NE(Editor.ErrorMessage.find("AppVer"), std::string::npos) << Editor.ErrorMessage;
  EXPECT_NE(Editor.ErrorMessage.find("declares none"), std::string::npos) << Editor.ErrorMessage;
}

// ------------------------------------------------------------ a template's [Code] section

// Constants, a record type, variables, DLL imports, a forward declaration and
// event functions with blocks nested in if, case and try ... except.
const char* const kTemplateCode = R"PAS(
const
  AppName = 'Kilnworks Demo';
  AppVer = '1.0.0.1';
  NoFullInstall = false;

type
  TVersionParts = record
    Major, Minor: Integer;
  end;

var
  CurrentVer: string;
  ResultCode: Integer;

function GetTickCount: Cardinal;
  external 'GetTickCount@kernel32.dll stdcall';

procedure InitHelper(const Dir: string);
  external 'InitHelper@files:helper.dll stdcall delayload';

function IsUpgrade: Boolean; forward;

function CheckDoNewInstall(): Boolean;
begin
  Result := not IsUpgrade;
end;

function InitializeSetup(): Boolean;
begin
  Result := True;
  if not RegKeyExists(HKCU, 'Software\Tolvane\Demo') then
    Exit;
  if RegQueryStringValue(HKCU, 'Software\Tolvane\Demo', 'ver', CurrentVer) and (CurrentVer = AppVer) then
  begin
    Result := MsgBox(AppName + ' is installed already. Install again?', mbConfirmation, MB_YESNO) = IDYES;
  end;
end;

function NextButtonClick(CurPageID: Integer): Boolean;
begin
  Result := True;
  case CurPageID of
    wpSelectDir:
      begin
        try
          InitHelper(WizardDirValue);
        except
          Log('helper: ' + GetExceptionMessage);
          Result := False;
        end;
      end;
  end;
end;

procedure DeinitializeSetup();
begin
end;

function IsUpgrade: Boolean;
begin
  Result := CurrentVer <> '';
end;
)PAS";

// Functions lists routines in source order, declarations included, so IsUpgrade appears once as
// the forward declaration and once as its body; FunctionStart is one-based, so FunctionStart - 1
// indexes the procedure or function keyword.
TEST_F(PascalCodeModifierTest, ListsTheRoutinesOfATemplate) {
  Open(kTemplateCode);
  struct Expected {
    std::string Name;
    bool IsProcedure;
    bool IsDeclaration;
  };
  const std::vector<Expected> expected = {
      {"GetTickCount", false, true},     {"InitHelper", true, true},         {"IsUpgrade", false, true},
      {"CheckDoNewInstall", false, false}, {"InitializeSetup", false, false}, {"NextButtonClick", false, false},
      {"DeinitializeSetup", true, false},  {"IsUpgrade", false, false},
  };
  ASSERT_EQ(Editor.Functions.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(Editor.Functions[i].Name, expected[i].Name);
    EXPECT_EQ(Editor.Functions[i].IsProcedure, expected[i].IsProcedure) << expected[i].Name;
    EXPECT_EQ(Editor.Functions[i].IsDeclaration, expected[i].IsDeclaration) << expected[i].Name;
    const std::string keyword = expected[i].IsProcedure ? "procedure" : "function";
    EXPECT_EQ(Editor.FileString.substr(static_cast<size_t>(Editor.Functions[i].FunctionStart - 1), keyword.size()),
              keyword);
  }
  ExpectTablesMatchTheText();
  EXPECT_EQ(Editor.ReadCodeConstValue("NoFullInstall"), "false");
}

TEST_F(PascalCodeModifierTest, ReplacesARoutineWholeWithItsSemicolon) {
  Open(kTemplateCode);
  const std::string before = Code();
  // The replaced span runs from the keyword through the semicolon after end; everything around it
  // must stay byte-equal, and the routine count stays 8.
  const std::string oldText = Crlf("function CheckDoNewInstall(): Boolean;\nbegin\n  Result := not IsUpgrade;\nend;");
  const std::string newText = Crlf("function CheckDoNewInstall(): Boolean;\nbegin\n  Result := True;\nend;");
  ASSERT_NE(before.find(oldText), std::string::npos);
  EXPECT_TRUE(WriteRoutine(Editor, "checkdonewinstall", newText));
  std::string expected = before;
  expected.replace(expected.find(oldText), oldText.size(), newText);
  EXPECT_EQ(Code(), expected);
  EXPECT_EQ(Editor.Functions.size(), 8u);
  ExpectTablesMatchTheText();
}

TEST_F(PascalCodeModifierTest, ReplacesTheBodyOfAForwardDeclaredRoutineAndKeepsItsDeclaration) {
  Open(kTemplateCode);
  const std::string newText = "function IsUpgrade: Boolean;\r\nbegin\r\n  Result := False;\r\nend;";
  EXPECT_TRUE(WriteRoutine(Editor, "IsUpgrade", newText));
  EXPECT_NE(Code().find("function IsUpgrade: Boolean; forward;"), std::string::npos);
  // IsUpgrade's body is the last routine, so the text must end with the new text and one CR LF.
  EXPECT_EQ(Code().substr(Code().size() - newText.size() - 2), newText + "\r\n");
}

TEST_F(PascalCodeModifierTest, AppendsANewRoutineAfterTheLastOneAfterAnEmptyLine) {
  Open(kTemplateCode);
  const std::string before = Code();
  const std::string newText = "function CheckUpdate_1_0_0_1(): Boolean;\r\nbegin\r\n  Result := True;\r\nend;";
  EXPECT_TRUE(WriteRoutine(Editor, "CheckUpdate_1_0_0_1", newText));
  // before ends with the last routine's "end;" and its line end.
  EXPECT_EQ(Code(), before.substr(0, before.size() - 2) + "\r\n\r\n" + newText + "\r\n");
  EXPECT_EQ(Editor.Functions.size(), 9u);
  EXPECT_EQ(Editor.Functions.back().Name, "CheckUpdate_1_0_0_1");
}

TEST_F(PascalCodeModifierTest, AnExternalDeclarationIsNeverReplaced) {
  Open(kTemplateCode);
  const std::string declaration = "function GetTickCount: Cardinal;\r\n  external 'GetTickCount@kernel32.dll stdcall';";
  const std::string newText = "function GetTickCount: Cardinal;\r\nbegin\r\n  Result := 0;\r\nend;";
  EXPECT_TRUE(WriteRoutine(Editor, "GetTickCount", newText));
  EXPECT_NE(Code().find(declaration), std::string::npos);
  EXPECT_EQ(Code().substr(Code().size() - newText.size() - 2), newText + "\r\n");
  // The external declaration stays and the new body is appended, giving 9 routines with
  // GetTickCount listed twice.
  EXPECT_EQ(Editor.Functions.size(), 9u);
}

TEST_F(PascalCodeModifierTest, AFirstRoutineGoesInFrontOfTheMainBlock) {
  Open(kSmallest);
  const std::string newText = "function CheckUpdate(): Boolean;\r\nbegin\r\n  Result := True;\r\nend;";
  EXPECT_TRUE(WriteRoutine(Editor, "CheckUpdate", newText));
  // kSmallest has no routine, so the text goes in at NewFunctionPosition inside the tail: a blank
  // line before it, then a blank line and the main block after it.
  EXPECT_EQ(Editor.FileString, kHead + "const\r\n  AppName = 'x';\r\n\r\n\r\n" + newText + "\r\n\r\nbegin end.");
  ASSERT_EQ(Editor.Functions.size(), 1u);
  EXPECT_FALSE(Editor.Functions[0].IsProcedure);
  // The wrappers are where the script document cuts them off.
  EXPECT_EQ(Editor.FileString.substr(Editor.FileString.size() - kTail.size()), kTail);
}

TEST_F(PascalCodeModifierTest, ARoutineAfterATrailingDeclarationKeepsTheLineEndsWhole) {
  // The declaration and its external clause share one line; the new routine follows after one
  // empty line, and the line ends around it stay CR LF pairs.
  Open("const\n  A = 1;\nfunction Tick: Cardinal; external 'GetTickCount@kernel32.dll stdcall';\n");
  const std::string newText = "procedure Go;\r\nbegin\r\nend;";
  EXPECT_TRUE(WriteRoutine(Editor, "Go", newText));
  EXPECT_EQ(Code(), "const\r\n  A = 1;\r\nfunction Tick: Cardinal; external 'GetTickCount@kernel32.dll stdcall';\r\n\r\n" +
                        newText + "\r\n");
}

// The preprocessor keeps one branch of a conditional: a routine appended inside
// one would be missing whenever it takes another.
TEST_F(PascalCodeModifierTest, ARoutineAfterOneInAConditionalFollowsItsEndif) {
  const std::string code =
      "const\n  A = 1;\n"
      "#ifdef UNICODE\nfunction Short(const S: String): String;\n#else\n"
      "function Short(const S: AnsiString): AnsiString;\n#endif\nbegin\n  Result := S;\nend;\n"
      "#ifdef DEBUG\nprocedure Trace;\nbegin\nend;\n#else\nprocedure Trace;\nbegin\n  Log('x');\nend;\n#endif\n";
  Open(code);
  // Only one header of each conditional is listed, so Short and Trace appear once each although
  // both branches declare them.
  EXPECT_EQ(FunctionNames(), (std::vector<std::string>{"Short", "Trace"}));
  const std::string newText = "procedure Go;\r\nbegin\r\nend;";
  EXPECT_TRUE(WriteRoutine(Editor, "Go", newText)) << Editor.ErrorMessage;
  // The expected text is the whole code with its final LF dropped, then a blank line, the routine
  // and CR LF: the routine stands behind the last #endif.
  EXPECT_EQ(Code(), Crlf(code.substr(0, code.size() - 1)) + "\r\n\r\n" + newText + "\r\n");
}

// Where a new routine goes in whole programs as templates write them: "^"
// marks the place, and Inserted is what stands there afterwards ("$" for the
// routine's text).
struct AppendCase {
  // Used as the test name suffix, so it holds only identifier characters.
  const char* Name;
  // Holds exactly one caret, taken out before parsing.
  std::string Program;  // LF line ends
  // Holds exactly one $, since find's result goes straight to replace.
  std::string Inserted;
};

class AppendedRoutines : public ::testing::TestWithParam<AppendCase> {};

// The expectation is built from the row: the caret is found in the CR LF text and removed, $ in
// Inserted becomes the routine, and that is inserted at the caret's offset; the program is parsed
// as written, without the fixture's wrappers.
TEST_P(AppendedRoutines, GoWhereTheCompilerReadsThem) {
  const AppendCase& c = GetParam();
  std::string program = Crlf(c.Program);
  const size_t at = program.find('^');
  ASSERT_NE(at, std::string::npos);
  program.erase(at, 1);
  const std::string newText = "function CheckUpdate_1_0(): Boolean;\r\nbegin\r\n  Result := True;\r\nend;";
  std::string expected = program;
  std::string inserted = c.Inserted;
  inserted.replace(inserted.find('$'), 1, newText);
  expected.insert(at, inserted);

  TPascalCodeModifier editor;
  editor.FileString = program;
  ASSERT_TRUE(editor.ReparseFile());
  EXPECT_TRUE(WriteRoutine(editor, "CheckUpdate_1_0", newText)) << editor.ErrorMessage;
  EXPECT_EQ(editor.FileString, expected);
  ASSERT_FALSE(editor.Functions.empty());
  EXPECT_EQ(editor.Functions.back().Name, "CheckUpdate_1_0");
}

// A caret after a routine expects a blank line and then the routine; with no routine yet it
// expects one line end, the routine, and a blank line before the main block or the bare end.
// {$ENDIF} inside strings or comments does not close the conditional, and a routine continued over
// backslash lines is passed whole.
INSTANTIATE_TEST_SUITE_P(
    Templates, AppendedRoutines,
    ::testing::Values(
        AppendCase{"BeforeTheTemplatesMainBlock",
                   "program Setup;\nconst\n  A = 1;\nprocedure P;\nbegin\nend;^\n\n{ main }\nbegin\nend.\nbegin end.",
                   "\r\n\r\n$"},
        AppendCase{"FirstRoutineBeforeTheTemplatesMainBlock",
                   "program Setup;\nconst\n  A = 1;\n\n^begin\n  Log('x');\nend.\n\nbegin end.", "\r\n$\r\n\r\n"},
        // A section closed by a bare "end.", without a main block: the
        // compiler reads nothing behind it.
        AppendCase{"BeforeABareEnd",
                   "program InnoScript;\nconst\n  A = 1;\nprocedure P;\nbegin\nend;^\n\nend.\nbegin end.",
                   "\r\n\r\n$"},
        AppendCase{"FirstRoutineBeforeABareEnd", "program InnoScript;\nconst\n  A = 1;\n\n^END.\nbegin end.",
                   "\r\n$\r\n\r\n"},
        AppendCase{"BehindTheEndifOfAnIfdef",
                   "program InnoScript;\nconst A = 1;\n{$IFDEF UNICODE}\nfunction F(const S: String): String;\n"
                   "begin Result := S; end;\n{$ELSE}\nfunction F(const S: AnsiString): AnsiString;\n"
                   "begin Result := S; end;\n{$ENDIF}^\nbegin end.",
                   "\r\n\r\n$"},
        AppendCase{"BehindTheEndifOfAnIfndefWithEndifsAsText",
                   "program InnoScript;\nconst A = 1;\n{$IFNDEF UNICODE}\nprocedure Note;\nbegin\n"
                   "  Log('{$ENDIF}'); // {$ENDIF}\nend;\n{$ELSE}\nprocedure Note;\nbegin\n  Log('wide {$ENDIF}');\n"
                   "end;\n(* {$ENDIF} *)\n{$ENDIF}^\nbegin end.",
                   "\r\n\r\n$"},
        AppendCase{"BehindAContinuedLastRoutine",
                   "program InnoScript;\nconst A = 1;\nprocedure Save(const F: String);\nbegin\n"
                   "  SaveStringToFile(F, \\\n    'Set o=CreateObject(\"x\")' + #13 + \\\n    'o.Run', False);\nend;^\n"
                   "begin end.",
                   "\r\n\r\n$"}),
    [](const ::testing::TestParamInfo<AppendCase>& info) { return std::string(info.param.Name); });

// Constant and routine writes on one template: AppName and AppVer rewritten, NoUpdate and
// UpdateFrom appended after NoFullInstall in call order, ahead of the blank line before type, a
// new routine appended last and CheckDoNewInstall replaced where it stands.
TEST_F(PascalCodeModifierTest, ATemplateTakesTheEditsOfAnUpdateScript) {
  Open(kTemplateCode);
  EXPECT_TRUE(Editor.WriteCodeConstValue("AppName", "'Kilnworks Demo 2'"));
  EXPECT_TRUE(Editor.WriteCodeConstValue("AppVer", "'1.2.0.7'"));
  EXPECT_TRUE(Editor.WriteCodeConstValue("NoUpdate", "true"));
  EXPECT_TRUE(Editor.WriteCodeConstValue("UpdateFrom", "''"));
  EXPECT_TRUE(WriteRoutine(Editor, "CheckUpdate_1_0_0_1", "function CheckUpdate_1_0_0_1(): Boolean;\r\nbegin\r\n"
                                                          "  Result := CurrentVer = '1.0.0.1';\r\nend;"));
  EXPECT_TRUE(WriteRoutine(Editor, "CheckDoNewInstall",
                                   "function CheckDoNewInstall(): Boolean;\r\nbegin\r\n  Result := False;\r\nend;"));
  EXPECT_TRUE(Code().starts_with(Crlf("\nconst\n  AppName = 'Kilnworks Demo 2';\n  AppVer = '1.2.0.7';\n"
                                      "  NoFullInstall = false;\n  NoUpdate = true;\n  UpdateFrom = '';\n\ntype\n")));
  EXPECT_EQ(Editor.ReadCodeConstValue("UpdateFrom"), "''");
  EXPECT_EQ(FunctionNames(),
            (std::vector<std::string>{"GetTickCount", "InitHelper", "IsUpgrade", "CheckDoNewInstall", "InitializeSetup",
                                      "NextButtonClick", "DeinitializeSetup", "IsUpgrade", "CheckUpdate_1_0_0_1"}));
  ExpectTablesMatchTheText();
  // The edited text is a whole program again.
  TPascalCodeModifier again;
  again.FileString = Editor.FileString;
  EXPECT_TRUE(again.ReparseFile());
  // 5 is the three template constants plus the two appended, so the edited text parses as a whole
  // program again.
  EXPECT_EQ(again.Consts.size(), 5u);
}

// ------------------------------------------------------------ failures

TEST_F(PascalCodeModifierTest, ASyntaxErrorLeavesTheParseAndTheParseIsClosedAgain) {
  // The text is set directly, not through Open, because ReparseFile throws on "A = ;" and Open
  // asserts a successful parse.
  Editor.FileString = Wrap("const\n  A = ;\n");
  EXPECT_THROW(Editor.ReparseFile(), EPascalSyntaxError);
  // As long as the text does not parse, NewFunctionPosition throws as well.
  EXPECT_THROW(Editor.NewFunctionPosition(), EPascalSyntaxError);
  // The failed parse was not left open: the mended text is parsed anew.
  Editor.FileString = Wrap("const\n  A = 1;\n");
  EXPECT_TRUE(Editor.ReparseFile());
  EXPECT_EQ(Editor.ReadCodeConstValue("A"), "1");
}

TEST_F(PascalCodeModifierTest, AValueThatBreaksTheProgramIsReportedAndTheEditStays) {
  Open(kSmallest);
  // The value is written before the reparse fails: the text keeps 'unclosed, ErrorMessage holds
  // the parser's text and Consts is emptied.
  EXPECT_FALSE(Editor.WriteCodeConstValue("AppName", "'unclosed"));
  EXPECT_EQ(Editor.FileString, Wrap("const\n  AppName = 'unclosed;\n"));
  EXPECT_NE(Editor.ErrorMessage.find("expected, but"), std::string::npos) << Editor.ErrorMessage;
  EXPECT_TRUE(Editor.Consts.empty());
  // With no table left there is nothing to write into, and a new routine has
  // no place in the text that does not parse.
  const std::string broken = Editor.FileString;
  // With Consts empty there is no entry to write into, so the call returns false and the broken
  // text stays as it was.
  EXPECT_FALSE(Editor.WriteCodeConstValue("AppName", "'x'"));
  EXPECT_THROW(Editor.NewFunctionPosition(), EPascalSyntaxError);
  EXPECT_EQ(Editor.FileString, broken);
}

// "end ;", "end {c};": the routine runs through its semicolon, wherever it stands.
TEST_F(PascalCodeModifierTest, ARoutineWhoseSemicolonStandsApartIsReplacedAndAppendedBehindWhole) {
  // A routine's semicolon after a blank, on the next line, and after a comment; each ending is
  // opened twice, once to append and once to replace.
  for (const std::string ending : {"end ;", "end\n  ;", "end { done } ;"}) {
    SCOPED_TRACE(ending);
    const std::string code = "const\n  A = 1;\nprocedure P;\nbegin\n" + ending + "\n";
    Open(code);
    const std::string newText = "procedure Q;\r\nbegin\r\nend;";
    EXPECT_TRUE(WriteRoutine(Editor, "Q", newText)) << Editor.ErrorMessage;
    // The append goes behind the semicolon wherever it stands, after a blank line.
    EXPECT_EQ(Code(), Crlf(code.substr(0, code.size() - 1)) + "\r\n\r\n" + newText + "\r\n");
    EXPECT_EQ(FunctionNames(), (std::vector<std::string>{"P", "Q"}));

    Open(code);
    const std::string replacement = "procedure P;\r\nbegin\r\n  Log('x');\r\nend;";
    EXPECT_TRUE(WriteRoutine(Editor, "P", replacement)) << Editor.ErrorMessage;
    // Replacement takes the text through the distant semicolon, so no stray ; is left behind.
    EXPECT_EQ(Code(), "const\r\n  A = 1;\r\n" + replacement + "\r\n");
  }
}

TEST_F(PascalCodeModifierTest, AnEmptyEditorHasNoPlaceForARoutineNorAConstant) {
  // An empty FileString has no program header, so NewFunctionPosition throws with "program"
  // expected; neither it nor the constant write that follows changes the empty text.
  try {
    Editor.NewFunctionPosition();
    ADD_FAILURE() << "a place in an empty text";
  } catch (const EPascalSyntaxError& error) {
    EXPECT_NE(std::string(error.what()).find("\"program\" expected"), std::string::npos) << error.what();
  }
  EXPECT_EQ(Editor.FileString, "");
  EXPECT_FALSE(Editor.WriteCodeConstValue("A", "1"));
  EXPECT_EQ(Editor.FileString, "");
}

// ------------------------------------------------------------ state

TEST_F(PascalCodeModifierTest, MakNewFileReturnsToTheEmptyState) {
  Open(kTemplateCode);
  // A failing write first leaves a broken text and an error message; MakNewFile then returns every
  // part to its start: empty text and tables, message "none", Cursor 1.
  EXPECT_FALSE(Editor.WriteCodeConstValue("AppName", "("));
  Editor.MakNewFile();
  EXPECT_EQ(Editor.FileString, "");
  EXPECT_TRUE(Editor.Consts.empty());
  EXPECT_TRUE(Editor.Functions.empty());
  EXPECT_EQ(Editor.ErrorMessage, "none");
  EXPECT_EQ(Editor.Cursor, 1);
}

}  // namespace
}  // namespace kiln
