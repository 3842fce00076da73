#include "PascalScriptParser.h"

#include <algorithm>
#include <array>
#include <limits>

#include "RtlStrings.h"

namespace kiln {

namespace {

// Deeper nesting of brackets, blocks, records or routines is refused: no real
// script comes near it, and it keeps the parser's memory and stack bounded.
constexpr int kMaxNestingDepth = 128;
// How much of a found token an error message quotes.
constexpr size_t kMaxQuotedBytes = 32;

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsIdentChar(char c) { return IsLetter(c) || IsDigit(c); }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

int32_t ToPos(size_t index) { return static_cast<int32_t>(index + 1); }

// A byte as the message shows it: printable ASCII as itself, anything else as
// its character code.
std::string ShowByte(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  if (u >= 0x20 && u < 0x7F) return std::string(1, c);
  return "#" + IntToStr(u);
}

std::string Quote(std::string_view text) {
  std::string shown;
  for (size_t i = 0; i < text.size() && i < kMaxQuotedBytes; ++i) shown += ShowByte(text[i]);
  if (text.size() > kMaxQuotedBytes) shown += "...";
  return "\"" + shown + "\"";
}

[[noreturn]] void RaiseSyntaxError(int32_t position, const std::string& what) {
  throw EPascalSyntaxError("Syntax error at position " + IntToStr(position) + ": " + what, position);
}

[[noreturn]] void RaiseExpected(int32_t position, const std::string& expected, const std::string& found) {
  RaiseSyntaxError(position, expected + " expected, but " + found + " found");
}

// The words Pascal Script reserves: they cannot name a declaration, and a
// section ends at the first one. Every other word (File, String, Result,
// stdcall, ...) is an identifier. Sorted, lower case.
constexpr std::array<std::string_view, 63> kReservedWords = {
    "and",       "array",     "as",        "begin",     "case",      "chr",       "class",
    "const",     "constructor", "destructor", "div",     "do",        "downto",    "else",
    "end",       "except",    "exit",      "export",    "external",  "finally",   "for",
    "forward",   "function",  "goto",      "if",        "implementation", "in",   "inherited",
    "interface", "is",        "label",     "mod",       "nil",       "not",       "of",
    "or",        "ord",       "out",       "override",  "private",   "procedure", "program",
    "property",  "protected", "public",    "published", "record",    "repeat",    "set",
    "shl",       "shr",       "then",      "to",        "try",       "type",      "unit",
    "until",     "uses",      "var",       "virtual",   "while",     "with",      "xor",
};

// Routine directives; forward and external mean the routine has no body.
constexpr std::array<std::string_view, 9> kDirectives = {
    "cdecl", "export", "external", "forward", "overload", "pascal", "register", "safecall", "stdcall",
};

// Calling conventions, which may also follow a procedural type.
constexpr std::array<std::string_view, 5> kCallingConventions = {
    "cdecl", "pascal", "register", "safecall", "stdcall",
};

static_assert(std::is_sorted(kReservedWords.begin(), kReservedWords.end()));
static_assert(std::is_sorted(kDirectives.begin(), kDirectives.end()));
static_assert(std::is_sorted(kCallingConventions.begin(), kCallingConventions.end()));

bool InSorted(std::string_view lower, const std::string_view* first, const std::string_view* last) {
  return std::binary_search(first, last, lower);
}

// An inline expression longer than this is not read as one. No real script
// comes near it, and it keeps the scan linear on lines full of "{#".
constexpr size_t kMaxInlineBytes = 1024;

bool IsConditionalStart(std::string_view name) {
  for (std::string_view word : {"if", "ifdef", "ifndef", "ifexist", "ifnexist"})
    if (SameTextAscii(name, word)) return true;
  return false;
}

bool IsCompilerConditionalStart(std::string_view name) {
  for (std::string_view word : {"if", "ifdef", "ifndef", "ifopt"})
    if (SameTextAscii(name, word)) return true;
  return false;
}

bool IsCompilerConditionalEnd(std::string_view name) {
  return SameTextAscii(name, "endif") || SameTextAscii(name, "ifend");
}

}  // namespace

// ---------------------------------------------------------------- scanner

TPascalScanner::TPascalScanner(std::string_view source) : Src(source) {
  if (Src.size() >= static_cast<size_t>(std::numeric_limits<int32_t>::max()))
    RaiseSyntaxError(1, "a text of less than 2 GiB expected, but a longer one found");
}

TPascalAtom TPascalScanner::ReadAtom(int32_t pos) const {
  size_t start = pos < 1 ? 0 : std::min(static_cast<size_t>(pos - 1), Src.size());
  start = SkipSeparators(start);
  TPascalAtom atom;
  atom.StartPos = ToPos(start);
  if (start >= Src.size()) {
    atom.EndPos = atom.StartPos;
    return atom;
  }
  char c = Src[start];
  size_t end;
  if (IsLetter(c) || c == '{') {  // a "{" here begins an inline expression
    bool hasInline = false;
    end = ScanWord(start, hasInline);
    atom.Kind = hasInline ? TPascalAtomKind::Inline : TPascalAtomKind::Identifier;
  } else if (IsDigit(c) || c == '$') {
    end = ScanNumber(start);
    atom.Kind = TPascalAtomKind::Number;
  } else if (c == '\'') {
    end = ScanString(start);
    atom.Kind = TPascalAtomKind::String;
  } else if (c == '#') {
    end = ScanCharCode(start);
    atom.Kind = TPascalAtomKind::String;
  } else {
    end = ScanSymbol(start);
    atom.Kind = TPascalAtomKind::Symbol;
  }
  atom.EndPos = ToPos(end);
  atom.Text = std::string(Src.substr(start, end - start));
  return atom;
}

size_t TPascalScanner::SkipSeparators(size_t i) const {
  const size_t n = Src.size();
  while (i < n) {
    char c = Src[i];
    char next = i + 1 < n ? Src[i + 1] : '\0';
    if (IsBlank(c) || IsLineEnd(c)) {
      ++i;
    } else if (c == '{' && next == '$') {
      i = SkipCompilerDirective(i);
    } else if (c == '{' && next != '#') {
      i = ScanBraceComment(i);
    } else if (c == '(' && next == '*') {
      size_t close = Src.find("*)", i + 2);
      if (close == std::string_view::npos)
        RaiseExpected(ToPos(i), "\"*)\" closing the comment", "end of text");
      i = close + 2;
    } else if (c == '/' && next == '/') {
      i = LogicalLineEnd(i);
    } else if (c == '#' && IsPreprocessorLine(i)) {
      i = SkipDirective(i);
    } else if (c == '\\' && IsSpliceAt(i)) {
      i = SpliceEnd(i);
    } else {
      break;
    }
  }
  return i;
}

// "{" ... "}"; an inline expression inside it is replaced before the compiler
// reads the comment, so a "}" of the expression does not close it.
size_t TPascalScanner::ScanBraceComment(size_t i) const {
  size_t j = i + 1;
  while (true) {
    size_t k = Src.find_first_of("{}", j);
    if (k == std::string_view::npos) RaiseExpected(ToPos(i), "\"}\" closing the comment", "end of text");
    if (Src[k] == '}') return k + 1;
    size_t inlineEnd = k + 1 < Src.size() && Src[k + 1] == '#' ? InlineEnd(k) : std::string_view::npos;
    j = inlineEnd != std::string_view::npos ? inlineEnd : k + 1;
  }
}

// The word after "{$" ("IFDEF", "ELSE", ...).
std::string_view TPascalScanner::CompilerDirectiveName(size_t braceIndex) const {
  size_t k = braceIndex + 2;
  while (k < Src.size() && IsLetter(Src[k])) ++k;
  return Src.substr(braceIndex + 2, k - braceIndex - 2);
}

// A compiler directive is a comment; at {$ELSE} and {$ELSEIF} the compiler
// also passes over the rest of the conditional, through its {$ENDIF}. In the
// text it passes over, directives inside string literals and comments are
// text, and only the conditionals' nesting counts.
size_t TPascalScanner::SkipCompilerDirective(size_t i) const {
  size_t end = ScanBraceComment(i);
  std::string_view name = CompilerDirectiveName(i);
  if (!SameTextAscii(name, "else") && !SameTextAscii(name, "elseif")) return end;
  size_t depth = 0;
  while (end < Src.size()) {
    const size_t start = end;
    TPieceKind kind;
    end = PieceEnd(start, false, kind);
    if (kind != TPieceKind::CompilerDirective) continue;
    name = CompilerDirectiveName(start);
    if (IsCompilerConditionalStart(name)) {
      ++depth;
    } else if (IsCompilerConditionalEnd(name)) {
      if (depth == 0) return end;
      --depth;
    }
  }
  return Src.size();
}

// The end of the piece of text that begins at I, for walks over the text's
// conditionals: a comment, a compiler directive, a string literal, a
// preprocessor line or a line continuation is one piece, any other byte is
// one. With Branches, a directive that skips a branch (#elif, #else, #sub,
// {$ELSE}) runs through the end of what it skips; a string literal that does
// not close ends with its line.
size_t TPascalScanner::PieceEnd(size_t i, bool branches, TPieceKind& kind) const {
  const size_t n = Src.size();
  const char c = Src[i];
  const char next = i + 1 < n ? Src[i + 1] : '\0';
  kind = TPieceKind::Other;
  if (c == '{' && next == '$') {
    kind = TPieceKind::CompilerDirective;
    return branches ? SkipCompilerDirective(i) : ScanBraceComment(i);
  }
  if (c == '{') return ScanBraceComment(i);
  if (c == '(' && next == '*') {
    const size_t close = Src.find("*)", i + 2);
    return close == std::string_view::npos ? n : close + 2;
  }
  if (c == '/' && next == '/') return LogicalLineEnd(i);
  if (c == '\'') {
    const size_t end = StringEnd(i);
    return end != std::string_view::npos ? end : LogicalLineEnd(i);
  }
  if (c == '#' && IsPreprocessorLine(i)) {
    kind = TPieceKind::PreprocessorLine;
    return branches ? SkipDirective(i) : LogicalLineEnd(i);
  }
  if (c == '\\' && IsSpliceAt(i)) return SpliceEnd(i);
  return i + 1;
}

// A blank and "\\" ending a line of more than two bytes: the preprocessor
// joins the next line to this one, without its leading blanks.
bool TPascalScanner::IsSpliceAt(size_t i) const {
  const size_t n = Src.size();
  if (Src[i] != '\\' || i == 0 || !IsBlank(Src[i - 1]) || (i + 1 < n && !IsLineEnd(Src[i + 1]))) return false;
  size_t lineStart = i;
  while (lineStart > 0 && !IsLineEnd(Src[lineStart - 1]) && i - lineStart < 2) --lineStart;
  return i - lineStart >= 2;
}

// Just past the "\\" at I, its line end and the next line's leading blanks.
size_t TPascalScanner::SpliceEnd(size_t i) const {
  const size_t n = Src.size();
  size_t j = i + 1;
  if (j < n && Src[j] == '\r') ++j;
  if (j < n && Src[j] == '\n' && (j == i + 1 || Src[j - 1] == '\r')) ++j;
  while (j < n && IsBlank(Src[j])) ++j;
  return j;
}

// Whether the line that begins at LineStart is joined to the line before it.
bool TPascalScanner::ContinuesLine(size_t lineStart) const {
  if (lineStart == 0 || !IsLineEnd(Src[lineStart - 1])) return false;
  size_t k = lineStart - 1;
  if (Src[k] == '\n' && k > 0 && Src[k - 1] == '\r') --k;
  return k > 0 && IsSpliceAt(k - 1);
}

// The index of the line end that ends the line holding I, lines that the
// preprocessor joins counted as one; the text's end when none follows.
size_t TPascalScanner::LogicalLineEnd(size_t i) const {
  const size_t n = Src.size();
  while (i < n) {
    if (Src[i] == '\\' && IsSpliceAt(i)) {
      i = SpliceEnd(i);
    } else if (IsLineEnd(Src[i])) {
      break;
    } else {
      ++i;
    }
  }
  return i;
}

// A "#" that is the first non-blank byte of its line and is not followed by the
// digits of a character code.
bool TPascalScanner::IsPreprocessorLine(size_t hashIndex) const {
  if (hashIndex + 1 < Src.size() && (IsDigit(Src[hashIndex + 1]) || Src[hashIndex + 1] == '$'))
    return false;
  size_t k = hashIndex;
  while (k > 0 && IsBlank(Src[k - 1])) --k;
  return k == 0 || (IsLineEnd(Src[k - 1]) && !ContinuesLine(k));
}

// The word after the "#" of a directive line ("ifdef", "endif", ...).
std::string_view TPascalScanner::DirectiveName(size_t hashIndex) const {
  size_t j = hashIndex + 1;
  while (j < Src.size() && IsBlank(Src[j])) ++j;
  size_t k = j;
  while (k < Src.size() && IsLetter(Src[k])) ++k;
  return Src.substr(j, k - j);
}

// Skips the directive line at HashIndex; at #elif and #else also the rest of
// the conditional, at #sub its body. Returns the index of the line end that
// follows.
size_t TPascalScanner::SkipDirective(size_t hashIndex) const {
  const size_t lineEnd = LogicalLineEnd(hashIndex);
  std::string_view name = DirectiveName(hashIndex);
  if (SameTextAscii(name, "else") || SameTextAscii(name, "elif")) return SkipToClosingDirective(lineEnd, false);
  if (SameTextAscii(name, "sub")) return SkipToClosingDirective(lineEnd, true);
  return lineEnd;
}

// From the line end at From, the lines up to the #endif (or #endsub) that
// closes the conditional (or #sub) being skipped, nested ones counted. Returns
// the index of that line's line end, or the text's end when none closes it.
size_t TPascalScanner::SkipToClosingDirective(size_t from, bool sub) const {
  const size_t n = Src.size();
  size_t depth = 0;
  size_t i = from;
  while (i < n) {
    while (i < n && IsLineEnd(Src[i])) ++i;
    size_t lineEnd;
    std::string_view name = LineDirective(i, lineEnd);
    if (sub ? SameTextAscii(name, "sub") : IsConditionalStart(name)) {
      ++depth;
    } else if (SameTextAscii(name, sub ? "endsub" : "endif")) {
      if (depth == 0) return lineEnd;
      --depth;
    }
    i = lineEnd;
  }
  return n;
}

// The line that begins at LineStart: the index of its line end (or the
// text's end) in LineEnd, and the directive's name when it is a directive
// line, else an empty text.
std::string_view TPascalScanner::LineDirective(size_t lineStart, size_t& lineEnd) const {
  const size_t n = Src.size();
  size_t hash = lineStart;
  while (hash < n && IsBlank(Src[hash])) ++hash;
  lineEnd = LogicalLineEnd(hash);
  if (hash < n && Src[hash] == '#' && IsPreprocessorLine(hash)) return DirectiveName(hash);
  return {};
}

int32_t TPascalScanner::PositionOutsideConditionals(int32_t pos) const {
  const size_t n = Src.size();
  const size_t at = pos < 1 ? 0 : std::min(static_cast<size_t>(pos - 1), n);
  size_t depth = 0;
  try {
    for (size_t i = 0; i < n;) {
      if (depth == 0 && i >= at) return pos;
      TPieceKind kind;
      const size_t end = PieceEnd(i, true, kind);
      const int change = ConditionalChange(i, kind);
      if (change > 0) ++depth;
      if (change < 0 && depth > 0) --depth;
      // Closed behind Pos, or Pos lies in a branch or #sub body skipped whole.
      if (depth == 0 && end > at && (change < 0 || (i < at && kind != TPieceKind::Other))) return ToPos(end);
      i = end;
    }
  } catch (const EPascalSyntaxError&) {
    // A comment that never closes: no conditional closes behind Pos either.
  }
  return pos;
}

// +1 for a directive that opens a conditional, -1 for one that closes it
// (#elif and #else, {$ELSE} and {$ELSEIF} run through its end), else 0.
int TPascalScanner::ConditionalChange(size_t i, TPieceKind kind) const {
  if (kind == TPieceKind::PreprocessorLine) {
    const std::string_view name = DirectiveName(i);
    if (IsConditionalStart(name)) return 1;
    if (SameTextAscii(name, "endif") || SameTextAscii(name, "else") || SameTextAscii(name, "elif")) return -1;
  } else if (kind == TPieceKind::CompilerDirective) {
    const std::string_view name = CompilerDirectiveName(i);
    if (IsCompilerConditionalStart(name)) return 1;
    if (IsCompilerConditionalEnd(name) || SameTextAscii(name, "else") || SameTextAscii(name, "elseif")) return -1;
  }
  return 0;
}

// Index just past the "}" that closes the inline expression whose "{#" is at
// Index; the expression's strings, in either quote, are read whole. npos when
// it does not close on its line.
size_t TPascalScanner::InlineEnd(size_t i) const {
  const size_t n = std::min(Src.size(), i + kMaxInlineBytes);
  size_t j = i + 2;
  while (j < n && !IsLineEnd(Src[j])) {
    char c = Src[j];
    if (c == '\\' && IsSpliceAt(j)) {
      j = SpliceEnd(j);
      continue;
    }
    if (c == '}') return j + 1;
    if (c == '"' || c == '\'') {
      size_t close = j + 1;
      while (close < n && Src[close] != c && !IsLineEnd(Src[close])) ++close;
      if (close >= n || Src[close] != c) return std::string_view::npos;
      j = close;
    }
    ++j;
  }
  return std::string_view::npos;
}

// An identifier, an inline expression, or both run together: letters, digits,
// "_" and whole inline expressions, beginning with a letter, "_" or "{#".
size_t TPascalScanner::ScanWord(size_t i, bool& hasInline) const {
  const size_t n = Src.size();
  size_t j = i;
  while (j < n) {
    if (IsIdentChar(Src[j]) && (j > i || IsLetter(Src[j]))) {
      ++j;
    } else if (Src[j] == '{' && j + 1 < n && Src[j + 1] == '#') {
      size_t end = InlineEnd(j);
      if (end == std::string_view::npos)
        RaiseExpected(ToPos(j), "\"}\" closing the inline expression", "a line end");
      j = end;
      hasInline = true;
    } else {
      break;
    }
  }
  return j;
}

// Decimal digits with an optional fraction and exponent, or "$" and hex digits.
size_t TPascalScanner::ScanNumber(size_t i) const {
  const size_t n = Src.size();
  if (Src[i] == '$') {
    size_t j = i + 1;
    while (j < n && IsHexDigit(Src[j])) ++j;
    if (j == i + 1)
      RaiseExpected(ToPos(j), "hex digits after \"$\"", j < n ? Quote(Src.substr(j, 1)) : "end of text");
    return j;
  }
  size_t j = i;
  while (j < n && IsDigit(Src[j])) ++j;
  // "1..2" is a range, so a dot is a fraction only when a digit follows.
  if (j + 1 < n && Src[j] == '.' && IsDigit(Src[j + 1])) {
    j += 2;
    while (j < n && IsDigit(Src[j])) ++j;
  }
  if (j < n && (Src[j] == 'e' || Src[j] == 'E')) {
    size_t k = j + 1;
    if (k < n && (Src[k] == '+' || Src[k] == '-')) ++k;
    if (k < n && IsDigit(Src[k])) {
      j = k;
      while (j < n && IsDigit(Src[j])) ++j;
    }
  }
  return j;
}

// A quoted literal on one line (lines that the preprocessor joins count as
// one); two quotes in a row stand for one. An inline expression inside it is
// replaced first, so its quotes do not end the literal.
size_t TPascalScanner::ScanString(size_t i) const {
  const size_t end = StringEnd(i);
  if (end != std::string_view::npos) return end;
  const size_t lineEnd = LogicalLineEnd(i);
  RaiseExpected(ToPos(i), "\"'\" closing the string", lineEnd >= Src.size() ? "end of text" : "a line end");
}

// Just past the quote that closes the literal at I; npos when it does not close.
size_t TPascalScanner::StringEnd(size_t i) const {
  const size_t n = Src.size();
  size_t j = i + 1;
  while (true) {
    if (j + 1 < n && Src[j] == '{' && Src[j + 1] == '#') {
      size_t end = InlineEnd(j);
      if (end != std::string_view::npos) {
        j = end;
        continue;
      }
    }
    if (j >= n || IsLineEnd(Src[j])) return std::string_view::npos;
    if (Src[j] == '\\' && IsSpliceAt(j)) {
      j = SpliceEnd(j);
      continue;
    }
    if (Src[j] == '\'') {
      if (j + 1 < n && Src[j + 1] == '\'') {
        j += 2;
        continue;
      }
      return j + 1;
    }
    ++j;
  }
}

// "#" and a decimal number, or "#$" and a hex number.
size_t TPascalScanner::ScanCharCode(size_t i) const {
  const size_t n = Src.size();
  size_t j = i + 1;
  bool hex = j < n && Src[j] == '$';
  if (hex) ++j;
  size_t digitsStart = j;
  while (j < n && (hex ? IsHexDigit(Src[j]) : IsDigit(Src[j]))) ++j;
  if (j == digitsStart)
    RaiseExpected(ToPos(j), hex ? "hex digits after \"#$\"" : "digits after \"#\"",
                  j < n ? Quote(Src.substr(j, 1)) : "end of text");
  return j;
}

size_t TPascalScanner::ScanSymbol(size_t i) const {
  static constexpr std::array<std::string_view, 5> kPairs = {":=", "..", "<=", ">=", "<>"};
  static constexpr std::string_view kSingles = "+-*/=<>[].,():;^@";
  std::string_view rest = Src.substr(i);
  for (std::string_view pair : kPairs)
    if (rest.starts_with(pair)) return i + 2;
  if (kSingles.find(Src[i]) != std::string_view::npos) return i + 1;
  RaiseExpected(ToPos(i), "a token", "the character " + Quote(Src.substr(i, 1)));
}

// ---------------------------------------------------------------- parser

namespace {

// Recursive descent over the token stream, one token of look-ahead in Cur.
// Every loop either consumes a token or stops, and the end of text stops all of
// them, so the parse ends on every input.
class TProgramReader {
 public:
  explicit TProgramReader(std::string_view source) : Scanner(source) { Cur = Scanner.ReadAtom(1); }

