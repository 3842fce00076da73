#include "IssEntrySection.h"

#include <algorithm>
#include <cstdint>

#include "IssFormat.h"
#include "IssScriptLines.h"
#include "RtlStrings.h"

namespace kiln {

namespace {

constexpr std::string_view kCrLf = "\r\n";
constexpr std::string_view kSetupSection = "Setup";

bool IsSpanBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimLeftView(std::string_view s) {
  while (!s.empty() && IsIssBlank(s.front())) s.remove_prefix(1);
  return s;
}
std::string_view TrimRightView(std::string_view s) {
  while (!s.empty() && IsIssBlank(s.back())) s.remove_suffix(1);
  return s;
}

// The text the compiler reads from a line that spans several lines of the
// body: each "\" at a line's end dropped, the next line without its leading
// blanks.
std::string Joined(std::string_view text) {
  std::string joined;
  joined.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    size_t next = 0;
    const size_t end = IssLineEnd(text, at, next);
    std::string_view piece = text.substr(at, end - at);
    if (at > 0)
      while (!piece.empty() && IsSpanBlank(piece.front())) piece.remove_prefix(1);
    if (next < text.size()) piece.remove_suffix(1);  // every line but the last goes on
    joined.append(piece);
    at = next;
  }
  return joined;
}

// Calls Take (name, value) for each parameter of an entry line: "Name: value"
// pieces separated by ";". A value that begins with a quote runs to its
// closing quote (a doubled quote inside is text), so a ";" in it does not
// separate; a ";" at the end adds nothing. A piece without ":" is all name.
// A piece with neither name nor value (";;", or ": ") is no parameter.
template <class TTake>
void ForEachParameter(std::string_view line, TTake take) {
  const size_t n = line.size();
  size_t i = 0;
  while (i < n) {
    const size_t start = i;
    while (i < n && line[i] != ':' && line[i] != ';') ++i;
    std::string_view name;
    std::string_view value;
    if (i < n && line[i] == ':') {
      name = TrimRightView(TrimLeftView(line.substr(start, i - start)));
      ++i;
      while (i < n && IsIssBlank(line[i])) ++i;
      const size_t valueStart = i;
      if (i < n && line[i] == '"') {
        for (++i; i < n; ++i) {
          if (line[i] != '"') continue;
          if (i + 1 < n && line[i + 1] == '"') {
            ++i;
            continue;
          }
          ++i;
          break;
        }
      }
      while (i < n && line[i] != ';') ++i;
      value = TrimRightView(line.substr(valueStart, i - valueStart));
    } else {
      name = TrimRightView(TrimLeftView(line.substr(start, i - start)));
    }
    if (!name.empty() || !value.empty()) take(name, value);
    if (i < n) ++i;  // the ";"
  }
}

// A directive line that includes a file, whose text may open another section.
bool IsInclude(const std::string& directive) { return directive == "include"; }

}  // namespace

TIssEntrySection::TIssEntrySection(const TAnIniFile& document, std::string_view sectName)
    : SectName_(sectName), Script_(IssScriptContextOf(document)) {
  Read(document.TextFil1.FileString, document.SectionSpans(sectName), *ScriptPathsOf(document));
}

std::shared_ptr<const TIssScriptPaths> TIssEntrySection::PathsOf(const TAnIniFile& document) const {
  if (IssScriptContextOf(document) == Script_) return ScriptPathsOf(document);
  return std::make_shared<const TIssScriptPaths>(document.TextFil1.FileString, Script_);
}

void TIssEntrySection::ReadEntryLine(std::string_view line, AIniValueListElements& entry) {
  entry.clear();
  // At most one parameter more than there are semicolons: room for all at once.
  entry.reserve(static_cast<size_t>(std::count(line.begin(), line.end(), ';')) + 1);
  ForEachParameter(line, [&](std::string_view name, std::string_view value) {
    entry.push_back({std::string(name), std::string(value)});
  });
}

void TIssEntrySection::Read(std::string body) {
  TAnIniFile script;
  script.ScriptHeaders = true;
  script.TextFil1.FileString = "[" + (SectName_.empty() ? std::string("Section") : SectName_) + "]\r\n" + body;
  if (SectName_.empty()) SectName_ = "Section";
  Read(script.TextFil1.FileString, script.SectionSpans(SectName_),
       TIssScriptPaths(script.TextFil1.FileString, Script_));
}

