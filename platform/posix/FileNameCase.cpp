// The case rule of file names of the POSIX backend, as Windows would compare
// the names: two bytes of the ANSI code page are one letter when Unicode gives
// their characters the same upper case. ASCII letters stay among themselves,
// as in the system's ordinal comparison on Windows (the dotless i of code page
// 1254 is no I there). A character of two bytes (code pages 932, 936, 949,
// 950) is one character: its upper case, when the code page holds that as a
// character of two bytes too, is its folded form, and its trail byte is never
// folded as a letter of its own.
#include <locale.h>
#include <wctype.h>

#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

#include "Encoding.h"
#include "Environment.h"
#include "FileSystem.h"

namespace kiln {

namespace {

// The code point of one UTF-8 sequence; false when Text is not exactly one.
bool SingleCodePoint(const std::string& text, wint_t& point) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  if (text.size() == 1 && byte(0) < 0x80) {
    point = byte(0);
    return true;
  }
  size_t length = 0;
  if ((byte(0) & 0xE0) == 0xC0) length = 2;
  else if ((byte(0) & 0xF0) == 0xE0) length = 3;
  else if ((byte(0) & 0xF8) == 0xF0) length = 4;
  if (length == 0 || text.size() != length) return false;
  point = byte(0) & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return false;
    point = (point << 6) | (byte(i) & 0x3F);
  }
  return true;
}

// Unicode's upper case of a character: by a UTF-8 locale's tables, which
// every system with C.UTF-8 has; without one, only ASCII letters have cases.
wint_t UpperOf(wint_t point) {
  static const locale_t utf8 = [] {
    for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"})
      if (locale_t l = ::newlocale(LC_CTYPE_MASK, name, static_cast<locale_t>(nullptr))) return l;
    return static_cast<locale_t>(nullptr);
  }();
  if (utf8 != nullptr) return ::towupper_l(point, utf8);
  return point >= 'a' && point <= 'z' ? point - 'a' + 'A' : point;
}

// Each byte's representative: the first byte whose character has the same
// upper case. A byte that is no character on its own stays itself.
std::array<unsigned char, 256> MakeFoldTable(const std::string& codePage) {
  std::array<unsigned char, 256> fold{};
  std::array<wint_t, 256> upper{};
  std::array<bool, 256> single{};
  for (int b = 0; b < 256; ++b) {
    fold[b] = static_cast<unsigned char>(b);
    wint_t point = 0;
    const std::string utf8 = b < 0x80 ? std::string(1, static_cast<char>(b))
                                      : ConvertEncoding(std::string(1, static_cast<char>(b)), codePage, "utf-8");
    single[b] = b != 0 && SingleCodePoint(utf8, point) && (b < 0x80 || point >= 0x80);
    if (single[b]) upper[b] = UpperOf(point);
  }
  for (int b = 1; b < 256; ++b) {
    if (!single[b]) continue;
    for (int a = 1; a < b; ++a) {
      const bool sameKind = (a < 0x80) == (b < 0x80);
      if (single[a] && fold[a] == a && sameKind && upper[a] == upper[b]) {
        fold[b] = static_cast<unsigned char>(a);
        break;
      }
    }
  }
  return fold;
}

// The lead bytes of the double-byte code pages that Windows has as ANSI code pages.
TLeadBytes LeadBytesOf(const std::string& codePage) {
  TLeadBytes lead{};
  const auto mark = [&lead](int from, int to) {
    for (int b = from; b <= to; ++b) lead[static_cast<size_t>(b)] = true;
  };
  if (codePage == "cp932") {
    mark(0x81, 0x9F);
    mark(0xE0, 0xFC);
  } else if (codePage == "cp936" || codePage == "cp949" || codePage == "cp950") {
    mark(0x81, 0xFE);
  }
  return lead;
}

std::string Utf8Of(wint_t point) {
  std::string text;
  if (point < 0x80) {
    text += static_cast<char>(point);
  } else if (point < 0x800) {
    text += static_cast<char>(0xC0 | (point >> 6));
    text += static_cast<char>(0x80 | (point & 0x3F));
  } else if (point < 0x10000) {
    text += static_cast<char>(0xE0 | (point >> 12));
    text += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (point & 0x3F));
  } else {
    text += static_cast<char>(0xF0 | (point >> 18));
    text += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
    text += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (point & 0x3F));
  }
  return text;
}

// The folded form of one character of two bytes: its upper case where the
// code page holds that as a character of two bytes, else the character itself.
std::string FoldDoubleByte(const std::string& character, const std::string& codePage,
                           const TLeadBytes& lead) {
  wint_t point = 0;
  if (!SingleCodePoint(ConvertEncoding(character, codePage, "utf-8"), point)) return character;
  const wint_t upper = UpperOf(point);
  if (upper == point) return character;
  // The converter gives back what it cannot convert: the folded form must
  // read as the upper-case letter again.
  const std::string upperUtf8 = Utf8Of(upper);
  const std::string folded = ConvertEncoding(upperUtf8, "utf-8", codePage);
  const bool held = folded.size() == 2 && lead[static_cast<unsigned char>(folded[0])] &&
                    ConvertEncoding(folded, codePage, "utf-8") == upperUtf8;
  return held ? folded : character;
}

// The case rules of one code page: the table of its single bytes, its lead
// bytes, and the folded forms of the double-byte characters met so far.
struct TCaseRules {
  std::string CodePage;
  std::array<unsigned char, 256> Fold{};
  TLeadBytes Lead{};
  std::unordered_map<uint16_t, std::string> DoubleBytes;
};

// The code page may change with KILNWORKS_ANSI_CODEPAGE (the tests set it):
// the rules are made again when it does. The caller holds the guard.
std::mutex guard;
TCaseRules& RulesOf(const std::string& codePage) {
  static TCaseRules rules;
  if (rules.CodePage != codePage || rules.CodePage.empty()) {
    rules.CodePage = codePage;
    rules.Fold = MakeFoldTable(codePage);
    rules.Lead = LeadBytesOf(codePage);
    rules.DoubleBytes.clear();
  }
  return rules;
}

}  // namespace

TLeadBytes AnsiLeadBytes() {
  const std::string codePage = GetDefaultTextEncoding();
  std::lock_guard<std::mutex> lock(guard);
  return RulesOf(codePage).Lead;
}

std::string FoldFileNameCase(std::string_view name) {
  const std::string codePage = GetDefaultTextEncoding();
  std::lock_guard<std::mutex> lock(guard);
  TCaseRules& rules = RulesOf(codePage);
  std::string folded;
  folded.reserve(name.size());
  for (size_t at = 0; at < name.size();) {
    if (CharacterLength(name, at, rules.Lead) == 1) {
      folded += static_cast<char>(rules.Fold[static_cast<unsigned char>(name[at++])]);
      continue;
    }
    const std::string character(name.substr(at, 2));
    const uint16_t key = static_cast<uint16_t>(static_cast<unsigned char>(character[0]) << 8 |
                                               static_cast<unsigned char>(character[1]));
    auto known = rules.DoubleBytes.find(key);
    if (known == rules.DoubleBytes.end())
      known = rules.DoubleBytes.emplace(key, FoldDoubleByte(character, codePage, rules.Lead)).first;
    folded += known->second;
    at += 2;
  }
  return folded;
}

}  // namespace kiln
