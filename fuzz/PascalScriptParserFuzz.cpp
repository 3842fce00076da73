// The Pascal-script scanner and parser on arbitrary text: every token from
// the start to the end, tokens read at every position, and the program tree.
// A text that is no program may raise the parser's syntax error, nothing else.
#include <cstddef>
#include <cstdint>
#include <string>

#include "PascalScriptParser.h"

using namespace kiln;

namespace {

void ReadAllTokens(const TPascalScanner& scanner, int32_t length) {
  try {
    int32_t pos = 1;
    for (;;) {
      TPascalAtom atom = scanner.ReadAtom(pos);
      if (atom.Kind == TPascalAtomKind::EndOfText) break;
      // Every token lies inside the text and the scanner moves forward.
      if (atom.StartPos < pos || atom.EndPos <= atom.StartPos || atom.EndPos > length + 1) __builtin_trap();
      pos = atom.EndPos;
    }
  } catch (const EPascalSyntaxError& error) {
    if (error.Position < 1 || error.Position > length + 1) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const int32_t length = static_cast<int32_t>(text.size());
  TPascalScanner scanner(text);
  ReadAllTokens(scanner, length);
  for (int32_t pos = -1; pos <= length + 2; pos += 1 + length / 64) {
    try {
      scanner.ReadAtom(pos);
    } catch (const EPascalSyntaxError&) {
    }
    // A place outside the preprocessor's conditionals lies at or behind Pos,
    // inside the text.
    const int32_t outside = scanner.PositionOutsideConditionals(pos);
    if (outside != pos && (outside < pos || outside > length + 1)) __builtin_trap();
  }

  // The text as it is, and as a [Code] section wrapped into a program.
  for (const std::string& source : {text, "Program InnoScript;\r\n" + text + "\r\nbegin end."}) {
    TPascalScriptParser parser(source);
    try {
      const TPascalProgramTree& tree = parser.BuildTree();
      const int32_t end = static_cast<int32_t>(source.size()) + 1;
      for (const TPascalConstSection& section : tree.ConstSections)
        for (const TPascalConstDefinition& d : section.Definitions) {
          if (d.StartPos < 1 || d.EndPos > end || d.ValueStart < d.StartPos || d.ValueEnd > d.EndPos)
            __builtin_trap();
          parser.ReadAtomAt(d.StartPos);
        }
      for (const TPascalRoutine& r : tree.Routines) {
        if (r.StartPos < 1 || r.EndPos > end || r.HeadStartPos < r.StartPos || r.HeadStartPos > r.EndPos)
          __builtin_trap();
        parser.ReadAtomAt(r.HeadStartPos);
      }
    } catch (const EPascalSyntaxError&) {
      // A second call raises the kept error again.
      try {
        parser.BuildTree();
        __builtin_trap();
      } catch (const EPascalSyntaxError&) {
      }
    }
  }
  return 0;
}
