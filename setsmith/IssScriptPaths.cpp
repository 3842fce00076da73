/*
 * Reads an Inno Setup script line by line as its preprocessor would, and records for each position
 * between lines (a gap) the conditional branch it stands in, the set of sections a path may be in
 * there, and whether it lies inside a #sub. Section sets are stored once each in Sets_ and
 * referred to by id (SetOf, Union). #include files are found by FindIssInclude and read as nested
 * TIssScriptPaths; a context's TIssIncludeReadings lets such a reading be reused. Queries then
 * work on these tables: where a section's new line can go (PlaceFor), how often marked lines are
 * read along the paths (ReadCount, ReadsWithout), and where a new section can stand for a level
 * (AddedSectionPlace, AppendIssSection).
 */
#include "IssScriptPaths.h"

#include <algorithm>
#include <deque>

#include "ExtraFileUtilsLCL.h"
#include "FileSystem.h"
#include "IssScriptLines.h"
#include "RtlStrings.h"

namespace kiln {

// Per way of coming to an included file (the includers, the innermost
// first, and the #pragma include folders known there): its text as last
// read, its reading and the #pragma include folders known after it. The
// reading serves again while the file and those it includes keep their
// texts (the files found stay the ones found: nothing is added to the
// folders searched while a run reads its scripts).
struct TIssIncludeReadings {
  struct RReading {
    std::vector<std::string> Includers;
    std::vector<std::string> PragmaBefore;
    std::string Text;
    std::shared_ptr<const TIssScriptPaths> Paths;
    std::vector<std::string> PragmaAfter;
  };
  // A deque: the reading of a file adds those of its includes while it is
  // being made, and an entry must stay where it is meanwhile.
  std::deque<RReading> Readings;
};

// A new, empty store. A context that holds one shares the readings of included files among every
// TIssScriptPaths built with that context.
std::shared_ptr<TIssIncludeReadings> RIssScriptContext::NewIssIncludeReadings() {
  return std::make_shared<TIssIncludeReadings>();
}

namespace {

// Inside a set it means "outside any section"; from FindSection it means "not found". Read
// reserves name slots 0 and 1 for this value and kNotKnown, so real section ids start at 2.
constexpr uint32_t kNoSection = 0;
constexpr uint32_t kNotKnown = 1;  // after an #include, until a line shows the section goes on
// Means "no set": AfterInclude gives it when the file was not read, and ROpen.Exit holds it until
// a branch has ended.
constexpr uint32_t kNoSet = static_cast<uint32_t>(-1);
// Includes inside includes deeper than this are taken for a runaway chain
// and not followed.
constexpr size_t kMostIncludeDepth = 16;

std::string_view TrimmedLeft(std::string_view text) {
  while (!text.empty() && IsIssBlank(text.front())) text.remove_prefix(1);
  return text;
}

// The text after a directive line's keyword (and its "#").
std::string_view AfterKeyword(std::string_view line) {
  // For example, "  #  include \"a.iss\"" gives "\"a.iss\"".
  line = TrimmedLeft(line);
  if (!line.empty() && line.front() == '#') line.remove_prefix(1);
  line = TrimmedLeft(line);
  while (!line.empty() && ((line.front() >= 'a' && line.front() <= 'z') || (line.front() >= 'A' && line.front() <= 'Z')))
    line.remove_prefix(1);
  return TrimmedLeft(line);
}

// A literal that is all the rest of a directive line: "text" or <text> up to
// the line's end, blanks and a ";" or "//" comment aside. False for an
// expression.
bool LiteralRest(std::string_view rest, char open, char close, std::string& literal) {
  // For example, `"a.iss" ; note` gives a.iss. `"a" + B` gives false because '+' follows the
  // literal, and `""` gives false because the literal is empty.
  if (rest.empty() || rest.front() != open) return false;
  const size_t end = rest.find(close, 1);
  if (end == std::string_view::npos) return false;
  const std::string_view after = TrimmedLeft(rest.substr(end + 1));
  if (!after.empty() && after.front() != ';' && after.substr(0, 2) != "//") return false;
  literal = std::string(rest.substr(1, end - 1));
  return !literal.empty();
}

// Names starting with ".\", "..\", "./" or "../", which are resolved only against the innermost
// includer's folder.
bool StartsDotted(const std::string& name) {
  return name.rfind(".\\", 0) == 0 || name.rfind("..\\", 0) == 0 || name.rfind("./", 0) == 0 ||
         name.rfind("../", 0) == 0;
}

// Gives the first folder, in the given order, where the name resolves to an existing file. Empty
// folders are skipped. Gives an empty string when no folder has the file.
std::string FoundIn(const std::string& name, const std::vector<std::string>& folders) {
  for (const std::string& folder : folders) {
    if (folder.empty()) continue;
    const std::string path = ResolveLocalPath(name, AddLastSlash(folder));
    if (FileExists(path)) return path;
  }
  return {};
}

// The text the compiler reads from a continued line: each "\" at a line's
// end dropped, the next line without its leading blanks.
std::string Joined(std::string_view text, const RIssLogicalLine& line) {
  // For example, "Source: a \" followed by "   b" gives "Source: a b": the backslash goes, and the
  // next piece loses its leading blanks.
  std::string joined;
  for (size_t at = line.Start; at < line.End;) {
    size_t next = 0;
    std::string_view piece = text.substr(at, IssLineEnd(text, at, next) - at);
    if (at > line.Start)
      while (!piece.empty() && IsIssBlank(piece.front())) piece.remove_prefix(1);
    if (IssLineGoesOn(piece)) piece.remove_suffix(1);
    joined.append(piece);
    at = next;
  }
  return joined;
}

// Sets Kind and Name from the line's first characters. A line of blanks only returns before either
// is set.
void Classify(std::string_view line, RIssLogicalLine& read) {
  while (!line.empty() && IsIssBlank(line.front())) line.remove_prefix(1);
  if (line.empty()) return;
  std::string_view header;
  // This test comes before the '#' test, so a line that starts with a comment sign is a comment
  // even when a '#' follows.
  if (line.front() == ';' || line.substr(0, 2) == "//") {
    read.Kind = TIssLineKind::Comment;
  } else if (line.front() == '#') {
    read.Kind = TIssLineKind::Preprocessor;
    read.Name = IssDirectiveKeyword(line);
  } else if (ScriptSectionHeader(line, header)) {
    read.Kind = TIssLineKind::Header;
    read.Name = std::string(header);
  } else {
    read.Kind = TIssLineKind::Line;
    // The text before the first '=' or ':', trimmed: "Name: x" gives "Name", "AppName=X" gives
    // "AppName". With neither sign present, the whole trimmed line is the name.
    read.Name = Trim(line.substr(0, line.find_first_of("=:")));
  }
}

}  // namespace

std::string FindIssInclude(std::string_view includeLine, const std::vector<std::string>& includers,
                           const RIssScriptContext& context, const std::vector<std::string>& pragma) {
  const std::string_view rest = AfterKeyword(includeLine);
  std::string name;
  const bool quoted = LiteralRest(rest, '"', '"', name);
  if (!quoted && !LiteralRest(rest, '<', '>', name)) return {};
  // An absolute name is taken as it stands, and only when the file exists.
  if (IsGlobalPath(name)) return FileExists(name) ? name : std::string();
  // A dotted quoted name is resolved only against the innermost includer's folder, so the script
  // alone, with no includer, finds nothing.
  if (quoted && StartsDotted(name))
    return includers.empty() ? std::string() : FoundIn(name, {ExtractFilePath(includers.front())});
  std::vector<std::string> folders;
  if (quoted) {
    for (const std::string& includer : includers) folders.push_back(ExtractFilePath(includer));
    folders.push_back(context.SourcePath);
  }
  folders.insert(folders.end(), context.IncludePath.begin(), context.IncludePath.end());
  folders.insert(folders.end(), pragma.begin(), pragma.end());
  if (quoted) folders.insert(folders.end(), context.EnvironmentPath.begin(), context.EnvironmentPath.end());
  return FoundIn(name, folders);
}

std::vector<std::string> IssPragmaIncludeFolders(std::string_view line, const std::string& base) {
  std::string_view rest = AfterKeyword(line);
  // Compares the first seven characters without regard to ASCII case.
  if (rest.size() < 7 || !SameTextAscii(rest.substr(0, 7), "include")) return {};
  rest = TrimmedLeft(rest.substr(7));
  std::string literal;
  if (!LiteralRest(rest, '"', '"', literal)) return {};
  std::vector<std::string> folders;
  // Uses "<=" so that the piece after the last ';' (or the whole literal when there is no ';') is
  // also taken.
  for (size_t at = 0; at <= literal.size();) {
    const size_t end = std::min(literal.find(';', at), literal.size());
    const std::string folder = Trim(literal.substr(at, end - at));
    if (!folder.empty()) folders.push_back(IsGlobalPath(folder) ? folder : ResolveLocalPath(folder, AddLastSlash(base)));
    at = end + 1;
  }
  return folders;
}

// Joins physical lines that end in " \". Start and End span from the first piece to the end of the
// last piece, before its line end, and Next is the start of the following line. Kind and Name are
// read from the joined text.
RIssLogicalLine ReadIssLogicalLine(std::string_view text, size_t at) {
  RIssLogicalLine line;
  line.Start = at;
  size_t end = IssLineEnd(text, at, line.Next);
  while (IssLineGoesOn(text.substr(at, end - at))) {
    // The continued line is the text's last, so there is nothing to join it with. Unended makes
    // PlaceFor avoid putting a line right after it.
    if (line.Next >= text.size()) {
      line.Unended = true;
      break;
    }
    line.Continued = true;
    at = line.Next;
    end = IssLineEnd(text, at, line.Next);
  }
  line.End = end;
  if (line.Continued)
    Classify(Joined(text, line), line);
  else
    Classify(text.substr(line.Start, line.End - line.Start), line);
  return line;
}

TIssScriptPaths::TIssScriptPaths(std::string_view text, std::string_view firstSection) {
  Read(text, RReading{}, firstSection);
}

TIssScriptPaths::TIssScriptPaths(std::string_view text, const RIssScriptContext& context,
                                 std::string_view firstSection) {
  RReading reading;
  if (!context.Empty()) {
    reading.Context = &context;
    reading.Includers = {context.ScriptPath};
    reading.Pragma = std::make_shared<std::vector<std::string>>();
  }
  Read(text, reading, firstSection);
}

TIssScriptPaths::TIssScriptPaths(std::string_view text, const RReading& reading, std::string_view firstSection) {
  Read(text, reading, firstSection);
}

// The reading of the #include at that line index, or null when that line is not a followed
// #include.
const TIssScriptPaths::RIncluded* TIssScriptPaths::IncludedAt(size_t line) const {
  const auto found = Included_.find(line);
  return found == Included_.end() ? nullptr : &found->second;
}

// Loads each followed file again and compares its text, then checks that file's own includes in
// turn. A file that no longer loads counts as changed.
bool TIssScriptPaths::IncludedUnchanged() const {
  for (const auto& [line, included] : Included_) {
    TAnIniFile file;
    if (!file.Load(included.Path) || file.TextFil1.FileString != included.Text || !included.Paths->IncludedUnchanged())
      return false;
  }
  return true;
}

// True when some path reaches the gap outside any section.
bool TIssScriptPaths::MaybeInEntry(size_t gap) const {
  const std::vector<uint32_t>& set = Sets_[Gaps_[gap].Sections];
  return std::find(set.begin(), set.end(), kNoSection) != set.end();
}

// Gives the section set after the #include at Index, or kNoSet when the file is not read: there is
// no context, the depth limit is passed, the file is not found or does not load, or the file is
// already on the way in. Entry is the set before the #include.
uint32_t TIssScriptPaths::AfterInclude(size_t index, std::string_view text, const RReading& reading,
                                       uint32_t entry) {
  if (reading.Context == nullptr || reading.Includers.size() > kMostIncludeDepth) return kNoSet;
  const RIssLogicalLine& line = Lines_[index];
  const std::string path =
      FindIssInclude(text.substr(line.Start, line.End - line.Start), reading.Includers, *reading.Context, *reading.Pragma);
  if (path.empty()) return kNoSet;
  // A file that includes itself, on the way in: the preprocessor never ends it.
  for (const std::string& includer : reading.Includers)
    if (SameTextAscii(includer, path)) return kNoSet;
  TAnIniFile file;
  if (!file.Load(path)) return kNoSet;
  RReading inner = reading;
  inner.Includers.insert(inner.Includers.begin(), path);
  // Recorded only once the file has loaded, so IncludedAt gives null for an #include that was not
  // followed.
  RIncluded& included = Included_[index];
  included.Path = path;
  included.Text = std::move(file.TextFil1.FileString);
  // Read as before when it comes the same way with the same text: the
  // reading is the same, and so are the #pragma include folders it leaves.
  TIssIncludeReadings::RReading* kept = nullptr;
  if (reading.Context->Included) {
    std::deque<TIssIncludeReadings::RReading>& readings = reading.Context->Included->Readings;
    for (TIssIncludeReadings::RReading& earlier : readings)
      if (earlier.Includers == inner.Includers && earlier.PragmaBefore == *reading.Pragma) kept = &earlier;
    if (kept == nullptr) {
      // Added before the nested reading is made. That reading may add further entries, and the
      // deque keeps this pointer valid while it does.
      kept = &readings.emplace_back();
      kept->Includers = inner.Includers;
      kept->PragmaBefore = *reading.Pragma;
    }
  }
  std::shared_ptr<const TIssScriptPaths> paths;
  // The stored reading is reused only when the file's text and every file it includes are still
  // the same.
  if (kept != nullptr && kept->Paths && kept->Text == included.Text && kept->Paths->IncludedUnchanged()) {
    paths = kept->Paths;
    *reading.Pragma = kept->PragmaAfter;
  } else {
    paths = std::shared_ptr<const TIssScriptPaths>(new TIssScriptPaths(included.Text, inner, {}));
    if (kept != nullptr) {
      kept->Text = included.Text;
      kept->Paths = paths;
      kept->PragmaAfter = *reading.Pragma;
    }
  }
  included.Paths = paths;
  // Its paths leave it in the sections it opened last, or in those it was
  // entered in where they open none.
  std::vector<uint32_t> left;
  bool throughIt = false;
  // The final gap of the included file, in that file's own section ids, mapped here by name into
  // this reading's ids. kNotKnown stays as it is, and kNoSection marks a path that opened no
  // section.
  for (const uint32_t id : paths->Sets_[paths->Gaps_.back().Sections]) {
    if (id == kNoSection)
      throughIt = true;
    else
      left.push_back(id == kNotKnown ? kNotKnown : SectionId(paths->SectionNames_[id]));
  }
  // Sets are kept sorted and without duplicates, so that SetOf gives equal sets one id and Union
  // can merge them with set_union.
  std::sort(left.begin(), left.end());
  left.erase(std::unique(left.begin(), left.end()), left.end());
  const uint32_t opened = SetOf(std::move(left));
  // For example, with Entry {code}: a file that opens no section gives {code}. A file that opens
  // [Files] in only one branch ends with {kNoSection, files}, which gives {code, files}.
  if (!throughIt) return opened;
  return Sets_[opened].empty() ? entry : Union(opened, entry);
}

// The single pass over the text. Gap i holds the state before line i, and a final gap holds the
// state at the text's end.
void TIssScriptPaths::Read(std::string_view text, const RReading& reading, std::string_view firstSection) {
  TextSize_ = text.size();
  // Fills the two reserved slots, so that real section ids start at 2.
  SectionNames_ = {"", ""};
  Branches_.push_back({});
  // An included file is read with an empty FirstSection, so it starts outside any section.
  uint32_t sections = SetOf({firstSection.empty() ? kNoSection : SectionId(firstSection)});
  uint32_t branch = kRoot;
  bool inSub = false;
  // Per open conditional: the sections where it opened, and those its
  // branches so far leave in.
  struct ROpen {
    uint32_t Conditional = 0;
    uint32_t Entry = 0;
    uint32_t Exit = kNoSet;
  };
  std::vector<ROpen> open;
  // A new branch sits one level deeper than the branch that holds its conditional, and is added to
  // that conditional's list of branches.
  auto newBranch = [&](uint32_t conditional) {
    const uint32_t parent = Conditionals_[conditional].Parent;
    Branches_.push_back({conditional, Branches_[parent].Depth + 1});
    Conditionals_[conditional].Branches.push_back(static_cast<uint32_t>(Branches_.size() - 1));
    return static_cast<uint32_t>(Branches_.size() - 1);
  };

  // All lines are read first, because the next loop needs to look ahead to decide whether an
  // #include is closing.
  for (size_t at = 0; at < text.size();) {
    Lines_.push_back(ReadIssLogicalLine(text, at));
    at = Lines_.back().Next;
  }
  // An #include that the section's lines follow (other lines than blank,
  // comment and preprocessor ones, before the next header) goes on in the
  // section; one that closes it may open another.
  std::vector<bool> closing(Lines_.size(), false);
  bool lineFollows = false;
  // A backward scan: lineFollows tells whether an entry line comes before the next header. For
  // example, an #include followed by a "Source:" line is not closing; one followed by a header, or
  // by the text's end, is.
  for (size_t index = Lines_.size(); index-- > 0;) {
    const RIssLogicalLine& line = Lines_[index];
    if (line.Kind == TIssLineKind::Line) lineFollows = true;
    if (line.Kind == TIssLineKind::Header) lineFollows = false;
    closing[index] = line.Kind == TIssLineKind::Preprocessor && line.Name == "include" && !lineFollows;
  }

  Events_.resize(Lines_.size());
  for (size_t index = 0; index < Lines_.size(); ++index) {
    RIssLogicalLine& line = Lines_[index];
    Gaps_.push_back({branch, sections, inSub});
    RLineEvent event;
    // Inside a #sub only the line's InSub mark is set: its headers, conditionals and #include
    // lines change nothing here.
    if (inSub) {
      line.InSub = true;
      if (line.Kind == TIssLineKind::Preprocessor && line.Name == "endsub") inSub = false;
    } else if (line.Kind == TIssLineKind::Header) {
      // A header replaces whatever section set the paths had before it.
      sections = SetOf({SectionId(line.Name)});
    } else if (line.Kind == TIssLineKind::Line) {
      if (!open.empty()) Conditionals_[open.back().Conditional].HoldsLine = true;
    } else if (line.Kind == TIssLineKind::Preprocessor) {
      const std::string_view raw = text.substr(line.Start, line.End - line.Start);
      const uint32_t afterInclude =
          line.Name == "include" ? AfterInclude(index, text, reading, sections) : kNoSet;
      if (line.Name == "sub") {
        inSub = true;
      } else if (afterInclude != kNoSet) {
        // A followed #include: the sections are the ones its file leaves paths in.
        sections = afterInclude;
      } else if (line.Name == "include" && closing[index]) {
        // Its file, not found, may open another section.
        sections = Union(sections, SetOf({kNotKnown}));
      } else if (line.Name == "pragma" && reading.Context != nullptr) {
        const std::vector<std::string> folders =
            IssPragmaIncludeFolders(raw, ExtractFilePath(reading.Context->ScriptPath));
        reading.Pragma->insert(reading.Pragma->end(), folders.begin(), folders.end());
      } else if (IssOpensConditional(line.Name)) {
        // The new conditional's parent is the current branch, and its first Lines entry is the
        // opening directive.
        Conditionals_.push_back({branch, {std::string(raw)}, {}, false, false});
        const auto conditional = static_cast<uint32_t>(Conditionals_.size() - 1);
        open.push_back({conditional, sections, kNoSet});
        branch = newBranch(conditional);
        event = {TEvent::Open, conditional};
      } else if (IssSwitchesBranch(line.Name) && !open.empty()) {
        ROpen& current = open.back();
        RConditionalNode& conditional = Conditionals_[current.Conditional];
        // Exit gathers the sets that each finished branch leaves, and every branch starts again
        // from the entry set.
        current.Exit = current.Exit == kNoSet ? sections : Union(current.Exit, sections);
        sections = current.Entry;
        conditional.Lines.push_back(std::string(raw));
        conditional.HasElse = conditional.HasElse || line.Name == "else";
        branch = newBranch(current.Conditional);
        event = {TEvent::Switch, current.Conditional};
      } else if (line.Name == "endif" && !open.empty()) {
        const ROpen current = open.back();
        open.pop_back();
        // For example, with entry {files} and a branch that opens [Icons], Exit is {icons}.
        // Without an #else the result is {files, icons}.
        uint32_t exit = current.Exit == kNoSet ? sections : Union(current.Exit, sections);
        // Without an #else a path may take no branch at all.
        if (!Conditionals_[current.Conditional].HasElse) exit = Union(exit, current.Entry);
        sections = exit;
        branch = Conditionals_[current.Conditional].Parent;
        // Marks that the outer conditional holds entry lines too, so that PlaceFor can find them
        // through nested conditionals. An #elif, #else or #endif with no open conditional is
        // ignored.
        if (Conditionals_[current.Conditional].HoldsLine && !open.empty())
          Conditionals_[open.back().Conditional].HoldsLine = true;
        event = {TEvent::Close, current.Conditional};
      }
    }
    Events_[index] = event;
  }
  Gaps_.push_back({branch, sections, inSub});
  // The map that looks up a set's id is needed only while reading; Sets_ keeps the sets by id.
  SetIds_.clear();
}

// Names are stored in lower case; a name not yet known gets the next id.
uint32_t TIssScriptPaths::SectionId(std::string_view name) {
  const std::string lower = LowerCase(name);
  const uint32_t found = FindSection(lower);
  if (found != kNoSection) return found;
  SectionNames_.push_back(lower);
  return static_cast<uint32_t>(SectionNames_.size() - 1);
}

// Ids start at 2 to skip the two reserved slots. An unknown name gives kNoSection.
uint32_t TIssScriptPaths::FindSection(std::string_view name) const {
  const std::string lower = LowerCase(name);
  for (size_t id = 2; id < SectionNames_.size(); ++id)
    if (SectionNames_[id] == lower) return static_cast<uint32_t>(id);
  return kNoSection;
}

// The caller passes the ids sorted and without duplicates, so the same set always gets the same
// id.
uint32_t TIssScriptPaths::SetOf(std::vector<uint32_t> sections) {
  const auto found = SetIds_.find(sections);
  if (found != SetIds_.end()) return found->second;
  Sets_.push_back(sections);
  const auto id = static_cast<uint32_t>(Sets_.size() - 1);
  SetIds_.emplace(std::move(sections), id);
  return id;
}

uint32_t TIssScriptPaths::Union(uint32_t a, uint32_t b) {
  if (a == b) return a;
  std::vector<uint32_t> both;
  std::set_union(Sets_[a].begin(), Sets_[a].end(), Sets_[b].begin(), Sets_[b].end(), std::back_inserter(both));
  return SetOf(std::move(both));
}

// Climbs from Inner up to Outer's depth. A branch is within itself, and every branch is within the
// root.
bool TIssScriptPaths::IsWithin(uint32_t inner, uint32_t outer) const {
  while (Branches_[inner].Depth > Branches_[outer].Depth) inner = ParentBranch(inner);
  return inner == outer;
}

// The deepest branch that holds both A and B.
uint32_t TIssScriptPaths::Common(uint32_t a, uint32_t b) const {
  while (Branches_[a].Depth > Branches_[b].Depth) a = ParentBranch(a);
  while (Branches_[b].Depth > Branches_[a].Depth) b = ParentBranch(b);
  while (a != b) {
    a = ParentBranch(a);
    b = ParentBranch(b);
  }
  return a;
}

// True only when every path reaching the gap is in that one section. A set that also holds
// kNotKnown or kNoSection gives false.
bool TIssScriptPaths::OnlyIn(size_t gap, std::string_view section) const {
  const uint32_t id = FindSection(section);
  const std::vector<uint32_t>& set = Sets_[Gaps_[gap].Sections];
  return id != kNoSection && set.size() == 1 && set.front() == id;
}

// kNotKnown (a file that was not read may have opened a section) counts as a maybe for any
// section.
bool TIssScriptPaths::MaybeIn(size_t gap, std::string_view section) const {
  const uint32_t id = FindSection(section);
  const std::vector<uint32_t>& set = Sets_[Gaps_[gap].Sections];
  return std::find(set.begin(), set.end(), kNotKnown) != set.end() ||
         (id != kNoSection && std::find(set.begin(), set.end(), id) != set.end());
}

// True when the gap's branch is Level or one of its ancestors, so that a line placed at the gap is
// read on each path that reads Level.
bool TIssScriptPaths::ReadWith(size_t gap, uint32_t level) const { return IsWithin(level, Gaps_[gap].Branch); }

// True when a line placed at the gap belongs to the section on every path that reads Level, and
// the gap is not inside a #sub.
bool TIssScriptPaths::Serves(size_t gap, std::string_view section, uint32_t level) const {
  return !Gaps_[gap].InSub && ReadWith(gap, level) && OnlyIn(gap, section);
}

// The index of the first line that starts at or after Offset. With lines starting at 0, 10 and 20,
// offset 10 gives gap 1 and offset 15 gives gap 2.
size_t TIssScriptPaths::GapAt(size_t offset) const {
  const auto after = std::lower_bound(Lines_.begin(), Lines_.end(), offset,
                                      [](const RIssLogicalLine& line, size_t at) { return line.Start < at; });
  return static_cast<size_t>(after - Lines_.begin());
}

bool TIssScriptPaths::HeaderOf(size_t line, uint32_t section) const {
  return !Lines_[line].InSub && Lines_[line].Kind == TIssLineKind::Header && section != kNoSection &&
         LowerCase(Lines_[line].Name) == SectionNames_[section];
}

bool TIssScriptPaths::HasHeader(std::string_view section) const {
  const uint32_t id = FindSection(section);
  for (size_t i = 0; i < Lines_.size(); ++i)
    if (HeaderOf(i, id)) return true;
  return false;
}

// The deepest branch that holds every header of the section, or the root when the section has no
// header.
uint32_t TIssScriptPaths::LevelOf(std::string_view section) const {
  const uint32_t id = FindSection(section);
  bool found = false;
  uint32_t level = kRoot;
  for (size_t i = 0; i < Lines_.size(); ++i) {
    if (!HeaderOf(i, id)) continue;
    level = found ? Common(level, Gaps_[i].Branch) : Gaps_[i].Branch;
    found = true;
  }
  return level;
}

// Gives a gap index, or kNone when no gap serves the section for Level.
size_t TIssScriptPaths::PlaceFor(std::string_view section, uint32_t level, bool afterComments) const {
  // Never after a line that goes on into nothing: it would take the new line in.
  auto serves = [&](size_t gap) {
    return Serves(gap, section, level) && !(gap > 0 && Lines_[gap - 1].Unended);
  };
  // The stretches of such places from the last one back: the first that
  // holds a line of the section, or starts at its header or after a
  // conditional holding such lines, takes it; else the last one at its start.
  size_t lastStart = kNone;
  // Each pass takes one stretch of serving gaps, from its last gap back to its first. Setting last
  // = first at the end makes the loop go on just before that stretch.
  for (size_t last = Gaps_.size(); last-- > 0;) {
    if (!serves(last)) continue;
    size_t first = last;
    while (first > 0 && serves(first - 1)) --first;
    if (lastStart == kNone) lastStart = first;
    // The stretch holds an entry line: the new line goes right after the last one.
    for (size_t line = last; line-- > first;)
      if (Lines_[line].Kind == TIssLineKind::Line) return line + 1;
    const RLineEvent* before = first > 0 ? &Events_[first - 1] : nullptr;
    // At the text's start, right after the header, or right after a conditional that holds entry
    // lines. With AfterComments the place moves past the comment and directive lines that follow,
    // up to the first #include.
    if (first == 0 || Lines_[first - 1].Kind == TIssLineKind::Header ||
        (before->Event == TEvent::Close && Conditionals_[before->Conditional].HoldsLine)) {
      size_t place = first;
      // An #include may open another section: nothing goes after it.
      for (size_t line = first; afterComments && line < last; ++line) {
        if (Lines_[line].Kind == TIssLineKind::Preprocessor && Lines_[line].Name == "include") break;
        if (Lines_[line].Kind != TIssLineKind::Blank) place = line + 1;
      }
      return place;
    }
    last = first;
  }
  // No stretch met these tests: use the start of the last stretch.
  return lastStart;
}

// The fewest and the most marked lines read on a path that reads Level. Marked holds gap indices
// in ascending order, and a mark at gap i counts before line i's directive takes effect. For
// example, "#if A", a mark, "#else", "#endif" gives fewest 0 and most 1.
void TIssScriptPaths::ReadCount(const std::vector<size_t>& marked, uint32_t level, size_t& fewest,
                                size_t& most) const {
  struct RCounting {
    uint32_t Conditional = 0;
    size_t Branch = 0;
    size_t Fewest = kNone;
    size_t Most = 0;
    size_t SavedFewest = 0;
    size_t SavedMost = 0;
  };
  std::vector<RCounting> open;
  size_t low = 0;
  size_t high = 0;
  // Of a conditional around Level only the branch that holds Level counts.
  std::vector<uint32_t> held(Conditionals_.size(), kRoot);
  for (uint32_t branch = level; branch != kRoot; branch = ParentBranch(branch))
    held[Branches_[branch].Conditional] = branch;
  auto fold = [&](RCounting& counting) {
    const uint32_t branch = Conditionals_[counting.Conditional].Branches[counting.Branch];
    if (held[counting.Conditional] != kRoot && held[counting.Conditional] != branch) return;
    counting.Fewest = std::min(counting.Fewest, low);
    counting.Most = std::max(counting.Most, high);
  };
  auto close = [&] {
    RCounting& counting = open.back();
    fold(counting);
    // Without an #else a path may take no branch at all.
    if (!Conditionals_[counting.Conditional].HasElse && held[counting.Conditional] == kRoot) counting.Fewest = 0;
    // When none of the conditional's branches was counted, it adds nothing.
    if (counting.Fewest == kNone) counting.Fewest = 0;
    // The conditional's counts add to those made before it opened.
    low = counting.SavedFewest + counting.Fewest;
    high = counting.SavedMost + counting.Most;
    open.pop_back();
  };
  size_t next = 0;
  for (size_t i = 0; i < Lines_.size(); ++i) {
    if (next < marked.size() && marked[next] == i) {
      ++next;
      ++low;
      ++high;
    }
    const RLineEvent& event = Events_[i];
    if (event.Event == TEvent::Open) {
      open.push_back({event.Conditional, 0, kNone, 0, low, high});
      low = high = 0;
    } else if (event.Event == TEvent::Switch && !open.empty()) {
      fold(open.back());
      ++open.back().Branch;
      low = high = 0;
    } else if (event.Event == TEvent::Close && !open.empty()) {
      close();
    }
  }
  // A mark at the end of the text: a line put there.
  if (next < marked.size() && marked[next] == Lines_.size()) {
    ++low;
    ++high;
  }
  while (!open.empty()) close();
  fewest = low;
  most = high;
}

// True when some path that reads Level reads a With line but no Without line. Both lists are
// ascending gap indices. For example, a With mark in an #if branch and a Without mark in its #else
// give true, through the #if branch.
bool TIssScriptPaths::ReadsWithout(const std::vector<size_t>& with, const std::vector<size_t>& without,
                                   uint32_t level) const {
  // What paths have read so far, as a set of the four states (a line of
  // With read or not, one of Without read or not): bit 1 << (with + 2 * without).
  using TStates = uint8_t;
  auto read = [](TStates states, int mark) {
    TStates after = 0;
    for (int state = 0; state < 4; ++state)
      if (states & (1 << state)) after |= static_cast<TStates>(1 << (state | mark));
    return after;
  };
  auto then = [](TStates before, TStates after) {
    TStates both = 0;
    for (int first = 0; first < 4; ++first)
      for (int second = 0; second < 4; ++second)
        if ((before & (1 << first)) && (after & (1 << second))) both |= static_cast<TStates>(1 << (first | second));
    return both;
  };
  struct ROpen {
    uint32_t Conditional = 0;
    size_t Branch = 0;
    TStates Before = 0;
    TStates Taken = 0;
  };
  std::vector<uint32_t> held(Conditionals_.size(), kRoot);
  for (uint32_t branch = level; branch != kRoot; branch = ParentBranch(branch))
    held[Branches_[branch].Conditional] = branch;
  std::vector<ROpen> open;
  // Bit 0 set: at the start nothing has been read.
  TStates states = 1;
  auto fold = [&](ROpen& current) {
    const uint32_t branch = Conditionals_[current.Conditional].Branches[current.Branch];
    if (held[current.Conditional] == kRoot || held[current.Conditional] == branch) current.Taken |= states;
  };
  auto close = [&] {
    ROpen& current = open.back();
    fold(current);
    // Without an #else a path may take no branch at all.
    if (!Conditionals_[current.Conditional].HasElse && held[current.Conditional] == kRoot) current.Taken |= 1;
    // When no branch was counted, the conditional counts as reading nothing. Otherwise each state
    // before it is combined with each state a branch gives.
    states = then(current.Before, current.Taken == 0 ? 1 : current.Taken);
    open.pop_back();
  };
  size_t nextWith = 0;
  size_t nextWithout = 0;
  auto mark = [&](size_t line) {
    int marks = 0;
    while (nextWith < with.size() && with[nextWith] == line) ++nextWith, marks |= 1;
    while (nextWithout < without.size() && without[nextWithout] == line) ++nextWithout, marks |= 2;
    if (marks != 0) states = read(states, marks);
  };
  for (size_t i = 0; i < Lines_.size(); ++i) {
    mark(i);
    const RLineEvent& event = Events_[i];
    if (event.Event == TEvent::Open) {
      open.push_back({event.Conditional, 0, states, 0});
      states = 1;
    } else if (event.Event == TEvent::Switch && !open.empty()) {
      fold(open.back());
      ++open.back().Branch;
      states = 1;
    } else if (event.Event == TEvent::Close && !open.empty()) {
      close();
    }
  }
  mark(Lines_.size());
  while (!open.empty()) close();
  // Bit 1 is the state "a With line read, no Without line".
  return (states & (1 << 1)) != 0;
}

// Index 0 holds the outermost conditional. Each entry's Id is the conditional's index plus 1, and
// its Lines run from the opening directive to the directive of the branch taken: the third branch
// of "#if A", "#elif B", "#else" gives all three lines. The root gives no entries.
TIssConditions TIssScriptPaths::ConditionsOf(uint32_t level) const {
  TIssConditions conditions(Branches_[level].Depth);
  for (uint32_t branch = level; branch != kRoot; branch = ParentBranch(branch)) {
    const uint32_t index = Branches_[branch].Conditional;
    const RConditionalNode& conditional = Conditionals_[index];
    const size_t taken = static_cast<size_t>(
        std::find(conditional.Branches.begin(), conditional.Branches.end(), branch) - conditional.Branches.begin());
    RIssCondition& condition = conditions[Branches_[branch].Depth - 1];
    condition.Id = index + 1;
    condition.Lines.assign(conditional.Lines.begin(),
                           conditional.Lines.begin() + static_cast<std::ptrdiff_t>(taken + 1));
  }
  return conditions;
}

namespace {

// The name of the section a trial reading puts where an added one would
// stand: no script names a section so.
constexpr std::string_view kAddedProbe = "\x7f added";

bool IsWordStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsWordChar(char c) { return IsWordStart(c) || (c >= '0' && c <= '9'); }

// The identifiers of a text, in order.
std::vector<std::string> WordsOf(std::string_view text) {
  std::vector<std::string> words;
  for (size_t i = 0; i < text.size();) {
    if (!IsWordStart(text[i]) || (i > 0 && IsWordChar(text[i - 1]))) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < text.size() && IsWordChar(text[end])) ++end;
    words.emplace_back(text.substr(i, end - i));
    i = end;
  }
  return words;
}

// The comparison ignores ASCII case.
bool HasWord(const std::vector<std::string>& words, std::string_view word) {
  for (const std::string& w : words)
    if (SameTextAscii(w, word)) return true;
  return false;
}

// The words of a directive line after its keyword.
std::vector<std::string> DirectiveWords(std::string_view line) {
  std::vector<std::string> words = WordsOf(line);
  if (!words.empty()) words.erase(words.begin());
  return words;
}

// Whether an expression gives a name a value: "=" that compares nothing,
// an operator that assigns, "++" or "--".
bool Assigns(std::string_view expression) {
  for (size_t i = 0; i < expression.size(); ++i) {
    const char c = expression[i];
    const char next = i + 1 < expression.size() ? expression[i + 1] : '\0';
    if ((c == '+' || c == '-') && next == c) return true;
    if (c != '=') continue;
    if (next == '=') {
      ++i;
      continue;
    }
    if (i == 0 || std::string_view("=!<>").find(expression[i - 1]) == std::string_view::npos) return true;
  }
  return false;
}

// Directives that put no line of their own into the text the compiler reads.
bool EmitsNothing(std::string_view keyword) {
  return IssOpensConditional(keyword) || IssSwitchesBranch(keyword) || keyword == "endif" || keyword == "define" ||
         keyword == "undef" || keyword == "dim" || keyword == "redim" || keyword == "sub" || keyword == "endsub" ||
         keyword == "error" || keyword == "pragma";
}

// The 1-based number of the physical line holding Offset. For example, in "a\r\nb", offset 3 gives
// 2.
int32_t LineNumberOf(std::string_view text, size_t offset) {
  int32_t number = 1;
  for (size_t at = 0, next = 0; at < offset && at < text.size(); at = next, ++number) {
    IssLineEnd(text, at, next);
    if (next > offset) break;
  }
  return number;
}

}  // namespace

