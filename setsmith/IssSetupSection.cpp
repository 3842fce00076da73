#include "IssSetupSection.h"

#include <algorithm>
#include <string>
#include <vector>

#include "ExtraFileUtilsLCL.h"
#include "FileSystem.h"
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

// The name an #include line gives as a literal, and whether it is quoted
// (else in angle brackets); false for one given by an expression.
bool IncludedName(std::string_view line, std::string& name, bool& quoted) {
  const size_t keyword = line.find("include");
  if (keyword == std::string_view::npos) return false;
  line.remove_prefix(keyword + 7);
  while (!line.empty() && IsIssBlank(line.front())) line.remove_prefix(1);
  if (line.empty() || (line.front() != '"' && line.front() != '<')) return false;
  quoted = line.front() == '"';
  const size_t close = line.find(quoted ? '"' : '>', 1);
  if (close == std::string_view::npos) return false;
  name = std::string(line.substr(1, close - 1));
  return !name.empty();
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

struct RIncludeSearch {
  const std::vector<std::string>& IncludePath;
  const std::vector<std::string>& Names;
  RIncludedDirective& Found;
};

constexpr size_t kMostIncludeDepth = 16;

// Text, the file File, read from the section FirstSection on; Besides, the
// folders of the files that included it, the innermost first.
bool SearchIncludes(const std::string& text, const std::string& file, std::string_view firstSection,
                    std::vector<std::string> besides, const RIncludeSearch& search) {
  const size_t depth = besides.size();
  besides.insert(besides.begin(), ExtractFilePath(file));
  const TIssScriptPaths paths(text, firstSection);
  const std::vector<RIssLogicalLine>& lines = paths.Lines();
  for (size_t i = 0; i < lines.size(); ++i) {
    const RIssLogicalLine& line = lines[i];
    if (line.InSub || !paths.MaybeIn(i, kSetupSection)) continue;
    if (line.Kind == TIssLineKind::Line && depth > 0) {
      for (const std::string& name : search.Names)
        if (SameTextAscii(line.Name, name)) {
          search.Found = {name, file, LineNumberAt(text, line.Start)};
          return true;
        }
      continue;
    }
    std::string name;
    bool quoted = false;
    if (line.Kind != TIssLineKind::Preprocessor || line.Name != "include" || depth >= kMostIncludeDepth ||
        !IncludedName(std::string_view(text).substr(line.Start, line.End - line.Start), name, quoted))
      continue;
    // A quoted name beside the including file, then beside each file that
    // included that one.
    std::vector<std::string> folders;
    if (quoted) folders = besides;
    folders.insert(folders.end(), search.IncludePath.begin(), search.IncludePath.end());
    for (const std::string& folder : folders) {
      const std::string path = ResolveLocalPath(name, folder);
      if (!FileExists(path)) continue;
      TAnIniFile included;
      if (included.Load(path) &&
          SearchIncludes(included.TextFil1.FileString, path, kSetupSection, besides, search))
        return true;
      break;
    }
  }
  return false;
}

}  // namespace

bool FindIncludedSetupDirective(const TAnIniFile& script, const std::string& scriptPath,
                                const std::vector<std::string>& includePath, const std::vector<std::string>& names,
                                RIncludedDirective& found) {
  return SearchIncludes(script.TextFil1.FileString, scriptPath, {}, {}, {includePath, names, found});
}

void WriteSetupDirective(TAnIniFile& document, std::string_view name, std::string_view value) {
  std::string& text = document.TextFil1.FileString;
  const TIssScriptPaths paths(text);
  if (!paths.HasHeader(kSetupSection)) {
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
    text = Edited(text, edits);
    document.TextFil1.Cursor = 1;
    return;
  }
  // Some path reads it never or twice: its lines go, and it stands once
  // where every path that reads [Setup] reads it there.
  for (const size_t place : places) edits.push_back({lines[place].Start, lines[place].Next, ""});
  text = Edited(text, edits);
  const TIssScriptPaths left(text);
  const uint32_t leftLevel = left.LevelOf(kSetupSection);
  const size_t gap = left.PlaceFor(kSetupSection, leftLevel, false);
  if (gap == TIssScriptPaths::kNone)
    AppendIssSection(document, left, leftLevel, kSetupSection, directive + std::string(kCrLf));
  else
    text = Edited(text, {LineAt(left, gap, directive)});
  document.TextFil1.Cursor = 1;
}

}  // namespace kiln
