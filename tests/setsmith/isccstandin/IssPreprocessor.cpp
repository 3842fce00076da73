/*
 * Expands an Inno Setup script as the preprocessor would. The script is read with
 * backslash-continued lines joined, and each line is either handled as a directive or emitted with
 * its inline {#...} parts replaced. Included files and #sub bodies go through the same line loop
 * recursively. TPreprocessor serves as the evaluator's IIsppNames, so expressions read and assign
 * its names, call its #subs and SetupSetting, and reach TIsppFunctions for everything else. A
 * stack of open conditionals decides which lines count, Here_ holds the line being read, and the
 * first fault lands in Fault and stops the run.
 */
#include "IssPreprocessor.h"

#include <map>
#include <utility>

#include "Environment.h"
#include "ExtraFileUtilsLCL.h"
#include "ExtraFunctionsLcl.h"
#include "FileSystem.h"
#include "IsppExpression.h"
#include "IsppFunctions.h"
#include "RtlStrings.h"

namespace kiln::isccstandin {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The line that starts at At (ended by CR LF, CR or LF), and the start of the next one.
std::string NextLine(const std::string& text, size_t& at) {
  size_t end = text.find_first_of("\r\n", at);
  if (end == std::string::npos) end = text.size();
  std::string line = text.substr(at, end - at);
  // A CR directly followed by LF is one break, so "a\r\nb" gives "a" and leaves At at 3. A bare CR
  // or LF is one break too, and a last line without a break leaves At one past the end.
  at = end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? end + 2 : end + 1;
  return line;
}

bool GoesOn(const std::string& line) {
  // Only a backslash after a blank or control character continues the line. "Source: a.txt \"
  // does, "C:\" does not, and a line of two characters or fewer never does.
  return line.size() > 2 && line.back() == '\\' && static_cast<unsigned char>(line[line.size() - 2]) <= ' ';
}

// Nesting deeper than this is a loop of includes or of #sub calls.
constexpr int kMaxDepth = 64;
// A #for that has not ended after this many rounds is taken for an endless one.
constexpr int kMaxRounds = 100000;

// The version of Inno Setup 5.6.1, which Ver and PREPROCVER give.
constexpr int64_t kCompilerVersion = 0x05060100;

bool IsWholePath(const std::string& path) {
  return IsGlobalPath(path) || (path.size() > 1 && path[0] == '\\' && path[1] == '\\');
}

std::string FixSeparators(std::string name) {
  for (char& c : name)
    if (c == '/') c = '\\';
  return name;
}

std::string WholePath(const std::string& path) {
  // Relative names are taken from the current directory, not from any script folder; the
  // constructor uses this for the script and the compiler folder.
  const std::string file = FixSeparators(path);
  return IsWholePath(file) ? file : ResolveLocalPath(file, GetCurrentDir());
}

// A conditional's text up to a ";" outside quotes, which ends it.
std::string ConditionText(const std::string& rest) {
  // Tracing "X; note": the result is "X". A ";" inside quotes does not end the text. Without a
  // ";", the text is returned as it came, already trimmed by SplitDirective.
  char quote = 0;
  for (size_t i = 0; i < rest.size(); ++i) {
    const char c = rest[i];
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == ';') {
      return Trim(rest.substr(0, i));
    }
  }
  return rest;
}

// One open conditional: whether its lines go on, whether a branch was taken.
struct RCondition {
  // Whether the enclosing conditional was letting lines through when this one opened.
  bool ParentActive = true;
  // Set once a branch has been chosen. It is also set from the start when the parent is inactive,
  // so no #elif or #else can turn such a conditional on.
  bool Taken = false;
  // Whether lines under the current branch are processed.
  bool Active = true;
  // Set by #else, so that a second #else or a later #elif is refused.
  bool SeenElse = false;
};

