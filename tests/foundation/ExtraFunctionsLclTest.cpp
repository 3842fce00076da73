/*
 * Tests the text splitting, trimming, number and boolean helpers, the list-of-string-lists
 * container and the file CRC32, mostly through tables of inputs with expected outputs. Parse and
 * ParseView run over one shared table, so the copying form and the view form are held to the same
 * pieces. FileToCRC32 is checked against zlib's crc32 over sizes around READBUFFSIZE, and its
 * progress line is read back through GoogleTest's stdout capture.
 */
#include "ExtraFunctionsLcl.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>

#include "FileSystem.h"
#include "TestSupport.h"

namespace kiln {
namespace {

// Piece is what the call returns, and Rest is what it leaves in the input it changes in place.
struct SplitCase {
  std::string Input;
  std::string Separators;
  std::string Piece;
  std::string Rest;
};

// Parse returns the text before the first whole occurrence of the separator and leaves the text
// after it. With no occurrence, the whole input is the piece and the rest is empty.
const SplitCase kParseCases[] = {
    {"a;b;c", ";", "a", "b;c"},
    {";x", ";", "", "x"},
    {"a;", ";", "a", ""},
    {"abc", ";", "abc", ""},
    {"", ";", "", ""},
    // The separator is matched as a whole text: a lone CR or LF stays in the piece.
    {"a\rb\nc\r\nd\r\ne", "\r\n", "a\rb\nc", "d\r\ne"},
    {"key=value=more", "=", "key", "value=more"},
    {"a::b", "::", "a", "b"},
    // An empty separator never occurs.
    {"abc", "", "abc", ""},
};

TEST(Parse, SplitsAtTheFirstOccurrence) {
  for (const SplitCase& c : kParseCases) {
    std::string s = c.Input;
    EXPECT_EQ(Parse(s, c.Separators), c.Piece) << c.Input;
    EXPECT_EQ(s, c.Rest) << c.Input;
  }
}

TEST(Parse, ViewFormGivesTheSamePieces) {
  for (const SplitCase& c : kParseCases) {
    std::string_view s = c.Input;
    EXPECT_EQ(ParseView(s, c.Separators), c.Piece) << c.Input;
    EXPECT_EQ(s, c.Rest) << c.Input;
  }
}

// Repeated calls take a dotted text apart one piece at a time until nothing is left.
TEST(Parse, TakesADottedTextApart) {
  std::string s = "1.2.3";
  EXPECT_EQ(Parse(s, "."), "1");
  EXPECT_EQ(Parse(s, "."), "2");
  EXPECT_EQ(Parse(s, "."), "3");
  EXPECT_EQ(s, "");
}

// ParseTail works from the end: the piece is what follows the last occurrence and the rest is what
// precedes it, so "C:\\a\\b" gives "b" and leaves "C:\\a".
TEST(ParseTail, SplitsAtTheLastOccurrence) {
  const SplitCase cases[] = {
      {"C:\\a\\b", "\\", "b", "C:\\a"},
      {"abc", "\\", "abc", ""},
      {"a\\", "\\", "", "a"},
      {"\\a", "\\", "a", ""},
      {"x--y--z", "--", "z", "x--y"},
      {"abc", "", "abc", ""},
  };
  for (const SplitCase& c : cases) {
    std::string s = c.Input;
    EXPECT_EQ(ParseTail(s, c.Separators), c.Piece) << c.Input;
    EXPECT_EQ(s, c.Rest) << c.Input;
  }
}

// StrRPos points into the text at the last match, overlapping matches included: in "aaa" the last
// "aa" starts at offset 1. No match, an empty pattern or a null on either side gives nullptr.
TEST(StrRPos, FindsTheLastOccurrence) {
  const char* text = "abcabc";
  EXPECT_EQ(StrRPos(text, "bc"), text + 4);
  EXPECT_EQ(StrRPos(text, "abc"), text + 3);
  const char* aaa = "aaa";
  EXPECT_EQ(StrRPos(aaa, "aa"), aaa + 1);
  EXPECT_EQ(StrRPos(text, "x"), nullptr);
  EXPECT_EQ(StrRPos(text, ""), nullptr);
  EXPECT_EQ(StrRPos(nullptr, "a"), nullptr);
  EXPECT_EQ(StrRPos(text, nullptr), nullptr);
}

// Leading zeros stay in the piece: "007.1" gives "007" and leaves ".1".
TEST(ParseNumericHead, TakesTheLeadingDigits) {
  const SplitCase cases[] = {
      {"176rc2", "", "176", "rc2"},
      {"rc2", "", "", "rc2"},
      {"42", "", "42", ""},
      {"", "", "", ""},
      {"007.1", "", "007", ".1"},
  };
  for (const SplitCase& c : cases) {
    std::string s = c.Input;
    EXPECT_EQ(ParseNumericHead(s), c.Piece) << c.Input;
    EXPECT_EQ(s, c.Rest) << c.Input;
  }
}

// IsNumericStr accepts decimal digits only, and CheckStrInt also allows one leading minus.
// StrToBool is true only for a digit text whose value is 1, leading zeros allowed, so "001" is
// true while " 1" and "+1" are false. 4294967297 would become 1 if cut to 32 bits, yet StrToBool
// stays false.
TEST(NumberTests, IsNumericStrCheckStrIntAndStrToBool) {
  struct Case {
    std::string Text;
    bool Numeric;
    bool Int;
    bool Bool;
  };
  const Case cases[] = {
      {"0", true, true, false},
      {"0123", true, true, false},
      {"1", true, true, true},
      {"01", true, true, true},
      {"001", true, true, true},
      {"007", true, true, false},
      {"2", true, true, false},
      {"-5", false, true, false},
      {"-1", false, true, false},
      {"", false, false, false},
      {"-", false, false, false},
      {"--5", false, false, false},
      {"+5", false, false, false},
      {"+1", false, false, false},
      {"5-", false, false, false},
      {" 5", false, false, false},
      {" 1", false, false, false},
      {"1 ", false, false, false},
      {"1.5", false, false, false},
      {"1a", false, false, false},
      {"true", false, false, false},
      {"yes", false, false, false},
      {"$1", false, false, false},
      {"0x1", false, false, false},
      // Beyond the 32-bit range: accepted as a digit text, never read as 1.
      {"99999999999", true, true, false},
      {"4294967297", true, true, false},
      {"-4294967295", false, true, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsNumericStr(c.Text), c.Numeric) << '"' << c.Text << '"';
    EXPECT_EQ(CheckStrInt(c.Text), c.Int) << '"' << c.Text << '"';
    EXPECT_EQ(StrToBool(c.Text), c.Bool) << '"' << c.Text << '"';
  }
}

// Every byte value is tried, including those above 127, which are negative as char.
TEST(NumberTests, CheckCharNumAcceptsDigitsOnly) {
  for (int ch = 0; ch < 256; ++ch)
    EXPECT_EQ(CheckCharNum(static_cast<char>(ch)), ch >= '0' && ch <= '9') << ch;
}

// IntToBool is true for exactly 1, not for any non-zero value.
TEST(Booleans, OnlyOneIsTrue) {
  EXPECT_TRUE(IntToBool(1));
  EXPECT_FALSE(IntToBool(0));
  EXPECT_FALSE(IntToBool(2));
  EXPECT_FALSE(IntToBool(-1));
  EXPECT_EQ(BoolToInt(true), 1);
  EXPECT_EQ(BoolToInt(false), 0);
  EXPECT_EQ(BoolToStr(true), "1");
  EXPECT_EQ(BoolToStr(false), "0");
}

// Chars is used as a set, so order and repeats do not matter, as "xyxy" shows. An empty set trims
// nothing, characters outside the set such as a tab stay, and the View forms must agree with the
// copying forms.
TEST(TrimEx, TrimsTheChosenCharacters) {
  struct Case {
    std::string Input;
    std::string Chars;
    std::string Both;
    std::string Left;
    std::string Right;
  };
  const Case cases[] = {
      {"  a b \r\n", " \r\n", "a b", "a b \r\n", "  a b"},
      {" \r\n \n\r ", " \r\n", "", "", ""},
      {"xxaxx", "x", "a", "axx", "xxa"},
      {"xxaxx", "", "xxaxx", "xxaxx", "xxaxx"},
      {"", "x", "", "", ""},
      {"\tab\t", " ", "\tab\t", "\tab\t", "\tab\t"},
      {"yxaxy", "xyxy", "a", "axy", "yxa"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TrimEx(c.Input, c.Chars), c.Both) << c.Input;
    EXPECT_EQ(TrimExLeft(c.Input, c.Chars), c.Left) << c.Input;
    EXPECT_EQ(TrimExRight(c.Input, c.Chars), c.Right) << c.Input;
    EXPECT_EQ(TrimExLeftView(c.Input, c.Chars), c.Left) << c.Input;
    EXPECT_EQ(TrimExRightView(c.Input, c.Chars), c.Right) << c.Input;
  }
}

// SetCount below Count drops lists from the end, and above it appends empty lists while keeping
// the existing ones. Setting the same count again changes nothing.
TEST(ListOfStringLists, AddsGrowsAndShrinks) {
  TListOfStringLists lists;
  EXPECT_EQ(lists.Count(), 0);
  EXPECT_EQ(lists.AddList(), 0);
  EXPECT_EQ(lists.AddList(), 1);
  lists.GetList(0)->Add("kept");
  lists.SetCount(1);
  EXPECT_EQ(lists.Count(), 1);
  lists.SetCount(3);
  ASSERT_EQ(lists.Count(), 3);
  ASSERT_EQ(lists.GetList(0)->Count(), 1);
  EXPECT_EQ((*lists.GetList(0))[0], "kept");
  EXPECT_EQ(lists.GetList(1)->Count(), 0);
  EXPECT_EQ(lists.GetList(2)->Count(), 0);
  lists.SetCount(3);
  EXPECT_EQ(lists.Count(), 3);
  lists.SetCount(0);
  EXPECT_EQ(lists.Count(), 0);
}

TEST(ListOfStringLists, ChoicesForCallsNoProgramMakes) {
  TListOfStringLists lists;
  // An index outside the list gives no list; a negative count empties it.
  EXPECT_EQ(lists.GetList(0), nullptr);
  lists.AddList();
  EXPECT_EQ(lists.GetList(-1), nullptr);
  EXPECT_EQ(lists.GetList(1), nullptr);
  lists.SetCount(-4);
  EXPECT_EQ(lists.Count(), 0);

  // InsertList puts a new empty list at the index (kept in range), RemoveList
  // frees one, Count tells how many there are.
  lists.AddList();
  lists.GetList(0)->Add("first");
  EXPECT_EQ(lists.InsertList(0), 0);
  EXPECT_EQ(lists.GetList(0)->Count(), 0);
  EXPECT_EQ((*lists.GetList(1))[0], "first");
  // InsertList returns the index it used: with two lists, 99 is clamped to 2 and -3 to 0, so four
  // lists result.
  EXPECT_EQ(lists.InsertList(99), 2);
  EXPECT_EQ(lists.InsertList(-3), 0);
  EXPECT_EQ(lists.Count(), 4);
  lists.RemoveList(3);
  ASSERT_EQ(lists.Count(), 3);
  ASSERT_EQ(lists.GetList(2)->Count(), 1);
  EXPECT_EQ((*lists.GetList(2))[0], "first");
  // Removals outside the index range are ignored, and the three lists stay.
  lists.RemoveList(3);
  lists.RemoveList(-1);
  EXPECT_EQ(lists.Count(), 3);
}

// Reference value from zlib: crc32 with a null buffer gives the starting value, and then one call
// covers all the bytes.
uint32_t StandardCrc(const std::string& bytes) {
  uLong crc = crc32(0L, Z_NULL, 0);
  return static_cast<uint32_t>(
      crc32(crc, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

TEST(FileToCRC32, GivesTheStandardCrc) {
  test::TempFolder tmp;
  test::WriteFile(tmp / "check.txt", "123456789");
  test::WriteFile(tmp / "empty.txt", "");
  // 0xCBF43926 is the standard CRC-32 check value for "123456789". Empty, missing and folder
  // inputs all give 0.
  EXPECT_EQ(FileToCRC32(tmp / "check.txt", false), 0xCBF43926u);
  EXPECT_EQ(FileToCRC32(tmp / "empty.txt", false), 0u);
  EXPECT_EQ(FileToCRC32(tmp / "missing.txt", false), 0u);
  EXPECT_EQ(FileToCRC32(tmp.Path(), false), 0u);  // a folder is no file
}

TEST(FileToCRC32, ReadsAcrossChunkBoundaries) {
  test::TempFolder tmp;
  // Sizes one below, equal to and one above the read buffer, plus two buffers and a part, so a
  // read that drops or repeats bytes at a chunk edge changes the result.
  for (size_t size : {size_t(READBUFFSIZE) - 1, size_t(READBUFFSIZE), size_t(READBUFFSIZE) + 1,
                      size_t(READBUFFSIZE) * 2 + 7}) {
    std::string bytes(size, '\0');
    // Varied bytes, zeros among them, so that misplaced chunk data does not go unnoticed.
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + i / 7) & 0xFF);
    const std::string path = tmp / ("f" + std::to_string(size) + ".bin");
    test::WriteFile(path, bytes);
    EXPECT_EQ(FileToCRC32(path, false), StandardCrc(bytes)) << size;
  }
}

// The captured console output. GoogleTest reads it back in text mode on
// Windows, which turns the line end CR LF into LF: compare without CRs.
std::string CapturedWithoutCr() {
  std::string out = testing::internal::GetCapturedStdout();
  std::erase(out, '\r');
  return out;
}

// With the flag set, one line "CRC32: <path> -> " is written, followed by eight upper-case hex
// digits padded with zeros for an empty file. A missing file writes nothing and gives 0.
TEST(FileToCRC32, WritesOneProgressLine) {
  test::TempFolder tmp;
  test::WriteFile(tmp / "check.txt", "123456789");
  test::WriteFile(tmp / "empty.txt", "");

  testing::internal::CaptureStdout();
  FileToCRC32(tmp / "check.txt", true);
  EXPECT_EQ(CapturedWithoutCr(), "CRC32: " + (tmp / "check.txt") + " -> CBF43926\n");

  testing::internal::CaptureStdout();
  FileToCRC32(tmp / "empty.txt", true);
  EXPECT_EQ(CapturedWithoutCr(), "CRC32: " + (tmp / "empty.txt") + " -> 00000000\n");

  testing::internal::CaptureStdout();
  EXPECT_EQ(FileToCRC32(tmp / "missing.txt", true), 0u);
  EXPECT_EQ(CapturedWithoutCr(), "");
}

}  // namespace
}  // namespace kiln