void TIssEntrySection::Read(std::string_view text, const std::vector<RSectionSpan>& spans,
                            const TIssScriptPaths& paths) {
  Entries.clear();
  Body_.clear();
  Parts_.clear();
  Lines_.clear();
  OtherLines_ = 0;
  Own_.clear();
  OwnConditions_.clear();
  OwnLine_.clear();
  AddedConditions_.clear();
  Contexts_.clear();
  InsertAfter_ = kAtBodyStart;
  Break_.clear();
  Place_ = {};
  Added_.clear();

  size_t bodyBytes = 0;
  for (const RSectionSpan& span : spans) bodyBytes += span.BodyEnd - span.BodyStart;
  Body_.reserve(bodyBytes);
  // Every line but the last ends with an LF or a CR: room for all of them.
  size_t bodyLines = spans.size();
  for (const RSectionSpan& span : spans)
    bodyLines += static_cast<size_t>(std::count(text.begin() + static_cast<std::ptrdiff_t>(span.BodyStart),
                                                text.begin() + static_cast<std::ptrdiff_t>(span.BodyEnd), '\n'));
  Entries.reserve(bodyLines);
  Lines_.reserve(bodyLines);
  Own_.reserve(bodyLines);
  OwnConditions_.reserve(bodyLines);
  OwnLine_.reserve(bodyLines);

  // The preprocessor's state comes from the script's reading, line by line
  // from the script's start: Changes counts the lines that open, switch or
  // close a conditional or begin or end a #sub body, so that entries under
  // the same conditionals share them.
  const std::vector<RIssLogicalLine>& lines = paths.Lines();
  size_t read = 0;  // the reading's line at or after the current one
  uint64_t changes = 0;
  uint64_t notedChanges = UINT64_MAX;
  // The gap at Offset, or the one after the reading's line holding it.
  auto gapAt = [&](size_t offset) {
    for (; read < lines.size() && lines[read].Start < offset; ++read)
      if (paths.EventOf(read) != TIssScriptPaths::TEvent::None || paths.InSubAt(read) != paths.InSubAt(read + 1))
        ++changes;
    return read;
  };

  for (size_t part = 0; part < spans.size(); ++part) {
    const RSectionSpan& span = spans[part];
    RPart piece;
    piece.FirstLine = Lines_.size();
    piece.DocBodyStart = span.BodyStart;
    piece.BodyStart = Body_.size();
    Body_.append(text.substr(span.BodyStart, span.BodyEnd - span.BodyStart));
    const std::string_view body = std::string_view(Body_).substr(piece.BodyStart);
    const bool last = part + 1 == spans.size();
    const size_t ownDepth = paths.DepthAt(gapAt(span.BodyStart));
    bool leftOwnLevel = false;
    // Of the last occurrence: its last entry before the section's own level
    // was left, and per line whether the gap after it is at that level, is
    // an #include line, or a plain comment.
    size_t lastEntry = kAtBodyStart;
    std::vector<uint8_t> ownAfter, include, comment;

    for (size_t b = 0; b < body.size();) {
      RLine line;
      line.Start = piece.BodyStart + b;
      size_t next = 0;
      size_t end = IssLineEnd(body, b, next);
      while (IssLineGoesOn(body.substr(b, end - b)) && next < body.size()) {
        line.Continued = true;
        b = next;
        end = IssLineEnd(body, b, next);
      }
      line.GoesOnAtEnd = IssLineGoesOn(body.substr(b, end - b));
      line.Length = piece.BodyStart + end - line.Start;
      line.Full = piece.BodyStart + next - line.Start;
      b = next;

      const std::string_view lineText = LineText(line);
      const std::string_view first = TrimLeftView(lineText);
      const size_t docStart = span.BodyStart + line.Start - piece.BodyStart;
      const size_t gap = gapAt(docStart);
      const bool inSub = paths.InSubAt(gap);
      bool isInclude = false;
      bool isComment = false;
      if (first.empty()) {
        // A blank line stays, and is nothing else.
      } else if (inSub || first.front() == ';' || first.substr(0, 2) == "//" || first.front() == '#') {
        ++OtherLines_;
        isComment = !inSub && first.front() != '#';
        // A line of a #sub body is emitted where a #for calls it: no entry here.
        if (first.front() == '#') {
          isInclude = IsInclude(IssDirectiveKeyword(first));
          // A conditional that was open where the section began changes branch or closes.
          const TIssScriptPaths::TEvent event = gap < lines.size() && lines[gap].Start == docStart
                                                    ? paths.EventOf(gap)
                                                    : TIssScriptPaths::TEvent::None;
          if ((event == TIssScriptPaths::TEvent::Switch || event == TIssScriptPaths::TEvent::Close) &&
              paths.DepthAt(gap) <= ownDepth)
            leftOwnLevel = true;
        }
      } else {
        line.Entry = static_cast<int64_t>(Own_.size());
        Own_.push_back(Own_.size());
        OwnLine_.push_back(Lines_.size());
        AIniValueListElements& entry = Entries.emplace_back();
        if (line.Continued)
          ReadEntryLine(Joined(lineText), entry);
        else
          ReadEntryLine(lineText, entry);
        const bool conditioned = paths.DepthAt(gap) > 0;
        if (conditioned && notedChanges != changes) {
          Contexts_.push_back(paths.ConditionsAt(gap));
          notedChanges = changes;
        }
        OwnConditions_.push_back(conditioned ? static_cast<uint32_t>(Contexts_.size()) : 0);
        if (last && !leftOwnLevel) lastEntry = Lines_.size() - piece.FirstLine;
      }
      Lines_.push_back(line);
      if (last) {
        const size_t after = gapAt(span.BodyStart + b);
        ownAfter.push_back(!leftOwnLevel && !paths.InSubAt(after) && paths.DepthAt(after) == ownDepth);
        include.push_back(isInclude);
        comment.push_back(isComment);
      }
    }
    piece.EndLine = Lines_.size();
    Parts_.push_back(piece);
    if (!last) continue;

    // Where the added entries go, as a line of this occurrence.
    const size_t count = piece.EndLine - piece.FirstLine;
    size_t after = kAtBodyStart;
    if (lastEntry != kAtBodyStart) {
      // After the last entry, or the #endif of the conditional holding it,
      // but not past an #include; else in front of that conditional.
      bool found = false;
      for (size_t j = lastEntry; j < count; ++j) {
        if (j > lastEntry && include[j]) break;
        if (ownAfter[j]) {
          after = j;
          found = true;
          break;
        }
      }
      for (size_t j = lastEntry; !found && j-- > 0;)
        if (ownAfter[j]) {
          after = j;
          found = true;
        }
    } else {
      // No entry: after the section's last line that is not blank, up to
      // its first #include.
      for (size_t j = 0; j < count && !include[j]; ++j) {
        const RLine& line = Lines_[piece.FirstLine + j];
        if (ownAfter[j] && !TrimLeftView(LineText(line)).empty()) after = j;
      }
    }
    // A line end where the line before has none, and an empty line where it
    // goes on, which the preprocessor joins to it instead of the first entry.
    if (after == kAtBodyStart) {
      if (!span.HeaderHasLineEnd) Break_ = kCrLf;
    } else {
      InsertAfter_ = piece.FirstLine + after;
      const RLine& before = Lines_[InsertAfter_];
      if (before.Full == before.Length) Break_ = kCrLf;
      if (before.GoesOnAtEnd) Break_.append(kCrLf);
    }
  }
  Place_ = Locate(text, spans, paths);
}