  TPascalProgramTree ReadProgram() {
    ExpectWord("program");
    Next();
    ExpectName("the program's name");
    Next();
    ExpectSymbol(";");
    Next();
    while (!IsWord("begin")) {
      if (IsWord("uses")) {
        ReadUses();
      } else if (IsWord("const")) {
        Tree.ConstSections.push_back(ReadConstSection());
      } else if (IsWord("var") || IsWord("type")) {
        ReadDeclarationSection();
      } else if (IsWord("label")) {
        ReadLabelSection();
      } else if (IsWord("procedure") || IsWord("function")) {
        Tree.Routines.push_back(ReadRoutine(1));
      } else if (IsWord("end") && IsFinalDotNext()) {
        // A script without a main block may close with a bare "end.": it ends
        // the program as a main block's "end." does, and a first routine goes
        // before it.
        Tree.MainBlockStart = Cur.StartPos;
        return std::move(Tree);
      } else {
        RaiseExpected(Cur.StartPos, "\"begin\"", Found());
      }
    }
    Tree.MainBlockStart = Cur.StartPos;
    ReadBlock();
    ExpectSymbol(".");
    // Whatever follows the final "end." is not part of the program.
    return std::move(Tree);
  }

 private:
  void Next() { Cur = Scanner.ReadAtom(Cur.EndPos); }
  TPascalAtom Peek() const { return Scanner.ReadAtom(Cur.EndPos); }

