// The code editor on an arbitrary [Code] section (the input's first piece),
// wrapped as the script document wraps it, with the edits a Setsmith run
// makes, in an order and with names and values the input chooses: a
// constant's value set in place, a constant added behind another, a new
// update routine put where the editor places new routines, and such a routine
// written again. On a text that parses, each of these with a well-formed name
// and value gives a text that parses again, changes only the bytes its
// LastEdit names (the rest stays byte for byte) and reads back what it wrote.
// A value the input gives whole may break the text: the edit is then refused
// with a message, as the run refuses it.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "PascalCodeModifier.h"
#include "RtlStrings.h"

using namespace kiln;
using kiln::fuzz::TInputPieces;

namespace {

// A name of the piece's letters, digits and "_" behind Prefix, which keeps it
// from being a keyword.
std::string Identifier(const std::string& prefix, const std::string& piece) {
  std::string name = prefix;
  for (char c : piece)
    if (std::isalnum(static_cast<unsigned char>(c)) || c == '_') name += c;
  return name;
}

// The piece as a string literal of its printable bytes other than the apostrophe.
std::string Literal(const std::string& piece) {
  std::string text = "'";
  for (char c : piece)
    if (c >= 0x20 && c < 0x7F && c != '\'') text += c;
  return text + "'";
}

// The constants a run writes.
const char* const kRunConstants[] = {"AppName", "AppVer", "NoFullInstall", "NoUpdate", "UpdateFrom"};

// An update's routine as the run writes it.
std::string UpdateRoutine(const std::string& name, const std::string& version) {
  return "Function " + name + "() : boolean;\r\nbegin\r\n  if (CurrentVer = " + version +
         ") then Result := true;\r\nend;";
}

const RPascalFunction* FindRoutine(const TPascalCodeModifier& code, const std::string& name) {
  for (const RPascalFunction& routine : code.Functions)
    if (!routine.IsDeclaration && SameTextAscii(routine.Name, name)) return &routine;
  return nullptr;
}

bool HasConst(const TPascalCodeModifier& code, const std::string& name, const std::string& value) {
  for (const RPascalConst& c : code.Consts)
    if (c.Name == name && c.Value == value) return true;
  return false;
}

// The edit the editor says it made is the only change from Before, and it
// put Inserted there.
void ExpectOnlyTheEdit(const TPascalCodeModifier& code, const std::string& before, const std::string& inserted) {
  const RPascalEdit& edit = code.LastEdit;
  const size_t start = static_cast<size_t>(edit.Start - 1);
  const size_t removed = static_cast<size_t>(edit.Removed);
  if (edit.Start < 1 || start + removed > before.size() || static_cast<size_t>(edit.Inserted) != inserted.size())
    __builtin_trap();
  const std::string& text = code.FileString;
  if (text.size() != before.size() - removed + inserted.size() || text.compare(0, start, before, 0, start) != 0 ||
      text.compare(start, inserted.size(), inserted) != 0 ||
      text.compare(start + inserted.size(), std::string::npos, before, start + removed, std::string::npos) != 0)
    __builtin_trap();
}

// The tables describe the current text.
void ExpectTablesInTheText(const TPascalCodeModifier& code) {
  const int32_t end = code.Siz() + 1;
  for (const RPascalConst& c : code.Consts)
    if (c.ConstStart < 1 || c.ConstEnd > end || c.ValueStart < c.ConstStart || c.ValueEnd > c.ConstEnd ||
        code.ReadStr(c.NameStart, c.NameEnd - c.NameStart) != c.Name ||
        code.ReadStr(c.ValueStart, c.ValueEnd - c.ValueStart) != c.Value)
      __builtin_trap();
  for (const RPascalFunction& f : code.Functions)
    if (f.FunctionStart < 1 || f.FunctionEnd > end || f.NameStart < f.FunctionStart ||
        code.ReadStr(f.NameStart, f.NameEnd - f.NameStart) != f.Name)
      __builtin_trap();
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
  ExpectTablesInTheText(code);

  std::vector<std::string> routines;  // the update routines written so far
  for (int step = 0; step < 16 && !input.Empty(); ++step) {
    const uint32_t op = input.Choice(6);
    const std::string piece = input.Piece();
    const std::string before = code.FileString;
    switch (op) {
      case 0: {  // a constant's value, in place
        if (code.Consts.empty()) break;
        const size_t k = input.Choice(static_cast<uint32_t>(code.Consts.size()));
        const RPascalConst at = code.Consts[k];
        const std::string value = Literal(piece);
        if (!code.WriteConstValueAt(at, value)) __builtin_trap();
        ExpectOnlyTheEdit(code, before, value);
        if (k >= code.Consts.size() || code.Consts[k].Name != at.Name || code.Consts[k].Value != value)
          __builtin_trap();
        break;
      }
      case 1: {  // a constant added behind another one
        if (code.Consts.empty()) break;
        const RPascalConst at = code.Consts[input.Choice(static_cast<uint32_t>(code.Consts.size()))];
        const std::string name = Identifier("Kiln_", piece);
        const std::string value = Literal(input.Piece());
        if (!code.AddConstAfter(at.ConstEnd, name, value)) __builtin_trap();
        ExpectOnlyTheEdit(code, before, "\r\n  " + name + " = " + value + ";");
        if (!HasConst(code, name, value)) __builtin_trap();
        break;
      }
      case 2: {  // by name, as the script document asks for a constant
        const uint32_t pick = input.Choice(std::size(kRunConstants) + 1);
        const std::string name = pick < std::size(kRunConstants) ? kRunConstants[pick] : Identifier("Kiln_", piece);
        const std::string value = Literal(input.Piece());
        const bool none = code.Consts.empty();
        if (code.WriteCodeConstValue(name, value) == none) __builtin_trap();
        if (none ? code.FileString != before : code.ReadCodeConstValue(name) != value) __builtin_trap();
        break;
      }
      case 3: {  // a new update routine
        const std::string name = Identifier("CheckUpdate_", piece);
        if (FindRoutine(code, name) != nullptr) break;
        const int32_t pos = code.NewFunctionPosition();
        if (pos <= 0) break;
        const std::string routine = UpdateRoutine(name, Literal(input.Piece()));
        if (!code.InsertFunctionAt(pos, routine)) __builtin_trap();
        const std::string inserted = code.FileString.substr(static_cast<size_t>(pos - 1),
                                                            static_cast<size_t>(code.LastEdit.Inserted));
        if (code.LastEdit.Start != pos || code.LastEdit.Removed != 0 ||
            inserted.find(routine) == std::string::npos)
          __builtin_trap();
        ExpectOnlyTheEdit(code, before, inserted);
        if (FindRoutine(code, name) == nullptr) __builtin_trap();
        routines.push_back(name);
        break;
      }
      case 4: {  // an update routine written again
        if (routines.empty()) break;
        const std::string name = routines[input.Choice(static_cast<uint32_t>(routines.size()))];
        const RPascalFunction* found = FindRoutine(code, name);
        if (found == nullptr) __builtin_trap();
        const RPascalFunction at = *found;
        const int32_t end = code.FunctionTextEnd(at);
        const std::string routine = UpdateRoutine(name, Literal(piece));
        if (!code.ReplaceFunction(at, routine)) __builtin_trap();
        if (code.LastEdit.Start != at.FunctionStart || code.LastEdit.Removed != end - at.FunctionStart)
          __builtin_trap();
        ExpectOnlyTheEdit(code, before, routine);
        break;
      }
      default: {  // a value as the input gives it, which may break the text
        if (code.Consts.empty()) break;
        const RPascalConst at = code.Consts[input.Choice(static_cast<uint32_t>(code.Consts.size()))];
        if (code.WriteConstValueAt(at, piece)) break;
        // Refused: the edit stays and says why; the run stops here.
        if (code.ErrorMessage == "none" || !code.Consts.empty() || !code.Functions.empty()) __builtin_trap();
        ExpectOnlyTheEdit(code, before, piece);
        return 0;
      }
    }
    ExpectTablesInTheText(code);
  }
  return 0;
}
