#include "IssEntrySection.h"

#include <algorithm>

#include "RtlStrings.h"

namespace kiln {

namespace {

constexpr std::string_view kCrLf = "\r\n";

// The bytes that Trim removes: up to and including the blank.
bool IsBlankByte(char c) { return static_cast<unsigned char>(c) <= 0x20; }
bool IsSpanBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimLeftView(std::string_view s) {
  while (!s.empty() && IsBlankByte(s.front())) s.remove_prefix(1);
  return s;
}
std::string_view TrimRightView(std::string_view s) {
  while (!s.empty() && IsBlankByte(s.back())) s.remove_suffix(1);
  return s;
}

// The end of the line that starts at At (before its line end), and the start
// of the next one: a line ends at CR LF, at LF or at CR.
size_t LineEnd(std::string_view text, size_t at, size_t& next) {
  size_t end = at;
  while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
  next = end;
  if (next < text.size()) next += text[next] == '\r' && next + 1 < text.size() && text[next + 1] == '\n' ? 2 : 1;
  return end;
}

// A line that the preprocessor joins with the next one: more than two
// characters, the last a "\" after a blank.
bool GoesOn(std::string_view line) {
  return line.size() > 2 && line.back() == '\\' && IsSpanBlank(line[line.size() - 2]);
}

// The text the compiler reads from a line that spans several lines of the
// body: each "\" at a line's end dropped, the next line without its leading
// blanks.
std::string Joined(std::string_view text) {
  std::string joined;
  joined.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    size_t next = 0;
    const size_t end = LineEnd(text, at, next);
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
      while (i < n && IsBlankByte(line[i])) ++i;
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

// The keyword of a preprocessor line ("if", "ifdef", "endif", ...), lower case.
std::string DirectiveOf(std::string_view line) {
  line = TrimLeftView(line);
  line.remove_prefix(1);  // the "#"
  while (!line.empty() && IsSpanBlank(line.front())) line.remove_prefix(1);
  size_t length = 0;
  while (length < line.size() && ((line[length] >= 'a' && line[length] <= 'z') ||
                                  (line[length] >= 'A' && line[length] <= 'Z')))
    ++length;
  return LowerCase(line.substr(0, length));
}

bool OpensConditional(const std::string& directive) {
  return directive == "if" || directive == "ifdef" || directive == "ifndef" || directive == "ifexist" ||
         directive == "ifnexist";
}
bool ContinuesConditional(const std::string& directive) {
  return directive == "elif" || directive == "else";
}

}  // namespace

TIssEntrySection::TIssEntrySection(TAnIniFile& document, std::string_view sectName)
    : SectName_(sectName) {
  Read(document.ReadRawSection(sectName));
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
  Entries.clear();
  Body_ = std::move(body);
  Lines_.clear();
  OtherLines_ = 0;
  Own_.clear();
  OwnConditions_.clear();
  AddedConditions_.clear();
  Conditions_.clear();
  Fault_ = {};

  // Every line but the last ends with an LF or a CR: room for all of them.
  const size_t lines = static_cast<size_t>(std::count(Body_.begin(), Body_.end(), '\n')) + 1;
  Entries.reserve(lines);
  Lines_.reserve(lines);
  Own_.reserve(lines);
  OwnConditions_.reserve(lines);

  // The conditionals open at the current line, and whether Conditions_ holds
  // them as its last element already.
  TConditions open;
  std::vector<size_t> openedAt;  // where each open conditional's first line starts
  bool openNoted = true;
  const std::string_view text = Body_;
  for (size_t at = 0; at < text.size();) {
    RLine line;
    line.Start = at;
    size_t next = 0;
    size_t end = LineEnd(text, at, next);
    while (GoesOn(text.substr(at, end - at)) && next < text.size()) {
      line.Continued = true;
      at = next;
      end = LineEnd(text, at, next);
    }
    line.Length = end - line.Start;
    at = next;

    const std::string_view lineText = LineText(line);
    const std::string_view first = TrimLeftView(lineText);
    if (first.empty()) continue;
    if (first.front() == ';' || first.substr(0, 2) == "//" || first.front() == '#') {
      ++OtherLines_;
      Lines_.push_back(line);
      if (first.front() != '#') continue;
      const std::string directive = DirectiveOf(first);
      if (OpensConditional(directive)) {
        open.push_back({std::string(lineText)});
        openedAt.push_back(line.Start);
      } else if (ContinuesConditional(directive) || directive == "endif") {
        if (open.empty()) {
          if (!Fault_.Found) Fault_ = {true, line.Start, std::string(lineText), false};
          continue;
        }
        if (directive == "endif") {
          open.pop_back();
          openedAt.pop_back();
        } else {
          open.back().push_back(std::string(lineText));
        }
      } else {
        continue;
      }
      openNoted = false;
      continue;
    }

    line.Entry = static_cast<int64_t>(Own_.size());
    Lines_.push_back(line);
    Own_.push_back(Own_.size());
    AIniValueListElements& entry = Entries.emplace_back();
    if (line.Continued)
      ReadEntryLine(Joined(lineText), entry);
    else
      ReadEntryLine(lineText, entry);
    if (!openNoted && !open.empty()) Conditions_.push_back(open);
    openNoted = true;
    OwnConditions_.push_back(open.empty() ? 0 : static_cast<uint32_t>(Conditions_.size()));
  }
  // A conditional still open is closed after the section, if at all.
  if (!open.empty() && !Fault_.Found) Fault_ = {true, openedAt.front(), open.front().front(), true};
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

std::string TIssEntrySection::Text() const {
  std::string text;
  size_t bytes = Body_.size();
  for (size_t k = std::min(Own_.size(), Entries.size()); k < Entries.size(); ++k)
    for (const RIniValueListElement& e : Entries[k]) bytes += e.Name.size() + e.Value.size() + 4;
  text.reserve(bytes + 2 * Entries.size());
  bool first = true;
  auto newLine = [&]() -> std::string& {
    if (!first) text.append(kCrLf);
    first = false;
    return text;
  };

  // Which entry of the list each own entry has become, if it is still there.
  const size_t ownTotal = OwnConditions_.size();
  std::vector<int64_t> listIndex(ownTotal, -1);
  const size_t ownLeft = std::min(Own_.size(), Entries.size());
  for (size_t k = 0; k < ownLeft; ++k) listIndex[Own_[k]] = static_cast<int64_t>(k);

  for (const RLine& line : Lines_) {
    if (line.Entry < 0) {
      newLine().append(LineText(line));
      continue;
    }
    const int64_t k = listIndex[static_cast<size_t>(line.Entry)];
    if (k < 0) continue;
    const AIniValueListElements& entry = Entries[static_cast<size_t>(k)];
    if (Unchanged(line, entry))
      newLine().append(LineText(line));
    else
      TAnIniFile::AppendIniValueListEntry(newLine(), entry);
  }

  // The added entries, each group under the conditions it was given.
  uint32_t current = 0;
  auto close = [&] {
    if (current == 0) return;
    for (size_t level = 0; level < Conditions_[current - 1].size(); ++level) newLine().append("#endif");
    current = 0;
  };
  for (size_t k = ownLeft; k < Entries.size(); ++k) {
    const uint32_t conditions = ConditionsOf(k);
    if (conditions != current) {
      close();
      if (conditions != 0)
        for (const std::vector<std::string>& level : Conditions_[conditions - 1])
          for (const std::string& directive : level) newLine().append(directive);
      current = conditions;
    }
    TAnIniFile::AppendIniValueListEntry(newLine(), Entries[k]);
  }
  close();
  return text;
}

void TIssEntrySection::Write(TAnIniFile& document) const { document.WriteRawSection(SectName_, Text()); }

}  // namespace kiln
