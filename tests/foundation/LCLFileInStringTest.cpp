/*
 * Checks TFileInString, a byte buffer that holds one whole file in FileString. Load fills
 * FileString from a file or empties it when the file cannot be read. Save writes it back, and
 * FirstLoaded decides whether non-empty text may be written at all. FirstLoaded is set by a
 * successful Load or by MakNewFile, and Save of empty text works even without it. The tests also
 * cover failure paths: missing files, folders, and files held without sharing. They check that no
 * output mode prints to stdout, and that ReadStr gives only whole 1-based ranges.
 */
#include "LCLFileInString.h"

#include <gtest/gtest.h>

#include "FileSystem.h"
#include "TestSupport.h"

namespace kiln {
namespace {

// The explicit length 8 keeps the embedded NUL bytes; built from the literal alone the string
// would stop at its first NUL and the round trip would cover a single byte.
const std::string kBinary("a\0b\r\n\xff\xfe\0", 8);

// A fresh buffer holds no text, is not yet saveable because FirstLoaded is false, and starts in
// the mode that reports nothing.
TEST(FileInString, CreateGivesAnEmptyUnsaveableText) {
  TFileInString f;
  EXPECT_EQ(f.FileString, "");
  EXPECT_EQ(f.Siz(), 0);
  EXPECT_FALSE(f.FirstLoaded);
  EXPECT_EQ(f.OutputMessagesMode, FIS_OUTPUT_NONE);
}

// A byte-for-byte round trip. Load and Save must do no line-end or encoding conversion, or the CR
// LF pair and the NULs would not come back. Siz counts bytes, giving 8.
TEST(FileInString, LoadsAndSavesEveryByteUnchanged) {
  test::TempFolder tmp;
  test::WriteFile(tmp / "in.bin", kBinary);
  TFileInString f;
  ASSERT_TRUE(f.Load(tmp / "in.bin"));
  EXPECT_TRUE(f.FirstLoaded);
  EXPECT_EQ(f.FileString, kBinary);
  EXPECT_EQ(f.Siz(), 8);
  EXPECT_TRUE(f.Save(tmp / "out.bin"));
  EXPECT_EQ(test::ReadFile(tmp / "out.bin"), kBinary);
}

// A failed Load clears any earlier text instead of keeping it, and a folder name fails the same
// way a missing file does.
TEST(FileInString, LoadOfANameThatIsNoFile) {
  test::TempFolder tmp;
  TFileInString f;
  f.FileString = "old";
  EXPECT_FALSE(f.Load(tmp / "missing.txt"));
  EXPECT_EQ(f.FileString, "");
  EXPECT_FALSE(f.FirstLoaded);
  EXPECT_FALSE(f.Load(tmp.Path()));  // a folder
  EXPECT_FALSE(f.FirstLoaded);
}

// FirstLoaded, once set by a successful Load, survives a later failed Load; only FileString is
// cleared, so Save of new text still succeeds.
TEST(FileInString, FailedLoadAfterALoadKeepsTheTextSaveable) {
  test::TempFolder tmp;
  test::WriteFile(tmp / "a.txt", "first");
  TFileInString f;
  ASSERT_TRUE(f.Load(tmp / "a.txt"));
  EXPECT_FALSE(f.Load(tmp / "missing.txt"));
  EXPECT_EQ(f.FileString, "");
  EXPECT_TRUE(f.FirstLoaded);
  f.FileString = "second";
  EXPECT_TRUE(f.Save(tmp / "b.txt"));
  EXPECT_EQ(test::ReadFile(tmp / "b.txt"), "second");
}

// A zero-byte file counts as loaded: success depends on opening the file, not on its having any
// content.
TEST(FileInString, EmptyFileLoads) {
  test::TempFolder tmp;
  test::WriteFile(tmp / "empty.txt", "");
  TFileInString f;
  EXPECT_TRUE(f.Load(tmp / "empty.txt"));
  EXPECT_EQ(f.Siz(), 0);
  EXPECT_TRUE(f.FirstLoaded);
}

// While FirstLoaded is false, Save of non-empty text fails and must not create the file.
TEST(FileInString, NonEmptyTextIsWrittenOnlyWhenSaveable) {
  test::TempFolder tmp;
  TFileInString f;
  f.FileString = "text";
  EXPECT_FALSE(f.Save(tmp / "never.txt"));
  EXPECT_FALSE(FileExists(tmp / "never.txt"));
  EXPECT_FALSE(f.FirstLoaded);

  // MakNewFile empties the text and sets FirstLoaded. After it, Save must create the missing
  // folders new and deeper on the way to the file.
  f.MakNewFile();
  EXPECT_EQ(f.FileString, "");
  EXPECT_TRUE(f.FirstLoaded);
  f.FileString = "text";
  const std::string deep = tmp / "new\\deeper\\file.txt";
  EXPECT_TRUE(f.Save(deep));
  EXPECT_EQ(test::ReadFile(deep), "text");
}

// The second Save to the same name replaces the file's content instead of failing or appending, so
// the file ends with "two".
TEST(FileInString, SaveOfANonEmptyTextMakesTheBufferSaveable) {
  test::TempFolder tmp;
  TFileInString f;
  f.MakNewFile();
  f.FileString = "one";
  ASSERT_TRUE(f.Save(tmp / "a.txt"));
  f.FileString = "two";
  EXPECT_TRUE(f.Save(tmp / "a.txt"));
  EXPECT_EQ(test::ReadFile(tmp / "a.txt"), "two");
}

// Empty text is the exception to the FirstLoaded rule. It truncates an existing file or creates a
// new one, yet FirstLoaded stays false afterwards.
TEST(FileInString, EmptyTextIsWrittenWithoutMakingFolders) {
  test::TempFolder tmp;
  test::WriteFile(tmp / "full.txt", "content");
  TFileInString f;  // never loaded: the empty text needs no MakNewFile
  EXPECT_TRUE(f.Save(tmp / "full.txt"));
  EXPECT_EQ(test::ReadFile(tmp / "full.txt"), "");
  EXPECT_TRUE(f.Save(tmp / "fresh.txt"));
  EXPECT_TRUE(FileExists(tmp / "fresh.txt"));
  EXPECT_FALSE(f.FirstLoaded);

  // Unlike non-empty text after MakNewFile, empty text makes no folders, so a missing parent makes
  // the write fail and nothing is created.
  EXPECT_FALSE(f.Save(tmp / "nofolder\\x.txt"));
  EXPECT_FALSE(DirectoryExists(tmp / "nofolder"));
}

// Two writes that cannot succeed. In the first, a path component is a regular file, so the folder
// chain cannot be made; in the second, the target itself is a folder. Both must return false and
// leave what was already there untouched.
TEST(FileInString, SaveThatCannotWriteReportsIt) {
  test::TempFolder tmp;
  test::WriteFile(tmp / "blocker", "a file where a folder should be");
  TFileInString f;
  f.MakNewFile();
  f.FileString = "text";
  EXPECT_FALSE(f.Save(tmp / "blocker\\sub\\x.txt"));
  EXPECT_EQ(test::ReadFile(tmp / "blocker"), "a file where a folder should be");
  ASSERT_TRUE(ForceDirectories(tmp / "folder"));
  EXPECT_FALSE(f.Save(tmp / "folder"));
  EXPECT_TRUE(DirectoryExists(tmp / "folder"));
}

// The reader opened with denyShare holds the file while Save runs. Platforms differ on whether the
// write goes through, so the test checks only that the file's content agrees with the returned
// result.
TEST(FileInString, FailedSaveLeavesTheEarlierFile) {
  test::TempFolder tmp;
  const std::string path = tmp / "held.txt";
  test::WriteFile(path, "earlier");
  TFileInString f;
  f.MakNewFile();
  f.FileString = "later";
  bool saved = false;
  {
    TFileReader holder(path, /*denyShare=*/true);
    saved = f.Save(path);
  }
  // Windows refuses to replace a file held without sharing; POSIX allows it.
  // Either way the file holds what the result says.
  EXPECT_EQ(test::ReadFile(path), saved ? "later" : "earlier");
}

// If this platform lets the held file be opened, the locked case cannot be produced, so the test
// skips instead of asserting. Otherwise a failed open must act like a missing file: the text is
// cleared and FirstLoaded stays false.
TEST(FileInString, FileThatCannotBeOpenedLoadsLikeAMissingOne) {
  test::TempFolder tmp;
  const std::string path = tmp / "locked.txt";
  test::WriteFile(path, "secret");
  TFileInString f;
  f.FileString = "old";
  bool loaded = false;
  {
    TFileReader holder(path, /*denyShare=*/true);
    loaded = f.Load(path);
  }
  if (loaded) GTEST_SKIP() << "this platform does not lock a file held without sharing";
  EXPECT_EQ(f.FileString, "");
  EXPECT_FALSE(f.FirstLoaded);
}

// Each mode runs a failing Load, a refused Save and a successful Save, and the captured stdout
// must still be empty afterwards.
TEST(FileInString, OtherOutputModesReportNothingEither) {
  test::TempFolder tmp;
  for (int32_t mode : {FIS_OUTPUT_GUI, FIS_OUTPUT_CONSOLE}) {
    TFileInString f;
    f.OutputMessagesMode = mode;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(f.Load(tmp / "missing.txt"));
    f.FileString = "x";
    EXPECT_FALSE(f.Save(tmp / "never.txt"));
    f.MakNewFile();
    f.FileString = "x";
    EXPECT_TRUE(f.Save(tmp / "saved.txt"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << mode;
  }
}

// ReadStr takes a 1-based First and a Count and returns bytes First through First+Count-1 only
// when that whole span lies in the text and Count is positive. For example, (5,3) on six bytes
// would need bytes 5 to 7, so it gives an empty string, not "ef".
TEST(FileInString, ReadStrGivesWholeRangesOnly) {
  TFileInString f;
  f.FileString = "abcdef";
  struct Case {
    int32_t First;
    int32_t Count;
    std::string Result;
  };
  const Case cases[] = {
      {1, 3, "abc"}, {4, 3, "def"}, {6, 1, "f"}, {1, 6, "abcdef"},
      // A range that runs past the end gives nothing, not a shortened piece.
      {5, 3, ""}, {1, 7, ""}, {7, 1, ""},
      {7, 0, ""}, {1, 0, ""}, {2, -1, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(f.ReadStr(c.First, c.Count), c.Result) << c.First << "," << c.Count;
}

}  // namespace
}  // namespace kiln