  bool AtEnd() const { return Cur.Kind == TPascalAtomKind::EndOfText; }
  bool IsFinalDotNext() const {
    const TPascalAtom next = Peek();
    return next.Kind == TPascalAtomKind::Symbol && next.Text == ".";
  }
  bool IsSymbol(std::string_view symbol) const {
    return Cur.Kind == TPascalAtomKind::Symbol && Cur.Text == symbol;
  }
  bool IsWord(std::string_view lowerWord) const {
    return Cur.Kind == TPascalAtomKind::Identifier && SameTextAscii(Cur.Text, lowerWord);
  }
  bool IsOneOf(const std::string_view* first, const std::string_view* last) const {
    return Cur.Kind == TPascalAtomKind::Identifier && InSorted(LowerCase(Cur.Text), first, last);
  }
  bool IsReserved() const {
    return IsOneOf(kReservedWords.data(), kReservedWords.data() + kReservedWords.size());
  }
  bool IsDirective() const { return IsOneOf(kDirectives.data(), kDirectives.data() + kDirectives.size()); }
  bool IsCallingConvention() const {
    return IsOneOf(kCallingConventions.data(), kCallingConventions.data() + kCallingConventions.size());
  }
  // An identifier that may name a declaration, or an inline expression that
  // the preprocessor turns into one.
  bool IsName() const {
    return (Cur.Kind == TPascalAtomKind::Identifier && !IsReserved()) || Cur.Kind == TPascalAtomKind::Inline;
  }

