/*
 * Evaluates one expression string against a caller-supplied name table and yields an integer or
 * text value. The text is first split into tokens in one pass, closed by an End token. A
 * recursive-descent evaluator then walks those tokens with one method per precedence level, from
 * assignment down to primary, computing values as it parses. A live flag passed down every level
 * marks the operands of &&, || and ?: that are not taken, so they are parsed but never read,
 * assign or call names. Name reads, assignments, calls and defined checks all go through
 * IIsppNames, and assignments made before a later error stay made. The first failure records its
 * message and every level returns false up to EvaluateIspp, which copies the message to reason.
 */
#include "IsppExpression.h"

#include <utility>

#include "RtlStrings.h"

namespace kiln::isccstandin {

// Only Kind and Integer are set; Text keeps its default, and OfText likewise leaves Integer
// untouched.
RIsppValue RIsppValue::OfInteger(int64_t value) {
  RIsppValue v;
  v.Kind = TKind::Integer;
  v.Integer = value;
  return v;
}

RIsppValue RIsppValue::OfText(std::string text) {
  RIsppValue v;
  v.Kind = TKind::Text;
  v.Text = std::move(text);
  return v;
}

// Integers are rendered through IntToStr; a text value is returned as it stands.
std::string RIsppValue::AsText() const {
  if (Kind == TKind::Integer) return IntToStr(Integer);
  return Text;
}

// Truth is a nonzero integer or a non-empty text, so the text "0" counts as true while the integer
// 0 is false.
bool RIsppValue::IsTrue() const {
  if (Kind == TKind::Integer) return Integer != 0;
  return !Text.empty();
}

namespace {

using TKind = RIsppValue::TKind;

bool IsNameStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsNameChar(char c) { return IsNameStart(c) || (c >= '0' && c <= '9'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// One lexical unit; Number is filled only for Number tokens, and a default-constructed token is
// the End marker.
struct RToken {
  enum class TType { End, Number, Text, Name, Symbol };
  TType Type = TType::End;
  std::string Text;  // the symbol, the name or the text's value
  int64_t Number = 0;
};
using TType = RToken::TType;

// Splits the expression into tokens, all at once.
bool Tokenize(std::string_view text, std::vector<RToken>& tokens, std::string& reason) {
  // The first entry that matches wins, so each two-character symbol is listed before its
  // one-character prefix: in "a+=1" the "+" position fails "++" and then matches "+=".
  static const char* const kSymbols[] = {"&&", "||", "==", "!=", "<=", ">=", "++", "--", "+=", "-=",
                                         "(",  ")",  ",",  "?",  ":",  "!",  "~",  "+",  "-",  "*",
                                         "/",  "%",  "<",  ">",  "="};
  size_t i = 0;
  const size_t n = text.size();
  while (i < n) {
    const char c = text[i];
    // Every byte at or below space, control characters included, separates tokens and is otherwise
    // ignored.
    if (static_cast<unsigned char>(c) <= ' ') {
      ++i;
      continue;
    }
    RToken token;
    if (IsDigit(c)) {
      const size_t start = i;
      while (i < n && IsNameChar(text[i])) ++i;
      std::string digits(text.substr(start, i - start));
      // A C-style hex prefix is rewritten before parsing, e.g. "0x1F" becomes "$1F"; the original
      // spelling is kept for the error message.
      if (digits.size() > 2 && (digits[1] == 'x' || digits[1] == 'X') && digits[0] == '0') digits = "$" + digits.substr(2);
      if (!TryStrToInt64(digits, token.Number)) {
        reason = "Invalid number \"" + std::string(text.substr(start, i - start)) + "\"";
        return false;
      }
      token.Type = TType::Number;
    } else if (c == '"' || c == '\'') {
      token.Type = TType::Text;
      for (++i;; ++i) {
        if (i == n) {
          reason = "Unterminated string";
          return false;
        }
        if (text[i] == c) {
          // Inside a string, the opening quote doubled stands for one literal quote, so 'it''s'
          // yields it's; the other quote kind needs no escaping.
          if (i + 1 < n && text[i + 1] == c) {
            token.Text += c;
            ++i;
            continue;
          }
          ++i;
          break;
        }
        token.Text += text[i];
      }
    } else if (IsNameStart(c)) {
      const size_t start = i;
      while (i < n && IsNameChar(text[i])) ++i;
      token.Type = TType::Name;
      token.Text = std::string(text.substr(start, i - start));
    } else {
      for (const char* symbol : kSymbols) {
        const std::string_view s(symbol);
        if (text.substr(i, s.size()) == s) {
          token.Type = TType::Symbol;
          token.Text = std::string(s);
          i += s.size();
          break;
        }
      }
      if (token.Type != TType::Symbol) {
        reason = "Unexpected character \"" + std::string(1, c) + "\" in the expression";
        return false;
      }
    }
    tokens.push_back(std::move(token));
  }
  // The trailing End token lets the evaluator stop on it, and Peek returns it for any position
  // past the end.
  tokens.push_back(RToken{});
  return true;
}

// A recursive descent over the tokens that evaluates as it goes; where Live
// is false (the side of && || ?: that is not taken) it only reads.
class TEvaluator {
 public:
  // Names_ is held by reference, so the name table must outlive the evaluator.
  TEvaluator(std::vector<RToken> tokens, IIsppNames& names) : Tokens_(std::move(tokens)), Names_(names) {}

  // The whole token list must form a single assignment-level expression; anything left before End,
  // as in "1 2", is rejected.
  bool Whole(RIsppValue& value) {
    if (!Assignment(true, value)) return false;
    if (Peek().Type != TType::End) return Fail("Unexpected \"" + Peek().Text + "\" in the expression");
    return true;
  }

  std::string Reason;

 private:
  const RToken& Peek(size_t ahead = 0) const {
    const size_t at = Pos_ + ahead;
    return at < Tokens_.size() ? Tokens_[at] : Tokens_.back();
  }
  bool IsSymbol(std::string_view symbol, size_t ahead = 0) const {
    return Peek(ahead).Type == TType::Symbol && Peek(ahead).Text == symbol;
  }
  // Accept consumes the symbol only on a match, and Expect turns a missing symbol into a failure
  // message.
  bool Accept(std::string_view symbol) {
    if (!IsSymbol(symbol)) return false;
    ++Pos_;
    return true;
  }
  bool Expect(std::string_view symbol) {
    if (Accept(symbol)) return true;
    return Fail("\"" + std::string(symbol) + "\" expected in the expression");
  }
  bool Fail(std::string reason) {
    Reason = std::move(reason);
    return false;
  }

  // On a dead path the result is an empty value and the table is not touched, so an untaken branch
  // never reports an undeclared name. A bare name that isn't a value but is callable is called
  // with no arguments.
  bool Lookup(const std::string& name, bool live, RIsppValue& value) {
    value = {};
    if (!live) return true;
    if (Names_.Find(name, value)) return true;
    if (Names_.IsCallable(name)) return Names_.Call(name, {}, value, Reason);
    return Fail("Undeclared identifier: \"" + name + "\"");
  }

  bool Assignment(bool live, RIsppValue& value) {
    // One token of lookahead separates "x = ..." from an expression starting with a name; "==" is
    // its own symbol, so "x == 1" does not land here.
    if (Peek().Type == TType::Name && (IsSymbol("=", 1) || IsSymbol("+=", 1) || IsSymbol("-=", 1))) {
      const std::string name = Peek().Text;
      const std::string op = Peek(1).Text;
      Pos_ += 2;
      RIsppValue right;
      // Recursing into Assignment makes it right-associative: "a = b = 3" assigns b, then a, and
      // yields 3.
      if (!Assignment(live, right)) return false;
      if (!live) return true;
      value = right;
      // Compound forms read the old value and combine it: with x at 5, "x -= 2" computes 5 - 2,
      // stores 3 and yields 3; "+=" on two texts concatenates them.
      if (op != "=") {
        RIsppValue left;
        if (!Lookup(name, live, left) || !Arithmetic(op == "+=" ? "+" : "-", left, right, value)) return false;
      }
      Names_.Assign(name, value);
      return true;
    }
    return Conditional(live, value);
  }

  bool Conditional(bool live, RIsppValue& value) {
    if (!Or(live, value)) return false;
    if (!Accept("?")) return true;
    const bool first = value.IsTrue();
    RIsppValue a, b;
    // Only the chosen branch is live. The then-branch may hold an assignment, while the
    // else-branch recurses into Conditional, so "a ? b : c ? d : e" nests to the right.
    if (!Assignment(live && first, a) || !Expect(":") || !Conditional(live && !first, b)) return false;
    value = first ? a : b;
    return true;
  }

  bool Or(bool live, RIsppValue& value) {
    if (!And(live, value)) return false;
    while (Accept("||")) {
      const bool left = value.IsTrue();
      RIsppValue right;
      // The right side is live only when the left is false, so in "1 || f()" f is parsed but not
      // called; the result is always the integer 1 or 0.
      if (!And(live && !left, right)) return false;
      value = RIsppValue::OfInteger(left || right.IsTrue() ? 1 : 0);
    }
    return true;
  }

  bool And(bool live, RIsppValue& value) {
    if (!Equality(live, value)) return false;
    while (Accept("&&")) {
      const bool left = value.IsTrue();
      RIsppValue right;
      // The right side is live only when the left is true, so "0 && x" never looks up x.
      if (!Equality(live && left, right)) return false;
      value = RIsppValue::OfInteger(left && right.IsTrue() ? 1 : 0);
    }
    return true;
  }

  // -1, 0 or 1; false when a number is compared with a text.
  bool Compare(const RIsppValue& a, const RIsppValue& b, int& order) {
    // Two texts compare byte-wise and case-sensitively through std::string::compare; mixing a text
    // with an integer fails.
    const bool texts = a.Kind == TKind::Text || b.Kind == TKind::Text;
    if (texts && (a.Kind == TKind::Integer || b.Kind == TKind::Integer)) return Fail("Type mismatch");
    if (texts) {
      const int c = a.Text.compare(b.Text);
      order = c < 0 ? -1 : c > 0 ? 1 : 0;
    } else {
      order = a.Integer < b.Integer ? -1 : a.Integer > b.Integer ? 1 : 0;
    }
    return true;
  }

  bool Equality(bool live, RIsppValue& value) {
    if (!Relational(live, value)) return false;
    while (IsSymbol("==") || IsSymbol("!=")) {
      const bool equal = Peek().Text == "==";
      ++Pos_;
      RIsppValue right;
      int order = 0;
      // On a dead path Compare is skipped and order stays 0. Chains go left to right: "1 == 1 ==
      // 1" is (1 == 1) == 1, which is 1.
      if (!Relational(live, right) || (live && !Compare(value, right, order))) return false;
      value = RIsppValue::OfInteger((order == 0) == equal ? 1 : 0);
    }
    return true;
  }

  bool Relational(bool live, RIsppValue& value) {
    if (!Additive(live, value)) return false;
    while (IsSymbol("<") || IsSymbol("<=") || IsSymbol(">") || IsSymbol(">=")) {
      const std::string op = Peek().Text;
      ++Pos_;
      RIsppValue right;
      int order = 0;
      if (!Additive(live, right) || (live && !Compare(value, right, order))) return false;
      // The four operators map onto the sign of order; for example "3 >= 3" gives order 0, which
      // satisfies >=.
      const bool holds = op == "<" ? order < 0 : op == "<=" ? order <= 0 : op == ">" ? order > 0 : order >= 0;
      value = RIsppValue::OfInteger(holds ? 1 : 0);
    }
    return true;
  }

  // Callers pass value as both a and the output; this works because the result is built in a
  // temporary before value is assigned.
  bool Arithmetic(const std::string& op, const RIsppValue& a, const RIsppValue& b, RIsppValue& value) {
    const bool texts = a.Kind == TKind::Text || b.Kind == TKind::Text;
    if (texts) {
      // Text supports only "+" between two texts, so "a" + "b" gives "ab" while "a" + 1 or "a" -
      // "b" fails.
      if (op != "+" || a.Kind == TKind::Integer || b.Kind == TKind::Integer) return Fail("Type mismatch");
      value = RIsppValue::OfText(a.Text + b.Text);
      return true;
    }
    const int64_t x = a.Integer, y = b.Integer;
    if ((op == "/" || op == "%") && y == 0) return Fail("Division by zero");
    // Integer division and remainder truncate toward zero, e.g. -7 / 2 is -3 and -7 % 2 is -1.
    value = RIsppValue::OfInteger(op == "+" ? x + y : op == "-" ? x - y : op == "*" ? x * y : op == "/" ? x / y : x % y);
    return true;
  }

  bool Additive(bool live, RIsppValue& value) {
    if (!Multiplicative(live, value)) return false;
    while (IsSymbol("+") || IsSymbol("-")) {
      const std::string op = Peek().Text;
      ++Pos_;
      RIsppValue right;
      if (!Multiplicative(live, right) || (live && !Arithmetic(op, value, right, value))) return false;
    }
    return true;
  }

  bool Multiplicative(bool live, RIsppValue& value) {
    if (!Unary(live, value)) return false;
    while (IsSymbol("*") || IsSymbol("/") || IsSymbol("%")) {
      const std::string op = Peek().Text;
      ++Pos_;
      RIsppValue right;
      if (!Unary(live, right) || (live && !Arithmetic(op, value, right, value))) return false;
    }
    return true;
  }

  // ++Name, --Name, Name++, Name--: the name's value before (postfix) or after (prefix).
  bool Step(const std::string& name, bool increment, bool prefix, bool live, RIsppValue& value) {
    // With x at 5, "x++" yields 5 and "++x" yields 6, and x ends at 6 either way; on a dead path
    // nothing is stored.
    RIsppValue old;
    if (!Lookup(name, live, old)) return false;
    if (!live) return true;
    if (old.Kind == TKind::Text) return Fail("Type mismatch");
    const RIsppValue stepped = RIsppValue::OfInteger(old.Integer + (increment ? 1 : -1));
    Names_.Assign(name, stepped);
    value = prefix ? stepped : RIsppValue::OfInteger(old.Integer);
    return true;
  }

  bool Unary(bool live, RIsppValue& value) {
    if (IsSymbol("++") || IsSymbol("--")) {
      const bool increment = Peek().Text == "++";
      ++Pos_;
      // Prefix ++ and -- must be followed directly by a name token; "++(x)" fails here.
      if (Peek().Type != TType::Name) return Fail("A name expected after \"" + std::string(increment ? "++" : "--") + "\"");
      const std::string name = Peek().Text;
      ++Pos_;
      return Step(name, increment, true, live, value);
    }
    if (IsSymbol("!") || IsSymbol("-") || IsSymbol("+") || IsSymbol("~")) {
      const std::string op = Peek().Text;
      ++Pos_;
      // Recursion allows stacked prefixes, as in "!!x" or "- -x"; "--x" without a space tokenizes
      // as a decrement instead.
      if (!Unary(live, value)) return false;
      if (!live) return true;
      // "!" accepts texts through IsTrue, while "-", "+" and "~" need an integer.
      if (op == "!") {
        value = RIsppValue::OfInteger(value.IsTrue() ? 0 : 1);
        return true;
      }
      if (value.Kind == TKind::Text) return Fail("Type mismatch");
      value = RIsppValue::OfInteger(op == "-" ? -value.Integer : op == "~" ? ~value.Integer : value.Integer);
      return true;
    }
    return Primary(live, value);
  }

  // Each argument is a full assignment-level expression, so commas only separate arguments; "f()"
  // gives an empty list.
  bool Arguments(bool live, std::vector<RIsppValue>& args) {
    if (Accept(")")) return true;
    for (;;) {
      RIsppValue arg;
      if (!Assignment(live, arg)) return false;
      args.push_back(std::move(arg));
      if (Accept(")")) return true;
      if (!Expect(",")) return false;
    }
  }

  // Both "defined x" and "defined(x)" are accepted; only Find is consulted, and a dead path yields
  // 0.
  bool Defined(bool live, RIsppValue& value) {
    const bool parenthesized = Accept("(");
    if (Peek().Type != TType::Name) return Fail("A name expected after \"defined\"");
    const std::string name = Peek().Text;
    ++Pos_;
    if (parenthesized && !Expect(")")) return false;
    RIsppValue found;
    value = RIsppValue::OfInteger(live && Names_.Find(name, found) ? 1 : 0);
    return true;
  }

  bool Primary(bool live, RIsppValue& value) {
    const RToken token = Peek();
    switch (token.Type) {
      case TType::Number:
        ++Pos_;
        value = RIsppValue::OfInteger(token.Number);
        return true;
      case TType::Text:
        ++Pos_;
        value = RIsppValue::OfText(token.Text);
        return true;
      case TType::Name: {
        ++Pos_;
        // The keyword is matched with SameTextAscii before the call and variable forms, so a name
        // spelled defined is never looked up.
        if (SameTextAscii(token.Text, "defined")) return Defined(live, value);
        if (Accept("(")) {
          std::vector<RIsppValue> args;
          if (!Arguments(live, args)) return false;
          value = {};
          return !live || Names_.Call(token.Text, args, value, Reason);
        }
        // A name followed by ++ or -- is a postfix step, so "a+++b" tokenizes as "++" then "+" and
        // reads as (a++) + b.
        if (IsSymbol("++") || IsSymbol("--")) {
          const bool increment = Peek().Text == "++";
          ++Pos_;
          return Step(token.Text, increment, false, live, value);
        }
        return Lookup(token.Text, live, value);
      }
      case TType::Symbol:
        // Parentheses reopen the full grammar, so "(x = 1) + 2" assigns and then adds.
        if (Accept("(")) return Assignment(live, value) && Expect(")");
        return Fail("Unexpected \"" + token.Text + "\" in the expression");
      case TType::End:
        break;
    }
    // Reached on End, e.g. for an empty string or a trailing operator as in "1 +".
    return Fail("An expression expected");
  }

  std::vector<RToken> Tokens_;
  IIsppNames& Names_;
  // Index of the next unread token; every level advances it only past tokens it consumes.
  size_t Pos_ = 0;
};

}  // namespace

// Tokenizer errors are written straight to reason, while evaluator errors are copied from its
// Reason field.
bool EvaluateIspp(std::string_view text, IIsppNames& names, RIsppValue& value, std::string& reason) {
  std::vector<RToken> tokens;
  if (!Tokenize(text, tokens, reason)) return false;
  TEvaluator evaluator(std::move(tokens), names);
  if (evaluator.Whole(value)) return true;
  reason = evaluator.Reason;
  return false;
}

}  // namespace kiln::isccstandin
