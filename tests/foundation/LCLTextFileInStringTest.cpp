/*
 * Checks TTextFileInString, a text layer over the file buffer that adds a 1-based Cursor.
 * CurReadLn, CurReadStr and Eof walk FileString line by line from that cursor. ReadStrLn reads the
 * line from any position without moving the cursor. AddStr, InsertString and ReplaceString edit
 * the text and leave the cursor where it was. The tests fix which byte sequences end a line, that
 * the cursor ends at Siz()+1, and that Load and MakNewFile put it back to 1.
 */
#include "LCLTextFileInString.h"

#include <gtest/gtest.h>

#include <vector>

#include "TestSupport.h"

namespace kiln {
namespace {

// Reads lines until Eof. The guard caps the loop at 1000 calls, so a CurReadLn that fails to
// advance the cursor ends the test instead of hanging it.
std::vector<std::string> ReadAllLines(TTextFileInString& t) {
  std::vector<std::string> lines;
  for (int guard = 0; !t.Eof() && guard < 1000; ++guard) lines.push_back(t.CurReadLn());
  return lines;
}

// CR LF, LF, CR and form feed each end one line, and a trailing line end adds no extra empty line
// ("a\n" yields only "a"). In "a\n\r\nb" the LF ends "a" and the CR LF that follows ends an empty
// line.
TEST(TextFileInString, ReadsLinesAtEveryKindOfLineEnd) {
  struct Case {
    std::string Text;
    std::vector<std::string> Lines;
  };
  const Case cases[] = {
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb", {"a", "b"}},
      {"a\fb", {"a", "b"}},
      {"a\r\n\r\nb", {"a", "", "b"}},
      {"a\r", {"a"}},
      {"a\n", {"a"}},
      {"\r\n", {""}},
      {"a\n\r\nb", {"a", "", "b"}},
      // A lone CR in the middle ends its line; the next byte begins a new one.
      {"a\rb", {"a", "b"}},
      {"a\r\rb", {"a", "", "b"}},
      {"", {}},
  };
  for (const Case& c : cases) {
    TTextFileInString t;
    t.FileString = c.Text;
    EXPECT_EQ(ReadAllLines(t), c.Lines) << testing::PrintToString(c.Text);
    // After the last line the cursor rests one past the final byte; for "a\r\nb\r\n" (6 bytes) it
    // is 7.
    EXPECT_EQ(t.Cursor, t.Siz() + 1);
  }
}

TEST(TextFileInString, EmptyFileIsAtItsEndAtOnce) {
  test::TempFolder tmp;
  test::WriteFile(tmp / "empty.txt", "");
  TTextFileInString t;
  ASSERT_TRUE(t.Load(tmp / "empty.txt"));
  EXPECT_EQ(t.Siz(), 0);
  EXPECT_TRUE(t.Eof());
  EXPECT_EQ(t.CurReadLn(), "");
  EXPECT_EQ(t.Cursor, 1);
}

// Both a successful and a failed Load reset the cursor to 1, so a position left over from earlier
// text is never kept.
TEST(TextFileInString, LoadAndMakNewFilePutTheCursorAtTheStart) {
  test::TempFolder tmp;
  test::WriteFile(tmp / "a.txt", "x\r\ny");
  TTextFileInString t;
  t.Cursor = 3;
  ASSERT_TRUE(t.Load(tmp / "a.txt"));
  EXPECT_EQ(t.Cursor, 1);
  t.Cursor = 3;
  EXPECT_FALSE(t.Load(tmp / "missing.txt"));
  EXPECT_EQ(t.Cursor, 1);
  t.FileString = "abc";
  t.Cursor = 3;
  t.MakNewFile();
  EXPECT_EQ(t.Cursor, 1);
  EXPECT_EQ(t.FileString, "");
  EXPECT_TRUE(t.FirstLoaded);
}

// CurReadStr reads up to a line end but does not step over it, so a second call returns empty at
// the same cursor 3. CurReadLn then consumes the CR LF, moving the cursor from 3 to 5.
TEST(TextFileInString, CurReadStrStopsOnTheLineEnd) {
  TTextFileInString t;
  t.FileString = "ab\r\ncd";
  EXPECT_EQ(t.CurReadStr(), "ab");
  EXPECT_EQ(t.Cursor, 3);
  EXPECT_EQ(t.CurReadStr(), "");
  EXPECT_EQ(t.Cursor, 3);
  EXPECT_EQ(t.CurReadLn(), "");
  EXPECT_EQ(t.Cursor, 5);
  EXPECT_EQ(t.CurReadLn(), "cd");
  EXPECT_TRUE(t.Eof());
  EXPECT_EQ(t.CurReadLn(), "");
  EXPECT_EQ(t.Cursor, 7);
}

// Eof also clamps: a cursor beyond Siz()+1 is pulled back to Siz()+1, which is 4 for "abc".
TEST(TextFileInString, EofMovesACursorBeyondTheEndBack) {
  TTextFileInString t;
  t.FileString = "abc";
  t.Cursor = 3;
  EXPECT_FALSE(t.Eof());
  t.Cursor = 10;
  EXPECT_TRUE(t.Eof());
  EXPECT_EQ(t.Cursor, 4);
}

// ReadStrLn(pos) returns the rest of the line starting at byte pos and ignores Cursor. A form feed
// ends the line as well, and any position at or past the end gives empty.
TEST(TextFileInString, ReadStrLnNeverReadsOutsideTheText) {
  TTextFileInString t;
  t.FileString = "ab\r\ncd\fe";
  EXPECT_EQ(t.ReadStrLn(1), "ab");
  EXPECT_EQ(t.ReadStrLn(2), "b");
  EXPECT_EQ(t.ReadStrLn(3), "");   // on a line end
  EXPECT_EQ(t.ReadStrLn(5), "cd");
  EXPECT_EQ(t.ReadStrLn(8), "e");
  EXPECT_EQ(t.ReadStrLn(9), "");   // the end
  EXPECT_EQ(t.ReadStrLn(20), "");  // beyond it
  EXPECT_EQ(t.ReadStrLnView(5), "cd");
  TTextFileInString empty;
  EXPECT_EQ(empty.ReadStrLn(1), "");
}

// AddStr always appends the string and then CR LF, even when the text has no final line end, so an
// empty string turns "a" into "a\r\n".
TEST(TextFileInString, AddStrAppendsALineAndLeavesTheCursor) {
  TTextFileInString t;
  t.FileString = "a";
  t.Cursor = 2;
  t.AddStr("");
  EXPECT_EQ(t.FileString, "a\r\n");
  t.AddStr("b");
  EXPECT_EQ(t.FileString, "a\r\nb\r\n");
  EXPECT_EQ(t.Cursor, 2);
}

// InsertString(pos, s) puts s before byte pos; pos 4 on three bytes is one past the end and
// appends.
TEST(TextFileInString, InsertString) {
  struct Case {
    int32_t Pos;
    std::string Result;
  };
  const Case cases[] = {{1, "XYabc"}, {2, "aXYbc"}, {3, "abXYc"}, {4, "abcXY"}};
  for (const Case& c : cases) {
    TTextFileInString t;
    t.FileString = "abc";
    t.Cursor = 2;
    t.InsertString(c.Pos, "XY");
    EXPECT_EQ(t.FileString, c.Result) << c.Pos;
    EXPECT_EQ(t.Cursor, 2);
  }
}

// ReplaceString overwrites from pos up to but not including the line end, keeping the line end
// itself. On a line end, or at the end of the text, that span is empty, so the call inserts or
// appends instead.
TEST(TextFileInString, ReplaceStringReplacesUpToTheLineEnd) {
  struct Case {
    std::string Text;
    int32_t Pos;
    std::string Result;
  };
  const Case cases[] = {
      {"ab\r\ncd\r\n", 1, "X\r\ncd\r\n"},
      {"ab\r\ncd\r\n", 2, "aX\r\ncd\r\n"},
      {"ab\r\ncd\r\n", 3, "abX\r\ncd\r\n"},  // on a line end: inserts
      {"ab\r\ncd\r\n", 5, "ab\r\nX\r\n"},
      {"ab\r\ncd\r\n", 9, "ab\r\ncd\r\nX"},  // at the end: appends
      {"ab\r\ncd", 5, "ab\r\nX"},            // the last line without a line end
      {"ab\ncd", 1, "X\ncd"},
      {"", 1, "X"},
  };
  for (const Case& c : cases) {
    TTextFileInString t;
    t.FileString = c.Text;
    t.Cursor = 1;
    t.ReplaceString(c.Pos, "X");
    EXPECT_EQ(t.FileString, c.Result) << testing::PrintToString(c.Text) << " at " << c.Pos;
    EXPECT_EQ(t.Cursor, 1);
  }
}

}  // namespace
}  // namespace kiln