  std::string Found() const { return AtEnd() ? "end of text" : Quote(Cur.Text); }

  void ExpectSymbol(std::string_view symbol) const {
    if (!IsSymbol(symbol)) RaiseExpected(Cur.StartPos, Quote(symbol), Found());
  }
  void ExpectWord(std::string_view lowerWord) const {
    if (!IsWord(lowerWord)) RaiseExpected(Cur.StartPos, Quote(lowerWord), Found());
  }
  void ExpectName(const std::string& what) const {
    if (!IsName()) RaiseExpected(Cur.StartPos, what, Found());
  }
  void CheckDepth(size_t depth) const {
    if (depth > static_cast<size_t>(kMaxNestingDepth))
      RaiseSyntaxError(Cur.StartPos, "at most " + IntToStr(kMaxNestingDepth) +
                                         " nested levels expected, but a deeper one found");
  }

  // uses Name {, Name} ;
  void ReadUses() {
    Next();
    while (true) {
      ExpectName("a unit name");
      Next();
      if (!IsSymbol(",")) break;
      Next();
    }
    ExpectSymbol(";");
    Next();
  }

  // const { Name [: Type] = Value ; } with stray semicolons between them.
  TPascalConstSection ReadConstSection() {
    TPascalConstSection section;
    Next();
    while (true) {
      if (IsSymbol(";")) {
        Next();
        continue;
      }
      if (!IsName()) break;
      TPascalConstDefinition definition;
      definition.StartPos = Cur.StartPos;
      Next();
      if (IsSymbol(":")) {
        Next();
        ReadTokensUntil("=", true);
      }
      ExpectSymbol("=");
      Next();
      definition.ValueStart = Cur.StartPos;
      definition.ValueEnd = ReadTokensUntil(";", false);
      definition.EndPos = Cur.EndPos;
      Next();
      section.Definitions.push_back(definition);
    }
    if (section.Definitions.empty()) RaiseExpected(Cur.StartPos, "a constant's name", Found());
    return section;
  }

