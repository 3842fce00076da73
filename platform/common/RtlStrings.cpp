/*
 * Implements the RTL text routines over byte strings: ASCII-only case folding, trimming of bytes
 * up to 0x20, decimal and hex integer parsing with range checks, hex formatting, Windows-style
 * file-name parts, a string list, item splitting and wildcard matching. The three integer parsers
 * share one routine that takes the positive magnitude limit. Both mask matchers share one glob
 * loop and one rule for masks ending in ".*" or ".", differing only in how long a character is and
 * how two characters compare.
 */
#include "RtlStrings.h"

#include <limits>

#include "PlatformErrors.h"

namespace kiln {

namespace {

// Only a to z and A to Z change; bytes of 0x80 and above stay, so multi-byte text keeps its bytes.
char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The unsigned cast keeps bytes of 0x80 and above from counting as blanks, which as negative
// signed chars they would.
bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= 0x20; }

bool IsPathSeparator(char c) { return c == '\\' || c == '/'; }
bool IsNamePartSeparator(char c) { return IsPathSeparator(c) || c == ':'; }

// Index just after the last separator of the name part, 0 when there is none.
size_t NamePartStart(std::string_view fileName) {
  // Scans back from the end: "C:\dir\a.txt" gives 7, just after the backslash at index 6.
  for (size_t i = fileName.size(); i > 0; --i)
    if (IsNamePartSeparator(fileName[i - 1])) return i;
  return 0;
}

// Index of the last "." of the name part, npos when it has none.
size_t ExtensionStart(std::string_view fileName) {
  size_t start = NamePartStart(fileName);
  size_t dot = fileName.rfind('.');
  // A dot before the name part belongs to a folder: "dir.x\file" has no extension.
  return (dot == std::string_view::npos || dot < start) ? std::string_view::npos : dot;
}

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = UpperAscii(c);
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The notations StrToInt accepts, for a magnitude of at most Limit.
bool ParseInteger(std::string_view s, uint64_t positiveLimit, bool& negative, uint64_t& magnitude) {
  size_t i = 0;
  negative = false;
  // The sign comes before any hex prefix, so "-$10" gives -16 while "$-10" fails on the "-".
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) {
    negative = s[i] == '-';
    ++i;
  }
  int base = 10;
  if (i < s.size() && s[i] == '$') {
    base = 16;
    ++i;
  } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  // An empty text, a lone sign or a lone prefix ("0x", "$") is no number.
  if (i >= s.size()) return false;
  // A negative number may reach one beyond the positive limit.
  uint64_t limit = negative ? positiveLimit + 1 : positiveLimit;
  magnitude = 0;
  for (; i < s.size(); ++i) {
    int digit = base == 16 ? HexDigitValue(s[i]) : (s[i] >= '0' && s[i] <= '9' ? s[i] - '0' : -1);
    if (digit < 0) return false;
    // Checks the next step stays within the limit before multiplying, so nothing overflows: with
    // limit 2147483647, magnitude 214748364 takes digit 7 ((2147483647-7)/10 = 214748364) but not
    // 8 ((2147483647-8)/10 = 214748363).
    if (magnitude > (limit - static_cast<uint64_t>(digit)) / static_cast<uint64_t>(base)) return false;
    magnitude = magnitude * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
  }
  return true;
}

// A stretch of a list text: one item, quotes kept.
bool IsQuote(char c) { return c == '"' || c == '\''; }

}  // namespace

std::string UpperCase(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = UpperAscii(c);
  return r;
}

std::string LowerCase(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = LowerAscii(c);
  return r;
}

bool SameTextAscii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (UpperAscii(a[i]) != UpperAscii(b[i])) return false;
  return true;
}

std::string Trim(std::string_view s) { return TrimLeft(TrimRight(s)); }

std::string TrimLeft(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && IsBlankOrControl(s[i])) ++i;
  return std::string(s.substr(i));
}

std::string TrimRight(std::string_view s) {
  size_t n = s.size();
  while (n > 0 && IsBlankOrControl(s[n - 1])) --n;
  return std::string(s.substr(0, n));
}

int32_t StrToInt(std::string_view s) {
  int32_t value = 0;
  if (!TryStrToInt(s, value))
    throw EConvertError("\"" + std::string(s) + "\" is an invalid integer");
  return value;
}

