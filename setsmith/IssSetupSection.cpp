#include "IssSetupSection.h"

#include <algorithm>
#include <string>
#include <vector>

#include "ExtraFileUtilsLCL.h"
#include "FileSystem.h"
#include "IssFormat.h"
#include "IssScriptLines.h"
#include "IssScriptPaths.h"
#include "RtlStrings.h"

namespace kiln {

namespace {

constexpr std::string_view kSetupSection = "Setup";
constexpr std::string_view kCrLf = "\r\n";

// The text and the place where the preprocessor reads it.
struct REdit {
  size_t Start = 0;
  size_t End = 0;
  std::string Text;
};

// The text with each edit made, in the order of their places.
std::string Edited(const std::string& text, const std::vector<REdit>& edits) {
  std::string written;
  written.reserve(text.size() + edits.size() * 64);
  size_t copied = 0;
  for (const REdit& edit : edits) {
    written.append(text, copied, edit.Start - copied);
    written.append(edit.Text);
    copied = edit.End;
  }
  written.append(text, copied);
  return written;
}

// The directive's line put at a gap; after a last line without a line end,
// that line is ended first.
REdit LineAt(const TIssScriptPaths& paths, size_t gap, const std::string& line) {
  const size_t at = paths.GapOffset(gap);
  const bool unended = gap > 0 && paths.Lines()[gap - 1].Next == paths.Lines()[gap - 1].End;
  return {at, at, unended ? std::string(kCrLf) + line : line + std::string(kCrLf)};
}

// The number of the line that starts at Offset.
int32_t LineNumberAt(std::string_view text, size_t offset) {
  int32_t line = 1;
  for (size_t at = 0, next = 0; at < offset; at = next, ++line) {
    IssLineEnd(text, at, next);
    if (next <= at || next > offset) break;
  }
  return line;
}

// The one of Names that a literal of the line writes as a directive: a
// quoted text that begins, after blanks, with the name, blanks and "=".
const std::string* WrittenDirective(std::string_view line, const std::vector<std::string>& names) {
  for (size_t at = 0; at < line.size(); ++at) {
    if (line[at] != '"' && line[at] != '\'') continue;
    const size_t close = line.find(line[at], at + 1);
    std::string_view literal = line.substr(at + 1, close == std::string_view::npos ? std::string_view::npos : close - at - 1);
    while (!literal.empty() && IsIssBlank(literal.front())) literal.remove_prefix(1);
    for (const std::string& name : names) {
      if (literal.size() <= name.size() || !SameTextAscii(literal.substr(0, name.size()), name)) continue;
      std::string_view rest = literal.substr(name.size());
      while (!rest.empty() && IsIssBlank(rest.front())) rest.remove_prefix(1);
      if (!rest.empty() && rest.front() == '=') return &name;
    }
    if (close == std::string_view::npos) break;
    at = close;
  }
  return nullptr;
}

const std::string* NamedIn(std::string_view name, const std::vector<std::string>& names) {
  for (const std::string& wanted : names)
    if (SameTextAscii(name, wanted)) return &wanted;
  return nullptr;
}

// The one of Names that a [Code] line declares: "Name =" or "Name :" (not
// ":="), after a "const" or "var" keyword too: either is an identifier that
// the run's constant would declare again.
const std::string* DeclaredConstant(std::string_view line, const std::vector<std::string>& names) {
  while (!line.empty() && IsIssBlank(line.front())) line.remove_prefix(1);
  for (const std::string_view keyword : {"const", "var"})
    if (line.size() > keyword.size() && SameTextAscii(line.substr(0, keyword.size()), keyword) &&
        IsIssBlank(line[keyword.size()]))
      line.remove_prefix(keyword.size() + 1);
  const size_t mark = line.find_first_of("=:");
  if (mark == std::string_view::npos || (line[mark] == ':' && mark + 1 < line.size() && line[mark + 1] == '='))
    return nullptr;
  return NamedIn(Trim(line.substr(0, mark)), names);
}

struct RConflictSearch {
  const std::vector<std::string>& Directives;
  const std::vector<std::string>& Constants;
  RIncludedDirective& Found;
};

// Text, the file File, as Paths reads it; an included one (Included) is
// read in [Setup] or [Code] before its own headers where its #include is.
bool SearchConflicts(const TIssScriptPaths& paths, std::string_view text, const std::string& file, bool included,
                     bool entryInSetup, bool entryInCode, const RConflictSearch& search) {
  const std::vector<RIssLogicalLine>& lines = paths.Lines();
  auto maybeIn = [&](size_t gap, std::string_view section, bool entry) {
    return paths.MaybeIn(gap, section) || (included && entry && paths.MaybeInEntry(gap));
  };
  auto found = [&](TRunWriteConflict kind, const std::string& name, const RIssLogicalLine& line) {
    search.Found = {kind, name, file, LineNumberAt(text, line.Start)};
    return true;
  };
  for (size_t i = 0; i < lines.size(); ++i) {
    const RIssLogicalLine& line = lines[i];
    const std::string_view raw = text.substr(line.Start, line.End - line.Start);
    if (line.InSub) {
      // Emitted wherever a #for calls it, [Setup] too.
      if (line.Kind != TIssLineKind::Line) continue;
      if (const std::string* name = NamedIn(line.Name, search.Directives))
        return found(TRunWriteConflict::SubDirective, *name, line);
      continue;
    }
    const bool inSetup = maybeIn(i, kSetupSection, entryInSetup);
    const bool inCode = maybeIn(i, "Code", entryInCode);
    if (line.Kind == TIssLineKind::Line && included) {
      if (const std::string* name = inSetup ? NamedIn(line.Name, search.Directives) : nullptr)
        return found(TRunWriteConflict::IncludedDirective, *name, line);
      if (const std::string* name = inCode ? DeclaredConstant(raw, search.Constants) : nullptr)
        return found(TRunWriteConflict::IncludedConstant, *name, line);
    }
    if (line.Kind != TIssLineKind::Preprocessor) continue;
    if (inSetup && (line.Name == "emit" || line.Name.empty() || line.Name == "expr"))
      if (const std::string* name = WrittenDirective(raw, search.Directives))
        return found(TRunWriteConflict::PreprocessorDirective, *name, line);
    if (const TIssScriptPaths::RIncluded* file = paths.IncludedAt(i))
      if (SearchConflicts(*file->Paths, file->Text, file->Path, true, inSetup, inCode, search)) return true;
  }
  return false;
}

}  // namespace

bool FindRunWriteConflict(const TAnIniFile& script, const RIssScriptContext& context,
                          const std::vector<std::string>& directives, const std::vector<std::string>& constants,
                          RIncludedDirective& found) {
  const std::string& text = script.TextFil1.FileString;
  const std::shared_ptr<const TIssScriptPaths> paths =
      IssScriptContextOf(script) == context ? ScriptPathsOf(script)
                                            : std::make_shared<const TIssScriptPaths>(text, context);
  return SearchConflicts(*paths, text, context.ScriptPath, false, false, false, {directives, constants, found});
}

void WriteSetupDirective(TAnIniFile& document, std::string_view name, std::string_view value) {
  std::string& text = document.TextFil1.FileString;
  std::shared_ptr<const TIssScriptPaths> read = ScriptPathsOf(document);
  const TIssScriptPaths& paths = *read;
  // [Setup] may be opened by an included file only, and go on in the script.
  bool readInSetup = paths.HasHeader(kSetupSection);
  for (size_t gap = 0; !readInSetup && gap < paths.Lines().size(); ++gap)
    readInSetup = paths.ReadIn(gap, kSetupSection);
  if (!readInSetup) {
    ForgetScriptPathsOf(document);
    read.reset();
    document.WriteString(kSetupSection, name, value);
    return;
  }
  const std::string directive = std::string(name) + "=" + std::string(value);
  const uint32_t level = paths.LevelOf(kSetupSection);
  const std::vector<RIssLogicalLine>& lines = paths.Lines();
  // The lines that may give it: read in [Setup] on some path, or in a #sub
  // body, which is read wherever a #for emits it.
  std::vector<size_t> places;
  bool inSub = false;
  bool onlyInSetup = true;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].Kind != TIssLineKind::Line || !SameTextAscii(lines[i].Name, name)) continue;
    if (lines[i].InSub) {
      inSub = true;
      places.push_back(i);
    } else if (paths.MaybeIn(i, kSetupSection)) {
      places.push_back(i);
      onlyInSetup = onlyInSetup && paths.OnlyIn(i, kSetupSection);
    }
  }
  size_t fewest = 0;
  size_t most = 0;
  paths.ReadCount(places, level, fewest, most);
  std::vector<REdit> edits;
  if (inSub || (onlyInSetup && fewest == 1 && most == 1)) {
    // Every path reads it once already: each of its lines gets the value.
    for (const size_t place : places) edits.push_back({lines[place].Start, lines[place].End, directive});
    ForgetScriptPathsOf(document);
    read.reset();
    text = Edited(text, edits);
    document.TextFil1.Cursor = 1;
    return;
  }
  // Some path reads it never or twice: its lines go, and it stands once
  // where every path that reads [Setup] reads it there.
  for (const size_t place : places) edits.push_back({lines[place].Start, lines[place].Next, ""});
  ForgetScriptPathsOf(document);
  read.reset();
  text = Edited(text, edits);
  const std::shared_ptr<const TIssScriptPaths> readLeft = ScriptPathsOf(document);
  ForgetScriptPathsOf(document);
  const TIssScriptPaths& left = *readLeft;
  const uint32_t leftLevel = left.LevelOf(kSetupSection);
  const size_t gap = left.PlaceFor(kSetupSection, leftLevel, false);
  if (gap == TIssScriptPaths::kNone)
    AppendIssSection(document, left, leftLevel, kSetupSection, directive + std::string(kCrLf));
  else
    text = Edited(text, {LineAt(left, gap, directive)});
  document.TextFil1.Cursor = 1;
}

}  // namespace kiln