  // label Name {, Name} ;  (a label is an identifier or a digit string)
  void ReadLabelSection() {
    Next();
    while (true) {
      if (!IsName() && Cur.Kind != TPascalAtomKind::Number) RaiseExpected(Cur.StartPos, "a label", Found());
      Next();
      if (!IsSymbol(",")) break;
      Next();
    }
    ExpectSymbol(";");
    Next();
  }

  // var { Name {, Name} : Type ; }  or  type { Name = Type ; }; a procedural
  // type may carry a calling convention ("procedure(X: Integer); stdcall;").
  void ReadDeclarationSection() {
    bool isVar = IsWord("var");
    Next();
    ExpectName(isVar ? "a variable's name" : "a type's name");
    while (IsName()) {
      Next();
      if (isVar) {
        while (IsSymbol(",")) {
          Next();
          ExpectName("a variable's name");
          Next();
        }
      }
      ExpectSymbol(isVar ? ":" : "=");
      Next();
      ReadTokensUntil(";", true);
      Next();
      // A calling convention, not a name: a declaration's name is followed by
      // ":", "," or "=".
      while (IsCallingConvention() && Peek().Text == ";") {
        Next();
        Next();
      }
    }
  }

  // The tokens of a type, a value or a directive, from Cur up to Terminator at
  // the outermost level; brackets, and in types record ... end, are read to
  // their close. At least one token. Leaves Cur on Terminator and returns the
  // end of the last token before it. An empty Terminator reads the one
  // bracketed group that begins at Cur and leaves Cur behind it.
  int32_t ReadTokensUntil(std::string_view terminator, bool inType) {
    std::string closers;  // the closing tokens still owed, innermost last ('e' for end)
    auto owed = [&]() -> std::string {
      if (closers.empty()) return Quote(terminator);
      return Quote(closers.back() == 'e' ? std::string("end") : std::string(1, closers.back()));
    };
    int32_t lastEnd = Cur.StartPos;
    bool readAny = false;
    while (true) {
      if (AtEnd()) RaiseExpected(Cur.StartPos, owed(), Found());
      if (closers.empty() && IsSymbol(terminator)) {
        if (!readAny) RaiseExpected(Cur.StartPos, inType ? "a type" : "an expression", Found());
        return lastEnd;
      }
      // Parameter lists in brackets hold var and const; a record or an
      // interface holds neither.
      bool closesRecord = inType && IsWord("end") && !closers.empty() && closers.back() == 'e';
      if ((closers.empty() || closers.back() == 'e') && !closesRecord && IsDeclarationWord(inType))
        RaiseExpected(Cur.StartPos, owed(), Found());
      if (IsSymbol("(") || IsSymbol("[") || (inType && (IsWord("record") || IsInterfaceType()))) {
        closers += IsSymbol("(") ? ')' : IsSymbol("[") ? ']' : 'e';
        CheckDepth(closers.size());
      } else if (IsSymbol(")") || IsSymbol("]") || (inType && IsWord("end"))) {
        char closer = IsSymbol(")") ? ')' : IsSymbol("]") ? ']' : 'e';
        if (closers.empty() || closers.back() != closer) RaiseExpected(Cur.StartPos, owed(), Found());
        closers.pop_back();
      }
      readAny = true;
      lastEnd = Cur.EndPos;
      Next();
      if (terminator.empty() && closers.empty()) return lastEnd;
    }
  }