// Whether the line may change a name read by the conditions (Names) or call a #sub (Subs).
// Conditional directives, #error, #sub and #endsub never count. #define, #undef, #dim and #redim
// count when their name, after public, private or protected, is in Names, or when they name
// nothing. Any other directive always counts.
bool TIssScriptPaths::MayChangeConditions(std::string_view text, size_t index, const std::vector<std::string>& names,
                                          const std::vector<std::string>& subs) const {
  const RIssLogicalLine& line = Lines_[index];
  const std::string_view raw = text.substr(line.Start, line.End - line.Start);
  if (line.Kind == TIssLineKind::Preprocessor) {
    const std::string& keyword = line.Name;
    if (IssOpensConditional(keyword) || IssSwitchesBranch(keyword) || keyword == "endif" || keyword == "error" ||
        keyword == "sub" || keyword == "endsub")
      return false;
    if (keyword == "define" || keyword == "undef" || keyword == "dim" || keyword == "redim") {
      std::vector<std::string> words = DirectiveWords(raw);
      while (!words.empty() && (SameTextAscii(words.front(), "public") || SameTextAscii(words.front(), "private") ||
                                SameTextAscii(words.front(), "protected")))
        words.erase(words.begin());
      return words.empty() || HasWord(names, words.front());
    }
    // An #include, #expr, #emit, #for, #pragma, ...: anything may follow.
    return true;
  }
  // An inline expression that assigns, or calls a #sub.
  for (size_t open = raw.find("{#"); open != std::string_view::npos; open = raw.find("{#", open + 2)) {
    const size_t close = raw.find('}', open);
    // Without a closing brace, the rest of the line is taken as the expression.
    const std::string_view expression = raw.substr(open + 2, close == std::string_view::npos ? close : close - open - 2);
    if (Assigns(expression)) return true;
    for (const std::string& word : WordsOf(expression))
      if (HasWord(subs, word)) return true;
  }
  return false;
}

