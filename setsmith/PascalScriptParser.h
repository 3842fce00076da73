#pragma once
// A small scanner and parser for the Pascal-script program that the code editor
// works on (an Inno Setup [Code] section wrapped into a program). It reads the
// program's frame and its top-level declarations only as far as the editor needs
// them: the constant definitions with their value spans, the routines with their
// headings and bodies, and where the main block begins.
//
// Positions are 1-based byte indexes into the text handed over; an end position
// is exclusive (just past the last byte). Whatever bytes it is given, the parser
// reads only inside the text, always moves forward and caps every nesting, so a
// bad text ends in an EPascalSyntaxError and never in a hang.
//
// The text is what the script author wrote, before Inno Setup's preprocessor
// ran over it: its directive lines and inline expressions are read here the
// way the preprocessor leaves the text for the compiler.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "PlatformErrors.h"

namespace kiln {

// A text the parser cannot read. The message names what was expected, what was
// found and where; Position is that place (1-based).
class EPascalSyntaxError : public EPlatformError {
 public:
  EPascalSyntaxError(const std::string& message, int32_t position)
      : EPlatformError(message), Position(position) {}
  const char* ClassName() const override { return "EPascalSyntaxError"; }

  int32_t Position;
};

enum class TPascalAtomKind {
  EndOfText,   // no token left; StartPos = EndPos = length + 1, empty text
  Identifier,  // keywords included
  Number,
  String,      // a quoted literal or one character code (#13, #$0D)
  Symbol,
  // A preprocessor inline expression ({#Name}, {#Func("x")}), alone or run
  // together with identifier characters ({#Prefix}Page). The preprocessor
  // puts a value or a name in its place.
  Inline,
};

// One token (the parser's atom).
struct TPascalAtom {
  TPascalAtomKind Kind = TPascalAtomKind::EndOfText;
  int32_t StartPos = 0;
  int32_t EndPos = 0;
  std::string Text;
};

// Splits a text into tokens. Blanks, tabs, CR, LF and comments ({ }, (* *), //
// to the line end) separate tokens. A line of more than two bytes that ends in
// a blank and "\" goes on in the next line, whose leading blanks are dropped:
// the preprocessor joins the two, so the "\", the line end and those blanks
// separate tokens, and a string literal or a // comment runs on across them.
// Compiler directives ({$...}) are brace comments; of a {$IFDEF} ... {$ELSE}
// ... {$ENDIF} only the first branch is read. A line whose first non-blank byte is a "#" that does not begin a
// character code is a preprocessor directive and separates tokens too. Of a
// preprocessor conditional (#if, #ifdef, #ifndef, #ifexist, #ifnexist ...
// #endif) only the first branch is read as well: the #elif and #else branches
// are skipped whole, since each branch holds its own version of the same text.
// A #sub ... #endsub body is skipped: it is emitted where it is called, not
// where it stands.
class TPascalScanner {
 public:
  // The text must outlive the scanner.
  explicit TPascalScanner(std::string_view source);

  // The token that begins at the first byte at or after Pos that is no
  // separator. A Pos below 1 reads from the start, one beyond the text gives
  // the end of text. Raises EPascalSyntaxError on an unterminated comment or
  // string and on a byte that begins no token.
  TPascalAtom ReadAtom(int32_t pos) const;

  // Pos, or, when Pos lies inside a preprocessor conditional or #sub body,
  // or inside a compiler conditional ({$IFDEF} ... {$ENDIF}), the place just
  // behind the directive that closes the outermost one: the end of the line
  // (before its line end) of an #endif or #endsub, or just past the "}" of an
  // {$ENDIF}. That is the first place behind Pos where text stands whatever
  // the conditions are. Raises nothing.
  int32_t PositionOutsideConditionals(int32_t pos) const;

 private:
  enum class TPieceKind { Other, PreprocessorLine, CompilerDirective };

  size_t PieceEnd(size_t index, bool branches, TPieceKind& kind) const;
  int ConditionalChange(size_t index, TPieceKind kind) const;
  bool IsSpliceAt(size_t index) const;
  size_t SpliceEnd(size_t index) const;
  bool ContinuesLine(size_t lineStart) const;
  size_t LogicalLineEnd(size_t index) const;
  size_t StringEnd(size_t index) const;
  size_t SkipSeparators(size_t index) const;
  bool IsPreprocessorLine(size_t hashIndex) const;
  std::string_view DirectiveName(size_t hashIndex) const;
  size_t SkipDirective(size_t hashIndex) const;
  size_t SkipToClosingDirective(size_t lineStart, bool sub) const;
  std::string_view LineDirective(size_t lineStart, size_t& lineEnd) const;
  size_t InlineEnd(size_t index) const;
  size_t ScanWord(size_t index, bool& hasInline) const;
  size_t ScanBraceComment(size_t index) const;
  std::string_view CompilerDirectiveName(size_t braceIndex) const;
  size_t SkipCompilerDirective(size_t braceIndex) const;
  size_t ScanNumber(size_t index) const;
  size_t ScanString(size_t index) const;
  size_t ScanCharCode(size_t index) const;
  size_t ScanSymbol(size_t index) const;

  std::string_view Src;
};

// One constant definition: StartPos at its name, EndPos just past its semicolon,
// the value expression from its first to its last token.
struct TPascalConstDefinition {
  int32_t StartPos = 0;
  int32_t EndPos = 0;
  int32_t ValueStart = 0;
  int32_t ValueEnd = 0;
};

struct TPascalConstSection {
  std::vector<TPascalConstDefinition> Definitions;
};

// One routine: StartPos at its procedure or function keyword; EndPos just past
// the end of its body, or, without a body, just past the semicolon of its last
// directive; HeadStartPos at its name.
struct TPascalRoutine {
  int32_t StartPos = 0;
  int32_t EndPos = 0;
  int32_t HeadStartPos = 0;
  bool HasResultType = false;
  // Local declarations or a body follow the heading (false for forward and
  // external declarations).
  bool HasPartsAfterHead = false;
};

// The top level of a program, each list in text order.
struct TPascalProgramTree {
  std::vector<TPascalConstSection> ConstSections;
  std::vector<TPascalRoutine> Routines;
  // The main block's begin, or the "end" of a bare "end." that closes a
  // program without a main block: where a first routine goes.
  int32_t MainBlockStart = 0;
};

// Reads the whole text as a program; raises EPascalSyntaxError when it is none.
TPascalProgramTree ParsePascalProgram(std::string_view source);

// One parse of one text: holds its own copy of the text, builds the tree once
// and reads single tokens at positions.
class TPascalScriptParser {
 public:
  explicit TPascalScriptParser(std::string source);
  TPascalScriptParser(const TPascalScriptParser&) = delete;
  TPascalScriptParser& operator=(const TPascalScriptParser&) = delete;

  // The tree of the whole text, built on the first call. A syntax error is
  // kept and raised again by every call.
  const TPascalProgramTree& BuildTree();
  // The token at Pos (see TPascalScanner::ReadAtom).
  TPascalAtom ReadAtomAt(int32_t pos) const;

 private:
  std::string Source;
  TPascalScanner Scanner;
  bool TreeBuilt = false;
  TPascalProgramTree Tree;
  std::optional<EPascalSyntaxError> Error;
};

}  // namespace kiln