// A directive line split into its keyword (lower case, "=" for #=) and the rest.
bool SplitDirective(const std::string& text, std::string& keyword, std::string& rest) {
  // Blanks may stand before and after the "#": "  #  IfDef X" gives "ifdef" and "X", and "#=Ver"
  // gives "=" and "Ver". A line that does not start with "#" after its blanks is ordinary text.
  size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  if (i == text.size() || text[i] != '#') return false;
  ++i;
  while (i < text.size() && IsBlank(text[i])) ++i;
  const size_t start = i;
  if (i < text.size() && text[i] == '=') {
    ++i;
  } else {
    while (i < text.size() && IsNameChar(text[i])) ++i;
  }
  keyword = LowerCase(text.substr(start, i - start));
  rest = Trim(text.substr(i));
  return true;
}

// The name at the start of Text and what follows it (not trimmed).
std::string TakeName(const std::string& text, std::string& after) {
  // Tracing "Ver + 1": the name is "Ver" with " + 1" after it. A text that starts with a non-name
  // character gives an empty name, which callers refuse.
  size_t i = 0;
  while (i < text.size() && IsNameChar(text[i])) ++i;
  after = text.substr(i);
  return text.substr(0, i);
}

class TPreprocessor : public IIsppNames {
 public:
  // The initializers depend on the field order below: ScriptPath_ is built from Script_,
  // SourcePath_ from ScriptPath_, and Functions_ from SourcePath_. This holds only because the
  // fields are declared in that order.
  TPreprocessor(const std::string& script, const std::vector<std::string>& includePath,
                const std::string& compilerFolder, std::vector<RScriptLine>& out)
      : Out_(out),
        Script_(script),
        ScriptPath_(WholePath(script)),
        SourcePath_(ExtractFilePath(ScriptPath_)),
        CompilerPath_(compilerFolder.empty() ? std::string() : AddLastSlash(WholePath(compilerFolder))),
        Functions_(SourcePath_) {
    // These names are defined without a value, so #ifdef finds them and they read as 0 or as an
    // empty text.
    for (const char* name : {"ISPP_INVOKED", "ISPPCC_INVOKED", "WINDOWS", "__WIN32__", "UNICODE"}) Define(name, {});
    Define("Ver", RIsppValue::OfInteger(kCompilerVersion));
    Define("PREPROCVER", RIsppValue::OfInteger(kCompilerVersion));
    Define("SourcePath", RIsppValue::OfText(SourcePath_));
    Define("CompilerPath", RIsppValue::OfText(CompilerPath_));
    // Folders from the caller come before those of the INCLUDE variable. The two lists are kept
    // apart, so FindOnIncludePath searches them in that order and __INCLUDE__ shows only the
    // first.
    for (const std::string& folder : includePath) AddFolders(folder, IncludePath_);
    AddFolders(GetEnvironmentVariable("INCLUDE"), EnvironmentInclude_);
  }

  bool Run() {
    if (!FileExists(ScriptPath_)) {
      Fault = {Script_, 0, "Could not open the script " + Script_};
      return false;
    }
    if (!ProcessFile(Script_, ScriptPath_)) return false;
    // A conditional still open at the end of the script is reported at the line that opened it.
    if (!Conditions_.empty()) return Fail(ConditionLines_.back(), "Missing #endif");
    return true;
  }

  RScriptFault Fault;

  // ---- The names ----
  bool Find(const std::string& name, RIsppValue& value) const override {
    // Names defined by the script come first, so a #define of __LINE__ hides the built-in one. The
    // lower-case key makes every lookup ignore case.
    const auto found = Names_.find(LowerCase(name));
    if (found != Names_.end()) {
      value = found->second;
      return true;
    }
    return FindBuiltIn(name, value);
  }
  void Assign(const std::string& name, const RIsppValue& value) override { Define(name, value); }
  bool IsCallable(const std::string& name) const override { return Subs_.count(LowerCase(name)) != 0; }
  bool Call(const std::string& name, const std::vector<RIsppValue>& args, RIsppValue& result,
            std::string& reason) override {
    result = {};
    // A #sub wins over SetupSetting and over any function of the same name, and a #sub can only be
    // called without arguments.
    const auto sub = Subs_.find(LowerCase(name));
    if (sub != Subs_.end()) {
      if (!args.empty()) {
        reason = "The #sub " + name + " takes no arguments";
        return false;
      }
      return CallSub(sub->first, reason);
    }
    if (SameTextAscii(name, "SetupSetting")) {
      if (args.size() != 1 || args[0].Kind != RIsppValue::TKind::Text) {
        reason = "SetupSetting takes the name of a directive";
        return false;
      }
      result = RIsppValue::OfText(SetupSetting(args[0].Text));
      return true;
    }
    return Functions_.Call(name, args, result, reason);
  }