// For a level inside conditionals, there are two outcomes. If no line after the outermost
// conditional's opening may change what its conditions read, the section is appended at the text's
// end inside repeats of those conditions (Around). Otherwise it is placed at the end of Level's
// own branch, after a trial reading checks that no later line would fall into it.
RIssAddedSection TIssScriptPaths::AddedSectionPlace(std::string_view text, uint32_t level) const {
  RIssAddedSection place;
  // The root needs neither: the empty result makes AppendIssSection append a plain section.
  if (level == kRoot) return place;
  place.Around = ConditionsOf(level);
  // The lines after the outermost conditional's opening, that the repeated
  // lines would be read after.
  const uint32_t outermost = place.Around.front().Id - 1;
  size_t opening = 0;
  while (opening < Events_.size() &&
         !(Events_[opening].Event == TEvent::Open && Events_[opening].Conditional == outermost))
    ++opening;
  std::vector<std::string> names;
  for (const RIssCondition& condition : place.Around)
    for (const std::string& line : condition.Lines)
      for (std::string& word : WordsOf(line)) names.push_back(std::move(word));
  std::vector<std::string> subs;
  for (const RIssLogicalLine& line : Lines_)
    if (line.Kind == TIssLineKind::Preprocessor && line.Name == "sub") {
      const std::vector<std::string> words = DirectiveWords(text.substr(line.Start, line.End - line.Start));
      if (!words.empty()) subs.push_back(words.front());
    }
  bool changes = false;
  // Lines before the opening are read before the conditions are tested, so only the lines after it
  // can change them.
  for (size_t i = opening + 1; i < Lines_.size() && !changes; ++i) changes = MayChangeConditions(text, i, names, subs);
  if (!changes) return place;

  place.Around.clear();
  place.AtBranchEnd = true;
  // Keeps the last gap whose branch is Level itself, which is the gap just before the directive
  // that ends the branch.
  for (size_t gap = 0; gap < Gaps_.size(); ++gap)
    if (Gaps_[gap].Branch == level) place.Gap = gap;
  // Read with a header there: no line after it may be read in its section.
  const size_t offset = GapOffset(place.Gap);
  std::string trial(text.substr(0, offset));
  if (offset > 0 && trial.back() != '\n' && trial.back() != '\r') trial.append("\r\n\r\n");
  trial.append("[").append(kAddedProbe).append("]\r\n").append(text.substr(offset));
  // The trial reading has no context, so #include lines in it are not followed.
  const TIssScriptPaths read(trial);
  const std::vector<RIssLogicalLine>& lines = read.Lines();
  for (size_t j = place.Gap + 1; j < lines.size(); ++j) {
    const RIssLogicalLine& line = lines[j];
    const bool putsLines =
        line.Kind == TIssLineKind::Line || (line.Kind == TIssLineKind::Preprocessor && !EmitsNothing(line.Name));
    if (line.InSub || !putsLines || !read.MaybeIn(j, kAddedProbe)) continue;
    place.Refused = true;
    // The trial holds one header line more in front, so trial line j is line j - 1 of this
    // reading.
    place.Line = j - 1;
    place.LineNumber = LineNumberOf(text, Lines_[place.Line].Start);
    break;
  }
  return place;
}

