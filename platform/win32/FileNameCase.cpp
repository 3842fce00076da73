// The case rule of file names on Windows: two bytes of the ANSI code page are
// one letter when the system's ordinal comparison ignoring case (the upper-case
// table that the file system uses too) finds their characters equal. A
// character of two bytes (code pages 932, 936, 949, 950) is one character: its
// upper case, when the system takes the two for one letter and the code page
// holds it as a character of two bytes, is its folded form; its trail byte is
// never folded as a letter of its own.
#include "WinApi.h"

#include <array>

#include "FileSystem.h"
#include "WidePaths.h"

namespace kiln {

namespace {

// Each byte's representative: the first byte whose character the system takes
// for the same letter. A byte that is no character on its own stays itself.
std::array<unsigned char, 256> MakeFoldTable() {
  std::array<unsigned char, 256> fold{};
  std::array<wchar_t, 256> wide{};
  std::array<bool, 256> single{};
  for (int b = 0; b < 256; ++b) {
    fold[b] = static_cast<unsigned char>(b);
    const char byte = static_cast<char>(b);
    std::wstring w;
    single[b] = b != 0 && win32::AnsiToWide(std::string_view(&byte, 1), w) && w.size() == 1;
    if (single[b]) wide[b] = w[0];
  }
  for (int b = 1; b < 256; ++b) {
    if (!single[b]) continue;
    for (int a = 1; a < b; ++a) {
      if (single[a] && fold[a] == a &&
          CompareStringOrdinal(&wide[a], 1, &wide[b], 1, TRUE) == CSTR_EQUAL) {
        fold[b] = static_cast<unsigned char>(a);
        break;
      }
    }
  }
  return fold;
}

// The folded form of one character of two bytes, else the character itself.
std::string FoldDoubleByte(std::string_view character, const TLeadBytes& lead) {
  std::wstring wide;
  if (!win32::AnsiToWide(character, wide) || wide.size() != 1) return std::string(character);
  wchar_t upper = 0;
  if (LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, wide.data(), 1, &upper, 1, nullptr,
                    nullptr, 0) != 1 ||
      upper == wide[0] || CompareStringOrdinal(wide.data(), 1, &upper, 1, TRUE) != CSTR_EQUAL)
    return std::string(character);
  std::string folded;
  if (!win32::WideToAnsi(std::wstring_view(&upper, 1), folded) || folded.size() != 2 ||
      !lead[static_cast<unsigned char>(folded[0])])
    return std::string(character);
  return folded;
}

}  // namespace

TLeadBytes AnsiLeadBytes() {
  // The ANSI code page of a process never changes: one table.
  static const TLeadBytes lead = [] {
    TLeadBytes bytes{};
    for (int b = 0; b < 256; ++b) bytes[static_cast<size_t>(b)] = IsDBCSLeadByteEx(CP_ACP, static_cast<BYTE>(b));
    return bytes;
  }();
  return lead;
}

std::string FoldFileNameCase(std::string_view name) {
  static const std::array<unsigned char, 256> fold = MakeFoldTable();
  const TLeadBytes lead = AnsiLeadBytes();
  std::string folded;
  folded.reserve(name.size());
  for (size_t at = 0; at < name.size();) {
    if (CharacterLength(name, at, lead) == 1) {
      folded += static_cast<char>(fold[static_cast<unsigned char>(name[at++])]);
    } else {
      folded += FoldDoubleByte(name.substr(at, 2), lead);
      at += 2;
    }
  }
  return folded;
}

}  // namespace kiln
