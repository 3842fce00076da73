/*
 * Keeps an INI text in TextFil1 and reads and edits it in place through its 1-based Cursor, which
 * GotoSection and GotoElement move to a section's header, its first body line, its insertion point
 * or an element's line. The Read, Exists and Write methods are built on those two scans;
 * SectionExists and ElementExists put the cursor back. A scan for a body or an insertion point can
 * add an empty line to the text, so even a read may change it. Section bodies can also hold entry
 * lines of "name: value" elements separated by ";", which StrToIniValueList and IniValueListToStr
 * turn into AIniValueList vectors and back, and the static list helpers search, change and compare
 * them by index.
 */
#include "LCLAnIniFile.h"

#include <algorithm>

#include "ExtraFunctionsLcl.h"
#include "RtlStrings.h"

namespace kiln {

namespace {

constexpr std::string_view kCrLf = "\r\n";

// Without ScriptHeaders any line whose first byte is "[" counts as a header, even with no closing
// "]"; " [A]" is not one.
bool StartsWithBracket(std::string_view line) { return !line.empty() && line.front() == '['; }

// The platform's Trim, TrimLeft and TrimRight (bytes 0x00..0x20) on views.
bool IsBlankByte(char ch) { return static_cast<unsigned char>(ch) <= 0x20; }
std::string_view TrimLeftView(std::string_view s) {
  while (!s.empty() && IsBlankByte(s.front())) s.remove_prefix(1);
  return s;
}
std::string_view TrimRightView(std::string_view s) {
  while (!s.empty() && IsBlankByte(s.back())) s.remove_suffix(1);
  return s;
}

// One element of an entry line: the trimmed piece split at its first ":".
RIniValueListElement ElementOfPiece(std::string_view piece) {
  // Only the first colon splits, and each side is trimmed again: " Size : 10:20 " gives the name
  // "Size" and the value "10:20"; a piece with no colon is all name with an empty value.
  piece = TrimRightView(TrimLeftView(piece));
  const size_t colon = piece.find(':');
  if (colon == std::string_view::npos) return {std::string(piece), std::string()};
  return {std::string(TrimRightView(piece.substr(0, colon))),
          std::string(TrimLeftView(piece.substr(colon + 1)))};
}

// The names of a comparison filter, and whether they are the names to compare
// ("all" first) or the names to leave out.
struct ElementFilter {
  TStringList Names;
  bool Include = false;