bool TryStrToInt(std::string_view s, int32_t& value) {
  bool negative = false;
  uint64_t magnitude = 0;
  if (!ParseInteger(s, static_cast<uint64_t>(std::numeric_limits<int32_t>::max()), negative, magnitude))
    return false;
  // Magnitude is at most 2147483648 here, and its negation, -2147483648, fits the 32-bit result.
  int64_t v = negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
  value = static_cast<int32_t>(v);
  return true;
}

bool TryStrToInt64(std::string_view s, int64_t& value) {
  bool negative = false;
  uint64_t magnitude = 0;
  if (!ParseInteger(s, static_cast<uint64_t>(std::numeric_limits<int64_t>::max()), negative, magnitude))
    return false;
  // Unsigned negation keeps the one magnitude beyond the positive limit exact.
  value = negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
  return true;
}

std::string IntToStr(int64_t value) { return std::to_string(value); }

std::string IntToHex(uint64_t value, int digits) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string r;
  // The do-while gives "0" for zero; padding never cuts digits: IntToHex(255, 4) is "00FF",
  // IntToHex(0x1234, 2) is "1234".
  do {
    r.insert(r.begin(), kHex[value & 0xF]);
    value >>= 4;
  } while (value != 0);
  if (static_cast<int>(r.size()) < digits) r.insert(0, static_cast<size_t>(digits) - r.size(), '0');
  return r;
}

std::string ExtractFilePath(std::string_view fileName) {
  return std::string(fileName.substr(0, NamePartStart(fileName)));
}

std::string ExtractFileName(std::string_view fileName) {
  return std::string(fileName.substr(NamePartStart(fileName)));
}

std::string ExtractFileExt(std::string_view fileName) {
  size_t dot = ExtensionStart(fileName);
  return dot == std::string_view::npos ? std::string() : std::string(fileName.substr(dot));
}

std::string ChangeFileExt(std::string_view fileName, std::string_view ext) {
  size_t dot = ExtensionStart(fileName);
  // "a.txt" with ".bak" gives "a.bak"; "dir.x\file" with ".txt" gives "dir.x\file.txt"; an empty
  // Ext drops the extension.
  std::string r(dot == std::string_view::npos ? fileName : fileName.substr(0, dot));
  r += ext;
  return r;
}

std::string AppendPathDelim(std::string_view path) {
  std::string r(path);
  // A trailing "/" counts as present; otherwise a backslash is added on every backend.
  if (!r.empty() && !IsPathSeparator(r.back())) r += '\\';
  return r;
}

std::string ChompPathDelim(std::string_view path) {
  // Only one separator goes: "a\\" keeps one backslash.
  if (!path.empty() && IsPathSeparator(path.back())) path.remove_suffix(1);
  return std::string(path);
}

void TStringList::Insert(int index, std::string s) {
  // Index is not checked; it must lie in 0..Count().
  Strings.insert(Strings.begin() + index, std::move(s));
}

// Index is not checked; it must lie in 0..Count()-1.
void TStringList::Delete(int index) { Strings.erase(Strings.begin() + index); }

int TStringList::IndexOf(std::string_view s) const {
  for (size_t i = 0; i < Strings.size(); ++i)
    if (Strings[i] == s) return static_cast<int>(i);
  return -1;
}

