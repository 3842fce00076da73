// The Pascal-script code editor on an arbitrary [Code] section: the parse,
// constant reads, and constant and routine writes with names and texts the
// input chooses. The section is the input's first piece, the edits follow.
#include <cstddef>
#include <cstdint>
#include <cctype>
#include <string>

#include "FuzzSupport.h"
#include "PascalCodeModifier.h"

using namespace kiln;
using kiln::fuzz::TInputPieces;

namespace {

// The piece as a Pascal identifier (its letters, digits and "_", not
// beginning with a digit), or empty.
std::string Identifier(const std::string& piece) {
  std::string name;
  for (char c : piece)
    if (std::isalnum(static_cast<unsigned char>(c)) || c == '_') name += c;
  if (!name.empty() && std::isdigit(static_cast<unsigned char>(name[0]))) name.insert(0, "_");
  return name;
}

// The piece as a string literal of its printable bytes other than the apostrophe.
std::string Literal(const std::string& piece) {
  std::string text = "'";
  for (char c : piece)
    if (c >= 0x20 && c < 0x7F && c != '\'') text += c;
  return text + "'";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TInputPieces input(data, size);
  TPascalCodeModifier code;
  code.FileString = "Program InnoScript;\r\n" + input.Piece() + "\r\nbegin end.";
  try {
    code.ReparseFile();
  } catch (const EPascalSyntaxError&) {
    return 0;  // the document turns this into its error message
  }

  for (int step = 0; step < 16 && !input.Empty(); ++step) {
    const uint32_t op = input.Choice(7);
    const std::string name = input.Piece();
    try {
      switch (op) {
        case 0: code.ReadCodeConstValue(name); break;
        case 1: code.WriteCodeConstValue(name, input.Piece()); break;
        case 6: {
          // A literal written to a constant reads back.
          const std::string constant = Identifier(name);
          const std::string value = Literal(input.Piece());
          if (!constant.empty() && code.WriteCodeConstValue(constant, value) &&
              code.ReadCodeConstValue(constant) != value)
            __builtin_trap();
          break;
        }
        case 2: code.GetFunctionIndex(name); break;
        case 3: {
          const int32_t count = static_cast<int32_t>(code.Functions.size());
          const int32_t index = static_cast<int32_t>(input.Choice(static_cast<uint32_t>(count) + 3)) - 1;
          code.WriteFunction(index, name);
          break;
        }
        case 4: code.WriteFunction(name, input.Piece()); break;
        default: code.GetPosForFirstFunction(); break;
      }
    } catch (const EPascalSyntaxError&) {
      // A text that no longer parses after an unguarded step; the run would end.
      return 0;
    }
    code.GetErrorLineFromPos();
    // The tables describe the current text.
    const int32_t end = code.Siz() + 1;
    for (const RPascalConst& c : code.Consts)
      if (c.ConstStart < 1 || c.ConstEnd > end || c.ValueStart < c.ConstStart || c.ValueEnd > c.ConstEnd)
        __builtin_trap();
    for (const RPascalFunction& f : code.Functions)
      if (f.FunctionStart < 1 || f.FunctionEnd > end || f.NameStart < f.FunctionStart) __builtin_trap();
  }
  return 0;
}