  explicit ElementFilter(std::string_view exceptValueNames) {
    // A first name "all", in any case, turns the list into the names to compare and is dropped:
    // "all,Size" compares only Size, while "Size" compares every name but Size.
    ExtractStrings(",", " ", exceptValueNames, Names);
    if (Names.Count() > 0 && SameTextAscii(Names[0], "all")) {
      Names.Delete(0);
      Include = true;
    }
  }
  // In include mode only listed names take part, otherwise only unlisted ones. An empty filter
  // lets every name take part; "all" alone lets none, so such a comparison of valid indices is
  // true.
  bool TakesPart(std::string_view name) const {
    bool listed = false;
    for (const std::string& n : Names.Strings)
      if (SameTextAscii(n, name)) {
        listed = true;
        break;
      }
    return Include == listed;
  }
};

// Whether every element of A that takes part has a partner in B: the same name
// (ignoring case) and an equal value.
bool AllHavePartners(const AIniValueListElements& a, const AIniValueListElements& b,
                     const ElementFilter& filter, bool caseSensitive) {
  // Names always match ignoring case, values by CaseSensitive. Any one partner suffices, so counts
  // are not compared: "x: 1; x: 1" pairs with "x: 1".
  for (const RIniValueListElement& e : a) {
    if (!filter.TakesPart(e.Name)) continue;
    bool found = false;
    for (const RIniValueListElement& other : b) {
      if (!SameTextAscii(other.Name, e.Name)) continue;
      if (caseSensitive ? other.Value == e.Value : SameTextAscii(other.Value, e.Value)) {
        found = true;
        break;
      }
    }
    if (!found) return false;
  }
  return true;
}

bool ValidIndex(size_t size, int32_t index) {
  // The negative test comes before the cast, which would turn a negative index into a huge size_t.
  return index >= 0 && static_cast<size_t>(index) < size;
}

}  // namespace

TAnIniFile::TAnIniFile() = default;

TAnIniFile::~TAnIniFile() = default;

bool TAnIniFile::Load(const std::string& fileName) { return TextFil1.Load(fileName); }

bool TAnIniFile::Save(const std::string& fileName) { return TextFil1.Save(fileName); }

void TAnIniFile::MakNewFile() { TextFil1.MakNewFile(); }

// Blanks (bytes up to 0x20) around the line and around the name are dropped: "  [ Main ] " gives
// "Main", and "[]" is a header with an empty name.
bool ScriptSectionHeader(std::string_view line, std::string_view& name) {
  line = TrimRightView(TrimLeftView(line));
  if (line.size() < 2 || line.front() != '[' || line.back() != ']') return false;
  name = TrimRightView(TrimLeftView(line.substr(1, line.size() - 2)));
  return true;
}

bool TAnIniFile::IsHeaderLine(std::string_view line) const {
  std::string_view name;
  return ScriptHeaders ? ScriptSectionHeader(line, name) : StartsWithBracket(line);
}

bool TAnIniFile::IsHeaderOf(std::string_view line, std::string_view sectName) const {
  if (ScriptHeaders) {
    std::string_view name;
    return ScriptSectionHeader(line, name) && SameTextAscii(name, sectName);
  }
  // Without ScriptHeaders the name must follow "[" at once and be closed by "]" at once, and
  // anything after that "]" is ignored: "[Main] x" is a header of Main, "[ Main]" is not. The size
  // test keeps line[n + 1] inside the line.
  const size_t n = sectName.size();
  return line.size() >= n + 2 && line.front() == '[' && line[n + 1] == ']' &&
         SameTextAscii(line.substr(1, n), sectName);
}

// Empty lines count as comments too. Only the line's first bytes are looked at, so " ; x" is not a
// comment.
bool TAnIniFile::NotComment(std::string_view str) {
  if (str.empty()) return false;
  if (str.front() == ';' || str.front() == '#') return false;
  return str.substr(0, 2) != "//";
}

// Everything before the first "=", untrimmed; a line without "=" is all name.
std::string TAnIniFile::GetElemName(std::string_view str) {
  if (!NotComment(str)) return {};
  return std::string(str.substr(0, str.find('=')));
}

// Everything after the first "="; no "=" gives the empty text. Comments are not checked here.
std::string TAnIniFile::GetElemStr(std::string_view str) {
  const size_t eq = str.find('=');
  return eq == std::string_view::npos ? std::string() : std::string(str.substr(eq + 1));
}

// TypePos 1 leaves the cursor at the header, 2 at the first body line, 3 at the point where a new
// element line goes. Only the first header of the section counts; an empty text returns false with
// the cursor unchanged.
bool TAnIniFile::GotoSection(std::string_view sectName, uint8_t typePos) {
  TTextFileInString& t = TextFil1;
  if (t.Siz() == 0) return false;

  // Find the first header of the section; S is the header line's start.
  int32_t s = 0;
  bool found = false;
  // Cursor positions are 1-based: 1 is the first byte and Siz() + 1 the end of the text.
  t.Cursor = 1;
  do {
    s = t.Cursor;
    const std::string_view line = t.ReadStrLnView(t.Cursor);
    t.Cursor = t.SkipLineEnd(t.Cursor + static_cast<int32_t>(line.size()));
    found = IsHeaderOf(line, sectName);
  } while (!found && !t.Eof());
  if (!found) {
    t.Cursor = t.Siz() + 1;
    return false;
  }

  switch (typePos) {
    case 1:
      t.Cursor = s;
      return true;
    case 2: {
      t.Cursor = s;
      // True only when a line follows the header and is no header itself; a header that is the
      // last line gives false.
      t.CurReadLn();
      if (t.Eof()) return false;
      if (!IsHeaderLine(t.ReadStrLnView(t.Cursor))) return true;
      // An empty section directly followed by a "[" line gains an empty line.
      t.Cursor = s;
      // The line end goes where the header's text ends and the cursor moves onto the new empty
      // line, yet the result stays false.
      t.CurReadStr();
      t.InsertString(t.Cursor, kCrLf);
      t.Cursor += 2;
      return false;
    }
    case 3: {
      t.Cursor = s;
      // LastLine ends as the start of the section's last line before the next header or the end,
      // which is the header itself for a section with no body.
      int32_t lastLine = s;
      for (;;) {
        lastLine = t.Cursor;
        t.CurReadLn();
        if (t.Eof() || IsHeaderLine(t.ReadStrLnView(t.Cursor))) break;
      }
      if (t.Eof()) {
        // At the end of the text the insertion point is the end; a last line without a line end
        // gets CR LF so that an inserted line starts on its own line.
        if (t.FileString.back() != '\n') {
          t.FileString.append(kCrLf);
          t.Cursor = t.Siz() + 1;
        }
        return true;
      }
      // Before the next "[" line: the new line belongs before an empty last
      // body line, which is made when it is missing.
      t.Cursor = lastLine;
      // Example: "[A]\r\nx=1\r\n[B]" becomes "[A]\r\nx=1\r\n\r\n[B]" with the cursor on the empty
      // line, so an inserted "y=2\r\n" lands after x=1 and one empty line stays before [B]. An
      // empty last line is used as it is.
      if (!t.CurReadStr().empty()) {
        t.InsertString(t.Cursor, kCrLf);
        t.Cursor += 2;
      }
      return true;
    }
    default:
      // Any other TypePos gives false with the cursor left after the header line.
      return false;
  }
}

bool TAnIniFile::GotoElement(std::string_view sectName, std::string_view elemName) {
  TTextFileInString& t = TextFil1;
  // The cursor is restored on every failure but left at the element's line on success.
  const int32_t remembered = t.Cursor;
  // False here means the section is missing or has no body line; the scan may already have added
  // an empty line.
  if (GotoSection(sectName, 2)) {
    while (!t.Eof()) {
      const int32_t lineStart = t.Cursor;
      const std::string_view line = t.ReadStrLnView(t.Cursor);
      t.Cursor = t.SkipLineEnd(t.Cursor + static_cast<int32_t>(line.size()));
      if (line.empty()) continue;
      if (IsHeaderLine(line)) break;
      // Element names match exactly, case and blanks included, unlike section names; a line
      // without "=" matches its whole text, and a comment line matches only an empty ElemName.
      if (NotComment(line) ? line.substr(0, line.find('=')) == elemName : elemName.empty()) {
        t.Cursor = lineStart;
        return true;
      }
    }
  }
  t.Cursor = remembered;
  return false;
}

bool TAnIniFile::SectionExists(std::string_view sectName) {
  const int32_t remembered = TextFil1.Cursor;
  // TypePos 1 only moves the cursor, so this never changes the text.
  const bool exists = GotoSection(sectName, 1);
  TextFil1.Cursor = remembered;
  return exists;
}

bool TAnIniFile::ElementExists(std::string_view sectName, std::string_view elemName) {
  const int32_t remembered = TextFil1.Cursor;
  const bool exists = GotoElement(sectName, elemName);
  TextFil1.Cursor = remembered;
  return exists;
}

std::string TAnIniFile::ReadString(std::string_view sectName, std::string_view elemName) {
  // A missing element and an empty value both read as the empty text.
  if (!GotoElement(sectName, elemName)) return {};
  return GetElemStr(TextFil1.ReadStrLnView(TextFil1.Cursor));
}

int32_t TAnIniFile::ReadInteger(std::string_view sectName, std::string_view elemName) {
  // Blanks around the value also make it not numeric: " 5" reads as 0.
  const std::string value = ReadString(sectName, elemName);
  int32_t result = 0;
  // A digit text beyond the 32-bit range reads as not numeric: 0.
  if (!CheckStrInt(value) || !TryStrToInt(value, result)) return 0;
  return result;
}

bool TAnIniFile::ReadBool(std::string_view sectName, std::string_view elemName) {
  // Only a value of 1 is true, so a missing element reads as false.
  return StrToBool(ReadString(sectName, elemName));
}

void TAnIniFile::WriteString(std::string_view sectName, std::string_view elemName,
                             std::string_view str) {
  std::string line;
  // Room for the name, "=", the value and the CR LF that an insertion appends.
  line.reserve(elemName.size() + 1 + str.size() + 2);
  line.append(elemName).append("=").append(str);
  if (GotoElement(sectName, elemName)) {
    // Only the first line with that name is replaced, and it gets no CR LF of its own here.
    TextFil1.ReplaceString(TextFil1.Cursor, line);
    return;
  }
  // TypePos 3 also fails on an empty text, which then gets the section appended; AppendSection
  // leaves the cursor at the end, where the line goes.
  if (!GotoSection(sectName, 3)) AppendSection(sectName);
  line.append(kCrLf);
  TextFil1.InsertString(TextFil1.Cursor, line);
}

void TAnIniFile::WriteInteger(std::string_view sectName, std::string_view elemName, int32_t value) {
  WriteString(sectName, elemName, IntToStr(value));
}

void TAnIniFile::WriteBool(std::string_view sectName, std::string_view elemName, bool value) {
  WriteString(sectName, elemName, BoolToStr(value));
}

void TAnIniFile::AppendSection(std::string_view sectName) {
  std::string& text = TextFil1.FileString;
  const size_t length = text.size();
  if (length > 0) {
    // Example: "a=1\r\n" has "1" three bytes before its end and gains a CR LF; a text ending
    // "\r\n\r\n" has "\n" there and gains none.
    if (text.back() == '\n') {
      // One empty line before the header, unless the text already ends with
      // one or is at most 3 bytes long.
      if (length > 3 && text[length - 3] != '\n') text.append(kCrLf);
    } else {
      text.append(kCrLf).append(kCrLf);
    }
  }
  // The header always ends with CR LF, so a line inserted at the cursor starts a line of its own.
  text.append("[").append(sectName).append("]").append(kCrLf);
  TextFil1.Cursor = TextFil1.Siz() + 1;
}

void TAnIniFile::CreateSection(std::string_view sectName) {
  // Only a missing section is added, so no second header of it is made.
  if (!SectionExists(sectName)) AppendSection(sectName);
}

void TAnIniFile::RemoveSection(std::string_view sectName) {
  if (GotoSection(sectName, 1)) {
    const int32_t start = TextFil1.Cursor;
    // The end is the insertion point of TypePos 3, so the empty line before the next header stays,
    // and a section at the end is erased to the text's end. Bytes that scan adds come after Start,
    // which stays valid; Start - 1 is its 0-based offset. Only the first occurrence is removed.
    GotoSection(sectName, 3);
    TextFil1.FileString.erase(static_cast<size_t>(start - 1),
                              static_cast<size_t>(TextFil1.Cursor - start));
  }
  // The cursor returns to the start whether or not a section was removed.
  TextFil1.Cursor = 1;
}

namespace {

// The body of a section as a view into the text, after the insertions that the
// scans of TypePos 2 and 3 make; the cursor is restored. Valid until the text
// changes.
std::string_view RawSectionView(TAnIniFile& ini, std::string_view sectName) {
  TTextFileInString& t = ini.TextFil1;
  const int32_t remembered = t.Cursor;
  std::string_view body;
  if (ini.GotoSection(sectName, 1)) {
    // A header that is the last line has an empty body, also when the scan
    // below ends that line with CR LF.
    const bool hasBody = ini.GotoSection(sectName, 2);
    const int32_t bodyStart = t.Cursor;
    ini.GotoSection(sectName, 3);
    // Example: "[A]\r\nx=1\r\n\r\n[B]" gives the body "x=1\r\n"; the empty line before [B] is left
    // out. The view is taken after both scans, so no later insertion moves it.
    if (hasBody && t.Cursor > bodyStart)
      body = std::string_view(t.FileString)
                 .substr(static_cast<size_t>(bodyStart - 1),
                         static_cast<size_t>(t.Cursor - bodyStart));
  }
  t.Cursor = remembered;
  return body;
}

}  // namespace

std::string TAnIniFile::ReadRawSection(std::string_view sectName) {
  // A missing section gives the empty text; the body keeps its line ends.
  return std::string(RawSectionView(*this, sectName));
}

std::string TAnIniFile::ReadSectionStrings(std::string_view sectName) {
  TStringList lines;
  lines.SetText(ReadRawSection(sectName));
  std::string result;
  bool first = true;
  for (const std::string& line : lines.Strings) {
    // Comment and empty lines are dropped; the rest is joined by CR LF with no final line end.
    if (!NotComment(line)) continue;
    if (!first) result.append(kCrLf);
    result.append(line);
    first = false;
  }
  return result;
}

// Unlike GotoSection this changes neither the text nor the cursor, and it reports every occurrence
// of the section, in 0-based byte offsets.
std::vector<RSectionSpan> TAnIniFile::SectionSpans(std::string_view sectName) const {
  const std::string_view text = TextFil1.FileString;
  // CR, LF and form feed end a line; CR LF counts as one break of two bytes.
  auto isBreak = [](char c) { return c == '\r' || c == '\n' || c == '\f'; };
  std::vector<RSectionSpan> spans;
  bool inSection = false;
  // Only a line whose first byte, blanks aside in a script, is "[" can be a
  // header: the search goes from one "[" to the next, and takes the line of
  // one that stands there.
  for (size_t bracket = text.find('['); bracket != std::string_view::npos; bracket = text.find('[', bracket + 1)) {
    size_t at = bracket;
    if (ScriptHeaders)
      while (at > 0 && IsBlankByte(text[at - 1]) && !isBreak(text[at - 1])) --at;
    if (at > 0 && !isBreak(text[at - 1])) continue;
    size_t end = bracket;
    while (end < text.size() && !isBreak(text[end])) ++end;
    size_t next = end;
    if (next < text.size()) next += text[next] == '\r' && next + 1 < text.size() && text[next + 1] == '\n' ? 2 : 1;
    const std::string_view line = text.substr(at, end - at);
    if (IsHeaderLine(line)) {
      // Any header, of this section or another, closes the open span at that header's line start.
      if (inSection) spans.back().BodyEnd = at;
      inSection = IsHeaderOf(line, sectName);
      // A span holds the header's start, the start of the line after it, a body end that stays the
      // text's end until a later header closes it, and whether the header line has a line break.
      if (inSection) spans.push_back({at, next, text.size(), next > end});
    }
    if (end >= text.size()) break;
    // Further "[" on the same line are skipped: the search resumes after the line's end.
    bracket = end;
  }
  return spans;
}

void TAnIniFile::WriteRawSection(std::string_view sectName, std::string_view sectContent) {
  // The section is removed and made again at the end of the text, so it moves there; the content
  // is appended as it is.
  RemoveSection(sectName);
  CreateSection(sectName);
  TextFil1.FileString.append(sectContent);
}

// ---- Entry-line value lists ----

void TAnIniFile::StrToIniValueList(std::string_view inputStr, AIniValueList& iniValueList) {
  // Only CR LF ends an entry line; blanks, CR and LF are skipped around the text and at the start
  // of each line.
  constexpr std::string_view kSkipped = " \r\n";
  iniValueList.clear();
  // The rest of the text is a view that moves forward: every byte is looked at
  // a bounded number of times.
  std::string_view rest = TrimExLeftView(TrimExRightView(inputStr, kSkipped), kSkipped);
  if (rest.empty()) return;
  // Every entry line but the last ends with an LF: room for all of them at once.
  iniValueList.reserve(static_cast<size_t>(std::count(rest.begin(), rest.end(), '\n')) + 1);
  while (!rest.empty()) {
    std::string_view line = ParseView(rest, kCrLf);
    rest = TrimExLeftView(rest, kSkipped);
    // Empty and comment lines give no entry.
    if (!NotComment(line)) continue;
    // Example: "a: 1; b: 2\r\n; note\r\n c" gives the entries {a: 1, b: 2} and {c: ""}.
    AIniValueListElements& entry = iniValueList.emplace_back();
    // n semicolons give n + 1 elements, empty pieces included.
    entry.reserve(static_cast<size_t>(std::count(line.begin(), line.end(), ';')) + 1);
    for (;;) {
      const size_t semicolon = line.find(';');
      // A trailing ";" gives a last element with empty name and value.
      entry.push_back(ElementOfPiece(line.substr(0, semicolon)));
      if (semicolon == std::string_view::npos) break;
      line.remove_prefix(semicolon + 1);
    }
  }
}

std::string TAnIniFile::IniValueListToStr(const AIniValueList& iniValueList) {
  // The estimate counts ": " and "; " for each element and a CR LF for each entry.
  size_t total = 0;
  for (const AIniValueListElements& entry : iniValueList)
    for (const RIniValueListElement& e : entry) total += e.Name.size() + e.Value.size() + 4;
  total += 2 * iniValueList.size();
  std::string text;
  text.reserve(total);
  for (size_t i = 0; i < iniValueList.size(); ++i) {
    // Entries are joined by CR LF with no final line end; an empty list gives the empty text.
    if (i > 0) text.append(kCrLf);
    AppendIniValueListEntry(text, iniValueList[i]);
  }
  return text;
}

void TAnIniFile::AppendIniValueListEntry(std::string& text, const AIniValueListElements& entry) {
  for (size_t k = 0; k < entry.size(); ++k) {
    // Elements are written as "name: value" separated by "; ", the form StrToIniValueList reads.
    if (k > 0) text.append("; ");
    text.append(entry[k].Name).append(": ").append(entry[k].Value);
  }
}

void TAnIniFile::ReadIniValueList(std::string_view sectName, AIniValueList& iniValueList) {
  // Read straight from the text: a large section is not copied first.
  StrToIniValueList(RawSectionView(*this, sectName), iniValueList);
}

void TAnIniFile::WriteIniValueList(std::string_view sectName, const AIniValueList& iniValueList) {
  // The section moves to the end of the text.
  WriteRawSection(sectName, IniValueListToStr(iniValueList));
}

bool TAnIniFile::CompareIniValueElements(const AIniValueList& iniValueList1,
                                         const AIniValueList& iniValueList2, int32_t list1Index,
                                         int32_t list2Index, bool caseSensitive,
                                         std::string_view exceptValueNames) {
  if (!ValidIndex(iniValueList1.size(), list1Index) ||
      !ValidIndex(iniValueList2.size(), list2Index))
    return false;
  const AIniValueListElements& a = iniValueList1[static_cast<size_t>(list1Index)];
  const AIniValueListElements& b = iniValueList2[static_cast<size_t>(list2Index)];
  const ElementFilter filter(exceptValueNames);
  // Both directions are checked, so each side's taking-part elements need a partner in the other:
  // "x: 1; y: 2" equals "y: 2; x: 1", and with ExceptValueNames "y" it also equals "x: 1; y: 3".
  return AllHavePartners(a, b, filter, caseSensitive) &&
         AllHavePartners(b, a, filter, caseSensitive);
}

int32_t TAnIniFile::GetIniValueListValueIndex(const AIniValueList& iniValueList, int32_t valIndex,
                                              std::string_view valueName) {
  if (!ValidIndex(iniValueList.size(), valIndex)) return -1;
  const AIniValueListElements& entry = iniValueList[static_cast<size_t>(valIndex)];
  // The first element whose name matches ignoring case; -1 for an index outside the list or no
  // match.
  for (size_t k = 0; k < entry.size(); ++k)
    if (SameTextAscii(entry[k].Name, valueName)) return static_cast<int32_t>(k);
  return -1;
}

std::string TAnIniFile::GetIniValueListValue(const AIniValueList& iniValueList, int32_t valIndex,
                                             std::string_view valueName) {
  const int32_t k = GetIniValueListValueIndex(iniValueList, valIndex, valueName);
  // A missing element gives the empty text, like an empty value; IniValueListValueExists tells
  // them apart.
  if (k < 0) return {};
  return iniValueList[static_cast<size_t>(valIndex)][static_cast<size_t>(k)].Value;
}

bool TAnIniFile::ChangeIniValueListValue(AIniValueList& iniValueList, int32_t valIndex,
                                         std::string_view valueName, std::string_view valueValue) {
  const int32_t k = GetIniValueListValueIndex(iniValueList, valIndex, valueName);
  // Only the first matching element changes, and a missing one is not added.
  if (k < 0) return false;
  iniValueList[static_cast<size_t>(valIndex)][static_cast<size_t>(k)].Value = valueValue;
  return true;
}

bool TAnIniFile::IniValueListValueExists(const AIniValueList& iniValueList, int32_t valIndex,
                                         std::string_view valueName) {
  return GetIniValueListValueIndex(iniValueList, valIndex, valueName) >= 0;
}

int32_t TAnIniFile::GetIniValueListIndexByValue(const AIniValueList& iniValueList,
                                                std::string_view valueName,
                                                std::string_view valueValue) {
  for (size_t i = 0; i < iniValueList.size(); ++i) {
    // Only the first element of that name in each entry is compared, its value ignoring case.
    const int32_t k = GetIniValueListValueIndex(iniValueList, static_cast<int32_t>(i), valueName);
    if (k >= 0 && SameTextAscii(iniValueList[i][static_cast<size_t>(k)].Value, valueValue))
      return static_cast<int32_t>(i);
  }
  return -1;
}

bool TAnIniFile::CopyIniValueListElement(const AIniValueList& from, AIniValueList& dest,
                                         int32_t fromIndex, int32_t destIndex) {
  // Indices outside the lists copy nothing (callers never pass them).
  if (!ValidIndex(from.size(), fromIndex) || !ValidIndex(dest.size(), destIndex)) return false;
  if (&from == &dest && fromIndex == destIndex) return true;
  // The whole entry is replaced.
  dest[static_cast<size_t>(destIndex)] = from[static_cast<size_t>(fromIndex)];
  return true;
}

bool TAnIniFile::AddIniValueList(const AIniValueList& from, AIniValueList& dest) {
  // A list appended to itself gains a copy of the entries it had before.
  if (&from == &dest) {
    // The copy is needed because vector::insert must not take a range of the vector it inserts
    // into.
    const AIniValueList copy = from;
    dest.insert(dest.end(), copy.begin(), copy.end());
    return true;
  }
  dest.insert(dest.end(), from.begin(), from.end());
  return true;
}

bool TAnIniFile::RemoveIniValueListElement(AIniValueList& iniValueList, int32_t valIndex) {
  // The result tells whether an entry was removed.
  if (!ValidIndex(iniValueList.size(), valIndex)) return false;
  // Later entries move down one index.
  iniValueList.erase(iniValueList.begin() + valIndex);
  return true;
}

}  // namespace kiln
