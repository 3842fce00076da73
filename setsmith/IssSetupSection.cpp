#include "IssSetupSection.h"

#include <algorithm>
#include <string>
#include <vector>

#include "IssScriptLines.h"
#include "RtlStrings.h"

namespace kiln {

namespace {

constexpr std::string_view kSetupSection = "Setup";
constexpr std::string_view kCrLf = "\r\n";

std::string_view TrimView(std::string_view s) {
  while (!s.empty() && IsIssBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsIssBlank(s.back())) s.remove_suffix(1);
  return s;
}

// One line as the preprocessor reads it: a physical line and those that it
// and each following one go on in.
struct RLogicalLine {
  size_t Start = 0;
  size_t End = 0;   // the end of its last physical line's text
  size_t Next = 0;  // where the following line starts; End when no line end follows
  bool Continued = false;
  bool Unended = false;  // its last physical line goes on, but the text ends there
};

RLogicalLine ReadLogicalLine(std::string_view text, size_t at) {
  RLogicalLine line;
  line.Start = at;
  size_t end = IssLineEnd(text, at, line.Next);
  while (IssLineGoesOn(text.substr(at, end - at))) {
    if (line.Next >= text.size()) {
      line.Unended = true;
      break;
    }
    line.Continued = true;
    at = line.Next;
    end = IssLineEnd(text, at, line.Next);
  }
  line.End = end;
  return line;
}

// The text the compiler reads from a continued line: each "\" at a line's
// end dropped, the next line without its leading blanks.
std::string Joined(std::string_view text, const RLogicalLine& line) {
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

enum class TLineKind { Blank, Comment, Preprocessor, Header, Directive };

// What a line is to the preprocessor and the compiler, and its name: the
// directive's keyword (lower case), the section's name, or the [Setup]
// directive's name.
struct RLineReading {
  TLineKind Kind = TLineKind::Blank;
  std::string Name;
};

RLineReading ReadLine(std::string_view line) {
  while (!line.empty() && IsIssBlank(line.front())) line.remove_prefix(1);
  if (line.empty()) return {};
  if (line.front() == ';' || line.substr(0, 2) == "//") return {TLineKind::Comment, {}};
  if (line.front() == '#') return {TLineKind::Preprocessor, IssDirectiveKeyword(line)};
  if (line.front() == '[') {
    const std::string_view name = line.substr(1, line.find(']') - 1);
    return {TLineKind::Header, std::string(TrimView(name))};
  }
  return {TLineKind::Directive, std::string(TrimView(line.substr(0, line.find('='))))};
}

bool OpensBlock(const std::string& keyword) { return IssOpensConditional(keyword) || keyword == "sub"; }
bool ClosesBlock(const std::string& keyword) { return keyword == "endif" || keyword == "endsub"; }

// Where a new line goes: at At, after a line end put there first when the
// line before it ends the text without one.
struct RInsertion {
  size_t At = 0;
  bool LineEndFirst = false;
};

RInsertion After(const RLogicalLine& line) {
  // A line that goes on into nothing would take the new line in.
  if (line.Unended) return {line.Start, false};
  if (line.Next == line.End) return {line.End, true};
  return {line.Next, false};
}

// A [Setup] section being read: where a missing directive would go in it.
struct RSetupSection {
  size_t HeaderDepth = 0;  // the conditionals open around its header
  RInsertion Insertion;
  // A conditional opened before the section has closed or changed its branch:
  // the lines after that stand at another level than the header.
  bool Left = false;
  // Per conditional opened in the section and still open: whether a directive
  // stands in it.
  std::vector<bool> HoldsDirective;
};

// The script's lines that give the directive, and where it goes when none does.
struct RSetupPlaces {
  std::vector<RLogicalLine> Places;
  bool HasSection = false;
  RInsertion Insertion;
};

RSetupPlaces FindSetupPlaces(std::string_view text, std::string_view name) {
  RSetupPlaces found;
  size_t depth = 0;
  bool inSetup = false;
  RSetupSection section;
  bool haveOutside = false;  // a [Setup] section outside every conditional was read
  auto endSection = [&] {
    if (!inSetup) return;
    if (section.HeaderDepth == 0 || !haveOutside) found.Insertion = section.Insertion;
    haveOutside = haveOutside || section.HeaderDepth == 0;
    inSetup = false;
  };

  for (size_t at = 0; at < text.size();) {
    const RLogicalLine line = ReadLogicalLine(text, at);
    at = line.Next;
    const RLineReading reading =
        line.Continued ? ReadLine(Joined(text, line)) : ReadLine(text.substr(line.Start, line.End - line.Start));
    switch (reading.Kind) {
      case TLineKind::Header:
        endSection();
        if (SameTextAscii(reading.Name, kSetupSection)) {
          inSetup = true;
          found.HasSection = true;
          section = {depth, After(line), false, {}};
        }
        break;
      case TLineKind::Preprocessor:
        if (OpensBlock(reading.Name)) {
          ++depth;
          if (inSetup) section.HoldsDirective.push_back(false);
        } else if (IssSwitchesBranch(reading.Name)) {
          if (inSetup && section.HoldsDirective.empty() && depth > 0) section.Left = true;
        } else if (ClosesBlock(reading.Name)) {
          if (inSetup && !section.HoldsDirective.empty()) {
            const bool held = section.HoldsDirective.back();
            section.HoldsDirective.pop_back();
            if (held && !section.HoldsDirective.empty())
              section.HoldsDirective.back() = true;
            else if (held && !section.Left)
              section.Insertion = After(line);
          } else if (inSetup && depth > 0) {
            section.Left = true;
          }
          if (depth > 0) --depth;
        }
        break;
      case TLineKind::Directive:
        if (!inSetup) break;
        if (SameTextAscii(reading.Name, name)) found.Places.push_back(line);
        if (!section.HoldsDirective.empty())
          section.HoldsDirective.back() = true;
        else if (!section.Left)
          section.Insertion = After(line);
        break;
      case TLineKind::Blank:
      case TLineKind::Comment:
        break;
    }
  }
  endSection();
  return found;
}

// One branch of a preprocessor conditional (or the script as a whole) as it
// bears on one directive: whether every path through it reads the directive,
// whether some path does, and where the directive would go in it.
struct RBranch {
  bool Covers = false;
  bool Has = false;
  std::vector<size_t> Partial;  // nested conditionals some of whose paths read it, not all
  bool CanInsert = false;       // Insertion is in [Setup], at the branch's own level
  RInsertion Insertion;
};

struct RConditional {
  std::vector<RBranch> Branches;
  bool HasElse = false;
  bool SetupAtOpen = false;  // the section read before it is [Setup]
  bool HoldsHeader = false;
  bool IsSub = false;
  size_t CloseStart = 0;
};

// The text and the place where the preprocessor reads it.
struct REdit {
  size_t Start = 0;
  size_t End = 0;
  std::string Text;
};

// The line Line put where Insertion says.
REdit LineAt(const RInsertion& insertion, const std::string& line) {
  return {insertion.At, insertion.At,
          insertion.LineEndFirst ? std::string(kCrLf) + line : line + std::string(kCrLf)};
}

// The script's conditionals, read for the directive whose places are given.
class TPathReader {
 public:
  TPathReader(std::string_view text, const std::vector<RLogicalLine>& places) : Text(text), Places(places) {}

  // The lines that give the directive on each path through the conditionals
  // that reads it nowhere, so that no path reads it twice: an #else holding
  // it for a conditional without one whose branches hold it, the directive in
  // a branch that lacks it, nested ones alike. None when every path reads it,
  // or when where it stands cannot be told from the lines (a #sub body, a
  // conditional left open). False when some path lacks it and such lines do
  // not exist.
  bool MissingPaths(const std::string& directive, std::vector<REdit>& edits) {
    Read();
    if (!Sound || FillBranch(Root, directive, edits)) return true;
    edits.clear();
    return false;
  }

 private:
  RBranch& Current() { return Open.empty() ? Root : Conditionals[Open.back()].Branches.back(); }

  void StartBranch(const RLogicalLine& line) {
    RConditional& conditional = Conditionals[Open.back()];
    conditional.Branches.emplace_back();
    InSetup = conditional.SetupAtOpen;
    conditional.Branches.back().CanInsert = InSetup;
    conditional.Branches.back().Insertion = After(line);
  }

  void Close(const RLogicalLine& line) {
    const size_t index = Open.back();
    Open.pop_back();
    RConditional& conditional = Conditionals[index];
    conditional.CloseStart = line.Start;
    bool covers = conditional.HasElse;
    bool has = false;
    for (const RBranch& branch : conditional.Branches) {
      covers = covers && branch.Covers;
      has = has || branch.Has;
    }
    if (conditional.IsSub && has) Sound = false;  // read wherever #for emits it: not counted here
    RBranch& parent = Current();
    parent.Has = parent.Has || has;
    if (covers)
      parent.Covers = true;
    else if (has)
      parent.Partial.push_back(index);
    if (conditional.HoldsHeader)
      parent.CanInsert = false;
    else if (InSetup) {
      parent.CanInsert = true;
      parent.Insertion = After(line);
    }
  }

  void Read() {
    size_t place = 0;
    for (size_t at = 0; at < Text.size();) {
      const RLogicalLine line = ReadLogicalLine(Text, at);
      at = line.Next;
      const RLineReading reading =
          line.Continued ? ReadLine(Joined(Text, line)) : ReadLine(Text.substr(line.Start, line.End - line.Start));
      if (place < Places.size() && Places[place].Start == line.Start) {
        ++place;
        Current().Covers = Current().Has = true;
      }
      if (reading.Kind == TLineKind::Header) {
        InSetup = SameTextAscii(reading.Name, kSetupSection);
        for (size_t index : Open) Conditionals[index].HoldsHeader = true;
        Current().CanInsert = InSetup;
        Current().Insertion = After(line);
      } else if (reading.Kind == TLineKind::Directive && InSetup) {
        Current().CanInsert = true;
        Current().Insertion = After(line);
      } else if (reading.Kind == TLineKind::Preprocessor && OpensBlock(reading.Name)) {
        Open.push_back(Conditionals.size());
        Conditionals.emplace_back();
        Conditionals.back().SetupAtOpen = InSetup;
        Conditionals.back().IsSub = reading.Name == "sub";
        StartBranch(line);
      } else if (reading.Kind == TLineKind::Preprocessor && !Open.empty() && IssSwitchesBranch(reading.Name)) {
        Conditionals[Open.back()].HasElse = Conditionals[Open.back()].HasElse || reading.Name == "else";
        StartBranch(line);
      } else if (reading.Kind == TLineKind::Preprocessor && !Open.empty() && ClosesBlock(reading.Name)) {
        Close(line);
      }
    }
    // A conditional left open: the compiler refuses the script anyway.
    if (!Open.empty()) Sound = false;
  }

  bool FillBranch(const RBranch& branch, const std::string& directive, std::vector<REdit>& edits) {
    if (branch.Covers) return true;
    if (!branch.Has) {
      if (!branch.CanInsert) return false;
      edits.push_back(LineAt(branch.Insertion, directive));
      return true;
    }
    // Two conditionals holding it in some branches may exclude each other
    // (#if Arch == "x64" ... #if Arch == "x86"): which paths lack it is not
    // known from the lines.
    if (branch.Partial.size() != 1) return false;
    const RConditional& conditional = Conditionals[branch.Partial.front()];
    for (const RBranch& inner : conditional.Branches)
      if (!FillBranch(inner, directive, edits)) return false;
    if (conditional.HasElse) return true;
    if (!conditional.SetupAtOpen) return false;
    edits.push_back({conditional.CloseStart, conditional.CloseStart,
                     "#else" + std::string(kCrLf) + directive + std::string(kCrLf)});
    return true;
  }

  std::string_view Text;
  const std::vector<RLogicalLine>& Places;
  std::vector<RConditional> Conditionals;
  std::vector<size_t> Open;
  RBranch Root;
  bool InSetup = false;
  bool Sound = true;
};

// The text with each edit made; an insertion goes before a replacement that
// starts at the same place.
std::string Edited(const std::string& text, std::vector<REdit> edits) {
  std::stable_sort(edits.begin(), edits.end(), [](const REdit& a, const REdit& b) { return a.Start < b.Start; });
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

}  // namespace

void WriteSetupDirective(TAnIniFile& document, std::string_view name, std::string_view value) {
  std::string& text = document.TextFil1.FileString;
  const RSetupPlaces found = FindSetupPlaces(text, name);
  if (!found.HasSection) {
    document.WriteString(kSetupSection, name, value);
    return;
  }
  const std::string directive = std::string(name) + "=" + std::string(value);
  std::vector<REdit> edits;
  if (found.Places.empty()) {
    edits.push_back(LineAt(found.Insertion, directive));
  } else if (TPathReader(text, found.Places).MissingPaths(directive, edits)) {
    for (const RLogicalLine& place : found.Places) edits.push_back({place.Start, place.End, directive});
  } else {
    // The branches cannot be completed (two conditionals that may exclude
    // each other both hold it): every path reads it once when it stands once
    // at the section's own level instead.
    for (const RLogicalLine& place : found.Places) edits.push_back({place.Start, place.Next, ""});
    text = Edited(text, edits);
    edits = {LineAt(FindSetupPlaces(text, name).Insertion, directive)};
  }
  text = Edited(text, edits);
  document.TextFil1.Cursor = 1;
}

}  // namespace kiln