  // interface [(Ancestor)] ['{GUID}'] methods end; "interface;" alone is
  // a forward declaration without an end.
  bool IsInterfaceType() const { return IsWord("interface") && Peek().Text != ";"; }

  // Words that begin a section, a routine or a block never stand in a type or
  // a value at the outermost level: meeting one means a semicolon is missing.
  // Types may hold procedural types ("procedure(X: Integer)").
  bool IsDeclarationWord(bool inType) const {
    return IsWord("begin") || IsWord("end") || IsWord("const") || IsWord("var") ||
           IsWord("type") || IsWord("uses") || IsWord("program") || IsWord("label") ||
           (!inType && (IsWord("procedure") || IsWord("function")));
  }

  TPascalRoutine ReadRoutine(size_t depth) {
    CheckDepth(depth);
    TPascalRoutine routine;
    routine.StartPos = Cur.StartPos;
    Next();
    ExpectName("the routine's name");
    routine.HeadStartPos = Cur.StartPos;
    Next();
    if (IsSymbol("(")) ReadParameters();
    if (IsSymbol(":")) {
      Next();
      ReadTokensUntil(";", false);
      routine.HasResultType = true;
    }
    ExpectSymbol(";");
    routine.EndPos = Cur.EndPos;
    Next();
    bool hasBody = true;
    while (IsDirective()) {
      if (IsWord("forward") || IsWord("external")) hasBody = false;
      Next();
      // An external directive may carry a library string and further words.
      if (!IsSymbol(";")) ReadTokensUntil(";", false);
      routine.EndPos = Cur.EndPos;
      Next();
    }
    if (!hasBody) return routine;
    while (!IsWord("begin")) {
      if (IsWord("const")) {
        ReadConstSection();
      } else if (IsWord("var") || IsWord("type")) {
        ReadDeclarationSection();
      } else if (IsWord("label")) {
        ReadLabelSection();
      } else if (IsWord("procedure") || IsWord("function")) {
        ReadRoutine(depth + 1);
      } else {
        RaiseExpected(Cur.StartPos, "\"begin\"", Found());
      }
    }
    routine.EndPos = ReadBlock();
    ExpectSymbol(";");
    Next();
    routine.HasPartsAfterHead = true;
    return routine;
  }