 private:
  // The names whose value is that of the line being read, and the counter.
  bool FindBuiltIn(const std::string& name, RIsppValue& value) const {
    if (SameTextAscii(name, "__FILE__")) {
      value = RIsppValue::OfText(ExtractFileName(Here_.File));
    } else if (SameTextAscii(name, "__PATHFILENAME__")) {
      // For the main script, __PATHFILENAME__ gives the whole form, because Here_.File holds the
      // name as given. Included files already carry the path where they were found.
      value = RIsppValue::OfText(Here_.File == Script_ ? ScriptPath_ : Here_.File);
    } else if (SameTextAscii(name, "__LINE__")) {
      value = RIsppValue::OfInteger(Here_.Line);
    } else if (SameTextAscii(name, "__INCLUDE__")) {
      TStringList folders;
      folders.Strings = IncludePath_;
      value = RIsppValue::OfText(JoinPathList(folders));
    } else if (SameTextAscii(name, "__COUNTER__")) {
      // Each read of __COUNTER__ gives the next number, starting from 0. Counter_ is mutable
      // because Find is const.
      value = RIsppValue::OfInteger(Counter_++);
    } else {
      return false;
    }
    return true;
  }

  void Define(const std::string& name, const RIsppValue& value) { Names_[LowerCase(name)] = value; }

  static void AddFolders(const std::string& list, std::vector<std::string>& folders) {
    // Each item is trimmed, stripped of surrounding double quotes and skipped when empty. An item
    // starting with "/" is converted by FromNativePath, a relative one is taken from the current
    // directory, and each is stored with a final backslash.
    TStringList items;
    SplitPathList(list, items);
    for (const std::string& item : items.Strings) {
      std::string folder = Trim(item);
      if (folder.size() > 1 && folder.front() == '"' && folder.back() == '"') folder = folder.substr(1, folder.size() - 2);
      if (folder.empty()) continue;
      if (folder[0] == '/') folder = FromNativePath(folder);
      if (!IsWholePath(folder)) folder = ResolveLocalPath(folder, GetCurrentDir());
      folders.push_back(AddLastSlash(folder));
    }
  }

  // Stores the fault and returns false, so callers can write return Fail(...). A later Fail
  // overwrites an earlier one.
  bool Fail(const RScriptLine& at, std::string reason) {
    Fault = {at.File, at.Line, std::move(reason)};
    return false;
  }

  // With no conditional open every line counts. Otherwise only the innermost conditional decides,
  // because its Active already folds in its parents.
  bool Active() const { return Conditions_.empty() || Conditions_.back().Active; }

  bool Evaluate(const RScriptLine& at, const std::string& text, RIsppValue& value) {
    std::string reason;
    if (EvaluateIspp(text, *this, value, reason)) return true;
    // When the evaluation failed inside a #sub called by the expression, Fault already names the
    // line inside the sub. That fault is kept and this line adds none.
    return !Fault.Reason.empty() ? false : Fail(at, reason);
  }

  // ---- Files and lines ----
  // Path as the faults name it, WholePath its whole form.
  bool ProcessFile(const std::string& path, const std::string& wholePath) {
    // Depth_ counts includes and #sub calls together against kMaxDepth. Includers_ gives
    // FindQuoted the folder of the file holding an #include. Both are undone even when the file
    // fails.
    ++Depth_;
    Includers_.push_back(ExtractFilePath(wholePath));
    const bool done = ProcessLines(JoinedLines(ReadWholeFile(path), path));
    Includers_.pop_back();
    --Depth_;
    return done;
  }