TIssEntrySection::RPlace TIssEntrySection::Locate(std::string_view text, const std::vector<RSectionSpan>& spans,
                                                  const TIssScriptPaths& paths) const {
  const uint32_t level = paths.LevelOf(kSetupSection);
  const std::vector<RIssLogicalLine>& lines = paths.Lines();
  const bool partsAsRead = !Parts_.empty() && spans.size() == Parts_.size();
  // Where a place of an occurrence is in the script.
  auto offsetOf = [&](size_t part, size_t after) {
    return spans[part].BodyStart +
           (after == kAtBodyStart ? 0 : Lines_[after].Start + Lines_[after].Full - Parts_[part].BodyStart);
  };
  RPlace place;
  if (partsAsRead) {
    const size_t last = Parts_.size() - 1;
    const size_t offset = offsetOf(last, InsertAfter_);
    const auto line = std::lower_bound(lines.begin(), lines.end(), offset,
                                       [](const RIssLogicalLine& l, size_t at) { return l.Start < at; });
    const size_t gap = offset == text.size() ? lines.size()
                       : line != lines.end() && line->Start == offset
                           ? static_cast<size_t>(line - lines.begin())
                           : TIssScriptPaths::kNone;
    if (gap != TIssScriptPaths::kNone && paths.Serves(gap, SectName_, level))
      return {TPlaceKind::InPart, last, InsertAfter_, 0, Break_, paths.ConditionsAt(gap)};
  }
  const size_t gap = paths.PlaceFor(SectName_, level, true);
  if (gap == TIssScriptPaths::kNone) {
    place.Context = paths.ConditionsOf(level);
    return place;
  }
  place.Context = paths.ConditionsAt(gap);
  const size_t offset = paths.GapOffset(gap);
  for (size_t part = 0; partsAsRead && part < Parts_.size(); ++part) {
    if (offset < spans[part].BodyStart || offset > spans[part].BodyEnd) continue;
    place.Kind = TPlaceKind::InPart;
    place.Part = part;
    if (offset == spans[part].BodyStart) {
      if (!spans[part].HeaderHasLineEnd) place.Break = kCrLf;
      return place;
    }
    for (size_t k = Parts_[part].FirstLine; k < Parts_[part].EndLine; ++k) {
      if (offsetOf(part, k) != offset) continue;
      place.After = k;
      if (Lines_[k].Full == Lines_[k].Length) place.Break = kCrLf;
      if (Lines_[k].GoesOnAtEnd) place.Break.append(kCrLf);
      return place;
    }
  }
  // An occurrence that changed since it was read cannot take it in its
  // body: a section added at the end does.
  for (const RSectionSpan& span : spans)
    if (offset >= span.BodyStart && offset <= span.BodyEnd) {
      place.Context = paths.ConditionsOf(level);
      return place;
    }
  // Read in the section there, though the lines before it are another
  // section's in file order (a header in an earlier branch).
  place.Kind = TPlaceKind::Loose;
  place.Offset = offset;
  if (gap > 0 && lines[gap - 1].Next == lines[gap - 1].End) place.Break = kCrLf;
  return place;
}

