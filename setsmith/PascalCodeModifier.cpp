#include "PascalCodeModifier.h"

#include "RtlStrings.h"
#include "TranslManager.h"

namespace kiln {

namespace {
const std::string kCrLf = "\r\n";
}  // namespace

TPascalCodeModifier::TParseScope::TParseScope(TPascalCodeModifier& modifier) : Modifier(modifier) {
  if (Modifier.CodeToolsAreUnderControl) return;
  Modifier.ACodeTool = std::make_unique<TPascalScriptParser>(Modifier.FileString);
  Modifier.CodeToolsAreUnderControl = true;
  Opened = true;
}

TPascalCodeModifier::TParseScope::~TParseScope() {
  if (!Opened) return;
  Modifier.ACodeTool.reset();
  Modifier.CodeToolsAreUnderControl = false;
}

TPascalCodeModifier::TPascalCodeModifier() { MakNewFile(); }

TPascalCodeModifier::~TPascalCodeModifier() = default;

void TPascalCodeModifier::MakNewFile() {
  TTextFileInString::MakNewFile();
  ErrorMessage = "none";
  ACodeTool.reset();
  CodeToolsAreUnderControl = false;
  Consts.clear();
  Functions.clear();
}

// The parser reads programs only, so the root of a tree it gives is always a
// whole program: any other text is a syntax error and leaves here.
bool TPascalCodeModifier::ReparseFile() {
  TParseScope scope(*this);
  Consts.clear();
  Functions.clear();
  const TPascalProgramTree& tree = ACodeTool->BuildTree();
  for (const TPascalConstSection& section : tree.ConstSections) {
    for (const TPascalConstDefinition& definition : section.Definitions) {
      RPascalConst& entry = Consts.emplace_back();
      entry.ConstStart = definition.StartPos;
      entry.ConstEnd = definition.EndPos;
      const TPascalAtom name = ACodeTool->ReadAtomAt(definition.StartPos);
      entry.Name = name.Text;
      entry.NameStart = name.StartPos;
      entry.NameEnd = name.EndPos;
      entry.Value = ReadStr(definition.ValueStart, definition.ValueEnd - definition.ValueStart);
      entry.ValueStart = definition.ValueStart;
      entry.ValueEnd = definition.ValueEnd;
    }
  }
  for (const TPascalRoutine& routine : tree.Routines) {
    RPascalFunction& entry = Functions.emplace_back();
    entry.FunctionStart = routine.StartPos;
    entry.FunctionEnd = routine.EndPos;
    entry.IsDeclaration = !routine.HasPartsAfterHead;
    const TPascalAtom name = ACodeTool->ReadAtomAt(routine.HeadStartPos);
    entry.Name = name.Text;
    entry.NameStart = name.StartPos;
    entry.NameEnd = name.EndPos;
    entry.IsProcedure = !routine.HasResultType;
  }
  return true;
}

std::string TPascalCodeModifier::ReadCodeConstValue(const std::string& constName) const {
  const std::string wanted = LowerCase(constName);
  for (const RPascalConst& entry : Consts)
    if (LowerCase(entry.Name) == wanted) return entry.Value;
  return "";
}

bool TPascalCodeModifier::WriteCodeConstValue(const std::string& constName, const std::string& constValue) {
  const std::string wanted = LowerCase(constName);
  for (size_t i = 0; i < Consts.size(); ++i)
    if (LowerCase(Consts[i].Name) == wanted) return WriteConstValueAt(Consts[i], constValue);
  if (!Consts.empty()) return AddConstAfter(Consts.back().ConstEnd, constName, constValue);
  ErrorMessage = _("a constant can be added only behind another one, and the Code section declares none. "
                   "Not added: ") +
                 constName;
  return false;
}

bool TPascalCodeModifier::WriteConstValueAt(const RPascalConst& at, const std::string& constValue) {
  const RPascalConst found = at;
  LastEdit = {found.ValueStart, found.ValueEnd - found.ValueStart, static_cast<int32_t>(constValue.size())};
  FileString.replace(static_cast<size_t>(found.ValueStart - 1), static_cast<size_t>(found.ValueEnd - found.ValueStart),
                     constValue);
  return ReparseAfterEdit();
}

bool TPascalCodeModifier::AddConstAfter(int32_t constEnd, const std::string& constName,
                                        const std::string& constValue) {
  // A line of its own behind the constant's semicolon.
  const std::string definition = kCrLf + "  " + constName + " = " + constValue + ";";
  const int32_t at = constEnd;
  LastEdit = {at, 0, static_cast<int32_t>(definition.size())};
  InsertString(at, definition);
  return ReparseAfterEdit();
}

bool TPascalCodeModifier::ReplaceFunction(const RPascalFunction& at, const std::string& fullFunctionText) {
  const RPascalFunction routine = at;
  // The routine through its semicolon; the new text brings its own.
  const int32_t end = FunctionTextEnd(routine);
  LastEdit = {routine.FunctionStart, end - routine.FunctionStart, static_cast<int32_t>(fullFunctionText.size())};
  FileString.erase(static_cast<size_t>(routine.FunctionStart - 1), static_cast<size_t>(end - routine.FunctionStart));
  InsertString(routine.FunctionStart, fullFunctionText);
  return ReparseAfterEdit();
}

int32_t TPascalCodeModifier::NewFunctionPosition() {
  if (Functions.empty()) {
    TParseScope scope(*this);
    const TPascalProgramTree& tree = ACodeTool->BuildTree();
    return tree.MainBlockStart > 0 ? tree.MainBlockStart : -1;
  }
  // Behind the semicolon of the last routine, and behind the preprocessor or
  // compiler conditional that holds it, if any, so that the new routine is
  // there whichever branch is taken. The last routine stands in front of the
  // main block, so the new one does too.
  return TPascalScanner(FileString).PositionOutsideConditionals(FunctionTextEnd(Functions.back()));
}

bool TPascalCodeModifier::InsertFunctionAt(int32_t pos, const std::string& fullFunctionText) {
  // Without routines the place is the main block's.
  const bool atMainBlock = Functions.empty();
  const std::string inserted =
      atMainBlock ? kCrLf + fullFunctionText + kCrLf + kCrLf : kCrLf + kCrLf + fullFunctionText;
  LastEdit = {pos, 0, static_cast<int32_t>(inserted.size())};
  InsertString(pos, inserted);
  return ReparseAfterEdit();
}

// A body's end is followed by its semicolon, maybe after blanks or comments
// ("end ;"); a declaration's end already lies past its semicolon.
int32_t TPascalCodeModifier::FunctionTextEnd(const RPascalFunction& routine) const {
  if (routine.IsDeclaration) return routine.FunctionEnd;
  TPascalAtom semicolon = TPascalScanner(FileString).ReadAtom(routine.FunctionEnd);
  return semicolon.Text == ";" ? semicolon.EndPos : routine.FunctionEnd + 1;
}

bool TPascalCodeModifier::ReparseAfterEdit() {
  try {
    return ReparseFile();
  } catch (const EPascalSyntaxError& error) {
    TakeSyntaxError(error);
    return false;
  }
}

void TPascalCodeModifier::TakeSyntaxError(const EPascalSyntaxError& error) { ErrorMessage = error.what(); }

}  // namespace kiln