  // ( ... ) read to its matching close.
  void ReadParameters() { ReadTokensUntil("", true); }

  // begin ... end, in which begin, case and try each open a block that one end
  // closes. Returns the position just past the closing end; Cur is then the
  // token after it.
  int32_t ReadBlock() {
    size_t depth = 0;
    while (true) {
      if (AtEnd()) RaiseExpected(Cur.StartPos, "\"end\"", Found());
      if (IsWord("begin") || IsWord("case") || IsWord("try")) {
        ++depth;
        CheckDepth(depth);
      } else if (IsWord("end")) {
        --depth;
        if (depth == 0) {
          int32_t end = Cur.EndPos;
          Next();
          return end;
        }
      }
      Next();
    }
  }

  TPascalScanner Scanner;
  TPascalAtom Cur;
  TPascalProgramTree Tree;
};

}  // namespace

TPascalProgramTree ParsePascalProgram(std::string_view source) {
  return TProgramReader(source).ReadProgram();
}

// ---------------------------------------------------------------- one parse

TPascalScriptParser::TPascalScriptParser(std::string source)
    : Source(std::move(source)), Scanner(Source) {}

const TPascalProgramTree& TPascalScriptParser::BuildTree() {
  if (!TreeBuilt) {
    TreeBuilt = true;
    try {
      Tree = ParsePascalProgram(Source);
    } catch (const EPascalSyntaxError& error) {
      Error = error;
    }
  }
  if (Error) throw *Error;
  return Tree;
}

TPascalAtom TPascalScriptParser::ReadAtomAt(int32_t pos) const { return Scanner.ReadAtom(pos); }

}  // namespace kiln