  bool ProcessLines(const std::vector<RScriptLine>& lines) {
    for (size_t i = 0; i < lines.size(); ++i) {
      const RScriptLine& line = lines[i];
      // Here_ is set before the line is handled, so that __LINE__, __FILE__ and faults raised
      // inside expressions refer to this line.
      Here_ = line;
      std::string keyword, rest;
      if (!SplitDirective(line.Text, keyword, rest)) {
        if (Active() && !Emit(line)) return false;
        continue;
      }
      // A #sub is stored only while lines count. In a skipped branch its lines go through
      // Directive one by one, where conditionals inside it still open and close and everything
      // else is ignored.
      if (keyword == "sub" && Active()) {
        if (!StoreSub(lines, i, rest)) return false;
        continue;
      }
      if (!Directive(line, keyword, rest)) return false;
    }
    return true;
  }

  // Emits Line with its inline "{#...}" directives replaced by their values.
  bool Emit(const RScriptLine& line) {
    RScriptLine expanded{"", line.File, line.Line};
    const std::string& text = line.Text;
    size_t at = 0;
    for (;;) {
      const size_t open = text.find("{#", at);
      if (open == std::string::npos) break;
      expanded.Text += text.substr(at, open - at);
      size_t close = open + 2;
      // A "}" inside quotes does not close the part, so {#"a}b"} evaluates the quoted text whole.
      char quote = 0;
      for (; close < text.size(); ++close) {
        const char c = text[close];
        if (quote != 0) {
          if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
          quote = c;
        } else if (c == '}') {
          break;
        }
      }
      // An unclosed "{#" fails the whole line, and nothing of the line is emitted.
      if (close == text.size()) return Fail(line, "Missing \"}\" after \"{#\"");
      std::string inner = Trim(text.substr(open + 2, close - open - 2));
      // There are four forms: "{#=expr}", "{#emit expr}", "{#file name}" and a bare "{#expr}".
      // After trimming, a blank at index 4 after "file" or "emit" marks the keyword, and the first
      // five characters are dropped. So {#filename} is read as the expression filename.
      const bool file = inner.size() > 4 && SameTextAscii(inner.substr(0, 4), "file") && IsBlank(inner[4]);
      if (!inner.empty() && inner[0] == '=') inner = inner.substr(1);
      else if (file || (inner.size() > 4 && SameTextAscii(inner.substr(0, 4), "emit") && IsBlank(inner[4])))
        inner = inner.substr(5);
      RIsppValue value;
      if (!Evaluate(line, inner, value)) return false;
      if (file && !FileName(line, value)) return false;
      // A Null value adds nothing and a number adds its decimals: "Name={#X}" with X defined as 3
      // gives "Name=3".
      expanded.Text += value.AsText();
      at = close + 1;
    }
    expanded.Text += text.substr(at);
    Out_.push_back(std::move(expanded));
    return true;
  }

  // "{#file name}": the whole name of the file (the real preprocessor gives a
  // preprocessed copy's), a relative one taken from SourcePath.
  bool FileName(const RScriptLine& line, RIsppValue& value) {
    // A relative name is resolved against SourcePath_, not against the includer's folder, and the
    // emitted value is the resolved path.
    const std::string path = Functions_.Resolve(value.AsText());
    if (!FileExists(path)) return Fail(line, "Couldn't open file \"" + value.AsText() + "\"");
    value = RIsppValue::OfText(path);
    return true;
  }

  bool StoreSub(const std::vector<RScriptLine>& lines, size_t& i, const std::string& rest) {
    std::string after;
    const std::string name = TakeName(rest, after);
    if (name.empty() || !Trim(after).empty()) return Fail(lines[i], "#sub expects a name");
    std::vector<RScriptLine> body;
    const RScriptLine& opening = lines[i];
    for (++i; i < lines.size(); ++i) {
      std::string keyword, text;
      if (SplitDirective(lines[i].Text, keyword, text) && keyword == "endsub") {
        Subs_[LowerCase(name)] = std::move(body);
        return true;
      }
      body.push_back(lines[i]);
    }
    return Fail(opening, "Missing #endsub");
  }