void TStringList::SetText(std::string_view text) {
  Strings.clear();
  size_t start = 0;
  size_t i = 0;
  while (i < text.size()) {
    char c = text[i];
    if (c != '\r' && c != '\n') {
      ++i;
      continue;
    }
    Strings.emplace_back(text.substr(start, i - start));
    // CR LF is one line end, but LF CR is two: "a\n\rb" gives "a", "" and "b".
    i += (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
    start = i;
  }
  // Text after the last line end becomes a final line; "a\r\n" gives only "a".
  if (start < text.size()) Strings.emplace_back(text.substr(start));
}

std::string TStringList::Text() const {
  std::string r;
  for (const auto& s : Strings) {
    r += s;
    r += "\r\n";
  }
  return r;
}

int ExtractStrings(std::string_view separators, std::string_view whiteSpace,
                   std::string_view content, TStringList& list) {
  auto isSeparator = [&](char c) {
    return c == '\r' || c == '\n' || separators.find(c) != std::string_view::npos;
  };
  int added = 0;
  size_t i = 0;
  while (i < content.size()) {
    while (i < content.size() && whiteSpace.find(content[i]) != std::string_view::npos) ++i;
    size_t start = i;
    char quote = 0;
    while (i < content.size()) {
      char c = content[i];
      // Inside quotes neither separators nor CR or LF end the item; an unclosed quote runs to the
      // end of Content.
      if (quote != 0) {
        if (c == quote) quote = 0;
      } else if (IsQuote(c)) {
        quote = c;
      } else if (isSeparator(c)) {
        break;
      }
      ++i;
    }
    // Two separators in a row add nothing: separators ",", white space " " and content " a,,b" add
    // "a" and "b" and return 2.
    if (i > start) {
      list.Add(std::string(content.substr(start, i - start)));
      ++added;
    }
    // Exactly one separator byte is stepped over.
    if (i < content.size()) ++i;  // the separator
  }
  return added;
}

namespace {

// The "*" and "?" match over characters: CharLength gives the length of the
// character at a position, Same whether two characters are one.
template <typename TCharLength, typename TSame>
bool MatchesGlob(std::string_view name, std::string_view mask, TCharLength charLength, TSame same) {
  // Iterative "*" matching with one back-tracking point: linear in practice.
  size_t n = 0, m = 0;
  // StarMask is npos until a "*" is met; StarName is where in Name the latest "*" stops covering.
  size_t starMask = std::string_view::npos, starName = 0;
  while (n < name.size()) {
    const size_t nameLength = charLength(name, n);
    const size_t maskLength = m < mask.size() ? charLength(mask, m) : 0;
    // "?" takes one whole character of Name, one or two bytes.
    if (m < mask.size() && (mask[m] == '?' || same(mask.substr(m, maskLength), name.substr(n, nameLength)))) {
      n += nameLength;
      m += maskLength;
    } else if (m < mask.size() && mask[m] == '*') {
      // A "*" first covers nothing; its place is kept for backing off.
      starMask = m++;
      starName = n;
    } else if (starMask != std::string_view::npos) {
      // On a mismatch after a "*", the star covers one more character and matching restarts after
      // it: "ab.txt" against "*.txt" tries from "b", then from ".", where it matches.
      m = starMask + 1;
      starName += charLength(name, starName);
      n = starName;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  return m == mask.size();
}

// As on Windows, a final ".*" also matches a name without an extension ("*.*"
// matches everything), and a final "." matches only names without one.
template <typename TGlob>
bool MatchesMaskWith(std::string_view name, std::string_view mask, TGlob glob) {
  if (glob(name, mask)) return true;
  // "readme" against "*.*": the full glob fails, the name has no dot, and "*" matches it.
  if (mask.size() >= 2 && mask.substr(mask.size() - 2) == ".*")
    return name.find('.') == std::string_view::npos && glob(name, mask.substr(0, mask.size() - 2));
  // An all-dot mask such as "." or ".." is left out of this rule; "readme" matches "*." but
  // "a.txt" does not.
  if (!mask.empty() && mask.back() == '.' && mask.find_first_not_of('.') != std::string_view::npos)
    return name.find('.') == std::string_view::npos && glob(name, mask.substr(0, mask.size() - 1));
  return false;
}

}  // namespace

bool MatchesMask(std::string_view name, std::string_view mask) {
  // Each byte is one character, compared ignoring ASCII case.
  return MatchesMaskWith(name, mask, [](std::string_view n, std::string_view m) {
    return MatchesGlob(
        n, m, [](std::string_view, size_t) { return size_t{1}; },
        [](std::string_view a, std::string_view b) { return UpperAscii(a[0]) == UpperAscii(b[0]); });
  });
}

size_t CharacterLength(std::string_view text, size_t at, const TLeadBytes& leadBytes) {
  // A lead byte as the text's last byte counts as one character, so nothing past the end is read.
  return leadBytes[static_cast<unsigned char>(text[at])] && at + 1 < text.size() ? 2 : 1;
}

bool MatchesMaskByCharacters(std::string_view name, std::string_view mask, const TLeadBytes& leadBytes) {
  const auto charLength = [&leadBytes](std::string_view text, size_t at) {
    return CharacterLength(text, at, leadBytes);
  };
  return MatchesMaskWith(name, mask, [&](std::string_view n, std::string_view m) {
    // A two-byte name character equals a mask character only when both bytes are equal; case
    // folding is left to the caller.
    return MatchesGlob(n, m, charLength, [](std::string_view a, std::string_view b) { return a == b; });
  });
}

}  // namespace kiln
