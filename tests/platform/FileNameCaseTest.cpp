// Names compared as Windows compares them, in a double-byte code page (932)
// and a Cyrillic one (1251): a character of two bytes is one character, its
// trail byte never a letter of its own, and every letter of the code page
// compares ignoring its case. POSIX takes the code page from
// KILNWORKS_ANSI_CODEPAGE; Windows runs only the rows of its own code page.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "Environment.h"
#include "FileSystem.h"
#include "TestSupport.h"

namespace kiln {
namespace {

struct TNameRow {
  std::string CodePage;
  std::string Name, Other;
  bool Same;
};

const std::vector<TNameRow> NAME_ROWS = {
    // ア and ヂ: the trail bytes 0x41 and 0x61 are no letters A and a.
    {"cp932", "\x83\x41.txt", "\x83\x61.txt", false},
    // Cyrillic П and а: trail bytes P and p.
    {"cp932", "\x84\x50", "\x84\x70", false},
    // ASCII letters after and before a double-byte character still fold.
    {"cp932", "\x83\x83\x61", "\x83\x83\x41", true},
    {"cp932", "a\x83\x61", "A\x83\x41", false},
    {"cp932", "README.TXT", "readme.txt", true},
    // Full-width Ａ and ａ, Greek Α and α, Cyrillic А and а: letters of two cases.
    {"cp932", "\x82\x60", "\x82\x81", true},
    {"cp932", "\x83\x9F\x83\x9F", "\x83\xBF\x83\x9F", true},
    {"cp932", "\x84\x40.doc", "\x84\x70.DOC", true},
    // Half-width ｱ and full-width ア are two characters.
    {"cp932", "\xB1", "\x83\x41", false},
    // The other double-byte code pages: two characters whose trail bytes are
    // A and a, and full-width Ａ and ａ.
    {"cp936", "\x81\x41", "\x81\x61", false},
    {"cp936", "\xA3\xC1", "\xA3\xE1", true},
    {"cp949", "\x81\x41", "\x81\x61", false},
    {"cp949", "\xA3\xC1", "\xA3\xE1", true},
    {"cp950", "\xA4\x41", "\xA4\x61", false},
    {"cp950", "\xA2\xCF", "\xA2\xE9", true},
    // Проект and проект, ЖУК and жук, Ё, І, Ї, Ў, Ђ, Љ in both cases.
    {"cp1251", "\xCF\xF0\xEE\xE5\xEA\xF2", "\xEF\xF0\xEE\xE5\xEA\xF2", true},
    {"cp1251", "\xC6\xD3\xCA", "\xE6\xF3\xEA", true},
    {"cp1251", "\xA8\xB2\xAF\xA1\x80\x8A", "\xB8\xB3\xBF\xA2\x90\x9A", true},
    // Cyrillic А and Latin A, Ukrainian І and Latin I are different letters.
    {"cp1251", "\xC0", "A", false},
    {"cp1251", "\xB2", "I", false},
    {"cp1251", "\xC6", "\xC7", false},
};

TEST(FileNameCase, NamesCompareAsWindowsComparesThem) {
  int checked = 0;
  for (const TNameRow& row : NAME_ROWS) {
    SCOPED_TRACE(row.CodePage + ": " + row.Name + " / " + row.Other);
    test::ScopedAnsiCodePage codePage(row.CodePage);
    if (!codePage.Usable()) continue;
    ++checked;
    EXPECT_EQ(SameFileNameIgnoringCase(row.Name, row.Other), row.Same);
    EXPECT_EQ(SameFileNameIgnoringCase(row.Other, row.Name), row.Same);
    EXPECT_EQ(FoldFileNameCase(row.Name) == FoldFileNameCase(row.Other), row.Same);
    EXPECT_EQ(MatchesFileMask(row.Name + "_1_0.flist", row.Other + "_*.flist"), row.Same);
    EXPECT_EQ(MatchesFileMask(row.Name, row.Other), row.Same);
  }
  if (checked == 0) GTEST_SKIP() << "no row is of this system's code page " << GetDefaultTextEncoding();
}

TEST(FileNameCase, FoldingKeepsTrailBytesAndTheLengthOfEveryName) {
  test::ScopedAnsiCodePage codePage("cp932");
  if (!codePage.Usable()) GTEST_SKIP() << "the system's code page is " << GetDefaultTextEncoding();
  EXPECT_EQ(FoldFileNameCase("\x83\x61\x83\x41"), "\x83\x61\x83\x41");
  EXPECT_EQ(FoldFileNameCase("\x95\x5C.txt"), "\x95\x5C.TXT");  // 表 keeps its 0x5C
  EXPECT_EQ(FoldFileNameCase("\x82\x81x"), "\x82\x60X");        // ａx becomes ＡX
  EXPECT_EQ(FoldFileNameCase("\x84\x70"), "\x84\x40");          // а becomes А
  // A lead byte that ends the name has no trail byte: it stays as it is.
  EXPECT_EQ(FoldFileNameCase("ab\x83"), "AB\x83");
}

TEST(FileNameCase, AQuestionMarkStandsForAWholeCharacter) {
  test::ScopedAnsiCodePage codePage("cp932");
  if (!codePage.Usable()) GTEST_SKIP() << "the system's code page is " << GetDefaultTextEncoding();
  struct TMaskRow {
    const char* Name;
    const char* Mask;
    bool Matches;
  };
  const TMaskRow rows[] = {
      {"\x83\x41.txt", "?.txt", true},
      {"\x83\x41.txt", "??.txt", false},
      {"\x83\x41\x83\x61.txt", "?\x83\x61.*", true},
      {"\x83\x41\x83\x61.txt", "?\x83\x41.*", false},
      {"\x83\x41\x62.txt", "\x83\x61*", false},
      {"x\x83\x41.txt", "*\x83\x41.TXT", true},
      {"\x83\x41", "*A", false},  // the trail byte is no A
      {"\x82\x81\x82\x81", "\x82\x60*", true},
  };
  for (const TMaskRow& row : rows) {
    SCOPED_TRACE(std::string(row.Name) + " against " + row.Mask);
    EXPECT_EQ(MatchesFileMask(row.Name, row.Mask), row.Matches);
  }
}

// The characters a generated name is made of under code page 932, each with
// its other case where it has one (the same bytes where it has none).
struct TCharacter {
  std::string Bytes, OtherCase;
};
const std::vector<TCharacter> CHARACTERS_932 = {
    {"a", "A"},           {"Z", "z"},           {"_", "_"},           {".", "."},
    {"\x83\x41", "\x83\x41"}, {"\x83\x61", "\x83\x61"}, {"\x84\x50", "\x84\x50"},
    {"\x84\x70", "\x84\x40"}, {"\x82\x60", "\x82\x81"}, {"\x95\x5C", "\x95\x5C"},
    {"\xB1", "\xB1"},     {"\x83\x83", "\x83\x83"},
};

TEST(FileNameCase, GeneratedNamesCompareCharacterByCharacter) {
  // A name and a copy with some letters in their other case are one name; a
  // copy with one character exchanged for another is not, whatever its bytes.
  test::ScopedAnsiCodePage codePage("cp932");
  if (!codePage.Usable()) GTEST_SKIP() << "the system's code page is " << GetDefaultTextEncoding();
  std::mt19937 random(33);
  std::uniform_int_distribution<size_t> pick(0, CHARACTERS_932.size() - 1);
  for (int round = 0; round < 300; ++round) {
    const size_t length = 1 + random() % 8;
    std::vector<size_t> chosen;
    std::string name, sameName, mask;
    for (size_t i = 0; i < length; ++i) {
      const TCharacter& c = CHARACTERS_932[chosen.emplace_back(pick(random))];
      name += c.Bytes;
      sameName += random() % 2 ? c.OtherCase : c.Bytes;
      mask += random() % 3 == 0 ? "?" : c.OtherCase;
    }
    SCOPED_TRACE(name + " / " + sameName + " / " + mask);
    EXPECT_TRUE(SameFileNameIgnoringCase(name, sameName));
    EXPECT_TRUE(MatchesFileMask(name, mask));
    EXPECT_TRUE(MatchesFileMask(sameName, mask));

    // Another character at one place: a different name unless the two are letters of one case pair.
    const size_t at = random() % length;
    const size_t other = pick(random);
    const TCharacter& was = CHARACTERS_932[chosen[at]];
    const TCharacter& now = CHARACTERS_932[other];
    const bool sameLetter = now.Bytes == was.Bytes || now.Bytes == was.OtherCase;
    std::string changed;
    for (size_t i = 0; i < length; ++i) changed += (i == at ? now : CHARACTERS_932[chosen[i]]).Bytes;
    EXPECT_EQ(SameFileNameIgnoringCase(name, changed), sameLetter) << changed;
    EXPECT_EQ(MatchesFileMask(changed, name), sameLetter) << changed;
  }
}

}  // namespace
}  // namespace kiln