// Adds the section with Body for Level, as AddedSectionPlace decides. When the place is refused,
// the section still goes at the text's end inside repeats of Level's conditions.
void AppendIssSection(TAnIniFile& document, const TIssScriptPaths& paths, uint32_t level, std::string_view section,
                      std::string_view body) {
  std::string& text = document.TextFil1.FileString;
  const RIssAddedSection place = paths.AddedSectionPlace(text, level);
  const bool ended = body.empty() || body.back() == '\n' || body.back() == '\r';
  if (place.AtBranchEnd && !place.Refused) {
    // Before the line that ends the branch. No empty line in front: the
    // section before ends where it did, less the lines after this place.
    const size_t at = paths.GapOffset(place.Gap);
    std::string added;
    if (at > 0 && text[at - 1] != '\n' && text[at - 1] != '\r') added.append("\r\n\r\n");
    added.append("[").append(section).append("]\r\n").append(body);
    if (!ended) added.append("\r\n");
    text.insert(at, added);
    document.TextFil1.Cursor = 1;
    // The section stands inside existing text and takes over lines of the section before it, so
    // the document is told to read again.
    document.SectionAddedWithin();
    return;
  }
  const TIssConditions around = place.AtBranchEnd ? paths.ConditionsOf(level) : place.Around;
  // At the root the document's own AppendSection adds the header.
  if (around.empty()) {
    document.AppendSection(section);
    text.append(body);
    return;
  }
  // One empty line before it, as before a header that a key adds.
  const size_t length = text.size();
  // A text that does not end in a line end gets a line end and an empty line. One that ends
  // "ab\r\n" gets one more line end, so an empty line comes before the conditions.
  if (length > 0 && text.back() != '\n')
    text.append("\r\n\r\n");
  else if (length > 3 && text[length - 3] != '\n')
    text.append("\r\n");
  for (const RIssCondition& condition : around)
    for (const std::string& line : condition.Lines) text.append(line).append("\r\n");
  text.append("[").append(section).append("]\r\n").append(body);
  if (!ended) text.append("\r\n");
  // Adds one #endif for each repeated conditional, closing them after the body.
  for (size_t k = 0; k < around.size(); ++k) text.append("#endif\r\n");
  document.TextFil1.Cursor = 1;
}

}  // namespace kiln
