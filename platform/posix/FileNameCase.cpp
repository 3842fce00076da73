// The case rule of file names of the POSIX backend, as Windows would compare
// the names: two bytes of the ANSI code page are one letter when Unicode gives
// their characters the same upper case. ASCII letters stay among themselves,
// as in the system's ordinal comparison on Windows (the dotless i of code page
// 1254 is no I there).
#include <locale.h>
#include <wctype.h>

#include <array>
#include <mutex>
#include <string>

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

}  // namespace

std::string FoldFileNameCase(std::string_view name) {
  // The code page may change with KILNWORKS_ANSI_CODEPAGE (the tests set it):
  // the table is made again when it does.
  static std::mutex guard;
  static std::string tableCodePage;
  static std::array<unsigned char, 256> fold{};
  std::array<unsigned char, 256> table;
  {
    const std::string codePage = GetDefaultTextEncoding();
    std::lock_guard<std::mutex> lock(guard);
    if (codePage != tableCodePage) {
      fold = MakeFoldTable(codePage);
      tableCodePage = codePage;
    }
    table = fold;
  }
  std::string folded(name);
  for (char& c : folded) c = static_cast<char>(table[static_cast<unsigned char>(c)]);
  return folded;
}

}  // namespace kiln