  bool CallSub(const std::string& lowerName, std::string& reason) {
    // The depth limit is shared with includes, so a sub that calls itself fails after kMaxDepth
    // levels instead of recursing without end.
    if (++Depth_ > kMaxDepth) {
      reason = "#sub calls nested too deeply";
      return false;
    }
    // The body is copied, so a #sub redefined while it runs does not change the lines being
    // walked.
    const std::vector<RScriptLine> body = Subs_[lowerName];
    const size_t open = Conditions_.size();
    const RScriptLine caller = Here_;
    bool done = ProcessLines(body);
    // Restored so that __LINE__ and any fault after the call name the calling line again.
    Here_ = caller;
    // A sub must leave the conditional stack as it found it. One that opens more than it closes,
    // or that closes one of the caller's conditionals, fails.
    if (done && Conditions_.size() > open) done = Fail(ConditionLines_.back(), "Missing #endif in the #sub");
    if (done && Conditions_.size() < open) done = Fail(body.back(), "#endif in the #sub closes a conditional opened outside it");
    --Depth_;
    // The fault of a line inside the sub stands; the caller reports nothing more.
    if (!done) reason = Fault.Reason;
    return done;
  }

  // The value of a [Setup] directive in the lines emitted so far.
  std::string SetupSetting(const std::string& name) const {
    // Only lines emitted before the call are searched, so a directive further down the script is
    // not seen. The first match in any [Setup] section wins, and its surrounding double quotes are
    // dropped. No match gives an empty text.
    bool inSetup = false;
    for (const RScriptLine& line : Out_) {
      const std::string text = Trim(line.Text);
      if (text.size() >= 2 && text.front() == '[' && text.back() == ']') {
        inSetup = SameTextAscii(Trim(text.substr(1, text.size() - 2)), "Setup");
        continue;
      }
      const size_t eq = text.find('=');
      if (!inSetup || eq == std::string::npos || !SameTextAscii(Trim(text.substr(0, eq)), name)) continue;
      std::string value = Trim(text.substr(eq + 1));
      if (value.size() > 1 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
      return value;
    }
    return "";
  }

  // ---- Directives ----
  bool Directive(const RScriptLine& line, const std::string& keyword, const std::string& rest) {
    // Conditional directives are handled even in skipped branches, so the nesting stays right;
    // every other directive is ignored there.
    if (keyword == "if" || keyword == "ifdef" || keyword == "ifndef" || keyword == "ifexist" || keyword == "ifnexist")
      return OpenCondition(line, keyword, rest);
    if (keyword == "elif") return Elif(line, rest);
    if (keyword == "else") return Else(line);
    if (keyword == "endif") {
      if (Conditions_.empty()) return Fail(line, "#endif without #if");
      Conditions_.pop_back();
      ConditionLines_.pop_back();
      return true;
    }
    if (!Active()) return true;
    if (keyword == "define") return DefineDirective(line, rest);
    if (keyword == "undef") {
      std::string after;
      std::string name = TakeName(rest, after);
      // Forms such as "#undef public X" drop the visibility word first.
      if (IsVisibility(name)) name = TakeName(Trim(after), after);
      if (name.empty()) return Fail(line, "#undef expects a name");
      Names_.erase(LowerCase(name));
      return true;
    }
    if (keyword == "include") return Include(line, rest);
    if (keyword == "emit" || keyword == "=") {
      RIsppValue value;
      if (!Evaluate(line, rest, value)) return false;
      Out_.push_back({value.AsText(), line.File, line.Line});
      return true;
    }
    // #expr is evaluated only for what it does, such as an assignment or a #sub call, and its
    // value is dropped.
    if (keyword == "expr") {
      RIsppValue value;
      return Evaluate(line, rest, value);
    }
    if (keyword == "for") return For(line, rest);
    if (keyword == "pragma") return Pragma(line, rest);
    if (keyword == "error") return Fail(line, rest.empty() ? "#error" : rest);
    if (keyword == "endsub") return Fail(line, "#endsub without #sub");
    if (keyword == "dim" || keyword == "redim" || keyword == "insert" || keyword == "append" || keyword == "file")
      return Fail(line, "The directive #" + keyword + " is not supported by this stand-in");
    return Fail(line, "Unknown preprocessor directive \"#" + keyword + "\"");
  }

  bool Condition(const RScriptLine& line, const std::string& keyword, const std::string& whole, bool& holds) {
    const std::string rest = ConditionText(whole);
    // #ifdef and #ifndef take a single name, which is looked up but not evaluated, and built-in
    // names such as __LINE__ count as defined. Tracing "#ifndef X" with X undefined: Find gives
    // false, the keyword test gives false, and so holds is true.
    if (keyword == "ifdef" || keyword == "ifndef") {
      std::string after;
      const std::string name = TakeName(rest, after);
      if (name.empty() || !Trim(after).empty()) return Fail(line, "#" + keyword + " expects a name");
      RIsppValue value;
      holds = Find(name, value) == (keyword == "ifdef");
      return true;
    }
    RIsppValue value;
    if (!Evaluate(line, rest, value)) return false;
    if (keyword == "ifexist" || keyword == "ifnexist") {
      // The name is an expression, so a literal file name is written as a quoted text. Its value
      // is resolved against SourcePath_.
      holds = FileExists(Functions_.Resolve(value.AsText())) == (keyword == "ifexist");
      return true;
    }
    holds = value.IsTrue();
    return true;
  }

  bool OpenCondition(const RScriptLine& line, const std::string& keyword, const std::string& rest) {
    RCondition condition;
    condition.ParentActive = Active();
    bool holds = false;
    // Under a skipped parent the condition is not evaluated at all, so undefined names or missing
    // files there cause no fault. Tracing #if 0 followed by #elif 1: Taken is false at the #if and
    // becomes true at the #elif.
    if (condition.ParentActive && !Condition(line, keyword, rest, holds)) return false;
    condition.Taken = holds || !condition.ParentActive;
    condition.Active = condition.ParentActive && holds;
    Conditions_.push_back(condition);
    ConditionLines_.push_back(line);
    return true;
  }

  bool Elif(const RScriptLine& line, const std::string& rest) {
    if (Conditions_.empty()) return Fail(line, "#elif without #if");
    RCondition& condition = Conditions_.back();
    if (condition.SeenElse) return Fail(line, "#elif after #else");
    // Whatever branch ran before now ends. If a branch was already taken, or the parent is
    // skipped, this #elif is not evaluated.
    condition.Active = false;
    if (condition.Taken) return true;
    bool holds = false;
    if (!Condition(line, "if", rest, holds)) return false;
    // Conditions_.back() is read again instead of the reference, because evaluating the condition
    // can run #sub bodies that push onto Conditions_ and may move its elements.
    Conditions_.back().Active = holds;
    Conditions_.back().Taken = holds;
    return true;
  }

  bool Else(const RScriptLine& line) {
    if (Conditions_.empty()) return Fail(line, "#else without #if");
    RCondition& condition = Conditions_.back();
    if (condition.SeenElse) return Fail(line, "#else after #else");
    condition.SeenElse = true;
    // Tracing #if 0: Taken is false, so the #else turns on. After a taken #if or #elif, or under a
    // skipped parent, the #else stays off.
    condition.Active = !condition.Taken;
    condition.Taken = true;
    return true;
  }

  static bool IsVisibility(const std::string& word) {
    return SameTextAscii(word, "public") || SameTextAscii(word, "private") || SameTextAscii(word, "protected");
  }

  bool DefineDirective(const RScriptLine& line, const std::string& rest) {
    std::string after;
    std::string name = TakeName(rest, after);
    // The visibility word is skipped only when a name follows it, so "#define public 1" defines
    // public itself.
    if (IsVisibility(name) && !Trim(after).empty() && IsNameChar(Trim(after)[0])) name = TakeName(Trim(after), after);
    if (name.empty()) return Fail(line, "#define expects a name");
    // The "(" or "[" must follow the name directly to be caught here: "#define F(x) x" fails at
    // this point.
    if (!after.empty() && after[0] == '(')
      return Fail(line, "Macros with parameters are not supported by this stand-in: " + name);
    if (!after.empty() && after[0] == '[') return Fail(line, "Arrays are not supported by this stand-in: " + name);
    std::string value = Trim(after);
    // An optional "=" before the value is dropped, but "==" is kept as the start of the
    // expression. "#define X = 2" defines X as 2, and "#define X" alone leaves X defined as Null.
    if (!value.empty() && value[0] == '=' && (value.size() == 1 || value[1] != '=')) value = Trim(value.substr(1));
    RIsppValue defined;
    if (!value.empty() && !Evaluate(line, value, defined)) return false;
    Define(name, defined);
    return true;
  }

  static bool StartsFromHere(const std::string& file) {
    // Only names starting with ".\" or "..\" are tied to the including file's folder. A name like
    // "a.iss" is searched more widely by FindQuoted.
    return file.compare(0, 2, ".\\") == 0 || file.compare(0, 3, "..\\") == 0;
  }

  // A quoted name: ".\" and "..\" from the folder of the file that holds the
  // #include; any other relative name beside the includers, innermost first
  // (the script last), then in SourcePath, then on the include path.
  bool FindQuoted(const std::string& name, std::string& found) const {
    const std::string file = FixSeparators(name);
    if (IsWholePath(file) || StartsFromHere(file)) {
      // Whole names and ".\" names are tried in one place only. Found is set even when no file
      // exists there.
      found = ResolveLocalPath(file, Includers_.back());
      return FileExists(found);
    }
    // Includers_ is walked from the back, so the folder of the file holding the #include is tried
    // first and the script's folder last.
    for (auto folder = Includers_.rbegin(); folder != Includers_.rend(); ++folder)
      if (FileExists(found = ResolveLocalPath(file, *folder))) return true;
    if (FileExists(found = ResolveLocalPath(file, SourcePath_))) return true;
    return FindOnIncludePath(file, found);
  }

  // The include path (/I, #pragma include), INCLUDE, then the compiler's folder.
  bool FindOnIncludePath(const std::string& name, std::string& found) const {
    const std::string file = FixSeparators(name);
    if (IsWholePath(file)) {
      found = file;
      return FileExists(found);
    }
    for (const auto* folders : {&IncludePath_, &EnvironmentInclude_})
      for (const std::string& folder : *folders)
        if (FileExists(found = ResolveLocalPath(file, folder))) return true;
    return !CompilerPath_.empty() && FileExists(found = ResolveLocalPath(file, CompilerPath_));
  }

  // #include <file>, or of a text: a quoted one or any expression.
  bool Include(const RScriptLine& line, const std::string& rest) {
    std::string name, found;
    // A name in angle brackets is taken literally and searched only on the include paths. Anything
    // else is an expression, so a quoted "a.iss" evaluates to its text and is searched from the
    // includer outward.
    const bool angled = rest.size() > 1 && rest.front() == '<' && rest.back() == '>';
    if (angled) {
      name = rest.substr(1, rest.size() - 2);
    } else {
      RIsppValue value;
      if (!Evaluate(line, rest, value)) return false;
      name = value.AsText();
    }
    if (name.empty()) return Fail(line, "#include expects a file name");
    if (!(angled ? FindOnIncludePath(name, found) : FindQuoted(name, found)))
      return Fail(line, "Couldn't open include file \"" + name + "\"");
    // The depth check comes after the file is found, so a missing file is reported ahead of
    // nesting that is too deep.
    if (Depth_ >= kMaxDepth) return Fail(line, "Includes nested too deeply");
    // The found path serves both for reading and as the file name in faults.
    return ProcessFile(found, found);
  }

  // "{init; cond; step}", split at the semicolons outside quotes.
  static bool SplitForHead(const std::string& head, std::vector<std::string>& parts) {
    // A ";" inside quotes does not split. "{i = 0; i < 3; i++}" gives three parts, while two or
    // four parts are refused. Empty parts are kept, and For checks them.
    std::string part;
    char quote = 0;
    for (const char c : head) {
      if (quote != 0) {
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == ';') {
        parts.push_back(Trim(part));
        part.clear();
        continue;
      }
      part += c;
    }
    parts.push_back(Trim(part));
    return parts.size() == 3;
  }

  bool For(const RScriptLine& line, const std::string& rest) {
    const size_t close = rest.find('}');
    std::vector<std::string> parts;
    // The head runs to the first "}". Its condition must not be empty, but init and step may be,
    // and the expression to repeat follows the head.
    if (rest.empty() || rest[0] != '{' || close == std::string::npos ||
        !SplitForHead(rest.substr(1, close - 1), parts) || parts[1].empty() || Trim(rest.substr(close + 1)).empty())
      return Fail(line, "#for expects {init; condition; step} and the expression to repeat");
    const std::string body = Trim(rest.substr(close + 1));
    RIsppValue value;
    if (!parts[0].empty() && !Evaluate(line, parts[0], value)) return false;
    // Each round evaluates the condition, then the body, then the step. Tracing {i = 0; i < 3;
    // i++}: the body runs for i equal to 0, 1 and 2, and the condition is evaluated four times.
    // The body is an expression, so its output comes only from what it calls, such as a #sub that
    // emits lines.
    for (int round = 0;; ++round) {
      if (round == kMaxRounds) return Fail(line, "#for does not end");
      if (!Evaluate(line, parts[1], value)) return false;
      if (!value.IsTrue()) return true;
      if (!Evaluate(line, body, value)) return false;
      if (!parts[2].empty() && !Evaluate(line, parts[2], value)) return false;
    }
  }

  bool Pragma(const RScriptLine& line, const std::string& rest) {
    std::string after;
    const std::string word = TakeName(rest, after);
    if (!SameTextAscii(word, "include")) return true;
    RIsppValue value;
    if (!Evaluate(line, Trim(after), value)) return false;
    // The evaluated text is a path list whose folders are added after those already known, so they
    // are searched after them.
    AddFolders(value.AsText(), IncludePath_);
    return true;
  }

  std::vector<RScriptLine>& Out_;
  const std::string Script_;      // as given
  const std::string ScriptPath_;  // its whole form
  const std::string SourcePath_;  // its folder, with a final backslash
  const std::string CompilerPath_;
  TIsppFunctions Functions_;
  RScriptLine Here_;  // the line being read
  mutable int64_t Counter_ = 0;
  std::map<std::string, RIsppValue> Names_;  // by lower-case name
  // The bodies of the #subs, unexpanded, stored by lower-case name.
  std::map<std::string, std::vector<RScriptLine>> Subs_;
  std::vector<std::string> IncludePath_;
  std::vector<std::string> EnvironmentInclude_;
  std::vector<std::string> Includers_;  // folders of the files being read, the script first
  // The innermost open conditional is last, and ConditionLines_ keeps the same order and size.
  std::vector<RCondition> Conditions_;
  std::vector<RScriptLine> ConditionLines_;  // where each open conditional opened
  // The nesting of includes and #sub calls now running, with the script counting as 1.
  int Depth_ = 0;
};

}  // namespace

