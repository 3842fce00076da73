/*
 * Checks conversion between UTF-8 and Windows code pages. ConvertEncoding is all-or-nothing: if
 * any part cannot be converted, it returns the input unchanged. That covers an equal page, an
 * unknown or empty page name, an unmappable character and a broken sequence.
 * ConvertEncodingForConsole instead puts one "?" in place of each character the target lacks. Code
 * page names here compare case-insensitively, and "utf8" equals "utf-8".
 */
#include "Encoding.h"

#include <gtest/gtest.h>

namespace kiln {
namespace {

const std::string kRussianUtf8 = "\xD0\x93\xD0\xBE\xD1\x82\xD0\xBE\xD0\xB2\xD0\xBE";  // "Готово"

TEST(EncodingTest, CyrillicCodePages) {
  EXPECT_EQ(ConvertEncoding(kRussianUtf8, "utf-8", "cp1251"), "\xC3\xEE\xF2\xEE\xE2\xEE");
  EXPECT_EQ(ConvertEncoding(kRussianUtf8, "utf-8", "cp866"), "\x83\xAE\xE2\xAE\xA2\xAE");
  EXPECT_EQ(ConvertEncoding("\xC3\xEE\xF2\xEE\xE2\xEE", "cp1251", "utf-8"), kRussianUtf8);
  EXPECT_EQ(ConvertEncoding("\x83\xAE\xE2\xAE\xA2\xAE", "cp866", "utf8"), kRussianUtf8);
}

TEST(EncodingTest, WesternCodePage) {
  EXPECT_EQ(ConvertEncoding("Caf\xC3\xA9 \xE2\x82\xAC", "utf-8", "cp1252"), "Caf\xE9 \x80");
  EXPECT_EQ(ConvertEncoding("Caf\xE9", "cp1252", "UTF-8"), "Caf\xC3\xA9");
}

TEST(EncodingTest, TextIsUnchangedWhenNothingCanBeConverted) {
  // "utf-8" and "utf8" name the same page, so nothing is converted.
  EXPECT_EQ(ConvertEncoding(kRussianUtf8, "utf-8", "utf8"), kRussianUtf8);  // the same code page
  EXPECT_EQ(ConvertEncoding(kRussianUtf8, "utf-8", "no-such-page"), kRussianUtf8);
  EXPECT_EQ(ConvertEncoding(kRussianUtf8, "", "cp1251"), kRussianUtf8);
  // Cyrillic has no place in cp1252, and a broken UTF-8 sequence converts to nothing.
  EXPECT_EQ(ConvertEncoding(kRussianUtf8, "utf-8", "cp1252"), kRussianUtf8);
  // A lead byte with no continuation byte makes the whole conversion fail, so the input comes
  // back.
  EXPECT_EQ(ConvertEncoding("ab\xD0", "utf-8", "cp1251"), "ab\xD0");
  EXPECT_EQ(ConvertEncoding("", "utf-8", "cp1251"), "");
  EXPECT_EQ(ConvertEncoding("plain", "utf-8", "cp1251"), "plain");
}

TEST(EncodingTest, ConsoleTextReplacesOnlyWhatTheConsoleLacks) {
  struct Case {
    std::string Text, From, To, Shown;
  };
  // One "?" per character, not per byte: six two-byte Cyrillic letters give six "?" in the first
  // row.
  const Case cases[] = {
      {"Enter " + kRussianUtf8 + ".", "utf-8", "cp1252", "Enter ??????."},
      {"Caf\xC3\xA9 " + kRussianUtf8, "utf-8", "cp866", "Caf? \x83\xAE\xE2\xAE\xA2\xAE"},
      // No look-alike: an e with acute is no plain e.
      {"Caf\xC3\xA9", "utf-8", "cp1251", "Caf?"},
      // A broken UTF-8 sequence is one character that is none.
      {"ab\xD0 cd", "utf-8", "cp1251", "ab? cd"},
      {"ab\xD0", "utf-8", "cp1251", "ab?"},
      {kRussianUtf8, "utf-8", "cp866", "\x83\xAE\xE2\xAE\xA2\xAE"},
      {kRussianUtf8, "utf-8", "utf-8", kRussianUtf8},
      {kRussianUtf8, "utf-8", "no-such-page", kRussianUtf8},
      {"", "utf-8", "cp866", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text + " to " + c.To);
    EXPECT_EQ(ConvertEncodingForConsole(c.Text, c.From, c.To), c.Shown);
  }
}

// 5000 copies of a 12-byte word make 60000 bytes, so the output must not be cut at some buffer
// size.
TEST(EncodingTest, LongTextsConvertWhole) {
  std::string utf8, cp1251;
  for (int i = 0; i < 5000; ++i) {
    utf8 += kRussianUtf8;
    cp1251 += "\xC3\xEE\xF2\xEE\xE2\xEE";
  }
  EXPECT_EQ(ConvertEncoding(utf8, "utf-8", "cp1251"), cp1251);
}

}  // namespace
}  // namespace kiln