bool TIssEntrySection::Unchanged(const RLine& line, const AIniValueListElements& entry) const {
  size_t k = 0;
  bool same = true;
  auto compare = [&](std::string_view name, std::string_view value) {
    if (!same) return;
    same = k < entry.size() && entry[k].Name == name && entry[k].Value == value;
    ++k;
  };
  if (line.Continued)
    ForEachParameter(Joined(LineText(line)), compare);
  else
    ForEachParameter(LineText(line), compare);
  return same && k == entry.size();
}

uint32_t TIssEntrySection::ConditionsOf(size_t index) const {
  if (index < Own_.size()) return OwnConditions_[Own_[index]];
  const size_t added = index - Own_.size();
  return added < AddedConditions_.size() ? AddedConditions_[added] : 0;
}

bool TIssEntrySection::IsOuterOf(const TContext& outer, const TContext& inner) {
  if (outer.size() > inner.size()) return false;
  for (size_t i = 0; i < outer.size(); ++i)
    if (outer[i].Id != inner[i].Id || outer[i].Lines.size() != inner[i].Lines.size()) return false;
  return true;
}

bool TIssEntrySection::CopyableWhereAdded(size_t index) const {
  if (index >= Own_.size()) return true;
  const uint32_t conditions = OwnConditions_[Own_[index]];
  static const TContext kNone;
  return IsOuterOf(Place_.Context, conditions == 0 ? kNone : Contexts_[conditions - 1]);
}

size_t TIssEntrySection::EntryOffset(size_t index) const {
  if (index >= Own_.size()) return 0;
  const size_t lineIndex = OwnLine_[Own_[index]];
  const RLine& line = Lines_[lineIndex];
  for (auto part = Parts_.rbegin(); part != Parts_.rend(); ++part)
    if (lineIndex >= part->FirstLine) return part->DocBodyStart + (line.Start - part->BodyStart);
  return 0;
}