std::vector<RScriptLine> JoinedLines(const std::string& text, const std::string& file) {
  std::vector<RScriptLine> lines;
  // Number counts physical lines, so a joined line keeps the number of its first line and the next
  // line is numbered after all the lines that were joined. Tracing "a \" followed by "  b": they
  // give one line, "a b", numbered 1. The backslash is dropped, the blank before it is kept, and
  // the blanks starting the next line are dropped. An empty text gives no lines, and a final line
  // break adds no empty line.
  int32_t number = 0;
  for (size_t at = 0; at < text.size();) {
    RScriptLine line{NextLine(text, at), file, ++number};
    while (GoesOn(line.Text) && at < text.size()) {
      line.Text.pop_back();
      const std::string next = NextLine(text, at);
      ++number;
      size_t blanks = 0;
      while (blanks < next.size() && IsBlank(next[blanks])) ++blanks;
      line.Text += next.substr(blanks);
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

bool PreprocessScript(const std::string& script, const std::vector<std::string>& includePath,
                      std::vector<RScriptLine>& lines, RScriptFault& fault) {
  // Forwards with no predefined names.
  return PreprocessScript(script, includePath, std::vector<std::string>{}, lines, fault);
}

bool PreprocessScript(const std::string& script, const std::vector<std::string>& includePath,
                      const std::vector<std::string>& defined, std::vector<RScriptLine>& lines, RScriptFault& fault,
                      const std::string& compilerFolder) {
  // The output is cleared first, so after a fault it holds only the lines emitted before that
  // fault.
  lines.clear();
  TPreprocessor preprocessor(script, includePath, compilerFolder, lines);
  // Each name is defined with no value after the built-ins, so #ifdef finds it and it reads as 0
  // or as an empty text.
  for (const std::string& name : defined) preprocessor.Assign(name, {});
  if (preprocessor.Run()) return true;
  fault = preprocessor.Fault;
  return false;
}

}  // namespace kiln::isccstandin
