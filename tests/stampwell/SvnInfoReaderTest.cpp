/*
 * Tests the revision reader against working copies built in temporary folders. Each case writes a
 * .svn\format file, a .svn\entries file, both or neither, then calls GetRevision and checks the
 * returned number, the Revision field and ErrorMessage together. The reader picks XML or
 * line-based parsing from the format number. That number comes from the format file, or from the
 * entries file's first line when the format file is absent. Separate tests cover IsSvnDir,
 * GetSvnFormat, the two entry readers called directly, and the state the reader keeps between
 * calls until Clear.
 */
#include "SvnInfoReader.h"

#include <gtest/gtest.h>

#include <optional>

#include "FileSystem.h"
#include "TestSupport.h"

namespace kiln {
namespace {

using test::TempFolder;
using test::WriteFile;

constexpr char FORMAT_PREFIX[] = "SVN info reader: Error! Svn Format (";
constexpr char FORMAT_SUFFIX[] = ") is too new - i don't know how to read it!";
constexpr char NOT_EXISTS[] = "SVN info reader: Error! File not exists -> ";
constexpr char NOT_FOUND[] =
    "SVN info reader: Error! CurrentDirEntry with revision number was not found in -> ";

// Messages are compared whole, so the number must match exactly: FormatMessage(11) yields the
// prefix, then "11", then the suffix.
std::string FormatMessage(int n) { return FORMAT_PREFIX + std::to_string(n) + FORMAT_SUFFIX; }

// Entries in XML as Subversion writes them; Dir is the folder's own entry name.
std::string XmlEntries(const std::string& dirEntryName, const std::string& revision) {
  // The folder's own entry comes first, and its committed-rev of 40 differs from its revision. The
  // file entry that follows carries revision 7. A reader that took either of these other numbers
  // would fail the expected revision.
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
         "<wc-entries\n"
         "   xmlns=\"svn:\">\n"
         "<entry\n"
         "   committed-rev=\"40\"\n"
         "   name=\"" + dirEntryName + "\"\n"
         "   kind=\"dir\"\n"
         "   url=\"svn://host/repo/trunk\"\n"
         "   revision=\"" + revision + "\"/>\n"
         "<entry\n"
         "   name=\"main.pas\"\n"
         "   kind=\"file\"\n"
         "   revision=\"7\"/>\n"
         "</wc-entries>\n";
}

// Entries in text: the format line, then the entries, each closed by a form
// feed line. Lines are joined with Eol.
std::string TextEntries(const std::vector<std::vector<std::string>>& entries,
                        const std::string& eol, const std::string& format = "8") {
  // For example, TextEntries({{"", "dir", "1234"}}, "\n") gives "8\n\ndir\n1234\n\f\n": the format
  // line, the entry's lines, then a form-feed line.
  std::string text = format + eol;
  for (const auto& entry : entries) {
    for (const auto& line : entry) text += line + eol;
    text += "\f" + eol;
  }
  return text;
}

// An empty name marks the folder's own entry in the text formats; the revision is its third line.
const std::vector<std::string> DIR_ENTRY_1234 = {"", "dir", "1234", "svn://host/repo/trunk",
                                                 "svn://host/repo", "", "", ""};
// A named file entry with an empty revision, which never yields a revision.
const std::vector<std::string> FILE_ENTRY = {"main.pas", "file", "", "", "", "", ""};
// A folder entry with no revision, so an LF-separated file must be searched on to a later folder
// entry.
const std::vector<std::string> DIR_ENTRY_NO_REVISION = {"", "dir", "", "svn://host/repo/trunk"};

// Selects the assertions to run; Value is the expected revision, or the number inside the format
// message.
enum class TExpect { Revision, FormatMessage, NotExists, NotFound };

struct TWorkingCopyCase {
  const char* Title;
  bool HasSvnFolder;
  // An empty optional means the file is not written at all.
  std::optional<std::string> FormatFile;
  std::optional<std::string> EntriesFile;
  TExpect Expect;
  int32_t Value;  // the revision, or the format number of the format message
};

class SvnWorkingCopyTest : public testing::TestWithParam<TWorkingCopyCase> {};

TEST_P(SvnWorkingCopyTest, GetRevision) {
  const TWorkingCopyCase& c = GetParam();
  TempFolder root;
  if (c.HasSvnFolder) {
    ASSERT_TRUE(ForceDirectories(root / ".svn"));
  }
  if (c.FormatFile) WriteFile(root / ".svn\\format", *c.FormatFile);
  if (c.EntriesFile) WriteFile(root / ".svn\\entries", *c.EntriesFile);
  // Computed even when no entries file is written, because the not-exists and not-found messages
  // name this path.
  const std::string entriesPath = root / ".svn\\entries";

  TSvnInfoReader reader;
  // On failure GetRevision returns 0 and leaves the reason in ErrorMessage; the switch below
  // checks the value and the message for each kind of case.
  int32_t revision = reader.GetRevision(root.Path());
  switch (c.Expect) {
    case TExpect::Revision:
      EXPECT_EQ(revision, c.Value);
      // On success the returned value and the stored field must agree, and the message must stay
      // empty.
      EXPECT_EQ(reader.Revision, c.Value);
      EXPECT_EQ(reader.ErrorMessage, "");
      break;
    case TExpect::FormatMessage:
      // Value 0 covers cases where no format could be read, such as a missing .svn folder or a
      // format line that is not plain digits.
      EXPECT_EQ(revision, 0);
      EXPECT_EQ(reader.ErrorMessage, FormatMessage(c.Value));
      break;
    case TExpect::NotExists:
      EXPECT_EQ(revision, 0);
      EXPECT_EQ(reader.ErrorMessage, NOT_EXISTS + entriesPath);
      break;
    case TExpect::NotFound:
      EXPECT_EQ(revision, 0);
      EXPECT_EQ(reader.ErrorMessage, NOT_FOUND + entriesPath);
      break;
  }
}

// Line ends passed to TextEntries, so each text case can be built with LF or CR LF.
const std::string LF = "\n";
const std::string CRLF = "\r\n";

// The cases fix these rules. Formats 1 to 3 take the XML entry named exactly svn:this_dir,
// compared with case. Formats 4 to 6 take the entry with an empty name. Format 7 is not read as
// XML. Formats 8 to 10 are read as text, and 11 is reported as too new. A format with a sign, a
// blank or more than 32 bits gives format 0. Revisions beyond 32 bits are refused. "$1F" is read
// as hexadecimal 31, and an entry with no name attribute is passed over. Each test is named by its
// Title.
INSTANTIATE_TEST_SUITE_P(
    Formats, SvnWorkingCopyTest,
    testing::Values(
        TWorkingCopyCase{"NoSvnFolder", false, {}, {}, TExpect::FormatMessage, 0},
        TWorkingCopyCase{"EmptySvnFolder", true, {}, {}, TExpect::FormatMessage, 0},
        TWorkingCopyCase{"Format3ThisDir", true, "3\n", XmlEntries("svn:this_dir", "42"),
                         TExpect::Revision, 42},
        TWorkingCopyCase{"Format1ThisDir", true, "1\n", XmlEntries("svn:this_dir", "5"),
                         TExpect::Revision, 5},
        TWorkingCopyCase{"Format3EmptyNameDoesNotCount", true, "3\n", XmlEntries("", "42"),
                         TExpect::NotFound, 0},
        TWorkingCopyCase{"Format4EmptyName", true, "4\n", XmlEntries("", "42"),
                         TExpect::Revision, 42},
        TWorkingCopyCase{"Format5EmptyName", true, "5\r\n", XmlEntries("", "43"),
                         TExpect::Revision, 43},
        TWorkingCopyCase{"Format6EmptyName", true, "6", XmlEntries("", "44"), TExpect::Revision,
                         44},
        TWorkingCopyCase{"Format4ThisDirDoesNotCount", true, "4\n",
                         XmlEntries("svn:this_dir", "42"), TExpect::NotFound, 0},
        TWorkingCopyCase{"XmlNameComparedWithCase", true, "3\n", XmlEntries("SVN:this_dir", "42"),
                         TExpect::NotFound, 0},
        TWorkingCopyCase{"XmlCommentAndBlankTextBetweenEntries", true, "4\n",
                         "<?xml version=\"1.0\"?>\n<wc-entries xmlns=\"svn:\">\n"
                         "  some text  <!-- the folder comes next -->\n\n"
                         "  <entry name=\"a.txt\" revision=\"3\"/>\n  <!-- another -->\n"
                         "  <entry name=\"\" kind=\"dir\" revision=\"77\"/>\n</wc-entries>\n",
                         TExpect::Revision, 77},
        TWorkingCopyCase{"XmlUnusableRevisionPassedOver", true, "4\n",
                         "<wc-entries><entry name=\"\" revision=\"abc\"/>"
                         "<entry name=\"\"/><entry revision=\"5\"/>"
                         "<entry name=\"\" revision=\"$1F\"/></wc-entries>",
                         TExpect::Revision, 31},
        TWorkingCopyCase{"XmlRevisionBeyond32Bits", true, "4\n", XmlEntries("", "4294967338"),
                         TExpect::NotFound, 0},
        TWorkingCopyCase{"XmlNotWellFormed", true, "4\n",
                         "<wc-entries><entry name=\"\" revision=\"42\"></wc-entries>",
                         TExpect::NotFound, 0},
        TWorkingCopyCase{"XmlEmptyFile", true, "4\n", "", TExpect::NotFound, 0},
        TWorkingCopyCase{"FormatFileWithoutEntries", true, "4\n", {}, TExpect::NotExists, 0},
        TWorkingCopyCase{"TextFormatFileWithoutEntries", true, "8\n", {}, TExpect::NotExists, 0},
        TWorkingCopyCase{"Format11", true, "11\n", TextEntries({DIR_ENTRY_1234}, LF, "11"),
                         TExpect::FormatMessage, 11},
        TWorkingCopyCase{"FormatLineWithTrailingBlank", true, "8 \n",
                         TextEntries({DIR_ENTRY_1234}, LF), TExpect::FormatMessage, 0},
        TWorkingCopyCase{"EmptyFormatLine", true, "\n8\n", TextEntries({DIR_ENTRY_1234}, LF),
                         TExpect::FormatMessage, 0},
        TWorkingCopyCase{"FormatLineWithSign", true, "+8\n", TextEntries({DIR_ENTRY_1234}, LF),
                         TExpect::FormatMessage, 0},
        TWorkingCopyCase{"FormatBeyond32Bits", true, "4294967304\n",
                         TextEntries({DIR_ENTRY_1234}, LF), TExpect::FormatMessage, 0},
        TWorkingCopyCase{"Format8FromEntriesFileAlone", true, {},
                         TextEntries({DIR_ENTRY_1234, FILE_ENTRY}, LF), TExpect::Revision, 1234},
        TWorkingCopyCase{"Format8Lf", true, "8\n", TextEntries({DIR_ENTRY_1234, FILE_ENTRY}, LF),
                         TExpect::Revision, 1234},
        TWorkingCopyCase{"Format8CrLf", true, "8\r\n",
                         TextEntries({DIR_ENTRY_1234, FILE_ENTRY}, CRLF), TExpect::Revision,
                         1234},
        TWorkingCopyCase{"Format10ReadsAsText", true, "10\n", TextEntries({DIR_ENTRY_1234}, LF),
                         TExpect::Revision, 1234},
        TWorkingCopyCase{"Format7XmlIsNotRead", true, "7\n", XmlEntries("", "42"),
                         TExpect::NotFound, 0},
        TWorkingCopyCase{"TextLaterEntryAfterEmptyRevisionLf", true, "8\n",
                         TextEntries({DIR_ENTRY_NO_REVISION, FILE_ENTRY,
                                      {"", "dir", "99"}},
                                     LF),
                         TExpect::Revision, 99},
        TWorkingCopyCase{"TextEmptyRevisionAndNoOtherFolderEntry", true, "8\n",
                         TextEntries({DIR_ENTRY_NO_REVISION, FILE_ENTRY, FILE_ENTRY}, LF),
                         TExpect::NotFound, 0},
        // With CR LF only the first entry begins where a form feed stands two
        // bytes before it; Subversion writes the folder's entry first.
        TWorkingCopyCase{"TextCrLfOnlyFirstEntryExamined", true, "8\r\n",
                         TextEntries({FILE_ENTRY, {"", "dir", "99"}}, CRLF), TExpect::NotFound,
                         0},
        TWorkingCopyCase{"TextNameNotEmptyIsNotTheFolder", true, "8\n",
                         TextEntries({{"sub", "dir", "12"}}, LF), TExpect::NotFound, 0},
        TWorkingCopyCase{"TextRevisionBeyond32Bits", true, "8\n",
                         TextEntries({{"", "dir", "4294967338"}}, LF), TExpect::NotFound, 0},
        TWorkingCopyCase{"TextRevisionWithBlank", true, "8\n",
                         TextEntries({{"", "dir", "12 "}}, LF), TExpect::NotFound, 0},
        TWorkingCopyCase{"TextOnlyFormatLine", true, "9\n", "9\n", TExpect::NotFound, 0},
        TWorkingCopyCase{"TextEndsWithoutLineEnd", true, "8\n", "8\n\ndir\n321",
                         TExpect::Revision, 321}),
    [](const testing::TestParamInfo<TWorkingCopyCase>& info) { return info.param.Title; });

// Without a .svn folder, GetSvnFormat gives 0 with its own "Can't find .svn directory" message
// naming the folder passed in.
TEST(SvnInfoReaderTest, GetSvnFormatReportsAMissingWorkingCopy) {
  TempFolder root;
  TSvnInfoReader reader;
  EXPECT_FALSE(reader.IsSvnDir(root.Path()));
  EXPECT_EQ(reader.GetSvnFormat(root.Path()), 0);
  EXPECT_EQ(reader.ErrorMessage,
            "SVN info reader: Error! Can't find .svn directory in " + root.Path());
}

// IsSvnDir needs .svn to be a folder. Here an entries file alone makes it true even while format
// is a folder.
TEST(SvnInfoReaderTest, IsSvnDirNeedsAFolderAndOneOfTheFiles) {
  TempFolder root;
  TSvnInfoReader reader;
  EXPECT_FALSE(reader.IsSvnDir(root / "missing"));
  // A file named .svn is no administrative folder.
  WriteFile(root / ".svn", "8\n");
  EXPECT_FALSE(reader.IsSvnDir(root.Path()));

  TempFolder other;
  // Creating format as a folder checks that only a file of that name counts.
  ASSERT_TRUE(ForceDirectories(other / ".svn\\format"));  // a folder, not a file
  EXPECT_FALSE(reader.IsSvnDir(other.Path()));
  WriteFile(other / ".svn\\entries", "8\n");
  EXPECT_TRUE(reader.IsSvnDir(other.Path()));
  // Without a final backslash the folder is the same.
  EXPECT_TRUE(reader.IsSvnDir(other.Path().substr(0, other.Path().size() - 1)));
}

// With both files present, the format file's 4 is taken over the entries file's first line of 8.
TEST(SvnInfoReaderTest, FormatFileWinsOverEntriesLine) {
  TempFolder root;
  WriteFile(root / ".svn\\format", "4\n");
  WriteFile(root / ".svn\\entries", "8\n");
  TSvnInfoReader reader;
  EXPECT_EQ(reader.GetSvnFormat(root.Path()), 4);
}

// Both readers report a missing file with the same message naming the path they were given; the
// second argument is the format number.
TEST(SvnInfoReaderTest, ReadersReportAMissingEntriesFile) {
  TempFolder root;
  const std::string path = root / "entries";
  TSvnInfoReader reader;
  EXPECT_FALSE(reader.ReadXmlEntries(path, 4));
  EXPECT_EQ(reader.ErrorMessage, NOT_EXISTS + path);
  // Cleared so the second check sees only the text reader's own message.
  reader.ErrorMessage.clear();
  EXPECT_FALSE(reader.ReadTextEntries(path, 8));
  EXPECT_EQ(reader.ErrorMessage, NOT_EXISTS + path);
}

// A failed read keeps the Revision of the earlier success. A later success keeps the earlier
// failure's ErrorMessage. Only Clear brings Revision back to 0.
TEST(SvnInfoReaderTest, FailureKeepsTheEarlierRevisionAndClearResetsIt) {
  TempFolder root;
  WriteFile(root / "good", TextEntries({DIR_ENTRY_1234}, LF));
  WriteFile(root / "bad", TextEntries({FILE_ENTRY}, LF));
  TSvnInfoReader reader;
  ASSERT_TRUE(reader.ReadTextEntries(root / "good", 8));
  EXPECT_FALSE(reader.ReadTextEntries(root / "bad", 8));
  EXPECT_EQ(reader.Revision, 1234);
  EXPECT_EQ(reader.ErrorMessage, NOT_FOUND + root / "bad");
  // A later success leaves the message of the failure.
  ASSERT_TRUE(reader.ReadTextEntries(root / "good", 8));
  EXPECT_EQ(reader.ErrorMessage, NOT_FOUND + root / "bad");
  reader.Clear();
  EXPECT_EQ(reader.Revision, 0);
}

}  // namespace
}  // namespace kiln
