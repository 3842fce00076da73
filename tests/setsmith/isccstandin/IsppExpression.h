#pragma once
// The expressions of the Inno Setup preprocessor as the stand-in compiler
// evaluates them: integers (decimal or 0x hex), texts in double or single
// quotes (the quote doubled inside stands for itself), names, calls
// "Name(args)", "defined(Name)" and "defined Name", the operators of C with
// their precedence (! - ~, * / %, + -, < <= > >=, == !=, &&, ||, ?:) and the
// assignments = += -= ++ -- that a #for loop needs. "+" joins two texts; a
// name defined without a value is nothing, which reads as 0 or as an empty
// text. && || ?: evaluate only the side they need.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kiln::isccstandin {

struct RIsppValue {
  enum class TKind { Null, Integer, Text };
  TKind Kind = TKind::Null;
  int64_t Integer = 0;
  std::string Text;

  static RIsppValue OfInteger(int64_t value);
  static RIsppValue OfText(std::string text);
  // What an inline "{#...}" or #emit writes: nothing, the decimal number or the text.
  std::string AsText() const;
  // Whether #if takes the branch: a number other than 0, a text that is not empty.
  bool IsTrue() const;
};

// The names an expression reads, assigns and calls.
class IIsppNames {
 public:
  virtual ~IIsppNames() = default;
  // False when Name is not defined.
  virtual bool Find(const std::string& name, RIsppValue& value) const = 0;
  virtual void Assign(const std::string& name, const RIsppValue& value) = 0;
  // Whether a bare Name, not defined as a value, is a call without arguments (a #sub).
  virtual bool IsCallable(const std::string& name) const = 0;
  // Calls a #sub or a function; false with Reason when it cannot.
  virtual bool Call(const std::string& name, const std::vector<RIsppValue>& args, RIsppValue& result,
                    std::string& reason) = 0;
};

// Evaluates the whole of Text; false with Reason on the first fault, such as
// 'Undeclared identifier: "Name"'.
bool EvaluateIspp(std::string_view text, IIsppNames& names, RIsppValue& value, std::string& reason);

}  // namespace kiln::isccstandin
