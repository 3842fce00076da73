/*
 * Tests a scanner and parser for Pascal script text, which report where constant definitions,
 * top-level routines and the main block lie as 1-based byte positions with exclusive ends. The
 * scanner tests hand TPascalScanner one position and check the atom it returns. Other scanner
 * tests walk atoms end to start until EndOfText, so that EPascalSyntaxError is raised. The parser
 * tests run ParsePascalProgram on texts built with the Wrap and Crlf helpers and compare each
 * reported span with the input, read back through Span. Later groups cover
 * PositionOutsideConditionals, error wording and positions, the nesting cap, randomly damaged
 * texts and reuse of one TPascalScriptParser.
 */
#include "PascalScriptParser.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "PascalTestTexts.h"

namespace kiln {
namespace {

using test::Crlf;
using test::Span;
using test::Wrap;

// ------------------------------------------------------------ scanner

struct AtomCase {
  // Used only as the generated test's name suffix, so it must be a valid gtest name with no blanks
  // or punctuation.
  const char* Name;
  std::string Text;
  // The 1-based position handed to ReadAtom; values below one or past the text are legal input, as
  // PositionBelowOne and PositionBeyondTheText show.
  int32_t Pos;
  TPascalAtomKind Kind;
  // Expected 1-based start of the atom, which lies after Pos whenever blanks, comments,
  // preprocessor lines or skipped conditional branches come first.
  int32_t Start;
  // Expected atom text; its length also fixes the expected exclusive EndPos.
  std::string AtomText;
};

class ScannerAtoms : public ::testing::TestWithParam<AtomCase> {};

TEST_P(ScannerAtoms, ReadsTheTokenAtThePosition) {
  const AtomCase& c = GetParam();
  TPascalScanner scanner(c.Text);
  // ReadAtom passes over everything that is not a token, so one call returns the first real atom
  // at or after Pos.
  TPascalAtom atom = scanner.ReadAtom(c.Pos);
  EXPECT_EQ(atom.Kind, c.Kind);
  EXPECT_EQ(atom.StartPos, c.Start);
  // EndPos is exclusive: in "  Abc_1x;" the atom starts at 3 and EndPos is 9, the position of the
  // semicolon.
  EXPECT_EQ(atom.EndPos, c.Start + static_cast<int32_t>(c.AtomText.size()));
  EXPECT_EQ(atom.Text, c.AtomText);
}

using K = TPascalAtomKind;
// Rules these cases fix: a backslash continues a line only with a blank before it and a line end
// (CR LF, LF or CR alone) right after it. A '#' opening a line, even after indentation, starts a
// preprocessor line, yet "#13" there is still a character code. Reaching #else or {$ELSE} skips to
// the matching end, nested conditionals counted, while end markers inside strings or comments do
// not count. Double quotes inside an inline expression hide braces and apostrophes. A position
// past the text gives EndOfText at length plus one.
INSTANTIATE_TEST_SUITE_P(
    Tokens, ScannerAtoms,
    ::testing::Values(
        AtomCase{"Identifier", "  Abc_1x;", 1, K::Identifier, 3, "Abc_1x"},
        AtomCase{"UnderscoreStart", "_a", 1, K::Identifier, 1, "_a"},
        AtomCase{"Assign", "a:=b", 2, K::Symbol, 2, ":="},
        AtomCase{"RangeAfterNumber", "1..2", 1, K::Number, 1, "1"},
        AtomCase{"Range", "1..2", 2, K::Symbol, 2, ".."},
        AtomCase{"NotEqual", "<>", 1, K::Symbol, 1, "<>"},
        AtomCase{"Real", "1.5e+3;", 1, K::Number, 1, "1.5e+3"},
        AtomCase{"Hex", "$1F;", 1, K::Number, 1, "$1F"},
        AtomCase{"StringWithDoubledQuote", "'it''s; {x}' x", 1, K::String, 1, "'it''s; {x}'"},
        AtomCase{"EmptyString", "''#0", 1, K::String, 1, "''"},
        AtomCase{"CharCode", "'a'#13#10", 4, K::String, 4, "#13"},
        AtomCase{"HexCharCode", "#$0D'", 1, K::String, 1, "#$0D"},
        AtomCase{"CharCodeStartsALine", "x +\r\n  #13#10", 4, K::String, 8, "#13"},
        AtomCase{"BraceComment", "{ end; } x", 1, K::Identifier, 10, "x"},
        AtomCase{"ParenStarComment", "(* a } b *)x", 1, K::Identifier, 12, "x"},
        AtomCase{"ParenStarIsNotClosedByItsOwnStar", "(*) *)x", 1, K::Identifier, 7, "x"},
        AtomCase{"LineComment", "// end;\r\nx", 1, K::Identifier, 10, "x"},
        AtomCase{"CompilerDirective", "{$IFDEF UNICODE}x", 1, K::Identifier, 17, "x"},
        AtomCase{"InlineExpression", " {#SetupSetting(\"AppName\")};", 1, K::Inline, 2,
                 "{#SetupSetting(\"AppName\")}"},
        AtomCase{"InlineRunTogetherWithAnIdentifier", "Page{#Suffix}2 := nil", 1, K::Inline, 1, "Page{#Suffix}2"},
        AtomCase{"InlineQuotesDoNotEndIt", "{#StringChange(A, \"}\", \"'\")}x", 1, K::Inline, 1,
                 "{#StringChange(A, \"}\", \"'\")}x"},
        AtomCase{"InlineInsideAString", "'{#StringChange(AppName, \"'\", \"''\")}' x", 1, K::String, 1,
                 "'{#StringChange(AppName, \"'\", \"''\")}'"},
        AtomCase{"UnclosedInlineInsideAStringIsText", "'{#' + '}'", 1, K::String, 1, "'{#' + '}'"},
        AtomCase{"InlineInsideAComment", "{ see {#Note(\"}\")} } x", 1, K::Identifier, 22, "x"},
        AtomCase{"ElseBranchIsSkipped", "#ifdef A\nx\n#else\ny\n  #endif\nz", 11, K::Identifier, 29, "z"},
        AtomCase{"NestedConditionalsInASkippedBranch", "#if 1\na\n#elif 2\n#ifdef B\nb\n#endif\nc\n#endif\nd", 9,
                 K::Identifier, 44, "d"},
        AtomCase{"SubBodyIsSkipped", "#sub Emit\n[Files] x;\n#endsub\ny", 1, K::Identifier, 30, "y"},
        AtomCase{"PreprocessorLine", "#include \"a;b.iss\"\r\nx", 1, K::Identifier, 21, "x"},
        AtomCase{"IndentedPreprocessorLine", "a\n \t#define AW \"W\"\nx", 2, K::Identifier, 20, "x"},
        AtomCase{"ContinuedLineBetweenTokens", "F(A, \\\r\n    B)", 5, K::Identifier, 13, "B"},
        AtomCase{"ContinuationAfterATab", "F(A,\t\\\nB)", 5, K::Identifier, 8, "B"},
        AtomCase{"ContinuationWithACrAlone", "F(A, \\\r  B)", 5, K::Identifier, 10, "B"},
        AtomCase{"ContinuedString", "'Set o=CreateObject(\"x\") \\\r\n  o.Run' x", 1, K::String, 1,
                 "'Set o=CreateObject(\"x\") \\\r\n  o.Run'"},
        AtomCase{"BackslashWithoutBlankEndsAString", "'{pf64}\\'\r\nx", 1, K::String, 1, "'{pf64}\\'"},
        AtomCase{"BackslashWithoutBlankEndsALineComment", "// {pf64}\\\r\nx", 1, K::Identifier, 13, "x"},
        AtomCase{"ContinuedLineComment", "// a \\\r\nb\r\nc", 1, K::Identifier, 12, "c"},
        AtomCase{"ContinuedPreprocessorLine", "#define D \"a\" + \\\r\n  \"b\"\r\ny", 1, K::Identifier, 27, "y"},
        AtomCase{"ContinuedLinesInARow", "a( \\\n  c \\\n  b", 9, K::Identifier, 14, "b"},
        AtomCase{"ElseBranchEndifInAStringOrCommentIsText",
                 "{$IFDEF A}x{$ELSE}S := '{$ENDIF}';// {$ENDIF}\n(* {$ENDIF} *){ {$ENDIF}\n{$ENDIF}y", 12,
                 K::Identifier, 80, "y"},
        AtomCase{"NestedCompilerConditionalsInASkippedBranch", "{$IFNDEF A}x{$ELSE}{$IFDEF B}{$ELSE}{$ENDIF}{$ENDIF}y",
                 13, K::Identifier, 53, "y"},
        AtomCase{"Division", "a / b", 2, K::Symbol, 3, "/"},
        AtomCase{"OnlySeparators", " {c}\r\n", 1, K::EndOfText, 7, ""},
        AtomCase{"PositionBeyondTheText", "ab", 9, K::EndOfText, 3, ""},
        AtomCase{"PositionBelowOne", "ab", -5, K::Identifier, 1, "ab"},
        AtomCase{"EmptyText", "", 1, K::EndOfText, 1, ""}),
    [](const ::testing::TestParamInfo<AtomCase>& info) { return std::string(info.param.Name); });

// One scanner failure: the text, the 1-based position the error must name, and the phrases that
// must appear as "<Expected> expected" and "but <Found> found".
struct ScanErrorCase {
  const char* Name;
  std::string Text;
  int32_t Position;
  std::string Expected;
  std::string Found;
};

class ScannerErrors : public ::testing::TestWithParam<ScanErrorCase> {};

TEST_P(ScannerErrors, NameWhatWasExpectedAndWhatWasFound) {
  const ScanErrorCase& c = GetParam();
  TPascalScanner scanner(c.Text);
  try {
    // Each read starts at the previous atom's EndPos, so the walk reaches the bad byte wherever it
    // lies; reaching EndOfText means nothing was raised.
    for (TPascalAtom atom = scanner.ReadAtom(1); atom.Kind != TPascalAtomKind::EndOfText;)
      atom = scanner.ReadAtom(atom.EndPos);
    FAIL() << "no error";
  } catch (const EPascalSyntaxError& e) {
    std::string message = e.what();
    EXPECT_EQ(e.Position, c.Position);
    // The position must appear in the message text as well as in the Position field.
    EXPECT_NE(message.find("position " + std::to_string(c.Position)), std::string::npos) << message;
    EXPECT_NE(message.find(c.Expected + " expected"), std::string::npos) << message;
    EXPECT_NE(message.find("but " + c.Found + " found"), std::string::npos) << message;
    // ClassName must give the exception's own class name.
    EXPECT_STREQ(e.ClassName(), "EPascalSyntaxError");
  }
}

// An unclosed comment or string is reported at its opening character, for example 3 for "x {never
// closed". A missing digit is reported where the digit should be, so "#$" fails at 3. A byte that
// cannot start a token is shown by its code, for example "#195" for the first byte of a two-byte
// UTF-8 letter. An inline expression cut off by the end of the text is still reported as meeting a
// line end.
INSTANTIATE_TEST_SUITE_P(
    Bytes, ScannerErrors,
    ::testing::Values(
        ScanErrorCase{"OpenBrace", "x {never closed", 3, "\"}\" closing the comment", "end of text"},
        ScanErrorCase{"OpenParenStar", "  (* never *", 3, "\"*)\" closing the comment", "end of text"},
        ScanErrorCase{"StringToLineEnd", "'abc\r\n'", 1, "\"'\" closing the string", "a line end"},
        ScanErrorCase{"StringToEnd", " 'ab''", 2, "\"'\" closing the string", "end of text"},
        ScanErrorCase{"HashWithoutDigits", "x #a", 4, "digits after \"#\"", "\"a\""},
        ScanErrorCase{"HashDollarAtEnd", "#$", 3, "hex digits after \"#$\"", "end of text"},
        ScanErrorCase{"DollarAlone", "$;", 2, "hex digits after \"$\"", "\";\""},
        ScanErrorCase{"DoubleQuote", "\"a\"", 1, "a token", "the character \"\"\""},
        ScanErrorCase{"ControlByte", std::string("\x01", 1), 1, "a token", "the character \"#1\""},
        ScanErrorCase{"NulByte", std::string("\0", 1), 1, "a token", "the character \"#0\""},
        ScanErrorCase{"HighByte", "\xC3\xA9", 1, "a token", "the character \"#195\""},
        ScanErrorCase{"StrayBrace", "}", 1, "a token", "the character \"}\""},
        ScanErrorCase{"ALineOfTwoBytesGoesNotOn", " \\\r\nx", 2, "a token", "the character \"\\\""},
        ScanErrorCase{"BackslashBehindTheLineEnd", "x \\ \r\ny", 3, "a token", "the character \"\\\""},
        ScanErrorCase{"ContinuedStringWithoutItsEnd", "'a \\\r\n  b\r\n'", 1, "\"'\" closing the string",
                      "a line end"},
        ScanErrorCase{"HashOnAContinuedLineIsNoDirective", "x \\\n#else\ny", 6, "digits after \"#\"", "\"e\""},
        ScanErrorCase{"InlineToLineEnd", "x := {#Name\r\n;", 6, "\"}\" closing the inline expression", "a line end"},
        ScanErrorCase{"InlineGluedToLineEnd", "Page{#Name", 5, "\"}\" closing the inline expression", "a line end"}),
    [](const ::testing::TestParamInfo<ScanErrorCase>& info) { return std::string(info.param.Name); });

// ------------------------------------------------------------ program frame

TEST(PascalScriptParser, ReadsTheSmallestWrappedSection) {
  // "Program InnoScript;", "const", "  AppName = 'x';", "", "begin end."
  std::string text = Wrap("const\n  AppName = 'x';\n");
  // With CR LF line ends the wrapped text is 21 + 7 + 18 + 2 + 10 = 58 bytes; checking this first
  // keeps a wrong text from showing up as wrong positions below.
  ASSERT_EQ(text.size(), 58u);
  TPascalProgramTree tree = ParsePascalProgram(text);
  ASSERT_EQ(tree.ConstSections.size(), 1u);
  ASSERT_EQ(tree.ConstSections[0].Definitions.size(), 1u);
  const TPascalConstDefinition& d = tree.ConstSections[0].Definitions[0];
  // "AppName" starts at 31, after 21 bytes of heading, 7 of "const" and two blanks; the definition
  // ends at 45, just past its semicolon at 44.
  EXPECT_EQ(d.StartPos, 31);
  EXPECT_EQ(d.EndPos, 45);
  // The value "'x'" occupies 41 to 43, so its exclusive end equals the semicolon's position.
  EXPECT_EQ(d.ValueStart, 41);
  EXPECT_EQ(d.ValueEnd, 44);
  EXPECT_TRUE(tree.Routines.empty());
  // The empty line's CR LF takes 47 and 48, so the main block's "begin" sits at 49.
  EXPECT_EQ(tree.MainBlockStart, 49);
}

TEST(PascalScriptParser, KeywordsIgnoreCaseAndTextAfterTheFinalDotIsIgnored) {
  // Keywords match in any case, and reading stops at the final dot, so the unclosed string after
  // it raises nothing.
  TPascalProgramTree tree = ParsePascalProgram("PROGRAM p; CONST a = 1; BEGIN END. whatever 'unclosed");
  EXPECT_EQ(tree.ConstSections.size(), 1u);
  // "PROGRAM p; CONST a = 1; " is 24 bytes, so "BEGIN" starts at 25.
  EXPECT_EQ(tree.MainBlockStart, 25);
}

TEST(PascalScriptParser, AProgramsOwnMainBlockIsTheMainBlock) {
  const std::string text =
      "program Setup;\r\nconst A = 1;\r\nprocedure P; begin end;\r\n{ main }\r\nbegin\r\n  P;\r\nend.\r\n"
      "begin end.";
  // The first "end." closes the program, so the second "begin end." is trailing text and
  // MainBlockStart points at the "begin" before "P;".
  TPascalProgramTree tree = ParsePascalProgram(text);
  ASSERT_EQ(tree.Routines.size(), 1u);
  EXPECT_EQ(text.substr(static_cast<size_t>(tree.MainBlockStart - 1)), "begin\r\n  P;\r\nend.\r\nbegin end.");
}

// A section without a main block may close with a bare "end.": the program
// ends there, and a first routine goes before it.
TEST(PascalScriptParser, ABareEndClosesAProgramWithoutAMainBlock) {
  struct Case {
    std::string code;  // a code section, wrapped below; "^" marks the bare end
    // Number of top-level routines the parse must list for this case.
    size_t routines;
  };
  const std::vector<Case> cases = {
      {"const\n  A = 1;\nprocedure P;\nbegin\nend;\n\n^end.\n", 1},
      {"const\n  A = 1;\n^End.\n", 0},
      {"procedure P; begin end;\nfunction F: Boolean; begin Result := True; end;\n{ done }\n^end  { here } .", 2},
      {"procedure P; begin end;\n#ifdef DEBUG\nprocedure Q; begin end;\n#endif\n^end.\n", 2},
      // What follows it is not read, a routine least of all.
      {"const A = 1;\n^end.\nprocedure Late; begin end;\n'unclosed", 0},
  };
  for (const Case& c : cases) {
    std::string text = Wrap(c.code);
    // Once the marker at 0-based index mark is erased, the "end" starts at index mark, that is at
    // 1-based position mark + 1, which MainBlockStart must report.
    const size_t mark = text.find('^');
    text.erase(mark, 1);
    const TPascalProgramTree tree = ParsePascalProgram(text);
    // The first branch of "#ifdef DEBUG" is read, so Q counts. Nothing after the bare end is
    // scanned, so the late routine and the unclosed string leave no trace.
    EXPECT_EQ(tree.Routines.size(), c.routines) << c.code;
    EXPECT_EQ(tree.MainBlockStart, static_cast<int32_t>(mark + 1)) << c.code;
  }
}

TEST(PascalScriptParser, UsesSectionsAreRead) {
  // A uses clause of comma-separated names is passed over and the const section behind it is still
  // found.
  TPascalProgramTree tree = ParsePascalProgram("program p; uses A, B; const X = 1; begin end.");
  ASSERT_EQ(tree.ConstSections.size(), 1u);
  // Two names without a comma between them must be rejected.
  EXPECT_THROW(ParsePascalProgram("program p; uses A B; begin end."), EPascalSyntaxError);
}

// ------------------------------------------------------------ constants

TEST(PascalScriptParser, ValuesRunFromTheirFirstToTheirLastToken) {
  struct Case {
    std::string Definition;  // inside "const ... begin end."
    // Expected value span, without the trailing blanks, comments and semicolon.
    std::string Value;
  };
  const std::vector<Case> cases = {
      {"A = 'x';", "'x'"},
      {"A : string = 'x';", "'x'"},
      {"A: array[0..2] of string = ('a;', 'b', (1; 2));", "('a;', 'b', (1; 2))"},
      {"A = [1, 2; 3];", "[1, 2; 3]"},
      {"A = 'semi;colon';", "'semi;colon'"},
      {"A = 1 + 2 ;", "1 + 2"},
      {"A = 'a' #13#10 {inner} 'b' {after} ;", "'a' #13#10 {inner} 'b'"},
      {"A = not (B and C);", "not (B and C)"},
      {"A: TRec = (X: 1; Y: 2);", "(X: 1; Y: 2)"},
      {"A = $FF shl 2;", "$FF shl 2"},
  };
  for (const Case& c : cases) {
    // Each definition sits alone in its const section, so the single definition found must be this
    // one.
    std::string text = "program p;\r\nconst\r\n  " + c.Definition + "\r\nbegin end.";
    TPascalProgramTree tree = ParsePascalProgram(text);
    ASSERT_EQ(tree.ConstSections.size(), 1u) << c.Definition;
    ASSERT_EQ(tree.ConstSections[0].Definitions.size(), 1u) << c.Definition;
    const TPascalConstDefinition& d = tree.ConstSections[0].Definitions[0];
    // The value runs from its first token to the end of its last one. Trailing blanks and comments
    // before the semicolon are left out, comments between tokens stay in, and semicolons inside
    // parentheses or brackets do not end it.
    EXPECT_EQ(Span(text, d.ValueStart, d.ValueEnd), c.Value) << c.Definition;
    // The definition itself runs through its closing semicolon, which is the last semicolon in
    // every case string.
    EXPECT_EQ(Span(text, d.StartPos, d.EndPos), c.Definition.substr(0, c.Definition.rfind(';') + 1));
  }
}

TEST(PascalScriptParser, ConstantSectionsKeepTextOrderAndToleratStraySemicolons) {
  std::string text =
      "program p; const ; A = 1;; B = 2; var V: Integer; const C = 3;"
      " procedure X; const Local = 4; begin end; begin end.";
  TPascalProgramTree tree = ParsePascalProgram(text);
  // Stray ";" after "const" or between definitions are skipped. The var section closes the first
  // const section, so "C = 3" opens a second one, and the const inside procedure X is local and
  // not listed.
  ASSERT_EQ(tree.ConstSections.size(), 2u);
  ASSERT_EQ(tree.ConstSections[0].Definitions.size(), 2u);
  EXPECT_EQ(Span(text, tree.ConstSections[0].Definitions[1].StartPos, tree.ConstSections[0].Definitions[1].EndPos),
            "B = 2;");
  ASSERT_EQ(tree.ConstSections[1].Definitions.size(), 1u);
  EXPECT_EQ(Span(text, tree.ConstSections[1].Definitions[0].StartPos, tree.ConstSections[1].Definitions[0].EndPos),
            "C = 3;");
}

// ------------------------------------------------------------ routines

TEST(PascalScriptParser, RoutinesWithAndWithoutBodies) {
  std::string text =
      "program p;\r\n"
      "function F(A: Integer; var B: string): Boolean;\r\nbegin\r\n  Result := True;\r\nend;\r\n"
      "procedure P;\r\nbegin end ;\r\n"
      "function G: Integer; forward;\r\n"
      "function H(X: Cardinal): Integer; external 'H@user32.dll stdcall';\r\n"
      "procedure Q; stdcall; external 'Q@files:q.dll' name 'QQ';\r\n"
      "procedure R();\r\nvar I: Integer;\r\nbegin end;\r\n"
      "begin end.";
  TPascalProgramTree tree = ParsePascalProgram(text);
  struct Expected {
    std::string Span;
    std::string Head;
    bool HasResultType;
    bool HasPartsAfterHead;
  };
  // StartPos is at "function" or "procedure" and HeadStartPos at the name. A routine with a body
  // ends just past its closing "end", with the semicolon and any blank before it left out. A
  // forward or external declaration ends past its last semicolon. HasPartsAfterHead marks the
  // bodied kind, and a local var section belongs to the body.
  const std::vector<Expected> expected = {
      {"function F(A: Integer; var B: string): Boolean;\r\nbegin\r\n  Result := True;\r\nend", "F(A", true, true},
      {"procedure P;\r\nbegin end", "P;", false, true},
      {"function G: Integer; forward;", "G:", true, false},
      {"function H(X: Cardinal): Integer; external 'H@user32.dll stdcall';", "H(X", true, false},
      {"procedure Q; stdcall; external 'Q@files:q.dll' name 'QQ';", "Q;", false, false},
      {"procedure R();\r\nvar I: Integer;\r\nbegin end", "R()", false, true},
  };
  ASSERT_EQ(tree.Routines.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    const TPascalRoutine& r = tree.Routines[i];
    EXPECT_EQ(Span(text, r.StartPos, r.EndPos), expected[i].Span) << i;
    // HeadStartPos is 1-based, hence the minus one when it is used as an index; only as many bytes
    // as the expected head holds are compared.
    EXPECT_EQ(text.substr(static_cast<size_t>(r.HeadStartPos - 1), expected[i].Head.size()), expected[i].Head) << i;
    EXPECT_EQ(r.HasResultType, expected[i].HasResultType) << i;
    EXPECT_EQ(r.HasPartsAfterHead, expected[i].HasPartsAfterHead) << i;
  }
}

TEST(PascalScriptParser, BlocksOpenedByBeginCaseAndTryCloseWithOneEndEach) {
  std::string body =
      "begin\r\n"
      "  case X of 1: begin Y; end; 2: Z; else W; end;\r\n"
      "  try try A; finally B; end; except on E: Exception do begin C; end; end;\r\n"
      "  { end end end } // end\r\n"
      "  S := 'end; end;';\r\n"
      "  repeat Inc(I) until I > 2;\r\n"
      "end";
  // Putting the body between a heading and the final block lets the routine span be compared with
  // the body text directly.
  std::string text = "program p; procedure Go; " + body + "; begin end.";
  TPascalProgramTree tree = ParsePascalProgram(text);
  ASSERT_EQ(tree.Routines.size(), 1u);
  // Each begin, case and try must use up exactly one end, repeat closes with until, and "end"
  // inside comments or strings must not count; a miscount would end the span too early or too
  // late.
  EXPECT_EQ(Span(text, tree.Routines[0].StartPos, tree.Routines[0].EndPos), "procedure Go; " + body);
}

TEST(PascalScriptParser, NestedRoutinesAndLocalSectionsAreNotListed) {
  std::string text =
      "program p;\r\n"
      "function Outer(N: Integer): Integer;\r\n"
      "const Limit = 10;\r\n"
      "type TPair = record A, B: Integer; end;\r\n"
      "var Pair: TPair;\r\n"
      "  function Inner: Integer;\r\n"
      "    procedure Deepest; begin end;\r\n"
      "  begin Result := Limit; end;\r\n"
      "begin\r\n  Result := Inner;\r\nend;\r\n"
      "procedure After; begin end;\r\n"
      "begin end.";
  TPascalProgramTree tree = ParsePascalProgram(text);
  // Outer's local const section is not top-level, so no const section is reported at all.
  EXPECT_TRUE(tree.ConstSections.empty());
  // Inner and Deepest are nested inside Outer and are not listed.
  ASSERT_EQ(tree.Routines.size(), 2u);
  EXPECT_EQ(text.substr(static_cast<size_t>(tree.Routines[0].HeadStartPos - 1), 5), "Outer");
  EXPECT_EQ(text.substr(static_cast<size_t>(tree.Routines[1].HeadStartPos - 1), 5), "After");
  // Outer ends just after its own final "end", not at the end of an inner routine.
  EXPECT_EQ(Span(text, tree.Routines[0].EndPos - 3, tree.Routines[0].EndPos + 1), "end;");
}

TEST(PascalScriptParser, TypeAndVarSectionsWithRecordsAndProceduralTypes) {
  std::string text =
      "program p;\r\n"
      "type\r\n"
      "  TInner = record X: Integer; Y: record A: Byte; end; end;\r\n"
      "  TCallback = procedure(var S: string; const N: Integer);\r\n"
      "  TNames = array of string;\r\n"
      "var\r\n"
      "  A, B: Integer;\r\n"
      "  C: TInner;\r\n"
      "  F: function(X: Integer): Boolean;\r\n"
      "const K = 1;\r\n"
      "begin end.";
  TPascalProgramTree tree = ParsePascalProgram(text);
  // Nested records, procedural types with var and const parameters, and procedural variables must
  // all be passed over without ending their sections early; only the const after them is reported.
  ASSERT_EQ(tree.ConstSections.size(), 1u);
  EXPECT_EQ(Span(text, tree.ConstSections[0].Definitions[0].StartPos, tree.ConstSections[0].Definitions[0].EndPos),
            "K = 1;");
}

// ------------------------------------------------------------ a real [Code] section

// A [Code] section of the kind installer templates carry: constants, a record
// type, variables, DLL imports inside preprocessor conditions, a forward
// declaration and event functions with nested blocks.
const char* const kTemplateCode = R"PAS(
#define AppId "{{8A3C52F1-7E0B-4C8A-9D11-2B6E0F4A7C33}"
const
  AppName = 'Kilnworks Demo';
  AppVer = '{#SetupSetting("AppVersion")}';
  NoFullInstall = false;
  MB_ICONWARNING = $30;
  Greeting: string = 'Hello, ' + 'world;' + #13#10;
  Sizes: array[0..2] of Integer = (1, 2, 3);

type
  TVersionRec = record
    Major, Minor: Integer;
    Text: string;
  end;

var
  CurrentVer: string;
  UpdatePage: TOutputMsgWizardPage;
  Counter, Total: Integer;

#ifdef UNICODE
  #define AW "W"
#else
  #define AW "A"
#endif
function GetTickCount: Cardinal;
  external 'GetTickCount@kernel32.dll stdcall';

function MessageBox(hWnd: Integer; lpText, lpCaption: String; uType: Cardinal): Integer;
  external 'MessageBox{#AW}@user32.dll stdcall';

procedure UnpackHelper(const Name: string); external 'UnpackHelper@files:helper.dll stdcall delayload';

function IsUpgrade: Boolean; forward;

{ Refuses to install over a newer version. }
function InitializeSetup(): Boolean;
var
  InstalledVer: string;
begin
  Result := True;
  if RegQueryStringValue(HKLM, 'Software\Kilnworks Demo', 'Version', InstalledVer) then
  begin
    CurrentVer := InstalledVer;
    if CompareStr(CurrentVer, AppVer) > 0 then
    begin
      MsgBox('A newer version is installed.', mbError, MB_OK);
      Result := False;
    end;
  end;
end;

function NextButtonClick(CurPageID: Integer): Boolean;
  procedure Note(const S: string);
  begin
    Log('Kilnworks: ' + S);
  end;
begin
  Result := True;
  case CurPageID of
    wpSelectDir:
      begin
        Note('dir ' + WizardDirValue);
      end;
    wpReady: Note('ready');
  else
    Note('other');
  end;
end;

procedure CurStepChanged(CurStep: TSetupStep);
var
  ResultCode: Integer;
begin
  if CurStep = ssPostInstall then
  begin
    try
      Exec(ExpandConstant('{app}\tool.exe'), '/register', '', SW_HIDE, ewWaitUntilTerminated, ResultCode);
    except
      Log('Could not register: ' + GetExceptionMessage);
    end;
  end;
end;

function IsUpgrade: Boolean;
begin
  Result := CurrentVer <> '';
end;
)PAS";

TEST(PascalScriptParser, ReadsATemplateCodeSection) {
  // Wrap puts the program heading before the template and the closing "begin end." after it.
  std::string text = Wrap(kTemplateCode);
  TPascalProgramTree tree = ParsePascalProgram(text);

  // The type and var sections after the const block start no further const section.
  ASSERT_EQ(tree.ConstSections.size(), 1u);
  std::vector<std::string> values;
  for (const TPascalConstDefinition& d : tree.ConstSections[0].Definitions)
    values.push_back(Span(text, d.ValueStart, d.ValueEnd));
  // Values keep inline expressions and character codes as written, and the semicolon inside
  // 'world;' does not end the value.
  EXPECT_EQ(values, (std::vector<std::string>{"'Kilnworks Demo'", "'{#SetupSetting(\"AppVersion\")}'", "false",
                                               "$30", "'Hello, ' + 'world;' + #13#10", "(1, 2, 3)"}));

  struct Expected {
    std::string Head;
    bool HasResultType;
    bool HasPartsAfterHead;
  };
  // Imports and the forward declaration have no body. IsUpgrade appears twice, once forward and
  // once with its body. The nested Note inside NextButtonClick is not listed, and the #define
  // lines and the #ifdef around AW are passed over.
  const std::vector<Expected> expected = {
      {"GetTickCount", true, false},  {"MessageBox", true, false},     {"UnpackHelper", false, false},
      {"IsUpgrade", true, false},     {"InitializeSetup", true, true}, {"NextButtonClick", true, true},
      {"CurStepChanged", false, true}, {"IsUpgrade", true, true},
  };
  ASSERT_EQ(tree.Routines.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    const TPascalRoutine& r = tree.Routines[i];
    EXPECT_EQ(text.substr(static_cast<size_t>(r.HeadStartPos - 1), expected[i].Head.size()), expected[i].Head);
    EXPECT_EQ(r.HasResultType, expected[i].HasResultType) << expected[i].Head;
    EXPECT_EQ(r.HasPartsAfterHead, expected[i].HasPartsAfterHead) << expected[i].Head;
    // A body ends at its "end" with the semicolon right behind; a declaration
    // ends just past its last semicolon.
    if (r.HasPartsAfterHead) {
      EXPECT_EQ(Span(text, r.EndPos - 3, r.EndPos + 1), "end;") << expected[i].Head;
    } else {
      // EndPos - 2 as a 0-based index is the byte just before EndPos, which must be the semicolon.
      EXPECT_EQ(text[static_cast<size_t>(r.EndPos - 2)], ';') << expected[i].Head;
    }
  }
  // The span of a routine with a body stops at "end" and leaves the semicolon out.
  EXPECT_EQ(Span(text, tree.Routines[7].StartPos, tree.Routines[7].EndPos),
            "function IsUpgrade: Boolean;\r\nbegin\r\n  Result := CurrentVer <> '';\r\nend");
  // The main block must be the "begin end." that Wrap appends.
  EXPECT_EQ(text.substr(static_cast<size_t>(tree.MainBlockStart - 1)), "begin end.");
}

// ------------------------------------------------------------ the language

// A [Code] construct that the compiler accepts, with the constant values and
// the top-level routines (names as written) that the parse reports.
struct ConstructCase {
  const char* Name;
  std::string Code;  // LF line ends
  // Expected value spans of every constant, across all const sections, in text order.
  std::vector<std::string> Values;
  // Expected atom at each routine's HeadStartPos, which is its name as written.
  std::vector<std::string> Routines;
};

class Constructs : public ::testing::TestWithParam<ConstructCase> {};

TEST_P(Constructs, ParseWithTheirConstantsAndRoutines) {
  const ConstructCase& c = GetParam();
  const std::string text = Wrap(c.Code);
  // Declared outside the try so that the tree survives the assignment inside it.
  TPascalProgramTree tree;
  try {
    tree = ParsePascalProgram(text);
  } catch (const EPascalSyntaxError& e) {
    // Up to 40 bytes from the error position are shown, so a failing case points at the spot the
    // parser rejected.
    FAIL() << e.what() << " at: " << text.substr(static_cast<size_t>(e.Position - 1), 40);
  }
  std::vector<std::string> values, routines;
  for (const TPascalConstSection& section : tree.ConstSections)
    for (const TPascalConstDefinition& d : section.Definitions) values.push_back(Span(text, d.ValueStart, d.ValueEnd));
  TPascalScanner scanner(text);
  // A fresh scanner over the same text reads the name atom at each HeadStartPos.
  for (const TPascalRoutine& r : tree.Routines) routines.push_back(scanner.ReadAtom(r.HeadStartPos).Text);
  EXPECT_EQ(values, c.Values);
  EXPECT_EQ(routines, c.Routines);
  // Every case must still leave Wrap's "begin end." as the main block, which shows the parse did
  // not stop early.
  EXPECT_EQ(text.substr(static_cast<size_t>(tree.MainBlockStart - 1)), "begin end.");
}

// Only the first branch of each #ifdef or {$IFDEF} is read, so a routine written twice under a
// condition is listed once and only "Level = 2" is kept. A routine with a forward declaration is
// listed twice. Interface methods are not routines. Words such as File, Result or stdcall serve as
// names. Wrap gives CR LF line ends, so a continued value spans a backslash and CR LF.
INSTANTIATE_TEST_SUITE_P(
    Language, Constructs,
    ::testing::Values(
        ConstructCase{"LabelsAndGoto",
                      "label Top;\nprocedure Retry;\nlabel Again, 10;\nvar N: Integer;\nbegin\nAgain:\n  N := N + 1;\n"
                      "  if N < 3 then goto Again;\n10:\n  Log('done');\nend;\n",
                      {},
                      {"Retry"}},
        ConstructCase{"LiteralsAndCharacterCodesRunTogether",
                      "const\n  Two = 'Line one' #13#10 'Line two';\n  Lead = #13#10'x';\n"
                      "  Tail = 'a'#9 #$0D;\nprocedure Show;\nbegin\n  MsgBox('a' #13#10 'b', mbInformation, MB_OK);\nend;\n",
                      {"'Line one' #13#10 'Line two'", "#13#10'x'", "'a'#9 #$0D"},
                      {"Show"}},
        ConstructCase{"InterfacesWithAGuid",
                      "type\n  IFoo = interface(IUnknown)\n    '{0000010B-0000-0000-C000-000000000046}'\n"
                      "    procedure Bar; safecall;\n    function Baz(out X: Integer): HResult; stdcall;\n  end;\n"
                      "  IForward = interface;\nconst K = 1;\n",
                      {"1"},
                      {}},
        ConstructCase{"UnreservedWordsAsNames",
                      "const\n  Register = 1;\n  Packed = 2;\nvar\n  File, Text, Message, Read, Write: String;\n"
                      "  Name, Index, Default, Result, stdcall, cdecl, delayload: Integer;\n"
                      "procedure Save(File: String; const Name: String; var Index: Integer; out Default: Boolean);\n"
                      "var String: Integer;\nbegin\n  File := Name;\nend;\n",
                      {"1", "2"},
                      {"Save"}},
        ConstructCase{"InlineExpressionsWhereValuesAndNamesStand",
                      "const\n  Build = {#BuildNumber};\n  Id = '{#AppId}';\n  Title = '{#SetupSetting(\"AppName\")}';\n"
                      "  Odd = '{#StringChange(AppName, \"'\", \"''\")}' { from {#Note(\"}\")} } ;\n"
                      "var\n  {#Prefix}Page: TWizardPage;\n"
                      "function GetBuild(): Integer;\nbegin\n  Result := {#BuildNumber} + {#Func(\"x\")};\nend;\n",
                      {"{#BuildNumber}", "'{#AppId}'", "'{#SetupSetting(\"AppName\")}'",
                       "'{#StringChange(AppName, \"'\", \"''\")}'"},
                      {"GetBuild"}},
        ConstructCase{"PreprocessorLinesAndTwoVersionsOfOneHeading",
                      "#define AW \"W\"\n#include \"shared.iss\"\nconst\n#ifdef DEBUG\n  Level = 2;\n#elif defined(TRACE)\n"
                      "  Level = 1;\n#else\n  Level = 0;\n#endif\n"
                      "#ifdef UNICODE\nfunction Short(const S: String): String;\n#else\n"
                      "function Short(const S: AnsiString): AnsiString;\n#endif\nbegin\n"
                      "  #if 1\n  Result := S;\n  #endif\nend;\n"
                      "#sub EmitFiles\n[Files] Source: a.txt; DestDir: {app}\n#endsub\n",
                      {"2"},
                      {"Short"}},
        ConstructCase{"CompilerDirectivesAndTheirConditionals",
                      "{$IFDEF UNICODE}\nfunction Len(const S: String): Integer;\n{$ELSE}\n"
                      "function Len(const S: AnsiString): Integer;\n  {$IFDEF X} {$ENDIF}\n{$ENDIF}\nbegin\n"
                      "  Result := Length(S); {$I extra.pas}\nend;\n",
                      {},
                      {"Len"}},
        ConstructCase{"ContinuedLines",
                      "#define Description \"Shows photographs \" + \\\n  \"with their places\"\nconst\n"
                      "  Welcome = '{#Description}.' + #13#10 + \\\n    'Click Next.';\n  Folder = '{pf64}\\';\n"
                      "procedure WriteScript(const F: String);\nbegin\n  SaveStringToFile(F, \\\n"
                      "    'Set o=CreateObject(\"x\")' + #13 + \\\n    'o.Run', False);\nend;\n",
                      {"'{#Description}.' + #13#10 + \\\r\n    'Click Next.'", "'{pf64}\\'"},
                      {"WriteScript"}},
        ConstructCase{"CompilerConditionalAroundTheLastRoutine",
                      "{$IFDEF UNICODE}\nfunction Folder(const M: String): String;\nbegin\n  Result := M;\nend;\n"
                      "{$ELSE}\nfunction Folder(const M: AnsiString): AnsiString;\nbegin\n  Log('{$ENDIF}');\n"
                      "  Result := M; // {$ENDIF}\nend;\n{$ENDIF}\n",
                      {},
                      {"Folder"}},
        ConstructCase{"TypeSections",
                      "type\n  TMode = (mNone, mSome, mAll);\n  TModes = set of TMode;\n  TDigit = 0..9;\n"
                      "  TQuad = array [0..3] of Byte;\n  TNames = array of String;\n"
                      "  TShape = record\n    Name: String;\n    case Kind: Integer of\n      0: (Radius: Integer);\n"
                      "      1: (Width, Height: Integer);\n  end;\n"
                      "  TCheck = function(const Path: String; var Size: Int64): Boolean;\n"
                      "  TNotify = procedure(Sender: TObject); stdcall;\n  TEvent = procedure(Sender: TObject) of object;\n"
                      "var\n  OnCheck: TCheck;\n  Callback: procedure(X: Integer); cdecl;\n  Page: TWizardPage;\n"
                      "  Box: TNewCheckListBox;\nconst\n  AllModes: TModes = [mNone..mAll];\n",
                      {"[mNone..mAll]"},
                      {}},
        ConstructCase{"ImportsAndDirectives",
                      "function A(X: Integer): Integer; external 'A@files:x.dll stdcall delayload';\n"
                      "function B: Cardinal; external 'B@kernel32.dll stdcall';\n"
                      "procedure C(const S: String); external 'C@files:x.dll cdecl loadwithalteredsearchpath';\n"
                      "procedure D(var Buf; Len: Integer); stdcall; external 'D@user32.dll';\n"
                      "function E: Boolean; forward;\n"
                      "procedure F(Sender: TObject); register;\nbegin end;\n"
                      "function E: Boolean;\nbegin Result := True; end;\n",
                      {},
                      {"A", "B", "C", "D", "E", "F", "E"}},
        ConstructCase{"Statements",
                      "procedure Go(List: TStrings);\nvar\n  I, J: Integer;\n  Item: TNewCheckListBox;\n"
                      "  procedure Note(const S: String);\n  begin\n    Log(S);\n  end;\nbegin\n"
                      "  for I := List.Count - 1 downto 0 do\n    if (I mod 2 = 0) xor (I div 2 > 1) then continue;\n"
                      "  while J < 10 do\n  begin\n    J := (J shl 1) or (J shr 3) and not 1;\n    if J = 5 then break;\n  end;\n"
                      "  repeat\n    J := J - 1;\n  until J <= 0;\n"
                      "  with TNewCheckListBox(Item) do\n    Checked[0] := J in [1, 3..5];\n"
                      "  case J of\n    1, 2: Note('few');\n    3..9: begin Note('some'); end;\n  else\n    Note('many');\n  end;\n"
                      "  try\n    try\n      Item.OnClick := @Go;\n    except\n      Note(GetExceptionMessage);\n    end;\n"
                      "  finally\n    if Item is TNewCheckListBox then exit;\n  end;\n"
                      "  (Item as TNewCheckListBox).Checked[0] := True;\n  Note;\nend;\n",
                      {},
                      {"Go"}},
        ConstructCase{"CommentsEverywhere",
                      "{ head } const (* before *) A { after name } = // line\n  1 (* inside *) ; // done\n"
                      "procedure {x} P (* y *) ; // z\n{ a } begin (* b *) end { c } ; // d\n",
                      {"1"},
                      {"P"}}),
    [](const ::testing::TestParamInfo<ConstructCase>& info) { return std::string(info.param.Name); });

TEST(PascalScanner, APositionInsideAConditionalMovesBehindItsEndif) {
  const std::string text = Crlf(
      "a;\n"                                // 1..3
      "#ifdef A\n  b;\n#else\n  c;\n"      // b; at 15
      "  #ifdef B\n  d;\n  #endif\n"
      "#endif  \n"                          // the outer #endif
      "e;\n#sub S\nf;\n#endsub\ng;");
  TPascalScanner scanner(text);
  // find gives a 0-based index; adding one makes it 1-based, and two more step past "b;".
  const int32_t afterB = static_cast<int32_t>(text.find("b;")) + 3;
  const int32_t outerEndif = static_cast<int32_t>(text.find("#endif  ")) + 1;
  // A position before any conditional comes back unchanged.
  EXPECT_EQ(scanner.PositionOutsideConditionals(3), 3);
  // From inside the #ifdef A branch or the nested #ifdef B, the result is just past the outer
  // "#endif" and its two trailing blanks, 8 bytes from its start.
  EXPECT_EQ(scanner.PositionOutsideConditionals(afterB), outerEndif + 8);  // before the CR LF of "#endif  "
  EXPECT_EQ(scanner.PositionOutsideConditionals(static_cast<int32_t>(text.find("d;")) + 3), outerEndif + 8);
  const int32_t afterE = static_cast<int32_t>(text.find("e;")) + 3;
  EXPECT_EQ(scanner.PositionOutsideConditionals(afterE), afterE);
  const int32_t afterF = static_cast<int32_t>(text.find("f;")) + 3;
  // A #sub body is treated like a conditional: the result lies just past "#endsub", whose 1-based
  // start is find + 1, so the result is find + 8.
  EXPECT_EQ(scanner.PositionOutsideConditionals(afterF), static_cast<int32_t>(text.find("#endsub")) + 8);
  // A conditional that never closes leaves the position as it is.
  const std::string unclosed = Crlf("#if 1\nx;\n");
  TPascalScanner open(unclosed);
  EXPECT_EQ(open.PositionOutsideConditionals(10), 10);
}

// Where a routine appended behind the one that ends at "@" goes: at "^", or
// at "@" itself when there is no "^".
struct OutsideCase {
  const char* Name;
  std::string Text;  // LF line ends
};

class PositionOutsideConditionals : public ::testing::TestWithParam<OutsideCase> {};

TEST_P(PositionOutsideConditionals, IsBehindTheOutermostConditionalHoldingThePosition) {
  std::string text = GetParam().Text;
  // "^" is searched only after "@" is erased, so both indexes refer to the final text.
  const size_t at = text.find('@');
  ASSERT_NE(at, std::string::npos);
  text.erase(at, 1);
  size_t expected = text.find('^');
  if (expected != std::string::npos) text.erase(expected, 1);
  else expected = at;
  TPascalScanner scanner(text);
  // Both indexes are 0-based, hence the plus one on each side.
  EXPECT_EQ(scanner.PositionOutsideConditionals(static_cast<int32_t>(at) + 1), static_cast<int32_t>(expected) + 1)
      << text;
}

// The result lies just past the closing directive of the outermost conditional that holds the
// position, whether {$IFDEF} or #ifdef and in either nesting order. {$ENDIF} inside strings or
// comments does not close anything, a continued #if line counts as one directive, and a
// conditional that is already closed or never closed changes nothing.
INSTANTIATE_TEST_SUITE_P(
    CompilerDirectives, PositionOutsideConditionals,
    ::testing::Values(
        OutsideCase{"IfdefAndElse",
                    "{$IFDEF UNICODE}\nfunction A: String;\nbegin end;@\n{$ELSE}\nfunction A: AnsiString;\n"
                    "begin end;\n{$ENDIF}^\nx"},
        OutsideCase{"Ifndef", "{$IFNDEF UNICODE}\nprocedure P;\nbegin end;@\n{$endif}^ // tail\n"},
        OutsideCase{"EndifsInStringsAndCommentsOfTheReadBranch",
                    "{$IFDEF A}\nprocedure P;\nbegin Log('{$ENDIF}'); end;@ // {$ENDIF}\n(* {$ENDIF} *)\n{$ENDIF}^\n"},
        OutsideCase{"EndifInAStringOfTheSkippedBranch",
                    "{$IFDEF A}\nprocedure P; begin end;@\n{$ELSE}\nprocedure P; begin Log('{$ENDIF}'); end;\n"
                    "// {$ENDIF}\n{$ENDIF}^\n"},
        OutsideCase{"NestedConditionals",
                    "{$IFDEF A}\n{$IFDEF B}\nprocedure P; begin end;@\n{$ENDIF}\nprocedure Q; begin end;\n{$ENDIF}^\n"},
        OutsideCase{"InsideAPreprocessorConditional",
                    "#ifdef X\n{$IFDEF UNICODE}\nprocedure P; begin end;@\n{$ENDIF}\n#endif^\nbegin end."},
        OutsideCase{"AroundAPreprocessorConditional",
                    "{$IFDEF UNICODE}\n#ifdef X\nprocedure P; begin end;@\n#else\nprocedure P; begin end;\n#endif\n"
                    "{$ENDIF}^\n"},
        OutsideCase{"AContinuedPreprocessorLine",
                    "#if defined(A) || \\\n    defined(B)\nprocedure P; begin F(1, \\\n  2); end;@\n#endif^\n"},
        OutsideCase{"AlreadyOutside", "{$IFDEF A}\nprocedure P; begin end;\n{$ENDIF}\nprocedure Q; begin end;@\n"},
        OutsideCase{"NeverClosed", "{$IFDEF A}\nprocedure P; begin end;@\n"}),
    [](const ::testing::TestParamInfo<OutsideCase>& info) { return std::string(info.param.Name); });

// ------------------------------------------------------------ syntax errors

struct SyntaxErrorCase {
  const char* Name;
  std::string Text;
  // Phrase that must come right before " expected, but " in the message.
  std::string Expected;
  std::string Found;
  std::string At;  // the text from the reported position on
};

class ParserErrors : public ::testing::TestWithParam<SyntaxErrorCase> {};

TEST_P(ParserErrors, ReportWhatWasExpectedWhatWasFoundAndWhere) {
  const SyntaxErrorCase& c = GetParam();
  try {
    ParsePascalProgram(c.Text);
    FAIL() << "no error";
  } catch (const EPascalSyntaxError& e) {
    std::string message = e.what();
    EXPECT_NE(message.find(c.Expected + " expected, but " + c.Found + " found"), std::string::npos) << message;
    // The message must name the same position as the Position field.
    EXPECT_NE(message.find("position " + std::to_string(e.Position)), std::string::npos) << message;
    ASSERT_GE(e.Position, 1);
    // The position may equal the size plus one, which is where end of text is reported.
    ASSERT_LE(e.Position, static_cast<int32_t>(c.Text.size()) + 1);
    // Comparing the rest of the text from the reported position checks where the error points, not
    // just its wording.
    EXPECT_EQ(c.Text.substr(static_cast<size_t>(e.Position - 1)), c.At);
  }
}

// Errors are reported at the first token that does not fit: a missing semicolon points at the next
// token, and an unclosed construct points at the end of the text. A routine body closed by "end."
// fails at the dot, where ";" is expected. "Out" is rejected as a name, unlike the words in
// UnreservedWordsAsNames. A scanner error inside a body surfaces unchanged at the opening quote.
INSTANTIATE_TEST_SUITE_P(
    Texts, ParserErrors,
    ::testing::Values(
        SyntaxErrorCase{"EmptyText", "", "\"program\"", "end of text", ""},
        SyntaxErrorCase{"UnitHeading", "unit U; begin end.", "\"program\"", "\"unit\"", "unit U; begin end."},
        SyntaxErrorCase{"NoProgramName", "program ; begin end.", "the program's name", "\";\"",
                        "; begin end."},
        SyntaxErrorCase{"NoMainBlock", "program p; const A = 1;", "\"begin\"", "end of text", ""},
        SyntaxErrorCase{"NoFinalDot", "program p; begin end", "\".\"", "end of text", ""},
        SyntaxErrorCase{"ValueWithoutSemicolon", "program p; const A = 1 begin end.", "\";\"", "\"begin\"",
                        "begin end."},
        SyntaxErrorCase{"EmptyValue", "program p; const A = ; begin end.", "an expression", "\";\"",
                        "; begin end."},
        SyntaxErrorCase{"UnclosedBracket", "program p; const A = (1; begin end.", "\")\"", "end of text", ""},
        SyntaxErrorCase{"WrongCloser", "program p; const A = (1]; begin end.", "\")\"", "\"]\"",
                        "]; begin end."},
        SyntaxErrorCase{"ConstWithoutDefinition", "program p; const begin end.", "a constant's name",
                        "\"begin\"", "begin end."},
        SyntaxErrorCase{"ConstWithoutEquals", "program p; const A 1; begin end.", "\"=\"", "\"1\"",
                        "1; begin end."},
        SyntaxErrorCase{"VarWithoutType", "program p; var A; begin end.", "\":\"", "\";\"", "; begin end."},
        SyntaxErrorCase{"VarMissingSemicolon", "program p; var A: Integer begin end.", "\";\"", "\"begin\"",
                        "begin end."},
        SyntaxErrorCase{"RecordWithoutEnd", "program p; type R = record A: Integer; begin end.", "\"end\"",
                        "\"begin\"", "begin end."},
        SyntaxErrorCase{"StatementAtTopLevel", "program p; x := 1; begin end.", "\"begin\"", "\"x\"",
                        "x := 1; begin end."},
        SyntaxErrorCase{"RoutineWithoutName", "program p; procedure ; begin end; begin end.",
                        "the routine's name", "\";\"", "; begin end; begin end."},
        SyntaxErrorCase{"UnknownDirective", "program p; procedure X; bogus; begin end; begin end.", "\"begin\"",
                        "\"bogus\"", "bogus; begin end; begin end."},
        SyntaxErrorCase{"BodyWithoutEnd", "program p; procedure X; begin if A then begin B; end; begin end.",
                        "\"end\"", "end of text", ""},
        SyntaxErrorCase{"BodyWithoutSemicolon", "program p; procedure X; begin end begin end.", "\";\"",
                        "\"begin\"", "begin end."},
        SyntaxErrorCase{"HeadingWithoutSemicolon", "program p; procedure X begin end; begin end.", "\";\"",
                        "\"begin\"", "begin end; begin end."},
        SyntaxErrorCase{"UnclosedParameters", "program p; procedure X(A: Integer; begin end; begin end.", "\")\"",
                        "\"end\"", "end; begin end."},
        SyntaxErrorCase{"ExternalWithoutSemicolon", "program p; procedure X; external 'x.dll' begin end.", "\";\"",
                        "\"begin\"", "begin end."},
        SyntaxErrorCase{"LabelWithoutName", "program p; label ; begin end.", "a label", "\";\"", "; begin end."},
        SyntaxErrorCase{"InterfaceWithoutEnd", "program p; type I = interface procedure X; begin end.", "\"end\"",
                        "\"begin\"", "begin end."},
        SyntaxErrorCase{"ReservedWordAsName", "program p; var Out: Integer; begin end.", "a variable's name",
                        "\"Out\"", "Out: Integer; begin end."},
        SyntaxErrorCase{"TopLevelEndWithoutDot", "program p; const A = 1; end begin end.", "\"begin\"", "\"end\"",
                        "end begin end."},
        SyntaxErrorCase{"RoutineClosedWithEndAndDot",
                        "program p;\r\nfunction F: Boolean;\r\nbegin\r\n  Result := True;\r\nend.\r\nbegin end.",
                        "\";\"", "\".\"", ".\r\nbegin end."},
        SyntaxErrorCase{"RoutineClosedWithEndAndDotBeforeAnother",
                        "program p; procedure X; begin if A then begin B; end; end. procedure Y; begin end; begin end.",
                        "\";\"", "\".\"", ". procedure Y; begin end; begin end."},
        SyntaxErrorCase{"ElseBranchRunsToTheEnd", "program p;\n#if A\n#else\nbegin end.", "\"begin\"",
                        "end of text", ""},
        SyntaxErrorCase{"ScannerErrorInsideABody", "program p; procedure X; begin S := 'open; end; begin end.",
                        "\"'\" closing the string", "end of text", "'open; end; begin end."}),
    [](const ::testing::TestParamInfo<SyntaxErrorCase>& info) { return std::string(info.param.Name); });

TEST(PascalScriptParser, NestingIsCappedAndReportedAsASyntaxError) {
  // Builds depth copies of open followed by depth copies of close.
  auto nested = [](const std::string& open, const std::string& close, int depth) {
    std::string s;
    for (int i = 0; i < depth; ++i) s += open;
    for (int i = 0; i < depth; ++i) s += close;
    return s;
  };
  // Each text nests far deeper than the parser accepts, in brackets, records, begin blocks or
  // routine headings. Every one must end in a syntax error, while 30 pairs of "[(" (60 bracket
  // levels) beside 60 nested begin blocks must still parse.
  const std::vector<std::string> tooDeep = {
      "program p; const A = " + nested("(", ")", 100000) + "; begin end.",
      "program p; type R = " + nested("record ", "end ", 200) + "; begin end.",
      "program p; begin " + nested("begin ", "end; ", 100000) + "end.",
      "program p; " + nested("procedure X; ", "begin end; ", 100000) + "begin end.",
  };
  for (const std::string& text : tooDeep) {
    try {
      ParsePascalProgram(text);
      ADD_FAILURE() << "no error for " << text.substr(0, 40);
    } catch (const EPascalSyntaxError& e) {
      // The cap is reported in the usual "expected, but found" form, so callers need no separate
      // error type.
      EXPECT_NE(std::string(e.what()).find("nested levels expected, but a deeper one found"), std::string::npos)
          << e.what();
    }
  }
  // Nesting as deep as real scripts ever go is fine.
  EXPECT_NO_THROW(ParsePascalProgram("program p; const A = " + nested("[(", ")]", 30) + "; begin " +
                                     nested("begin ", "end; ", 60) + "end."));
}

// Every prefix of a real section and every single-byte change of it either
// parses or raises a syntax error at a position inside the text: nothing else
// escapes, nothing hangs, and a successful parse reports spans inside the text.
TEST(PascalScriptParser, DamagedTextsEndInASyntaxErrorOrAValidTree) {
  const std::string text = Wrap(kTemplateCode);
  auto check = [](const std::string& damaged) {
    // Positions run from 1 to size + 1; the last one stands for the end of the text.
    const int32_t limit = static_cast<int32_t>(damaged.size()) + 1;
    try {
      TPascalProgramTree tree = ParsePascalProgram(damaged);
      for (const TPascalConstSection& s : tree.ConstSections)
        for (const TPascalConstDefinition& d : s.Definitions) {
          // A definition's parts must lie in order inside the text, with a non-empty value
          // strictly inside the definition.
          ASSERT_TRUE(1 <= d.StartPos && d.StartPos < d.ValueStart && d.ValueStart < d.ValueEnd &&
                      d.ValueEnd < d.EndPos && d.EndPos <= limit);
        }
      for (const TPascalRoutine& r : tree.Routines)
        ASSERT_TRUE(1 <= r.StartPos && r.StartPos < r.HeadStartPos && r.HeadStartPos < r.EndPos && r.EndPos <= limit);
      // MainBlockStart must name a real byte, never the end-of-text position.
      ASSERT_TRUE(tree.MainBlockStart >= 1 && tree.MainBlockStart < limit);
    } catch (const EPascalSyntaxError& e) {
      ASSERT_TRUE(e.Position >= 1 && e.Position <= limit) << e.what();
    }
  };
  // Every prefix, from the empty text up to one byte short of the whole, is checked.
  for (size_t length = 0; length < text.size(); ++length) check(text.substr(0, length));
  // A fixed seed makes the damage the same on every run, so a failure can be reproduced.
  uint32_t seed = 12345;
  auto random = [&seed]() {
    // A linear congruential step modulo 2^32 through unsigned wrap-around; the shift drops the low
    // bits, whose cycles are short.
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
  };
  static const char kBytes[] = "';{}()[]#$*/ \r\nbeginendcasetry\0\xff";
  // The set holds quotes, brackets, comment and directive characters, line-end bytes, keyword
  // letters, NUL and 0xFF. Subtracting one from sizeof drops the literal's terminating NUL but
  // keeps the one written inside it.
  const std::string bytes(kBytes, sizeof kBytes - 1);
  for (int i = 0; i < 3000; ++i) {
    std::string damaged = text;
    // One byte at a random place is replaced by a random pick from that set.
    damaged[random() % damaged.size()] = bytes[random() % bytes.size()];
    check(damaged);
  }
}

// ------------------------------------------------------------ one parse

TEST(PascalScriptParser, AParseKeepsItsErrorAndRaisesItAgain) {
  TPascalScriptParser parser("program p; const A = ; begin end.");
  int32_t first = 0;
  try {
    parser.BuildTree();
  } catch (const EPascalSyntaxError& e) {
    first = e.Position;
  }
  // "program p; const A = " is 21 bytes, so the ";" standing where the value should be is at 22.
  EXPECT_EQ(first, 22);
  try {
    // A second BuildTree on the same parser must raise the same error again rather than return a
    // tree or fail somewhere else.
    parser.BuildTree();
    FAIL() << "the second call raised nothing";
  } catch (const EPascalSyntaxError& e) {
    EXPECT_EQ(e.Position, first);
  }
}

TEST(PascalScriptParser, AParseHoldsItsOwnCopyOfTheText) {
  std::string text = "program p; const Name = 1; begin end.";
  TPascalScriptParser parser(text);
  // Overwriting the caller's string after construction must not change what the parser reads.
  text.assign(text.size(), 'x');
  const TPascalProgramTree& tree = parser.BuildTree();
  ASSERT_EQ(tree.ConstSections.size(), 1u);
  // ReadAtomAt reads the parser's own text: "Name" starts at 18, after "program p; const ", and
  // ends at 22.
  TPascalAtom atom = parser.ReadAtomAt(tree.ConstSections[0].Definitions[0].StartPos);
  EXPECT_EQ(atom.Text, "Name");
  EXPECT_EQ(atom.StartPos, 18);
  EXPECT_EQ(atom.EndPos, 22);
}

}  // namespace
}  // namespace kiln