std::string TIssEntrySection::EntryFirstLine(size_t index) const {
  if (index >= Own_.size()) return {};
  const RLine& line = Lines_[OwnLine_[Own_[index]]];
  size_t next = 0;
  const size_t end = IssLineEnd(Body_, line.Start, next);
  return Body_.substr(line.Start, std::min(end - line.Start, line.Length));
}

void TIssEntrySection::Add(const AIniValueListElements& entry) {
  TAnIniFile::AppendIniValueListEntry(Added_, entry);
  Added_.append(kCrLf);
}

void TIssEntrySection::Remove(size_t index) {
  if (index >= Entries.size()) return;
  Entries.erase(Entries.begin() + static_cast<std::ptrdiff_t>(index));
  if (index < Own_.size()) {
    Own_.erase(Own_.begin() + static_cast<std::ptrdiff_t>(index));
    return;
  }
  const size_t added = index - Own_.size();
  if (added < AddedConditions_.size())
    AddedConditions_.erase(AddedConditions_.begin() + static_cast<std::ptrdiff_t>(added));
}

void TIssEntrySection::KeepConditionsOf(size_t index, size_t fromIndex) {
  if (index < Own_.size() || index >= Entries.size() || fromIndex >= Entries.size()) return;
  const uint32_t conditions = ConditionsOf(fromIndex);
  const size_t added = index - Own_.size();
  if (AddedConditions_.size() <= added) AddedConditions_.resize(added + 1, 0);
  AddedConditions_[added] = conditions;
}

void TIssEntrySection::AppendAdded(std::string& text, const RPlace& place) const {
  if (!HasAdded()) return;
  const TContext& where = place.Context;
  text.append(place.Break);
  // The added entries, each group under the conditions it was given beyond
  // those that stand where they go.
  uint32_t current = 0;
  size_t opened = 0;
  auto close = [&] {
    for (; opened > 0; --opened) text.append("#endif").append(kCrLf);
    current = 0;
  };
  for (size_t k = OwnLeft(); k < Entries.size(); ++k) {
    const uint32_t conditions = ConditionsOf(k);
    if (conditions != current) {
      close();
      if (conditions != 0) {
        const TContext& context = Contexts_[conditions - 1];
        size_t shared = 0;
        while (shared < where.size() && shared < context.size() && where[shared].Id == context[shared].Id &&
               where[shared].Lines.size() == context[shared].Lines.size())
          ++shared;
        for (size_t level = shared; level < context.size(); ++level)
          for (const std::string& directive : context[level].Lines) text.append(directive).append(kCrLf);
        opened = context.size() - shared;
      }
      current = conditions;
    }
    TAnIniFile::AppendIniValueListEntry(text, Entries[k]);
    text.append(kCrLf);
  }
  close();
  text.append(Added_);
}

std::vector<int64_t> TIssEntrySection::ListIndexOfOwn() const {
  std::vector<int64_t> listIndex(OwnConditions_.size(), -1);
  for (size_t k = 0; k < OwnLeft(); ++k) listIndex[Own_[k]] = static_cast<int64_t>(k);
  return listIndex;
}

void TIssEntrySection::AppendPart(std::string& text, size_t part, const RPlace& place,
                                  const std::vector<int64_t>& listIndex, size_t kept) const {
  const bool here = place.Kind == TPlaceKind::InPart && place.Part == part;
  if (here && place.After == kAtBodyStart) AppendAdded(text, place);
  for (size_t i = Parts_[part].FirstLine; i < Parts_[part].EndLine; ++i) {
    const RLine& line = Lines_[i];
    if (line.Start - Parts_[part].BodyStart >= kept) {
      // The lines from here on went into a section added among them.
      if (here && place.After != kAtBodyStart && place.After >= i) AppendAdded(text, place);
      break;
    }
    const int64_t k = line.Entry < 0 ? -1 : listIndex[static_cast<size_t>(line.Entry)];
    if (line.Entry < 0 || (k >= 0 && Unchanged(line, Entries[static_cast<size_t>(k)]))) {
      text.append(Body_, line.Start, line.Full);
    } else if (k >= 0) {
      TAnIniFile::AppendIniValueListEntry(text, Entries[static_cast<size_t>(k)]);
      text.append(Body_, line.Start + line.Length, line.Full - line.Length);
    }
    if (here && i == place.After) AppendAdded(text, place);
  }
}

