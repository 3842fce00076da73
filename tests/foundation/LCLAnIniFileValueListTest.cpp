/*
 * Tests the entry-list view of a section: text lines become entries of name/value elements, which
 * can be written back, queried, changed, compared, copied and removed by entry index. ListOf
 * parses text with the static parser, and Flatten turns a parsed list into plain pairs that
 * EXPECT_EQ can compare and print. Most tests parse text, then check either the flattened parse or
 * the text that IniValueListToStr rebuilds from it. Only ReadAndWriteASectionOfTheDocument uses a
 * document. It reads a section into a list, changes the list and writes it back, which removes the
 * section and appends it at the end.
 */
#include <gtest/gtest.h>

#include "LCLAnIniFile.h"

namespace kiln {
namespace {

using Entry = std::vector<std::pair<std::string, std::string>>;

// Copies each entry's elements into name/value pairs in their order, so whole lists compare with
// == and print readably on failure.
std::vector<Entry> Flatten(const AIniValueList& list) {
  std::vector<Entry> out;
  for (const AIniValueListElements& entry : list) {
    Entry e;
    for (const RIniValueListElement& el : entry) e.emplace_back(el.Name, el.Value);
    out.push_back(e);
  }
  return out;
}

AIniValueList ListOf(const std::string& text) {
  AIniValueList list;
  TAnIniFile::StrToIniValueList(text, list);
  return list;
}

// Written is built from the parsed list, not from Text, so it shows the normalised form: "x:y:z;
// p  :  q  " is written as "x: y:z; p: q".
struct ListCase {
  std::string Text;
  std::vector<Entry> Entries;
  std::string Written;
};

// In the first case, empty lines, comment lines and a blank-only line give no entry. The ";" at
// the end of "Name: b;" still leaves an empty piece, which becomes an element with empty name and
// value, written as ": ".
TEST(IniValueList, ReadsAndWritesEntryLines) {
  const ListCase cases[] = {
      {"\r\n\r\nName: a; Value: 1\r\n\r\n; comment\r\n  ; indented comment\r\n   \r\nName: b;",
       {{{"Name", "a"}, {"Value", "1"}}, {{"Name", "b"}, {"", ""}}},
       "Name: a; Value: 1\r\nName: b; : "},
      {"x:y:z;  p  :  q  ", {{{"x", "y:z"}, {"p", "q"}}}, "x: y:z; p: q"},
      {"Name: x; ; Flags: y", {{{"Name", "x"}, {"", ""}, {"Flags", "y"}}}, "Name: x; : ; Flags: y"},
      // No quoting: a ";" between quotation marks cuts too.
      {"Source: \"a;b.txt\"; DestDir: \"{app}\"",
       {{{"Source", "\"a"}, {"b.txt\"", ""}, {"DestDir", "\"{app}\""}}},
       "Source: \"a; b.txt\": ; DestDir: \"{app}\""},
      // A lone LF does not cut: it stays inside a value.
      {"a: 1\nb: 2", {{{"a", "1\nb: 2"}}}, "a: 1\nb: 2"},
      // Comments by their first byte after the indent; "//" and "#" too.
      {"# c\r\n// d\r\n/e: 1", {{{"/e", "1"}}}, "/e: 1"},
      // Tabs are not removed from the line's start but are trimmed in pieces.
      {"\t; x: 1", {{{"", ""}, {"x", "1"}}}, ": ; x: 1"},
      {"plain", {{{"plain", ""}}}, "plain: "},
      {":", {{{"", ""}}}, ": "},
      {";x: 1", {}, ""},
      {"", {}, ""},
      {" \r\n \r\n", {}, ""},
  };
  // Parse and writing are checked on the same parsed list, so a wrong parse fails both lines.
  for (const ListCase& c : cases) {
    const AIniValueList list = ListOf(c.Text);
    EXPECT_EQ(Flatten(list), c.Entries) << testing::PrintToString(c.Text);
    EXPECT_EQ(TAnIniFile::IniValueListToStr(list), c.Written) << testing::PrintToString(c.Text);
  }
}

// Parsing into a list that already has entries drops them first, and an empty text leaves the list
// empty rather than unchanged.
TEST(IniValueList, ReadingReplacesTheEarlierContent) {
  AIniValueList list = ListOf("a: 1\r\nb: 2");
  TAnIniFile::StrToIniValueList("c: 3", list);
  EXPECT_EQ(Flatten(list), (std::vector<Entry>{{{"c", "3"}}}));
  TAnIniFile::StrToIniValueList("", list);
  EXPECT_TRUE(list.empty());
}

// Entries are joined by CRLF with none after the last, and an empty entry writes an empty line.
// For three entries the result is "" + CRLF + "a: " + CRLF + "".
TEST(IniValueList, WritingSpecialShapes) {
  AIniValueList list(3);
  list[1].push_back({"a", ""});
  EXPECT_EQ(TAnIniFile::IniValueListToStr(list), "\r\na: \r\n");
  EXPECT_EQ(TAnIniFile::IniValueListToStr({}), "");
}

TEST(IniValueList, ReadAndWriteASectionOfTheDocument) {
  TAnIniFile ini;
  ini.TextFil1.FileString =
      "[Setup]\r\nAppName=X\r\n\r\n[Files]\r\nSource: a; DestDir: b\r\n; c\r\n"
      "Source: c; DestDir: d\r\n\r\n[Code]\r\nbegin end.\r\n";
  AIniValueList list;
  // The section name matches ignoring case, and the "; c" line is dropped, so two entries remain.
  ini.ReadIniValueList("files", list);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(TAnIniFile::GetIniValueListValue(list, 1, "destdir"), "d");
  // Reading a section that is absent empties the list.
  ini.ReadIniValueList("Missing", list);
  EXPECT_TRUE(list.empty());
  ini.ReadIniValueList("Files", list);
  EXPECT_TRUE(TAnIniFile::ChangeIniValueListValue(list, 0, "Source", "z"));
  // The section is removed and appended at the end, and its body has no final line end. Removal
  // leaves one line end where the section was, so three CRLFs now precede "[Code]".
  ini.WriteIniValueList("Files", list);
  EXPECT_EQ(ini.TextFil1.FileString,
            "[Setup]\r\nAppName=X\r\n\r\n\r\n[Code]\r\nbegin end.\r\n\r\n"
            "[Files]\r\nSource: z; DestDir: b\r\nSource: c; DestDir: d");
}

TEST(IniValueList, ElementLookupsIgnoreAsciiCase) {
  const AIniValueList list = ListOf("Source: a; DestDir: b; Source: again\r\nName: N1; Flags: x");
  // A name lookup returns the position of the first matching element in the entry, so the second
  // "Source" at position 2 is never reached. It returns -1 when the name is absent.
  EXPECT_EQ(TAnIniFile::GetIniValueListValueIndex(list, 0, "source"), 0);
  EXPECT_EQ(TAnIniFile::GetIniValueListValueIndex(list, 0, "DESTDIR"), 1);
  EXPECT_EQ(TAnIniFile::GetIniValueListValueIndex(list, 0, "Flags"), -1);
  EXPECT_EQ(TAnIniFile::GetIniValueListValue(list, 0, "SOURCE"), "a");
  EXPECT_EQ(TAnIniFile::GetIniValueListValue(list, 1, "source"), "");
  EXPECT_TRUE(TAnIniFile::IniValueListValueExists(list, 1, "flags"));
  EXPECT_FALSE(TAnIniFile::IniValueListValueExists(list, 1, "Source"));
  // Beyond ASCII nothing is folded.
  const AIniValueList cyr = ListOf("\xC0: 1");
  EXPECT_EQ(TAnIniFile::GetIniValueListValueIndex(cyr, 0, "\xE0"), -1);
  // An entry index outside the list finds nothing.
  EXPECT_EQ(TAnIniFile::GetIniValueListValueIndex(list, 2, "Name"), -1);
  EXPECT_EQ(TAnIniFile::GetIniValueListValueIndex(list, -1, "Name"), -1);
}

// The element at position 3 lies beyond the list's single entry. The name is therefore looked up
// among the entry's own elements, not within the count of entries.
TEST(IniValueList, ChangeFindsAnElementAtAnyPositionOfItsEntry) {
  // One entry with more elements than the list has entries.
  AIniValueList list = ListOf("a: 1; b: 2; c: 3; d: 4");
  EXPECT_TRUE(TAnIniFile::ChangeIniValueListValue(list, 0, "D", "40"));
  EXPECT_EQ(list[0][3].Value, "40");
  EXPECT_TRUE(TAnIniFile::IniValueListValueExists(list, 0, "c"));
  // An absent name returns false and leaves every value as it was, as the written text shows.
  EXPECT_FALSE(TAnIniFile::ChangeIniValueListValue(list, 0, "e", "5"));
  EXPECT_EQ(TAnIniFile::IniValueListToStr(list), "a: 1; b: 2; c: 3; d: 40");
}

// Only the first "Name" element of each entry is compared, ignoring ASCII case for both name and
// value. Entry 1's first is "Extra", so "other" is found in entry 3, not entry 1.
TEST(IniValueList, IndexByValueComparesTheFirstElementOfThatName) {
  const AIniValueList list =
      ListOf("Name: main\r\nName: Extra; Name: other\r\nDesc: x\r\nName: OTHER");
  EXPECT_EQ(TAnIniFile::GetIniValueListIndexByValue(list, "name", "extra"), 1);
  EXPECT_EQ(TAnIniFile::GetIniValueListIndexByValue(list, "Name", "other"), 3);
  EXPECT_EQ(TAnIniFile::GetIniValueListIndexByValue(list, "Name", "none"), -1);
  EXPECT_EQ(TAnIniFile::GetIniValueListIndexByValue(list, "Desc", "X"), 2);
}

// Filter names the elements that take part. A plain list names elements to leave out. A list whose
// first item is "all" names the only ones compared, and "all" alone compares none. CaseSensitive
// applies to values only.
struct CompareCase {
  std::string A;
  std::string B;
  bool CaseSensitive;
  std::string Filter;
  bool Equal;
};

TEST(IniValueList, CompareEntriesThroughTheFilter) {
  const CompareCase cases[] = {
      {"A: 1; B: 2", "B: 2; A: 1; C: 3", true, "", false},
      {"A: 1; B: 2", "B: 2; A: 1; C: 3", true, "C", true},
      {"A: 1; B: 2", "B: 2; A: 1; C: 3", true, "all, a, b", true},
      {"A: 1; B: 2", "B: 2; A: 1; C: 3", true, "all", true},
      {"A: 1; B: 2", "B: 2; A: 1; C: 3", true, "ALL,c", false},
      {"Filename: X.exe; Name: n", "Filename: x.EXE; Name: n", true, "Filename", true},
      {"Filename: X.exe; Name: n", "Filename: x.EXE; Name: n", true, "all, Filename", false},
      {"Filename: X.exe; Name: n", "Filename: x.EXE; Name: n", false, "all, Filename", true},
      {"Filename: X.exe; Name: n", "Filename: x.EXE; Name: N", true, "Filename", false},
      // Element names compare ignoring case.
      {"a: 1", "A: 1", true, "", true},
      // "all " with a blank is an ordinary name: an exclude list.
      {"x: 1; Filename: a", "x: 1; Filename: b", true, "all ,Filename", true},
      {"x: 1; Filename: a", "x: 1; Filename: a; y: 2", true, "all ,Filename", false},
      // A quoted name is not split at its comma and keeps its quotation marks.
      {"\"a,b\": 1; c: 1", "\"a,b\": 2; c: 1", true, "\"a,b\"", true},
      {"\"a,b\": 1; c: 1", "\"a,b\": 2; c: 1", true, "a,b", false},
      {"a,b: 1; c: 1", "a,b: 2; c: 1", true, "\"a,b\"", false},
      // Any partner of the same name and value is enough.
      {"x: 1", "x: 2; x: 1", true, "", false},
      {"x: 1; x: 2", "x: 2; x: 1", true, "", true},
      {"", "", true, "", true},
  };
  // An empty text yields no entry, so ":" stands in to give entry 0 one element with empty name
  // and value.
  for (const CompareCase& c : cases) {
    const AIniValueList a = ListOf(c.A.empty() ? ":" : c.A);
    const AIniValueList b = ListOf(c.B.empty() ? ":" : c.B);
    EXPECT_EQ(TAnIniFile::CompareIniValueElements(a, b, 0, 0, c.CaseSensitive, c.Filter), c.Equal)
        << c.A << " | " << c.B << " | " << c.Filter;
  }
}

// Each list takes its own entry index: a's entry 0 ("x: 1") against b's entry 1 ("x: 1"). Index 2
// is beyond a's two entries and gives false.
TEST(IniValueList, CompareTakesTheEntriesByIndex) {
  const AIniValueList a = ListOf("x: 1\r\nx: 2");
  const AIniValueList b = ListOf("x: 2\r\nx: 1");
  EXPECT_TRUE(TAnIniFile::CompareIniValueElements(a, b, 0, 1, true, ""));
  EXPECT_FALSE(TAnIniFile::CompareIniValueElements(a, b, 0, 0, true, ""));
  EXPECT_FALSE(TAnIniFile::CompareIniValueElements(a, b, 2, 0, true, ""));
}

TEST(IniValueList, CopyAddAndRemoveEntries) {
  const AIniValueList from = ListOf("a: 1; b: 2\r\nc: 3");
  AIniValueList dest = ListOf("x: 9\r\ny: 8; z: 7; w: 6");
  // dest's entry 1 ("y: 8; z: 7; w: 6") is replaced by from's entry 0, and the list keeps its
  // size.
  EXPECT_TRUE(TAnIniFile::CopyIniValueListElement(from, dest, 0, 1));
  EXPECT_EQ(TAnIniFile::IniValueListToStr(dest), "x: 9\r\na: 1; b: 2");
  // The copy is independent of its source.
  dest[1][0].Value = "changed";
  EXPECT_EQ(from[0][0].Value, "1");

  // AddIniValueList appends every entry of from. "a: changed" is dest's own edited entry, while
  // the appended copy still reads "a: 1".
  EXPECT_TRUE(TAnIniFile::AddIniValueList(from, dest));
  EXPECT_EQ(TAnIniFile::IniValueListToStr(dest), "x: 9\r\na: changed; b: 2\r\na: 1; b: 2\r\nc: 3");

  // Entry 3 ("c: 3") is removed first, then entry 0 ("x: 9"), so the first removal does not shift
  // the index of the second.
  EXPECT_TRUE(TAnIniFile::RemoveIniValueListElement(dest, 3));
  EXPECT_TRUE(TAnIniFile::RemoveIniValueListElement(dest, 0));
  EXPECT_EQ(TAnIniFile::IniValueListToStr(dest), "a: changed; b: 2\r\na: 1; b: 2");
  // An index outside the list changes nothing and says so.
  EXPECT_FALSE(TAnIniFile::RemoveIniValueListElement(dest, 2));
  EXPECT_FALSE(TAnIniFile::RemoveIniValueListElement(dest, -1));
  EXPECT_EQ(dest.size(), 2u);
}

TEST(IniValueList, AddingAListToItself) {
  // The list gains one copy of the entries it had.
  AIniValueList list = ListOf("a: 1\r\nb: 2");
  // Only the two entries present before the call are appended, so the list doubles once rather
  // than growing without end.
  EXPECT_TRUE(TAnIniFile::AddIniValueList(list, list));
  EXPECT_EQ(TAnIniFile::IniValueListToStr(list), "a: 1\r\nb: 2\r\na: 1\r\nb: 2");
}

}  // namespace
}  // namespace kiln
