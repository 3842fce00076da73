// The version record: its text forms, comparisons, the version text reader and
// the .vit file.
#include "VerInfoTxtFormat.h"

#include <string>

#include <gtest/gtest.h>

#include "FileSystem.h"
#include "TestSupport.h"

namespace kiln {
namespace {

// The record is built field by field. rcNum defaults to -1, the value a new record holds, so only
// release candidates pass it.
TVerInfoTxtFormat Version(int32_t v1, int32_t v2, int32_t v3, int32_t v4, int32_t status,
                          int32_t rcNum = -1) {
  TVerInfoTxtFormat v;
  v.Ver1 = v1;
  v.Ver2 = v2;
  v.Ver3 = v3;
  v.Ver4 = v4;
  v.Status = status;
  v.RCNum = rcNum;
  return v;
}

// The fields that identify a version, for comparing whole records in one check.
std::string Fields(const TVerInfoTxtFormat& v) {
  // The text has the form "Ver1,Ver2,Ver3,Ver4 sStatus rcRCNum", such as "1,0,0,500 s3 rc2". The
  // rows below show alpha as 0, beta as 1, candidate as 3, release as 4 and unknown as -1.
  // ErrorMessage is left out and checked on its own.
  return std::to_string(v.Ver1) + "," + std::to_string(v.Ver2) + "," + std::to_string(v.Ver3) +
         "," + std::to_string(v.Ver4) + " s" + std::to_string(v.Status) + " rc" +
         std::to_string(v.RCNum);
}

// A new record has all six fields at -1 and the message "none". Clear resets the fields to -1
// again but keeps whatever ErrorMessage held.
TEST(VerInfoTxtFormatTest, CreateClearsAndSaysNone) {
  TVerInfoTxtFormat v;
  EXPECT_EQ(Fields(v), "-1,-1,-1,-1 s-1 rc-1");
  EXPECT_EQ(v.ErrorMessage, "none");
  EXPECT_EQ(v.GenerateDotsVersionString(), "-1.-1.-1.-1");
  v = Version(1, 2, 3, 4, VIT_STATUS_BETA);
  v.ErrorMessage = "kept";
  v.Clear();
  EXPECT_EQ(Fields(v), "-1,-1,-1,-1 s-1 rc-1");
  EXPECT_EQ(v.ErrorMessage, "kept");
}

struct TextFormsCase {
  TVerInfoTxtFormat V;
  const char* Dots;
  const char* ShortNoSvn;
  const char* FnNoStatus;
  const char* Fn;
  const char* Long;
};

// The dotted and underscore forms join all four numbers. The short and file-name forms append the
// status suffix a, b or rcN. The long form prints three numbers, the full status name, then the
// fourth as the revision. A status outside the known ones, such as 2, prints no suffix, and its
// RCNum 7 is ignored.
TEST(VerInfoTxtFormatTest, TextForms) {
  const TextFormsCase cases[] = {
      {Version(0, 2, 0, 176, VIT_STATUS_ALPHA), "0.2.0.176", "0.2.0.176a", "0_2_0_176",
       "0_2_0_176a", "0.2.0 Alpha, revision: 176"},
      {Version(1, 0, 0, 500, VIT_STATUS_RELEASECANDIDATE, 2), "1.0.0.500", "1.0.0.500rc2",
       "1_0_0_500", "1_0_0_500rc2", "1.0.0 Release Candidate N 2, revision: 500"},
      {Version(1, 0, 0, 500, VIT_STATUS_RELEASE), "1.0.0.500", "1.0.0.500", "1_0_0_500",
       "1_0_0_500", "1.0.0, revision: 500"},
      {Version(3, 14, 1, 9, VIT_STATUS_BETA), "3.14.1.9", "3.14.1.9b", "3_14_1_9", "3_14_1_9b",
       "3.14.1 Beta, revision: 9"},
      {Version(-1, -1, -1, -1, VIT_STATUS_UNKNOWN), "-1.-1.-1.-1", "-1.-1.-1.-1", "-1_-1_-1_-1",
       "-1_-1_-1_-1", "-1.-1.-1, revision: -1"},
      // There is no status 2: it prints as no status.
      {Version(1, 2, 3, 4, 2, 7), "1.2.3.4", "1.2.3.4", "1_2_3_4", "1_2_3_4", "1.2.3, revision: 4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Dots);
    EXPECT_EQ(c.V.GenerateDotsVersionString(), c.Dots);
    EXPECT_EQ(c.V.GenerateShortVersionString_NoSvn(), c.ShortNoSvn);
    EXPECT_EQ(c.V.GenerateFnVersionString_NoStatus(), c.FnNoStatus);
    EXPECT_EQ(c.V.GenerateFnVersionString(), c.Fn);
    EXPECT_EQ(c.V.GenerateVersionString(), c.Long);
  }
}

// When the first argument is true, the long name is given whatever the second says. When it is
// false, the second picks the file form "rc2" or the short form " RC2". Only the candidate's two
// forms differ, and release, unknown and unlisted statuses give "".
TEST(VerInfoTxtFormatTest, StatusStrings) {
  struct Case {
    int32_t Status;
    const char* Full;
    const char* InFile;
    const char* Short;
  };
  const Case cases[] = {
      {VIT_STATUS_ALPHA, " Alpha", "a", "a"},
      {VIT_STATUS_BETA, " Beta", "b", "b"},
      {VIT_STATUS_RELEASECANDIDATE, " Release Candidate N 2", "rc2", " RC2"},
      {VIT_STATUS_RELEASE, "", "", ""},
      {VIT_STATUS_UNKNOWN, "", "", ""},
      {2, "", "", ""},
      {17, "", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Status);
    TVerInfoTxtFormat v = Version(1, 0, 0, 0, c.Status, 2);
    EXPECT_EQ(v.GenerateStatusString(true, false), c.Full);
    EXPECT_EQ(v.GenerateStatusString(true, true), c.Full);
    EXPECT_EQ(v.GenerateStatusString(false, true), c.InFile);
    EXPECT_EQ(v.GenerateStatusString(false, false), c.Short);
  }
}

// Each row starts from beta with RCNum 9. A single "a", "b" or "r", or empty text, sets the
// status, and any other single character changes nothing yet returns true. Longer text always
// makes a candidate, whose number is read from the text after its first two characters. So "xx3"
// gives 3 and "rc$10" gives 16. When that number can't be read, the status is still candidate,
// RCNum keeps 9 and false is returned.
TEST(VerInfoTxtFormatTest, ParseStatus) {
  struct Case {
    const char* Text;
    bool Valid;
    int32_t Status;
    int32_t RCNum;
  };
  // Starting from beta with candidate number 9.
  const Case cases[] = {
      {"a", true, VIT_STATUS_ALPHA, 9},
      {"b", true, VIT_STATUS_BETA, 9},
      {"r", true, VIT_STATUS_RELEASE, 9},
      {"", true, VIT_STATUS_RELEASE, 9},
      {"rc3", true, VIT_STATUS_RELEASECANDIDATE, 3},
      {"RC3", true, VIT_STATUS_RELEASECANDIDATE, 3},
      {"xx3", true, VIT_STATUS_RELEASECANDIDATE, 3},
      {"rc-2", true, VIT_STATUS_RELEASECANDIDATE, -2},
      {"rc$10", true, VIT_STATUS_RELEASECANDIDATE, 16},
      {"rc0012", true, VIT_STATUS_RELEASECANDIDATE, 12},
      {"A", true, VIT_STATUS_BETA, 9},  // another single character changes nothing
      {"x", true, VIT_STATUS_BETA, 9},
      {"rc", false, VIT_STATUS_RELEASECANDIDATE, 9},
      {" RC2", false, VIT_STATUS_RELEASECANDIDATE, 9},  // "C2" is no number
      {"rc 2", false, VIT_STATUS_RELEASECANDIDATE, 9},
      {"rc99999999999", false, VIT_STATUS_RELEASECANDIDATE, 9},
      {"beta", false, VIT_STATUS_RELEASECANDIDATE, 9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    TVerInfoTxtFormat v = Version(1, 0, 0, 0, VIT_STATUS_BETA, 9);
    EXPECT_EQ(v.ParseStatus(c.Text), c.Valid);
    EXPECT_EQ(v.Status, c.Status);
    EXPECT_EQ(v.RCNum, c.RCNum);
  }
}

TEST(VerInfoTxtFormatTest, Comparisons) {
  struct Case {
    TVerInfoTxtFormat A;
    TVerInfoTxtFormat B;
    bool ANewer;
    bool BNewer;
    bool Same;
  };
  const int32_t rc = VIT_STATUS_RELEASECANDIDATE;
  const Case cases[] = {
      {Version(1, 0, 0, 500, rc, 2), Version(1, 0, 0, 500, rc, 1), true, false, false},
      {Version(1, 0, 0, 500, rc, 2), Version(1, 0, 0, 500, VIT_STATUS_RELEASE), false, true,
       false},
      {Version(1, 0, 1, 0, VIT_STATUS_ALPHA), Version(1, 0, 0, 900, VIT_STATUS_RELEASE), true,
       false, false},
      // Equal alpha versions are the same whatever their candidate numbers.
      {Version(1, 2, 3, 4, VIT_STATUS_ALPHA, 1), Version(1, 2, 3, 4, VIT_STATUS_ALPHA, 5), false,
       false, true},
      {Version(1, 2, 3, 4, rc, 3), Version(1, 2, 3, 4, rc, 3), false, false, true},
      {Version(2, 0, 0, 0, VIT_STATUS_ALPHA), Version(1, 9, 9, 9, VIT_STATUS_RELEASE), true, false,
       false},
      {Version(1, 3, 0, 0, VIT_STATUS_ALPHA), Version(1, 2, 9, 9, VIT_STATUS_RELEASE), true, false,
       false},
      {Version(1, 2, 3, 5, VIT_STATUS_ALPHA), Version(1, 2, 3, 4, VIT_STATUS_RELEASE), true, false,
       false},
      // The order of maturity: unknown, alpha, beta, release candidate, release.
      {Version(1, 2, 3, 4, VIT_STATUS_ALPHA), Version(1, 2, 3, 4, VIT_STATUS_UNKNOWN), true,
       false, false},
      {Version(1, 2, 3, 4, VIT_STATUS_BETA), Version(1, 2, 3, 4, VIT_STATUS_ALPHA), true, false,
       false},
      {Version(1, 2, 3, 4, rc, 1), Version(1, 2, 3, 4, VIT_STATUS_BETA), true, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Fields(c.A) + " vs " + Fields(c.B));
    EXPECT_EQ(c.A.IIsNewerThenOldVit(c.B), c.ANewer);
    EXPECT_EQ(c.B.IIsNewerThenOldVit(c.A), c.BNewer);
    EXPECT_EQ(c.A.IsSameVersion(c.B), c.Same);
    EXPECT_EQ(c.B.IsSameVersion(c.A), c.Same);
  }
}

struct ReadCase {
  const char* Text;
  const char* Sep;
  bool Ok;
  const char* Fields;  // after the read
};

// Four decimal numbers split by Sep are read, then the text after the fourth is taken as the
// status. Every field is reset to -1 first, so nothing of the 9s survives. Reading stops at the
// first bad number. A leading blank or minus, more than ten characters (eleven for a value of 1),
// or a value past 2147483647 fails. In "1.2.3.4.5" the status text ".5" makes a candidate with no
// number, so s3 rc-1.
TEST(VerInfoTxtFormatTest, ReadFromStringEx) {
  const ReadCase cases[] = {
      {"0.2.0.176a", ".", true, "0,2,0,176 s0 rc-1"},
      {"0_2_0_176a", "_", true, "0,2,0,176 s0 rc-1"},
      {"1_0_0_500rc2", "_", true, "1,0,0,500 s3 rc2"},
      {"1.0.0.500", ".", true, "1,0,0,500 s4 rc-1"},
      {"1.2.3.4b", ".", true, "1,2,3,4 s1 rc-1"},
      {"1.2.3.4r", ".", true, "1,2,3,4 s4 rc-1"},
      {"01.002.3.0004", ".", true, "1,2,3,4 s4 rc-1"},
      {"1.2.3.4.", ".", true, "1,2,3,4 s-1 rc-1"},
      {"1.2.3.4x", ".", true, "1,2,3,4 s-1 rc-1"},
      {"1.2.3.4A", ".", true, "1,2,3,4 s-1 rc-1"},
      {"1.2.3.4RC7", ".", true, "1,2,3,4 s3 rc7"},
      {"2147483647.0.0.2147483647", ".", true, "2147483647,0,0,2147483647 s4 rc-1"},
      {"1.2.3", ".", false, "1,2,3,-1 s-1 rc-1"},
      {"1.2.3.", ".", false, "1,2,3,-1 s-1 rc-1"},
      {"1..2.3.4", ".", false, "1,-1,-1,-1 s-1 rc-1"},
      {"a.2.3.4", ".", false, "-1,-1,-1,-1 s-1 rc-1"},
      {"1.2.3.4.5", ".", false, "1,2,3,4 s3 rc-1"},
      {"1.2.3.4a.5", ".", false, "1,2,3,4 s3 rc5"},
      {"1.2.3.4rc", ".", false, "1,2,3,4 s3 rc-1"},
      {"1.2.3.4beta", ".", false, "1,2,3,4 s3 rc-1"},
      {"1.2.3.a", ".", false, "1,2,3,-1 s-1 rc-1"},
      {"99999999999.2.3.4", ".", false, "-1,-1,-1,-1 s-1 rc-1"},
      {"2147483648.2.3.4", ".", false, "-1,-1,-1,-1 s-1 rc-1"},
      {"00000000001.2.3.4", ".", false, "-1,-1,-1,-1 s-1 rc-1"},
      {"1.2.3.99999999999", ".", false, "1,2,3,-1 s-1 rc-1"},
      {"1.2.3.4rc99999999999", ".", false, "1,2,3,4 s3 rc-1"},
      {"1.2.3.4", "_", false, "-1,-1,-1,-1 s-1 rc-1"},
      {" 1.2.3.4", ".", false, "-1,-1,-1,-1 s-1 rc-1"},
      {"-1.2.3.4", ".", false, "-1,-1,-1,-1 s-1 rc-1"},
      {"", ".", false, "-1,-1,-1,-1 s-1 rc-1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Text) + " at " + c.Sep);
    // The start holds no -1 anywhere, so every -1 in the expected fields proves the reset rather
    // than an untouched field.
    TVerInfoTxtFormat v = Version(9, 9, 9, 9, VIT_STATUS_BETA, 9);
    EXPECT_EQ(v.ReadFromStringEx(c.Text, c.Sep), c.Ok);
    EXPECT_EQ(Fields(v), c.Fields);
    // On success the message is "none" only because Version() left it so; a success does not write
    // it, as the next test shows.
    EXPECT_EQ(v.ErrorMessage, c.Ok ? "none" : "VIT: incorrect version format.");
  }
}

TEST(VerInfoTxtFormatTest, ReadFromStringAndFnString) {
  TVerInfoTxtFormat v;
  EXPECT_TRUE(v.ReadFromString("1.0.0.500rc2"));
  EXPECT_EQ(v.GenerateFnVersionString(), "1_0_0_500rc2");
  EXPECT_FALSE(v.ReadFromString("1_0_0_500rc2"));
  EXPECT_TRUE(v.ReadFromFnString("1_0_0_500rc2"));
  EXPECT_EQ(v.GenerateShortVersionString_NoSvn(), "1.0.0.500rc2");
  // A success after a failure leaves the failure's message.
  EXPECT_EQ(v.ErrorMessage, "VIT: incorrect version format.");
}

// ---- The .vit file ----

class VitFileTest : public ::testing::Test {
 protected:
  // The same name is written every time, and each write replaces the previous file.
  std::string Write(const std::string& bytes) {
    std::string path = Dir / "project.vit";
    test::WriteFile(path, bytes);
    return path;
  }
  test::TempFolder Dir;
};

struct LoadCase {
  const char* Name;
  std::string Bytes;
  bool Ok;
  const char* Fields;
  const char* Reason;  // the message after "File " + path; empty on success
};

TEST_F(VitFileTest, Load) {
  const std::string ok;
  const LoadCase cases[] = {
      {"Written form", "VerInfoTxt\r\nv 1\r\n0\r\n2\r\n0\r\n176\r\na\r\n", true,
       "0,2,0,176 s0 rc-1", ""},
      {"LF line ends", "VerInfoTxt\nv 1\n1\n2\n3\n4\nb\n", true, "1,2,3,4 s1 rc-1", ""},
      {"Six lines are a release", "VerInfoTxt\r\nv 1\r\n1\r\n2\r\n3\r\n4\r\n", true,
       "1,2,3,4 s4 rc-1", ""},
      {"Status r", "VerInfoTxt\r\nv 1\r\n1\r\n2\r\n3\r\n4\r\nr\r\n", true, "1,2,3,4 s4 rc-1", ""},
      {"Candidate", "VerInfoTxt\r\nv 1\r\n1\r\n0\r\n0\r\n500\r\nrc2\r\n", true,
       "1,0,0,500 s3 rc2", ""},
      {"Candidate in capitals", "VerInfoTxt\r\nv 1\r\n1\r\n0\r\n0\r\n500\r\nRC2\r\n", true,
       "1,0,0,500 s3 rc2", ""},
      {"Other format word", "VerInfoTxt\r\nversion 1\r\n1\r\n2\r\n3\r\n4\r\na\r\n", true,
       "1,2,3,4 s0 rc-1", ""},
      {"Format version 0", "VerInfoTxt\r\nv 0\r\n1\r\n2\r\n3\r\n4\r\n\r\n", true,
       "1,2,3,4 s4 rc-1", ""},
      {"Format version -3", "VerInfoTxt\r\nv -3\r\n1\r\n2\r\n3\r\n4\r\n\r\n", true,
       "1,2,3,4 s4 rc-1", ""},
      {"Blanks and tabs around values",
       "VerInfoTxt\r\n  v   1 \r\n\t1 \r\n 2\t\r\n3  \r\n  4\r\n  rc7\t\r\n", true,
       "1,2,3,4 s3 rc7", ""},
      {"Negative numbers", "VerInfoTxt\r\nv 1\r\n-1\r\n-2\r\n0\r\n0\r\na\r\n", true,
       "-1,-2,0,0 s0 rc-1", ""},
      {"Lines after the seventh", "VerInfoTxt\r\nv 1\r\n1\r\n2\r\n3\r\n4\r\nb\r\ngarbage\r\n",
       true, "1,2,3,4 s1 rc-1", ""},
      {"Single unknown status character", "VerInfoTxt\r\nv 1\r\n1\r\n2\r\n3\r\n4\r\nx\r\n", true,
       "1,2,3,4 s-1 rc-1", ""},
      {"Empty file", "", false, "-1,-1,-1,-1 s-1 rc-1", " is not VerInfoTxt file. Its first line is empty."},
      {"Blank before the name", " VerInfoTxt\r\nv 1\r\n1\r\n2\r\n3\r\n4\r\na\r\n", false,
       "-1,-1,-1,-1 s-1 rc-1", " is not VerInfoTxt file. Its first line is \" VerInfoTxt\"."},
      {"Blank after the name", "VerInfoTxt \r\nv 1\r\n1\r\n2\r\n3\r\n4\r\na\r\n", false,
       "-1,-1,-1,-1 s-1 rc-1", " is not VerInfoTxt file. Its first line is \"VerInfoTxt \"."},
      {"Name in other case", "verinfotxt\r\nv 1\r\n1\r\n2\r\n3\r\n4\r\na\r\n", false,
       "-1,-1,-1,-1 s-1 rc-1", " is not VerInfoTxt file. Its first line is \"verinfotxt\"."},
      // Saved by a text editor as UTF-8 with its byte-order mark.
      {"UTF-8 byte-order mark", "\xEF\xBB\xBFVerInfoTxt\r\nv 1\r\n1\r\n2\r\n3\r\n4\r\na\r\n", false,
       "-1,-1,-1,-1 s-1 rc-1",
       " is not VerInfoTxt file. It begins with the UTF-8 byte-order mark: save it in the ANSI code page, without "
       "the mark."},
      {"Format version 2", "VerInfoTxt\r\nv 2\r\n1\r\n2\r\n3\r\n4\r\na\r\n", false,
       "-1,-1,-1,-1 s-1 rc-1",
       " has more new version (2) then i know (1). Aborted loading. Try update to a new version "
       "of this software."},
      {"No blank in line 2", "VerInfoTxt\r\nv1\r\n1\r\n2\r\n3\r\n4\r\na\r\n", false,
       "-1,-1,-1,-1 s-1 rc-1", " has an invalid format version."},
      {"Format version of eleven nines", "VerInfoTxt\r\nv 99999999999\r\n1\r\n", false,
       "-1,-1,-1,-1 s-1 rc-1", " has an invalid format version."},
      {"Ends after line 5", "VerInfoTxt\r\nv 1\r\n1\r\n2\r\n3\r\n", false, "1,2,3,-1 s-1 rc-1",
       " has an invalid version number."},
      {"Number of eleven nines", "VerInfoTxt\r\nv 1\r\n1\r\n99999999999\r\n3\r\n4\r\na\r\n", false,
       "1,-1,-1,-1 s-1 rc-1", " has an invalid version number."},
      {"Word for a number", "VerInfoTxt\r\nv 1\r\n1\r\n2\r\nthree\r\n4\r\na\r\n", false,
       "1,2,-1,-1 s-1 rc-1", " has an invalid version number."},
      {"Candidate without number", "VerInfoTxt\r\nv 1\r\n1\r\n2\r\n3\r\n4\r\nrc\r\n", false,
       "1,2,3,4 s3 rc-1", " has an invalid release candidate number."},
      {"Candidate number beyond range",
       "VerInfoTxt\r\nv 1\r\n1\r\n2\r\n3\r\n4\r\nrc99999999999\r\n", false, "1,2,3,4 s3 rc-1",
       " has an invalid release candidate number."},
  };
  // Each case loads into a new record, so the expected fields show only what this file set.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string path = Write(c.Bytes);
    TVerInfoTxtFormat v;
    EXPECT_EQ(v.Load(path), c.Ok);
    EXPECT_EQ(Fields(v), c.Fields);
    EXPECT_EQ(v.ErrorMessage, c.Ok ? std::string("none") : "File " + path + c.Reason);
  }
}

// A missing path and a folder get the same "is not exists" message.
TEST_F(VitFileTest, LoadOfMissingFile) {
  TVerInfoTxtFormat v;
  std::string path = Dir / "missing.vit";
  EXPECT_FALSE(v.Load(path));
  EXPECT_EQ(v.ErrorMessage, "File " + path + " is not exists.");
  // A folder is no file either.
  EXPECT_FALSE(v.Load(Dir.Path()));
  EXPECT_EQ(v.ErrorMessage, "File " + Dir.Path() + " is not exists.");
}

// Unlike ReadFromStringEx, Load clears nothing first: each line read replaces its own field and
// the rest keep 7s. A later success with status "a" keeps RCNum 7, since only a candidate line
// sets it. The failure's message stays as well.
TEST_F(VitFileTest, LoadKeepsEarlierValuesAndMessages) {
  TVerInfoTxtFormat v = Version(7, 7, 7, 7, VIT_STATUS_BETA, 7);
  // A failure after line 3: the first number is the file's, the rest stay.
  EXPECT_FALSE(v.Load(Write("VerInfoTxt\r\nv 1\r\n1\r\nx\r\n")));
  EXPECT_EQ(Fields(v), "1,7,7,7 s1 rc7");
  // A success neither clears the message of the failure nor the candidate number.
  EXPECT_TRUE(v.Load(Write("VerInfoTxt\r\nv 1\r\n1\r\n2\r\n3\r\n4\r\na\r\n")));
  EXPECT_EQ(Fields(v), "1,2,3,4 s0 rc7");
  EXPECT_EQ(v.ErrorMessage, "File " + Dir / "project.vit" + " has an invalid version number.");
}

// Save writes seven CRLF lines: header, "v 1", four numbers, then the status in its file form.
// Release, unknown and unlisted statuses all write an empty seventh line, which loads back as
// release. back starts with the saved RCNum because Load sets RCNum only for candidates, so the
// last row still shows rc3.
TEST_F(VitFileTest, SaveWritesSevenLines) {
  struct Case {
    TVerInfoTxtFormat V;
    const char* Bytes;
    const char* LoadedBack;
  };
  const Case cases[] = {
      {Version(0, 2, 0, 176, VIT_STATUS_ALPHA), "VerInfoTxt\r\nv 1\r\n0\r\n2\r\n0\r\n176\r\na\r\n",
       "0,2,0,176 s0 rc-1"},
      {Version(1, 2, 3, 4, VIT_STATUS_BETA), "VerInfoTxt\r\nv 1\r\n1\r\n2\r\n3\r\n4\r\nb\r\n",
       "1,2,3,4 s1 rc-1"},
      {Version(1, 0, 0, 500, VIT_STATUS_RELEASECANDIDATE, 2),
       "VerInfoTxt\r\nv 1\r\n1\r\n0\r\n0\r\n500\r\nrc2\r\n", "1,0,0,500 s3 rc2"},
      {Version(1, 0, 0, 500, VIT_STATUS_RELEASE), "VerInfoTxt\r\nv 1\r\n1\r\n0\r\n0\r\n500\r\n\r\n",
       "1,0,0,500 s4 rc-1"},
      // An unknown status is written as an empty line and loads back as a release.
      {Version(-1, 0, 0, 5, VIT_STATUS_UNKNOWN),
       "VerInfoTxt\r\nv 1\r\n-1\r\n0\r\n0\r\n5\r\n\r\n", "-1,0,0,5 s4 rc-1"},
      {Version(1, 0, 0, 5, 2, 3), "VerInfoTxt\r\nv 1\r\n1\r\n0\r\n0\r\n5\r\n\r\n",
       "1,0,0,5 s4 rc3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Bytes);
    std::string path = Dir / "out.vit";
    EXPECT_TRUE(TVerInfoTxtFormat(c.V).Save(path));
    EXPECT_EQ(test::ReadFile(path), c.Bytes);
    TVerInfoTxtFormat back;
    back.RCNum = c.V.RCNum;
    EXPECT_TRUE(back.Load(path));
    EXPECT_EQ(Fields(back), c.LoadedBack);
  }
}

// Missing folders a\b are created, and a second save replaces the whole file.
TEST_F(VitFileTest, SaveReplacesAndCreatesFolders) {
  std::string path = Dir / "a\\b\\project.vit";
  EXPECT_TRUE(Version(1, 2, 3, 4, VIT_STATUS_BETA).Save(path));
  EXPECT_TRUE(Version(5, 6, 7, 8, VIT_STATUS_ALPHA).Save(path));
  EXPECT_EQ(test::ReadFile(path), "VerInfoTxt\r\nv 1\r\n5\r\n6\r\n7\r\n8\r\na\r\n");
}

// Save returns false when a folder holds the name, and the folder is left in place rather than
// replaced.
TEST_F(VitFileTest, FailedSaveIsReportedAndKeepsNothingHalfWritten) {
  // The name is taken by a folder: nothing can be written there.
  std::string path = Dir / "taken.vit";
  ASSERT_TRUE(CreateDir(path));
  EXPECT_FALSE(Version(1, 2, 3, 4, VIT_STATUS_BETA).Save(path));
  EXPECT_TRUE(DirectoryExists(path));
}

}  // namespace
}  // namespace kiln