std::string TIssEntrySection::Text() const {
  std::string text;
  if (Parts_.empty()) {
    AppendAdded(text, Place_);
    return text;
  }
  const RPart& part = Parts_.back();
  text.reserve(Body_.size() - part.BodyStart + Added_.size() + 64 * (Entries.size() - OwnLeft()));
  AppendPart(text, Parts_.size() - 1, Place_, ListIndexOfOwn());
  return text;
}

void TIssEntrySection::Write(TAnIniFile& document) const {
  std::string& script = document.TextFil1.FileString;
  const std::vector<RSectionSpan> spans = document.SectionSpans(SectName_);
  if (spans.empty()) {
    // A section the script lacks comes after its last one, read where [Setup] is.
    const std::shared_ptr<const TIssScriptPaths> read = ScriptPathsOf(document);
    ForgetScriptPathsOf(document);
    const TIssScriptPaths& paths = *read;
    RPlace place;
    place.Context = paths.ConditionsOf(paths.LevelOf(kSetupSection));
    std::string added;
    AppendAdded(added, place);
    AppendIssSection(document, paths, paths.LevelOf(kSetupSection), SectName_, added);
  } else if (Parts_.empty()) {
    // Made after this one was read: the added entries go at its end.
    std::string added;
    const size_t end = spans.back().BodyEnd;
    if (end > 0 && script[end - 1] != '\n' && script[end - 1] != '\r') added.append(kCrLf);
    AppendAdded(added, Place_);
    script.insert(end, added);
  } else {
    const RPlace place = Locate(script, spans, *PathsOf(document));
    ForgetScriptPathsOf(document);
    bool looseWritten = place.Kind != TPlaceKind::Loose;
    auto writeLoose = [&] {
      std::string added;
      AppendAdded(added, place);
      script.insert(place.Offset, added);
      looseWritten = true;
    };
    // From the last occurrence to the first: the earlier ones stay where
    // they were found.
    const std::vector<int64_t> listIndex = ListIndexOfOwn();
    for (size_t part = std::min(spans.size(), Parts_.size()); part-- > 0;) {
      const RSectionSpan& span = spans[part];
      if (!looseWritten && place.Offset >= span.BodyEnd) writeLoose();
      std::string body;
      const size_t bodyEnd = part + 1 < Parts_.size() ? Parts_[part + 1].BodyStart : Body_.size();
      body.reserve(bodyEnd - Parts_[part].BodyStart +
                   (part + 1 == Parts_.size() ? Added_.size() + 64 * (Entries.size() - OwnLeft()) : 0));
      // What the script gained at the end of the body since it was read (the
      // empty line in front of a section added after it) stays; the last
      // lines that a section added among them took stay there.
      const std::string_view read = std::string_view(Body_).substr(Parts_[part].BodyStart, bodyEnd - Parts_[part].BodyStart);
      const size_t now = span.BodyEnd - span.BodyStart;
      const bool shortened = now < read.size() && read.substr(0, now) == std::string_view(script).substr(span.BodyStart, now);
      AppendPart(body, part, place, listIndex, shortened ? now : read.size());
      size_t replaced = now;
      if (now > read.size() && std::string_view(script).substr(span.BodyStart, read.size()) == read)
        replaced = read.size();
      script.replace(span.BodyStart, replaced, body);
    }
    if (!looseWritten) writeLoose();
    if (place.Kind == TPlaceKind::AtEnd && HasAdded()) {
      std::string added;
      AppendAdded(added, place);
      // Read as the script stands now, with its includes, as the template check read it.
      const std::shared_ptr<const TIssScriptPaths> now = PathsOf(document);
      ForgetScriptPathsOf(document);
      AppendIssSection(document, *now, now->LevelOf(kSetupSection), SectName_, added);
    }
  }
  document.TextFil1.Cursor = 1;
}

}  // namespace kiln
