#pragma once
// The editor of a Pascal-script program (an Inno Setup [Code] section wrapped
// into a program by the script document). It parses the text, keeps the
// program's top-level constants and routines with their 1-based positions, and
// edits the text by position: a constant's value, a whole routine, or a new one
// of either. Every edit parses the text again, so the tables always describe
// the current text.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "LCLTextFileInString.h"
#include "PascalScriptParser.h"

namespace kiln {

// One top-level constant definition. End positions are exclusive.
struct RPascalConst {
  int32_t ConstStart = 0;  // its name's first byte
  int32_t ConstEnd = 0;    // just past its semicolon
  std::string Name;
  int32_t NameStart = 0;
  int32_t NameEnd = 0;
  std::string Value;  // the value expression as written
  int32_t ValueStart = 0;
  int32_t ValueEnd = 0;
};
using APascalConsts = std::vector<RPascalConst>;

// One top-level routine.
struct RPascalFunction {
  int32_t FunctionStart = 0;  // its procedure or function keyword
  // Just past the end that closes its body, or, without a body, just past
  // the semicolon of its heading and directives.
  int32_t FunctionEnd = 0;
  std::string Name;
  int32_t NameStart = 0;
  int32_t NameEnd = 0;
  bool IsProcedure = true;     // no result type
  bool IsDeclaration = false;  // no body (forward or external)
};
using APascalFunctions = std::vector<RPascalFunction>;

// The one change of the text that a write operation made: Removed bytes at
// Start (1-based) replaced by Inserted bytes.
struct RPascalEdit {
  int32_t Start = 0;
  int32_t Removed = 0;
  int32_t Inserted = 0;
};

class TPascalCodeModifier : public TTextFileInString {
 public:
  APascalConsts Consts;
  APascalFunctions Functions;
  // The reason of the last failure; "none" after MakNewFile.
  std::string ErrorMessage;
  // The change the last write operation made to the text, so that a caller
  // that cut the text from several places can put each piece back.
  RPascalEdit LastEdit;

  TPascalCodeModifier();
  ~TPascalCodeModifier() override;

  // An empty text, empty tables, no error.
  void MakNewFile() override;

  // Rebuilds both tables from the text; a syntax error escapes as
  // EPascalSyntaxError.
  bool ReparseFile();

  // The value text of the first constant of that name (ASCII case ignored),
  // or an empty text. Works on the tables as they are.
  std::string ReadCodeConstValue(const std::string& constName) const;
  // Sets the value text of the first constant of that name, or adds a
  // definition behind the last top-level constant; then parses again. False
  // with ErrorMessage when there is no constant to add behind (nothing
  // changes) or when the edited text does not parse (the edit stays).
  bool WriteCodeConstValue(const std::string& constName, const std::string& constValue);
  // Sets the value text of a constant (its value's span), or adds a
  // definition of that name on a line of its own behind the semicolon at
  // ConstEnd. Both parse again and give false with ErrorMessage when the
  // edited text does not parse.
  bool WriteConstValueAt(const RPascalConst& at, const std::string& constValue);
  bool AddConstAfter(int32_t constEnd, const std::string& constName, const std::string& constValue);

  // Where a new routine goes: behind the semicolon of the last routine (and
  // behind the preprocessor or compiler conditional holding it) or, in a text
  // without routines, at the main block's begin (or the "end" of a bare
  // "end." that closes the program); -1 when there is none. A syntax error
  // escapes as EPascalSyntaxError.
  int32_t NewFunctionPosition();
  // Just past the semicolon that ends the routine.
  int32_t FunctionTextEnd(const RPascalFunction& routine) const;
  // Replaces the routine, through the semicolon behind its closing end, by
  // the text; then parses again. False with ErrorMessage when the edited
  // text does not parse (the edit stays).
  bool ReplaceFunction(const RPascalFunction& routine, const std::string& fullFunctionText);
  // Inserts the text as a new routine at Pos: behind an empty line, or, in a
  // text without routines (Pos the main block's), followed by one; then
  // parses again, as ReplaceFunction does.
  bool InsertFunctionAt(int32_t pos, const std::string& fullFunctionText);

 private:
  // An open parse of the current text for the length of one step: it opens
  // one unless one is open already, and closes only the one it opened, also
  // when a syntax error leaves the step.
  class TParseScope {
   public:
    explicit TParseScope(TPascalCodeModifier& modifier);
    ~TParseScope();
    TParseScope(const TParseScope&) = delete;
    TParseScope& operator=(const TParseScope&) = delete;

   private:
    TPascalCodeModifier& Modifier;
    bool Opened = false;
  };

  // The parse after an edit: ReparseFile's result, or false with the syntax
  // error's message.
  bool ReparseAfterEdit();
  void TakeSyntaxError(const EPascalSyntaxError& error);

  // The parser that holds the tree of the text (and its own copy of the
  // text); set only while a parse is open.
  std::unique_ptr<TPascalScriptParser> ACodeTool;
  bool CodeToolsAreUnderControl = false;
};

}  // namespace kiln
