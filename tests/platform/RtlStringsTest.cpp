/*
 * Checks the string, number, path, line-list and wildcard helpers of RtlStrings, mostly through
 * tables of cases, each failure naming its input. Two helpers wrap TStringList: Lines splits text
 * with SetText, and Split runs ExtractStrings into an empty list and returns its Strings. Case
 * rules throughout touch only ASCII letters, and bytes at and above 0x80 stay as they are.
 */
#include "RtlStrings.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "PlatformErrors.h"

namespace kiln {
namespace {

std::vector<std::string> Lines(std::string_view text) {
  TStringList list;
  list.SetText(text);
  return list.Strings;
}

std::vector<std::string> Split(std::string_view separators, std::string_view whiteSpace,
                               std::string_view content) {
  TStringList list;
  // The list starts empty, so the count ExtractStrings returns must equal the list's size
  // afterwards.
  int added = ExtractStrings(separators, whiteSpace, content, list);
  EXPECT_EQ(added, list.Count());
  return list.Strings;
}

TEST(RtlStringsTest, CaseFoldingChangesOnlyAsciiLetters) {
  const std::string cyrillic = "\xD0\xB0\xD0\x91";  // UTF-8 bytes stay as they are
  // Only a to z and A to Z change. The high bytes 0xE0 and 0xC0 stay as they are, and
  // SameTextAscii counts them as different.
  EXPECT_EQ(UpperCase("abz AZ09_" + cyrillic + "\xE0"), "ABZ AZ09_" + cyrillic + "\xE0");
  EXPECT_EQ(LowerCase("ABZ az09_" + cyrillic + "\xC0"), "abz az09_" + cyrillic + "\xC0");
  EXPECT_TRUE(SameTextAscii("Files", "fILES"));
  EXPECT_FALSE(SameTextAscii("\xE0", "\xC0"));
  EXPECT_FALSE(SameTextAscii("a", "a "));
}

TEST(RtlStringsTest, TrimRemovesBytesUpToAndIncludingBlank) {
  // Both ends hold control bytes, a tab, CR, LF, blanks, 0x1F and a NUL, all at or below the blank
  // and all trimmed. The blank inside "a b" stays. Explicit lengths keep the NUL part of the
  // string.
  const std::string padded = std::string("\x01\t \r\n", 5) + "a b" + std::string(" \x1F\x00", 3);
  EXPECT_EQ(Trim(padded), "a b");
  EXPECT_EQ(TrimLeft(padded), "a b" + std::string(" \x1F\x00", 3));
  EXPECT_EQ(TrimRight(padded), std::string("\x01\t \r\n", 5) + "a b");
  EXPECT_EQ(Trim(" \x21 "), "\x21");  // "!" is the first byte above the blank
  EXPECT_EQ(Trim("   "), "");
  EXPECT_EQ(Trim("\xA0x\xA0"), "\xA0x\xA0");  // high bytes are not blanks
}

struct IntCase {
  const char* Text;
  bool Valid;
  int32_t Value;
};

TEST(RtlStringsTest, StrToIntNotationsAndRange) {
  // Accepted forms are an optional sign, decimal digits with leading zeros, or hex after $ or 0x
  // in either case, with the sign before the prefix. The result must fit int32: "2147483648" and
  // "$80000000" are refused rather than wrapped, while "-2147483648" fits. A blank, a trailing
  // letter, a dot, a second sign or a prefix with no digits is refused.
  const IntCase cases[] = {
      {"0", true, 0},
      {"007", true, 7},
      {"-5", true, -5},
      {"+5", true, 5},
      {"2147483647", true, INT32_MAX},
      {"-2147483648", true, INT32_MIN},
      {"$1F", true, 31},
      {"$ff", true, 255},
      {"0x10", true, 16},
      {"0X10", true, 16},
      {"-$10", true, -16},
      {"-0x7FFFFFFF", true, -INT32_MAX},
      {"$7FFFFFFF", true, INT32_MAX},
      {"2147483648", false, 0},
      {"-2147483649", false, 0},
      {"99999999999", false, 0},
      {"$80000000", false, 0},
      {"", false, 0},
      {"-", false, 0},
      {"+", false, 0},
      {"$", false, 0},
      {"0x", false, 0},
      {" 1", false, 0},
      {"1 ", false, 0},
      {"1a", false, 0},
      {"1.5", false, 0},
      {"--5", false, 0},
      {"$G", false, 0},
  };
  for (const auto& c : cases) {
    // Preset to a number that no case expects, so a success that left value unwritten would show.
    int32_t value = 12345;
    EXPECT_EQ(TryStrToInt(c.Text, value), c.Valid) << c.Text;
    if (c.Valid) {
      EXPECT_EQ(value, c.Value) << c.Text;
      EXPECT_EQ(StrToInt(c.Text), c.Value) << c.Text;
    } else {
      // Every text that TryStrToInt refuses must also make StrToInt throw EConvertError.
      EXPECT_THROW(StrToInt(c.Text), EConvertError) << c.Text;
    }
  }
}

TEST(RtlStringsTest, StrToIntErrorNamesTheText) {
  try {
    StrToInt("12x");
    FAIL() << "no error raised";
  } catch (const EConvertError& e) {
    // The message quotes the text as given, followed by fixed words.
    EXPECT_STREQ(e.what(), "\"12x\" is an invalid integer");
    EXPECT_STREQ(e.ClassName(), "EConvertError");
  }
}

TEST(RtlStringsTest, TryStrToInt64CoversTheWholeRange) {
  int64_t v = 0;
  ASSERT_TRUE(TryStrToInt64("-9223372036854775808", v));
  EXPECT_EQ(v, INT64_MIN);
  ASSERT_TRUE(TryStrToInt64("9223372036854775807", v));
  EXPECT_EQ(v, INT64_MAX);
  // Hex after $ reaches beyond 32 bits here: $100000000 is 2 to the 32nd power.
  ASSERT_TRUE(TryStrToInt64("$100000000", v));
  EXPECT_EQ(v, 0x100000000LL);
  // One past INT64_MAX is refused.
  EXPECT_FALSE(TryStrToInt64("9223372036854775808", v));
  EXPECT_FALSE(TryStrToInt64("", v));
}

TEST(RtlStringsTest, IntToStrAndIntToHex) {
  EXPECT_EQ(IntToStr(-42), "-42");
  EXPECT_EQ(IntToStr(0), "0");
  // Hex digits are upper case and padded with zeros on the left up to the width.
  EXPECT_EQ(IntToHex(0xCBF43926u, 8), "CBF43926");
  EXPECT_EQ(IntToHex(0, 8), "00000000");
  EXPECT_EQ(IntToHex(0xAB, 1), "AB");  // never cut to the width
  EXPECT_EQ(IntToHex(10, 4), "000A");
}

struct PathCase {
  const char* Name;
  const char* Path;
  const char* File;
  const char* Ext;
};

TEST(RtlStringsTest, FileNameParts) {
  // The path part keeps its trailing delimiter or the drive's colon, and the name is the rest. The
  // extension runs from the last dot of the name, dot included. A dot only in a folder name gives
  // no extension, as in C:\d.x\f. A leading dot makes the whole name the extension, and / works as
  // a delimiter too.
  const PathCase cases[] = {
      {"C:\\p\\proj.sconf", "C:\\p\\", "proj.sconf", ".sconf"},
      {"C:\\d.x\\f", "C:\\d.x\\", "f", ""},
      {"C:f.txt", "C:", "f.txt", ".txt"},
      {"a/b.c", "a/", "b.c", ".c"},
      {"a.b.c", "", "a.b.c", ".c"},
      {"name.", "", "name.", "."},
      {".sconf", "", ".sconf", ".sconf"},
      {"dir\\", "dir\\", "", ""},
      {"", "", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ExtractFilePath(c.Name), c.Path) << c.Name;
    EXPECT_EQ(ExtractFileName(c.Name), c.File) << c.Name;
    EXPECT_EQ(ExtractFileExt(c.Name), c.Ext) << c.Name;
  }
  // ChangeFileExt appends the new extension when there is none and replaces only the last one. An
  // empty extension removes it.
  EXPECT_EQ(ChangeFileExt("C:\\d.x\\f", ".iss"), "C:\\d.x\\f.iss");
  EXPECT_EQ(ChangeFileExt("a.b.c", ".d"), "a.b.d");
  EXPECT_EQ(ChangeFileExt("a.txt", ""), "a");
}

TEST(RtlStringsTest, PathDelimiters) {
  EXPECT_EQ(AppendPathDelim(""), "");
  EXPECT_EQ(AppendPathDelim("C:\\a"), "C:\\a\\");
  EXPECT_EQ(AppendPathDelim("C:\\a\\"), "C:\\a\\");
  EXPECT_EQ(AppendPathDelim("a/"), "a/");
  EXPECT_EQ(ChompPathDelim("C:\\a\\"), "C:\\a");
  EXPECT_EQ(ChompPathDelim("C:\\"), "C:");
  EXPECT_EQ(ChompPathDelim("C:\\a\\\\"), "C:\\a\\");  // only one
  EXPECT_EQ(ChompPathDelim(""), "");
}

TEST(RtlStringsTest, SetTextLineEnds) {
  using V = std::vector<std::string>;
  // CRLF, LF and CR each end a line, and a final line end adds no empty line, though "\n" alone
  // gives one empty line. In "a\n\r\nb" the LF ends "a" and the CRLF then ends an empty line,
  // which gives three lines.
  EXPECT_EQ(Lines(""), V{});
  EXPECT_EQ(Lines("a"), V{"a"});
  EXPECT_EQ(Lines("a\r\nb\r\n"), (V{"a", "b"}));
  EXPECT_EQ(Lines("a\nb"), (V{"a", "b"}));
  EXPECT_EQ(Lines("a\rb\r"), (V{"a", "b"}));
  EXPECT_EQ(Lines("a\r\n\r\nb"), (V{"a", "", "b"}));
  EXPECT_EQ(Lines("a\n\r\nb"), (V{"a", "", "b"}));
  EXPECT_EQ(Lines("a\r\rb"), (V{"a", "", "b"}));
  EXPECT_EQ(Lines("\n"), V{""});
  EXPECT_EQ(Lines("a\n\n"), (V{"a", ""}));
  EXPECT_EQ(Lines("a\fb"), V{"a\fb"});  // a form feed ends no line here
}

TEST(RtlStringsTest, StringListTextAndEditing) {
  TStringList list;
  list.Add("b");
  list.Insert(0, "a");
  list.Add("c");
  list.Delete(1);
  // After Add b, Insert a at 0, Add c and Delete(1), the list holds a and c. Text ends every line
  // with CRLF, the last one included.
  EXPECT_EQ(list.Text(), "a\r\nc\r\n");
  EXPECT_EQ(list.IndexOf("c"), 1);
  // IndexOf compares case-sensitively.
  EXPECT_EQ(list.IndexOf("C"), -1);
  list.Clear();
  EXPECT_EQ(list.Text(), "");
}

TEST(RtlStringsTest, ExtractStringsRules) {
  using V = std::vector<std::string>;
  // The PATH split: leading blanks skipped, trailing blanks kept, empty items dropped.
  EXPECT_EQ(Split(";", " ", ";C:\\a;;  C:\\b ;"), (V{"C:\\a", "C:\\b "}));
  // CR and LF separate too.
  EXPECT_EQ(Split(";", " ", "a\r\nb\nc;d"), (V{"a", "b", "c", "d"}));
  // Quoted stretches are not split and keep their quotes.
  EXPECT_EQ(Split(";", " ", "\"C:\\x;y\";'a;b'"), (V{"\"C:\\x;y\"", "'a;b'"}));
  // A quote in the middle of an item opens a quoted stretch too, so the ; between the two quotes
  // does not split.
  EXPECT_EQ(Split(";", " ", "a\"b;c\"d;e"), (V{"a\"b;c\"d", "e"}));
  // Only the kind of quote that opened a stretch closes it, so a ' inside a " stretch is plain
  // text.
  EXPECT_EQ(Split(";", " ", "\"one'\";two"), (V{"\"one'\"", "two"}));
  // The filter of value-list comparisons.
  EXPECT_EQ(Split(",", " ", "all, Filename"), (V{"all", "Filename"}));
  // Leading blanks go but the trailing blank of "Name " stays, and the empty item between the
  // commas is dropped.
  EXPECT_EQ(Split(",", " ", " Name , 'a,b',,\"c, d\""), (V{"Name ", "'a,b'", "\"c, d\""}));
  EXPECT_EQ(Split(",", " ", ""), V{});
  // Items made only of blanks are dropped, which leaves no result.
  EXPECT_EQ(Split(",", " ", " , ,"), V{});
  // An unterminated quote keeps the rest together.
  EXPECT_EQ(Split(";", " ", "a;'b;c"), (V{"a", "'b;c"}));
}

TEST(RtlStringsTest, ExtractStringsAppendsToTheList) {
  TStringList list;
  list.Add("old");
  // Items are appended after what the list already holds, and the count returned covers only those
  // added.
  EXPECT_EQ(ExtractStrings(";", " ", "x;y", list), 2);
  EXPECT_EQ(list.Strings, (std::vector<std::string>{"old", "x", "y"}));
}

struct MaskCase {
  const char* Name;
  const char* Mask;
  bool Matches;
};

TEST(RtlStringsTest, WindowsWildcards) {
  // Matching ignores ASCII case only. "*.*" also matches a name with no dot, "a.*" matches a plain
  // "a", and "*." matches only names with no dot. "*.txt" must reach the end of the name, so
  // file.txt.bak fails.
  const MaskCase cases[] = {
      {"abc", "*", true},
      {"abc", "*.*", true},
      {"a.b", "*.*", true},
      {"File.TXT", "*.txt", true},
      {"file.txt.bak", "*.txt", false},
      {".txt", "*.txt", true},
      {"a", "?", true},
      {"ab", "?", false},
      {"abc", "a?c", true},
      {"readme", "*.", true},
      {"read.me", "*.", false},
      {"a", "a.*", true},
      {"a.b.c", "a.*", true},
      {"axbxc", "a*b*c", true},
      {"axbxd", "a*b*c", false},
      {"ISCC.exe", "iscc.EXE", true},
      {"\xC0", "\xE0", false},
  };
  for (const auto& c : cases) EXPECT_EQ(MatchesMask(c.Name, c.Mask), c.Matches) << c.Name << " ~ " << c.Mask;
}

}  // namespace
}  // namespace kiln
