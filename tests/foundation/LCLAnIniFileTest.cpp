#include "LCLAnIniFile.h"

#include <gtest/gtest.h>

#include "FileSystem.h"
#include "RtlStrings.h"
#include "TestSupport.h"

namespace kiln {
namespace {

// A document holding Text, with the cursor at Cursor.
struct Doc {
  TAnIniFile Ini;
  explicit Doc(const std::string& text, int32_t cursor = 1) {
    Ini.TextFil1.FileString = text;
    Ini.TextFil1.Cursor = cursor;
  }
  const std::string& Text() const { return Ini.TextFil1.FileString; }
  int32_t Cursor() const { return Ini.TextFil1.Cursor; }
};

std::string Show(const std::string& s) { return testing::PrintToString(s); }

struct ReadCase {
  std::string Text;
  std::string Sect;
  std::string Key;
  std::string Value;
};

TEST(AnIniFile, ReadStringFindsKeysByTheTextRules) {
  const ReadCase cases[] = {
      // Section names ignore the case of ASCII letters, key names do not.
      {"[Main]\r\nFormatName=Sconf\r\n", "main", "FormatName", "Sconf"},
      {"[Main]\r\nFormatName=Sconf\r\n", "Main", "formatname", ""},
      // Nothing is trimmed.
      {"[A]\r\nx = 1\r\n", "A", "x", ""},
      {"[A]\r\nx = 1\r\n", "A", "x ", " 1"},
      {"[A]\r\nk=a=b\r\n", "A", "k", "a=b"},
      {"[A]\r\nk\r\n", "A", "k", ""},
      // The first section of a name and the first key of a name count.
      {"[A]\r\nx=1\r\nx=3\r\n[A]\r\nx=2\r\ny=5\r\n", "A", "x", "1"},
      {"[A]\r\nx=1\r\nx=3\r\n[A]\r\nx=2\r\ny=5\r\n", "A", "y", ""},
      // Comment lines are no keys; an indented line is no comment.
      {"[A]\r\n;x=1\r\nx=2", "A", "x", "2"},
      {"[A]\r\n#x=1\r\n//x=3\r\n/x=2\r\n", "A", "/x", "2"},
      {"[A]\r\n#x=1\r\n//x=3\r\n", "A", "x", ""},
      {"[A]\r\n ;x=1\r\n", "A", " ;x", "1"},
      // Headers: "[" first, anything after the "]" ignored, no folding beyond ASCII.
      {" [A]\r\nx=1\r\n", "A", "x", ""},
      {"[Files] ; list\r\nk=v\r\n", "Files", "k", "v"},
      {"[Files]x\r\nk=v\r\n", "files", "k", "v"},
      {"[\xC0]\r\nk=v\r\n", "\xE0", "k", ""},
      {"[\xC0]\r\nk=v\r\n", "\xC0", "k", "v"},
      // A body ends at any line that begins with "[".
      {"[A]\r\nx=1\r\n[not a header\r\ny=2\r\n", "A", "y", ""},
      // Other line ends.
      {"[A]\nx=1\n[B]\ny=2\n", "B", "y", "2"},
      {"[A]\r\nx=1\r", "A", "x", "1"},
      {"[A]\fx=1\f", "A", "x", "1"},
      {"[A]\rx=1", "A", "x", "1"},
      {"", "A", "x", ""},
      {"[A]", "A", "x", ""},
  };
  for (const ReadCase& c : cases) {
    Doc d(c.Text);
    EXPECT_EQ(d.Ini.ReadString(c.Sect, c.Key), c.Value)
        << Show(c.Text) << " " << c.Sect << "/" << c.Key;
  }
}

TEST(AnIniFile, LookupInAnEmptySectionBeforeAHeaderInsertsAnEmptyLine) {
  Doc d("[A]\r\n[B]\r\n");
  EXPECT_EQ(d.Ini.ReadString("A", "k"), "");
  EXPECT_EQ(d.Text(), "[A]\r\n\r\n[B]\r\n");
  // Once there, the empty line is not doubled.
  EXPECT_FALSE(d.Ini.ElementExists("A", "k"));
  EXPECT_EQ(d.Text(), "[A]\r\n\r\n[B]\r\n");
}

TEST(AnIniFile, ReadIntegerAndReadBool) {
  struct Case {
    std::string Value;
    int32_t Int;
    bool Bool;
  };
  const Case cases[] = {
      {"-0012", -12, false}, {"12", 12, false},   {"0", 0, false},        {"1", 1, true},
      {"01", 1, true},       {"2", 2, false},     {"-1", -1, false},      {"+5", 0, false},
      {" 5", 0, false},      {"5 ", 0, false},    {"", 0, false},         {"0x10", 0, false},
      {"2147483647", 2147483647, false},          {"-2147483648", INT32_MIN, false},
      // Beyond the 32-bit range: not numeric.
      {"2147483648", 0, false}, {"99999999999", 0, false}, {"4294967297", 0, false},
  };
  for (const Case& c : cases) {
    Doc d("[A]\r\nv=" + c.Value + "\r\n");
    EXPECT_EQ(d.Ini.ReadInteger("A", "v"), c.Int) << '"' << c.Value << '"';
    EXPECT_EQ(d.Ini.ReadBool("A", "v"), c.Bool) << '"' << c.Value << '"';
  }
  Doc missing("[A]\r\n");
  EXPECT_EQ(missing.Ini.ReadInteger("A", "v"), 0);
  EXPECT_FALSE(missing.Ini.ReadBool("B", "v"));
}

struct WriteCase {
  std::string Text;
  std::string Sect;
  std::string Key;
  std::string Value;
  std::string Result;
};

TEST(AnIniFile, WriteStringChangesExactlyTheBytesItMust) {
  const WriteCase cases[] = {
      // A new key goes after the body's last line, before the empty line
      // that separates it from the next header (made when missing).
      {"[A]\r\nx=1\r\n\r\n[B]", "A", "k", "2", "[A]\r\nx=1\r\nk=2\r\n\r\n[B]"},
      {"[A]\r\nx=1\r\n[B]", "A", "k", "2", "[A]\r\nx=1\r\nk=2\r\n\r\n[B]"},
      {"[A]\r\nx=1\r\n\r\n\r\n[B]", "A", "k", "2", "[A]\r\nx=1\r\n\r\nk=2\r\n\r\n[B]"},
      {"[A]\r\n[B]\r\n", "A", "k", "v", "[A]\r\nk=v\r\n\r\n[B]\r\n"},
      {"[A]\r\nx = 1\r\n", "A", "x", "2", "[A]\r\nx = 1\r\nx=2\r\n"},
      // The last section: at the end, after ending a last line that has no LF.
      {"[A]\r\nx=1", "A", "k", "2", "[A]\r\nx=1\r\nk=2\r\n"},
      {"[A]\nx=1\n", "A", "k", "2", "[A]\nx=1\nk=2\r\n"},
      {"[A]\r\nx=1\r\n\r\n", "A", "k", "2", "[A]\r\nx=1\r\n\r\nk=2\r\n"},
      {"[A]", "A", "k", "v", "[A]\r\nk=v\r\n"},
      {"[A]\r\n", "A", "k", "v", "[A]\r\nk=v\r\n"},
      // An existing key: only its line's bytes before the line end change.
      {"[A]\r\nx=1\r\ny=2\r\n", "A", "x", "new", "[A]\r\nx=new\r\ny=2\r\n"},
      {"[A]\nx=1\ny=2", "A", "y", "", "[A]\nx=1\ny="},
      {"[a]\r\n;c\r\n\r\nx=1\r\n\r\n[B]\r\n", "A", "x", "9", "[a]\r\n;c\r\n\r\nx=9\r\n\r\n[B]\r\n"},
      // A missing section is appended.
      {"xy\r\n", "B", "K", "v", "xy\r\n\r\n[B]\r\nK=v\r\n"},
      {"x\r\n", "B", "K", "v", "x\r\n[B]\r\nK=v\r\n"},
      {"xy\r\n\r\n", "B", "K", "v", "xy\r\n\r\n[B]\r\nK=v\r\n"},
      {"[A]\r\nx=1", "B", "K", "v", "[A]\r\nx=1\r\n\r\n[B]\r\nK=v\r\n"},
      {"x\r", "B", "K", "v", "x\r\r\n\r\n[B]\r\nK=v\r\n"},
      {"", "B", "K", "v", "[B]\r\nK=v\r\n"},
      {"[A]\r\nx=1\r\n", "B", "K", "v", "[A]\r\nx=1\r\n\r\n[B]\r\nK=v\r\n"},
      // The value is not examined.
      {"", "B", "K", "1\r\nL=2", "[B]\r\nK=1\r\nL=2\r\n"},
  };
  for (const WriteCase& c : cases) {
    Doc d(c.Text);
    d.Ini.WriteString(c.Sect, c.Key, c.Value);
    EXPECT_EQ(d.Text(), c.Result) << Show(c.Text) << " " << c.Sect << "/" << c.Key;
  }
}

TEST(AnIniFile, WriteIntegerAndWriteBool) {
  Doc d("");
  d.Ini.WriteInteger("A", "i", -5);
  d.Ini.WriteBool("A", "t", true);
  d.Ini.WriteBool("A", "f", false);
  EXPECT_EQ(d.Text(), "[A]\r\ni=-5\r\nt=1\r\nf=0\r\n");
  EXPECT_EQ(d.Ini.ReadInteger("A", "i"), -5);
  EXPECT_TRUE(d.Ini.ReadBool("A", "t"));
}

TEST(AnIniFile, CreateSection) {
  Doc exists("[A]\r\nx=1", 3);
  exists.Ini.CreateSection("a");
  EXPECT_EQ(exists.Text(), "[A]\r\nx=1");
  EXPECT_EQ(exists.Cursor(), 3);

  Doc missing("[A]\r\nx=1", 3);
  missing.Ini.CreateSection("B");
  EXPECT_EQ(missing.Text(), "[A]\r\nx=1\r\n\r\n[B]\r\n");
  EXPECT_EQ(missing.Cursor(), missing.Ini.TextFil1.Siz() + 1);
}

struct SectionCase {
  std::string Text;
  std::string Sect;
  std::string Result;  // RemoveSection: the text; ReadRawSection: the body
  std::string TextAfter;
};

TEST(AnIniFile, RemoveSection) {
  const SectionCase cases[] = {
      {"[Z]\r\nq=1\r\n\r\n[A]\r\nx=1\r\n\r\n[B]\r\n", "A", "[Z]\r\nq=1\r\n\r\n\r\n[B]\r\n", ""},
      {"[A]\r\nx=1\r\n\r\n[B]\r\n", "A", "\r\n[B]\r\n", ""},
      {"[A]\r\nx=1\r\n[B]\r\n", "A", "\r\n[B]\r\n", ""},
      {"[Z]\r\nq=1\r\n\r\n[A]\r\nx=1", "A", "[Z]\r\nq=1\r\n\r\n", ""},
      {"[Z]\r\nq=1\r\n\r\n[A]\r\nx=1\r\n\r\n", "a", "[Z]\r\nq=1\r\n\r\n", ""},
      {"[A]\r\n1\r\n[A]\r\n2\r\n", "A", "\r\n[A]\r\n2\r\n", ""},
      {"[Z]\r\nq=1\r\n", "A", "[Z]\r\nq=1\r\n", ""},
      {"", "A", "", ""},
  };
  for (const SectionCase& c : cases) {
    Doc d(c.Text, 5);
    d.Ini.RemoveSection(c.Sect);
    EXPECT_EQ(d.Text(), c.Result) << Show(c.Text);
    EXPECT_EQ(d.Cursor(), 1);
  }
}

TEST(AnIniFile, ReadRawSection) {
  const SectionCase cases[] = {
      {"[A]\r\nx=1\r\ny=2\r\n\r\n[B]", "A", "x=1\r\ny=2\r\n", "[A]\r\nx=1\r\ny=2\r\n\r\n[B]"},
      {"[A]\r\nx=1\r\ny=2\r\n[B]", "A", "x=1\r\ny=2\r\n", "[A]\r\nx=1\r\ny=2\r\n\r\n[B]"},
      {"[A]\r\nx=1\r\n\r\n\r\n[B]", "A", "x=1\r\n\r\n", "[A]\r\nx=1\r\n\r\n\r\n[B]"},
      // The last section runs to the end, after a missing final line end was added.
      {"[A]\r\nx=1\r\n\r\n", "A", "x=1\r\n\r\n", "[A]\r\nx=1\r\n\r\n"},
      {"[A]\r\nx=1", "A", "x=1\r\n", "[A]\r\nx=1\r\n"},
      {"[A]\nx=1\ny", "A", "x=1\ny\r\n", "[A]\nx=1\ny\r\n"},
      // Empty sections have empty bodies.
      {"[A]\r\n[B]", "A", "", "[A]\r\n\r\n[B]"},
      {"[A]\r\n", "A", "", "[A]\r\n"},
      {"[A]", "A", "", "[A]\r\n"},
      {"[Z]\r\n", "A", "", "[Z]\r\n"},
      {"", "A", "", ""},
  };
  for (const SectionCase& c : cases) {
    Doc d(c.Text, 2);
    EXPECT_EQ(d.Ini.ReadRawSection(c.Sect), c.Result) << Show(c.Text);
    EXPECT_EQ(d.Text(), c.TextAfter) << Show(c.Text);
    EXPECT_EQ(d.Cursor(), 2);
  }
}

TEST(AnIniFile, ReadSectionStringsDropsEmptyAndCommentLines) {
  Doc d("[A]\r\nx=1\r\n\r\n;c\r\n#d\r\n//e\r\n y=2\r\nz\nw\r\n\r\n[B]\r\nq=1\r\n", 4);
  EXPECT_EQ(d.Ini.ReadSectionStrings("A"), "x=1\r\n y=2\r\nz\r\nw");
  EXPECT_EQ(d.Cursor(), 4);
  EXPECT_EQ(d.Ini.ReadSectionStrings("C"), "");
  Doc comments("[A]\r\n;only\r\n");
  EXPECT_EQ(comments.Ini.ReadSectionStrings("A"), "");
}

TEST(AnIniFile, WriteRawSectionMovesTheSectionToTheEnd) {
  Doc d("[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n", 3);
  d.Ini.WriteRawSection("A", "a: 1\r\nb: 2");
  EXPECT_EQ(d.Text(), "\r\n[B]\r\ny=2\r\n\r\n[A]\r\na: 1\r\nb: 2");
  EXPECT_EQ(d.Ini.TextFil1.ReadStrLn(d.Cursor()), "a: 1");
  // The next section appended after a body without a final line end.
  d.Ini.WriteString("C", "k", "v");
  EXPECT_EQ(d.Text(), "\r\n[B]\r\ny=2\r\n\r\n[A]\r\na: 1\r\nb: 2\r\n\r\n[C]\r\nk=v\r\n");
  EXPECT_EQ(d.Ini.ReadString("B", "y"), "2");

  Doc empty("");
  empty.Ini.WriteRawSection("Files", "x");
  EXPECT_EQ(empty.Text(), "[Files]\r\nx");
  EXPECT_EQ(empty.Cursor(), 10);
}

TEST(AnIniFile, CursorAfterEachOperation) {
  const std::string text = "; head\r\n[A]\r\nx=1\r\ny=2\r\n\r\n[B]\r\nz=3\r\n";
  // "[A]" at 9, "x=1" at 14, "y=2" at 19, the empty line at 24, "[B]" at 26.
  {
    Doc d(text, 4);
    EXPECT_TRUE(d.Ini.SectionExists("A"));
    EXPECT_FALSE(d.Ini.SectionExists("C"));
    EXPECT_TRUE(d.Ini.ElementExists("A", "y"));
    EXPECT_FALSE(d.Ini.ElementExists("A", "z"));
    d.Ini.ReadRawSection("A");
    d.Ini.ReadSectionStrings("B");
    EXPECT_EQ(d.Cursor(), 4);
  }
  {
    Doc d(text, 4);
    EXPECT_EQ(d.Ini.ReadString("A", "y"), "2");
    EXPECT_EQ(d.Cursor(), 19);
    EXPECT_EQ(d.Ini.ReadString("A", "z"), "");
    EXPECT_EQ(d.Cursor(), 19);
    EXPECT_EQ(d.Ini.ReadInteger("B", "z"), 3);
    EXPECT_EQ(d.Cursor(), 31);
    EXPECT_TRUE(d.Ini.GotoElement("A", "x"));
    EXPECT_EQ(d.Cursor(), 14);
  }
  {
    Doc d(text, 4);
    d.Ini.WriteString("A", "y", "22");
    EXPECT_EQ(d.Cursor(), 19);
    d.Ini.WriteString("A", "new", "1");
    EXPECT_EQ(d.Cursor(), 25);  // "y=22" is one byte longer than "y=2"
    EXPECT_EQ(d.Ini.TextFil1.ReadStrLn(25), "new=1");
    d.Ini.WriteString("C", "k", "v");
    EXPECT_EQ(d.Ini.TextFil1.ReadStrLn(d.Cursor()), "k=v");
  }
  {
    Doc d(text, 4);
    EXPECT_TRUE(d.Ini.GotoSection("A", 1));
    EXPECT_EQ(d.Cursor(), 9);
    EXPECT_TRUE(d.Ini.GotoSection("A", 2));
    EXPECT_EQ(d.Cursor(), 14);
    EXPECT_TRUE(d.Ini.GotoSection("A", 3));
    EXPECT_EQ(d.Cursor(), 24);
    EXPECT_TRUE(d.Ini.GotoSection("B", 3));
    EXPECT_EQ(d.Cursor(), d.Ini.TextFil1.Siz() + 1);
    EXPECT_FALSE(d.Ini.GotoSection("C", 1));
    EXPECT_EQ(d.Cursor(), d.Ini.TextFil1.Siz() + 1);
    EXPECT_EQ(d.Text(), text);
  }
  {
    Doc d("", 1);
    EXPECT_FALSE(d.Ini.GotoSection("A", 1));
    EXPECT_EQ(d.Cursor(), 1);
  }
}

TEST(AnIniFile, GotoSectionAtTheHeaderOfAnEmptySection) {
  // The header as the last line: no first body line.
  Doc last("[A]\r\n");
  EXPECT_FALSE(last.Ini.GotoSection("A", 2));
  EXPECT_EQ(last.Cursor(), 6);
  // Directly followed by a "[" line: an empty line is made, the cursor at its start.
  Doc before("[A]\r\n[B]");
  EXPECT_FALSE(before.Ini.GotoSection("A", 2));
  EXPECT_EQ(before.Text(), "[A]\r\n\r\n[B]");
  EXPECT_EQ(before.Cursor(), 6);
  // A comment or empty first body line is a body line.
  Doc comment("[A]\r\n;c\r\n[B]");
  EXPECT_TRUE(comment.Ini.GotoSection("A", 2));
  EXPECT_EQ(comment.Cursor(), 6);
}

TEST(AnIniFile, LineHelpers) {
  EXPECT_FALSE(TAnIniFile::NotComment(""));
  EXPECT_FALSE(TAnIniFile::NotComment(";x"));
  EXPECT_FALSE(TAnIniFile::NotComment("#x"));
  EXPECT_FALSE(TAnIniFile::NotComment("//x"));
  EXPECT_TRUE(TAnIniFile::NotComment("/x"));
  EXPECT_TRUE(TAnIniFile::NotComment(" ;x"));
  EXPECT_TRUE(TAnIniFile::NotComment("\t#x"));
  EXPECT_EQ(TAnIniFile::GetElemName("a=b=c"), "a");
  EXPECT_EQ(TAnIniFile::GetElemName("abc"), "abc");
  EXPECT_EQ(TAnIniFile::GetElemName(";a=b"), "");
  EXPECT_EQ(TAnIniFile::GetElemStr("a=b=c"), "b=c");
  EXPECT_EQ(TAnIniFile::GetElemStr("abc"), "");
  EXPECT_EQ(TAnIniFile::GetElemStr(";a=b"), "b");
}

TEST(AnIniFile, LoadEditSaveKeepsEveryOtherByte) {
  test::TempFolder tmp;
  const std::string original =
      "; generated\r\n[Main]\r\nFormatName=Sconf\r\n  indented=1\r\n\r\n"
      "[Other]\nunix=1\n# note\r\n[Last]\r\nv=\xC0\xFF";
  test::WriteFile(tmp / "p.sconf", original);
  TAnIniFile ini;
  ASSERT_TRUE(ini.Load(tmp / "p.sconf"));
  EXPECT_EQ(ini.TextFil1.Cursor, 1);
  EXPECT_EQ(ini.ReadString("Last", "v"), "\xC0\xFF");
  ini.WriteString("Main", "FormatName", "Other");
  EXPECT_TRUE(ini.Save(tmp / "out\\p.sconf"));
  EXPECT_EQ(test::ReadFile(tmp / "out\\p.sconf"),
            "; generated\r\n[Main]\r\nFormatName=Other\r\n  indented=1\r\n\r\n"
            "[Other]\nunix=1\n# note\r\n[Last]\r\nv=\xC0\xFF");

  TAnIniFile missing;
  EXPECT_FALSE(missing.Load(tmp / "none.sconf"));
  EXPECT_EQ(missing.TextFil1.FileString, "");
}

TEST(AnIniFile, SaveReportsWhetherTheFileWasWritten) {
  test::TempFolder tmp;
  TAnIniFile fresh;
  fresh.TextFil1.FileString = "[A]\r\n";
  EXPECT_FALSE(fresh.Save(tmp / "a.ini"));  // neither loaded nor made new
  EXPECT_FALSE(FileExists(tmp / "a.ini"));

  TAnIniFile made;
  made.TextFil1.Cursor = 7;
  made.MakNewFile();
  EXPECT_EQ(made.TextFil1.Cursor, 1);
  made.WriteString("A", "k", "v");
  EXPECT_TRUE(made.Save(tmp / "sub\\a.ini"));
  EXPECT_EQ(test::ReadFile(tmp / "sub\\a.ini"), "[A]\r\nk=v\r\n");
  ASSERT_TRUE(ForceDirectories(tmp / "dir.ini"));
  EXPECT_FALSE(made.Save(tmp / "dir.ini"));
}

// A derived document whose RemoveSection and WriteRawSection must be the ones
// that run, through the virtual table.
class TTracingIni : public TAnIniFile {
 public:
  std::string Trace;
  void RemoveSection(std::string_view sectName) override {
    Trace += "remove " + std::string(sectName) + ";";
    TAnIniFile::RemoveSection(sectName);
  }
  void WriteRawSection(std::string_view sectName, std::string_view sectContent) override {
    Trace += "write " + std::string(sectName) + ";";
    TAnIniFile::WriteRawSection(sectName, sectContent);
  }
};

TEST(AnIniFile, DerivedSectionWritersRunThroughTheVirtualTable) {
  TTracingIni ini;
  ini.TextFil1.FileString = "[Files]\r\nSource: a\r\n";
  AIniValueList list;
  ini.ReadIniValueList("Files", list);
  ini.WriteIniValueList("Files", list);
  EXPECT_EQ(ini.Trace, "write Files;remove Files;");
  EXPECT_EQ(ini.TextFil1.FileString, "[Files]\r\nSource: a");
}


// Every header of a section with the body after it, up to the next line that
// begins with "[", whatever its name.
TEST(AnIniFile, SectionSpansFindEveryOccurrence) {
  TAnIniFile ini;
  ini.TextFil1.FileString = "[Files]\r\nSource: a\r\n\r\n[Icons]\nName: x\n[FILES] ; more\r\nSource: b\r\n[Files]";
  const std::vector<RSectionSpan> spans = ini.SectionSpans("files");
  ASSERT_EQ(spans.size(), 3u);
  const std::string& text = ini.TextFil1.FileString;
  const auto body = [&](const RSectionSpan& span) { return text.substr(span.BodyStart, span.BodyEnd - span.BodyStart); };
  EXPECT_EQ(spans[0].HeaderStart, 0u);
  EXPECT_EQ(body(spans[0]), "Source: a\r\n\r\n");
  EXPECT_EQ(text.substr(spans[1].HeaderStart, 7), "[FILES]");
  EXPECT_EQ(body(spans[1]), "Source: b\r\n");
  EXPECT_TRUE(spans[1].HeaderHasLineEnd);
  EXPECT_EQ(body(spans[2]), "");
  EXPECT_FALSE(spans[2].HeaderHasLineEnd);
  EXPECT_EQ(spans[2].BodyStart, text.size());
  EXPECT_TRUE(ini.SectionSpans("Code").empty());
  EXPECT_EQ(text, "[Files]\r\nSource: a\r\n\r\n[Icons]\nName: x\n[FILES] ; more\r\nSource: b\r\n[Files]");
}

// The script rule trims a line before it looks for the brackets; the ini
// files' own rule takes a "[" in the first column only.
TEST(AnIniFile, ScriptHeadersAreFoundAfterBlanksAndMustEndInABracket) {
  struct Case {
    std::string Line;
    bool Script;  // a header by the script rule (of Icons)
    bool Ini;     // a header of Icons by the ini files' rule
  };
  const std::vector<Case> cases = {
      {"[Icons]", true, true},       {" [Icons]", true, false},     {"\t[ icons ] ", true, false},
      {"[Icons] ; x", false, true},  {"[Icons]x", false, true},     {"[Icons", false, false},
      {"Name: [Icons]", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Line);
    std::string_view name;
    EXPECT_EQ(ScriptSectionHeader(c.Line, name) && SameTextAscii(name, "Icons"), c.Script);
    const std::string text = "[Setup]\r\nA=1\r\n" + c.Line + "\r\nName: x\r\n";
    for (const bool script : {false, true}) {
      Doc doc(text);
      doc.Ini.ScriptHeaders = script;
      const bool header = script ? c.Script : c.Ini;
      EXPECT_EQ(doc.Ini.SectionSpans("Icons").size(), header ? 1u : 0u) << script;
      EXPECT_EQ(doc.Ini.ReadRawSection("Icons"), header ? "Name: x\r\n" : "") << script;
      // [Setup]'s body ends before the line that heads a section.
      const bool endsSetup = script ? c.Script : !c.Line.empty() && c.Line.front() == '[';
      EXPECT_EQ(doc.Ini.ReadRawSection("Setup"), endsSetup ? "A=1\r\n" : "A=1\r\n" + c.Line + "\r\nName: x\r\n")
          << script;
    }
  }
}

}  // namespace
}  // namespace kiln
