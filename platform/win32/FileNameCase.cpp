// The case rule of file names on Windows: two bytes of the ANSI code page are
// one letter when the system's ordinal comparison ignoring case (the upper-case
// table that the file system uses too) finds their characters equal.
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

}  // namespace

std::string FoldFileNameCase(std::string_view name) {
  // The ANSI code page of a process never changes: one table.
  static const std::array<unsigned char, 256> fold = MakeFoldTable();
  std::string folded(name);
  for (char& c : folded) c = static_cast<char>(fold[static_cast<unsigned char>(c)]);
  return folded;
}

}  // namespace kiln
