/*
 * Tests the file-system layer end to end: folder searches with their attribute masks, wildcards
 * and NTFS order; path forms (both separators, relative paths, drive Z: as the POSIX root,
 * double-backslash roots, the long form, missing network shares); whole-file saves and reads; and
 * copies, renames, deletions, folder making, file identity and links. Find and Names turn a search
 * into plain vectors that tests compare as lists, so both what is found and its order are checked
 * at once. SearchFolderTest builds one known folder before each of its tests and clears the
 * read-only bit again afterwards. CurrentDirScope changes the current folder for one test and puts
 * the old one back when the test ends.
 */
#include "FileSystem.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "CommandLine.h"
#include "Environment.h"
#include "PlatformErrors.h"
#include "RtlStrings.h"
#include "TestSupport.h"

namespace kiln {
namespace {

using test::ReadFile;
using test::TempFolder;
using test::WriteFile;

// One entry as a search reports it; the defaulted == compares name, attributes and size, field by
// field.
struct TFound {
  std::string Name;
  int32_t Attr;
  int64_t Size;
  bool operator==(const TFound&) const = default;
};

// Gathers every entry in the order FindFirst and FindNext give it, and returns an empty list when
// nothing matches. FindClose is called only after a successful FindFirst; a failed one leaves no
// handle open, as NothingFound checks.
std::vector<TFound> Find(const std::string& pathAndMask, int32_t attr) {
  std::vector<TFound> found;
  TSearchRec rec;
  if (FindFirst(pathAndMask, attr, rec) == 0) {
    do found.push_back({rec.Name, rec.Attr, rec.Size});
    while (FindNext(rec) == 0);
    FindClose(rec);
  }
  return found;
}

// Keeps only the names, so that a wrong order or a missing entry shows as a readable difference
// between two lists.
std::vector<std::string> Names(const std::vector<TFound>& found) {
  std::vector<std::string> names;
  for (const auto& f : found) names.push_back(f.Name);
  return names;
}

// Marks a dot-name hidden on a backend where the name alone does not.
void MakeHidden(const std::string& path) {
  // -1 means the path is not there; the ASSERT ends this helper only, not the test that calls it.
  int32_t attr = FileGetAttr(path);
  ASSERT_NE(attr, -1) << path;
  // Every bit the entry had is kept, except the directory bit, and hidden is added.
  FileSetAttr(path, (attr & ~faDirectory) | faHidden);
}

// The current folder for one test, restored afterwards.
class CurrentDirScope {
 public:
  // Old_ is read in the initializer list, before the change. EXPECT rather than ASSERT, so that a
  // refused change still reaches the destructor.
  explicit CurrentDirScope(const std::string& dir) : Old_(GetCurrentDir()) { EXPECT_TRUE(SetCurrentDir(dir)); }
  // Runs when the scope ends, whether the test passed or not, so that relative paths in later
  // tests resolve where they did before.
  ~CurrentDirScope() { SetCurrentDir(Old_); }

 private:
  std::string Old_;
};

// Each test gets its own TempFolder holding plain files of 2, 1, 0 and 9 bytes, one of them
// read-only, a hidden dot file, a subfolder with one file in it, and a hidden dot folder.
class SearchFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFile(Dir / "b.txt", "bb");
    WriteFile(Dir / "A.txt", "a");
    WriteFile(Dir / "c.log", "");
    WriteFile(Dir / "ro.txt", "read only");
    // A read-only file is not deleted, as ReadOnlyFilesAreNeitherReplacedNorDeleted shows, so
    // TearDown clears the bit again and the temporary folder can go.
    ASSERT_EQ(FileSetAttr(Dir / "ro.txt", faReadOnly), 0);
    WriteFile(Dir / ".h.txt", "hidden");
    MakeHidden(Dir / ".h.txt");
    ASSERT_TRUE(ForceDirectories(Dir / "sub"));
    WriteFile(Dir / "sub\\inner.txt", "x");
    ASSERT_TRUE(ForceDirectories(Dir / ".hd"));
    MakeHidden(Dir / ".hd");
  }
  void TearDown() override { FileSetAttr(Dir / "ro.txt", 0); }

  TempFolder Dir;
};

TEST_F(SearchFolderTest, AllEntriesInNtfsOrderWithAttributes) {
  // faAnyFile asks for every kind of entry, the "." and ".." entries of a folder that is not a
  // root among them.
  std::vector<TFound> found = Find(Dir / "*", faAnyFile);
  // NTFS order compares upper-cased bytes. '.' (0x2E) comes before every letter, so the dot names
  // lead, and "A.txt" comes before "b.txt" because 'A' comes before 'B'.
  std::vector<TFound> expected = {
      {".", faDirectory, 0},
      {"..", faDirectory, 0},
      {".h.txt", faArchive | faHidden, 6},
      {".hd", faDirectory | faHidden, 0},
      {"A.txt", faArchive, 1},
      {"b.txt", faArchive, 2},
      {"c.log", faArchive, 0},
      {"ro.txt", faArchive | faReadOnly, 9},
      {"sub", faDirectory, 0},
  };
  // The names are compared as whole lists first; the attributes and sizes are then checked entry
  // by entry.
  EXPECT_EQ(Names(found), Names(expected));
  for (const auto& e : expected) {
    auto it = std::find_if(found.begin(), found.end(), [&](const TFound& f) { return f.Name == e.Name; });
    // An entry that is missing has already been reported by the name check; skipping it keeps the
    // end iterator from being dereferenced.
    if (it == found.end()) continue;
    // Only these four bits are compared, so any other bit a backend sets on an entry does not fail
    // the test.
    EXPECT_EQ(it->Attr & (faDirectory | faHidden | faReadOnly | faArchive), e.Attr) << e.Name;
    // A size is checked only for the entries the fixture wrote; "." and ".." have no size that is
    // checked.
    if (e.Name != "." && e.Name != "..") {
      EXPECT_EQ(it->Size, e.Size) << e.Name;
    }
  }
}

TEST_F(SearchFolderTest, AttributeMaskRule) {
  using V = std::vector<std::string>;
  // The directory bit alone: plain files and folders, nothing hidden.
  EXPECT_EQ(Names(Find(Dir / "*", faDirectory)), (V{".", "..", "A.txt", "b.txt", "c.log", "ro.txt", "sub"}));
  // No bit: plain files only; read-only and archive never keep an entry out.
  EXPECT_EQ(Names(Find(Dir / "*", 0)), (V{"A.txt", "b.txt", "c.log", "ro.txt"}));
  // Read-only adds nothing to the answer, since read-only files are listed anyway.
  EXPECT_EQ(Names(Find(Dir / "*", faReadOnly)), (V{"A.txt", "b.txt", "c.log", "ro.txt"}));
  // Hidden asked for, folders not.
  EXPECT_EQ(Names(Find(Dir / "*", faHidden)), (V{".h.txt", "A.txt", "b.txt", "c.log", "ro.txt"}));
  // 63 without the directory bit leaves every folder out, hidden ones too.
  EXPECT_EQ(Names(Find(Dir / "*", faAnyFile & ~faDirectory)), (V{".h.txt", "A.txt", "b.txt", "c.log", "ro.txt"}));
}

TEST_F(SearchFolderTest, WildcardMasks) {
  using V = std::vector<std::string>;
  // Masks match without regard to case, and ".h.txt" stays out because faHidden was not asked for.
  EXPECT_EQ(Names(Find(Dir / "*.TXT", 0)), (V{"A.txt", "b.txt", "ro.txt"}));
  EXPECT_EQ(Names(Find(Dir / "*.txt", faHidden)), (V{".h.txt", "A.txt", "b.txt", "ro.txt"}));
  // "?" matches exactly one character before the dot, so "ro.txt" with its two characters is left
  // out.
  EXPECT_EQ(Names(Find(Dir / "?.*", 0)), (V{"A.txt", "b.txt", "c.log"}));
  EXPECT_EQ(Names(Find(Dir / "s*", faDirectory)), V{"sub"});
  // The folder part of a mask may use either separator.
  EXPECT_EQ(Names(Find(Dir / "sub\\*.txt", 0)), V{"inner.txt"});
  EXPECT_EQ(Names(Find(Dir / "sub/*.txt", 0)), V{"inner.txt"});
}

TEST_F(SearchFolderTest, NothingFound) {
  TSearchRec rec;
  // A failed search leaves FindHandle empty, whether the mask matches nothing or the folder is not
  // there.
  EXPECT_NE(FindFirst(Dir / "*.none", faAnyFile, rec), 0);
  EXPECT_FALSE(rec.FindHandle);
  EXPECT_NE(FindFirst(Dir / "missing\\*", faAnyFile, rec), 0);
  EXPECT_FALSE(rec.FindHandle);
}

// Upper-cased, "a2" and "A1" become "A2" and "A1", so "A1" comes first; '_' (0x5F) comes after 'Z'
// (0x5A); and the lead byte 0xC3 of "é" comes after every ASCII byte.
TEST(FileSystemTest, NtfsOrderComparesUpperCasedBytes) {
  std::vector<std::string> names = {"b", "_a", "a2", "A1", "\xC3\xA9", "Z"};
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) { return NtfsOrderLess(a, b); });
  EXPECT_EQ(names, (std::vector<std::string>{"A1", "a2", "b", "Z", "_a", "\xC3\xA9"}));
}

// Each row gives an entry's attributes, the attributes asked for, and whether the entry is
// accepted. A folder needs faDirectory; a hidden entry needs faHidden, even when faDirectory is
// asked for; a volume id is refused.
TEST(FileSystemTest, SearchAttrAcceptsTable) {
  struct Row {
    int32_t Entry, Search;
    bool Accepted;
  };
  const Row rows[] = {
      {faArchive, 0, true},
      {faNormal, 0, true},
      {faArchive | faReadOnly, 0, true},
      {faDirectory, 0, false},
      {faDirectory, faDirectory, true},
      {faHidden | faArchive, faDirectory, false},
      {faHidden | faDirectory, faDirectory, false},
      {faHidden | faDirectory, faDirectory | faHidden, true},
      {faSysFile, faAnyFile & ~faDirectory, true},
      {faVolumeId, faDirectory, false},
  };
  for (const auto& r : rows) EXPECT_EQ(SearchAttrAccepts(r.Entry, r.Search), r.Accepted) << r.Entry << "/" << r.Search;
}

// The drive root is taken as the first three characters of the temporary folder, e.g. "Z:\", so
// that path must begin with a drive letter, a colon and a backslash.
TEST(FileSystemTest, RootFolderHasNoDotEntries) {
  // The root of the drive the temporary folder is on.
  std::string temp = GetTempDir();
  ASSERT_GE(temp.size(), 3u);
  std::string root = temp.substr(0, 3);
  TSearchRec rec;
  ASSERT_EQ(FindFirst(root + "*", faAnyFile, rec), 0) << root;
  do {
    EXPECT_NE(rec.Name, ".");
    EXPECT_NE(rec.Name, "..");
  } while (FindNext(rec) == 0);
  FindClose(rec);
}

// The folder's own path is rewritten with forward slashes, and then mixed with backslashes, for
// both making folders and saving.
TEST(FileSystemTest, BothSeparatorsAndRelativePaths) {
  TempFolder dir;
  std::string slashed = dir.Path();
  std::replace(slashed.begin(), slashed.end(), '\\', '/');
  ASSERT_TRUE(ForceDirectories(slashed + "x/y\\z"));
  EXPECT_TRUE(DirectoryExists(dir / "x\\y\\z"));
  EXPECT_TRUE(WriteWholeFile(slashed + "x\\y/f.txt", "data"));
  EXPECT_EQ(ReadFile(dir / "x\\y\\f.txt"), "data");

  // Relative paths below resolve against dir\x until the test ends.
  CurrentDirScope cwd(dir / "x");
  // GetCurrentDir returns the folder without a trailing delimiter, hence ChompPathDelim; the
  // comparison ignores ASCII case.
  EXPECT_TRUE(SameTextAscii(GetCurrentDir(), ChompPathDelim(dir / "x"))) << GetCurrentDir();
  EXPECT_TRUE(FileExists("y\\f.txt"));
  EXPECT_TRUE(FileExists(".\\y/f.txt"));
  EXPECT_TRUE(WriteWholeFile("y\\rel.txt", "r"));
  EXPECT_EQ(ReadFile(dir / "x\\y\\rel.txt"), "r");
  EXPECT_TRUE(DirectoryExists(".."));
}

// Z: names "/", with the drive letter in either case and a trailing separator kept. A leading
// backslash is the root, and a relative path stays relative with slashes. Any other drive, a UNC
// path, or a long-form drive with no backslash after it has no native path and maps to "".
TEST(FileSystemTest, PosixPathMapping) {
  if (!IsPosixBackend()) GTEST_SKIP() << "drive Z: as the root is the POSIX backend's mapping";
  EXPECT_EQ(ToNativePath("Z:\\home\\me\\proj"), "/home/me/proj");
  EXPECT_EQ(ToNativePath("z:/a\\b/"), "/a/b/");
  EXPECT_EQ(ToNativePath("\\etc"), "/etc");
  EXPECT_EQ(ToNativePath("a\\b"), "a/b");
  EXPECT_EQ(ToNativePath("C:\\Windows"), "");
  EXPECT_EQ(ToNativePath("\\\\server\\share\\x"), "");
  // The long form of a drive path names what the drive path names, as under Wine.
  EXPECT_EQ(ToNativePath("\\\\?\\Z:\\home\\me"), "/home/me");
  EXPECT_EQ(ToNativePath("\\\\?\\z:\\"), "/");
  EXPECT_EQ(ToNativePath("\\\\?\\C:\\Windows"), "");
  EXPECT_EQ(ToNativePath("\\\\?\\UNC\\server\\share\\x"), "");
  EXPECT_EQ(ToNativePath("\\\\?\\Z:"), "");
  EXPECT_EQ(FromNativePath("/home/me"), "Z:\\home\\me");
  EXPECT_EQ(FromNativePath("/"), "Z:\\");
  // Every path the backend reports itself is on drive Z:.
  EXPECT_EQ(GetCurrentDir().rfind("Z:\\", 0), 0u);
  EXPECT_EQ(GetTempDir().rfind("Z:\\", 0), 0u);
  EXPECT_EQ(GetProgramFilePath().rfind("Z:\\", 0), 0u);
  EXPECT_TRUE(DirectoryExists("Z:\\"));
  EXPECT_FALSE(DirectoryExists("C:\\"));
  // With no native path behind C:, folders cannot be made there and attributes cannot be read.
  EXPECT_FALSE(ForceDirectories("C:\\kiln-no-such-drive"));
  EXPECT_EQ(FileGetAttr("C:\\"), -1);
}

// The root is the server and share, or the server alone when no share follows. The long UNC form
// keeps "\\?\UNC\" (in either case) plus server and share. Other long forms and device paths take
// their first component and are not network paths; a path without a leading double backslash has
// no such root.
TEST(FileSystemTest, DoubleBackslashRoots) {
  struct Case {
    std::string Path, Root;
    bool Network;
  };
  const Case cases[] = {
      {"\\\\buildsrv\\releases\\proj\\", "\\\\buildsrv\\releases", true},
      {"\\\\buildsrv\\releases", "\\\\buildsrv\\releases", true},
      {"\\\\buildsrv", "\\\\buildsrv", true},
      {"\\\\?\\UNC\\srv\\share\\x", "\\\\?\\UNC\\srv\\share", true},
      {"\\\\?\\unc\\srv\\share", "\\\\?\\unc\\srv\\share", true},
      {"\\\\?\\Z:\\tmp\\x", "\\\\?\\Z:", false},
      {"\\\\?\\Volume{1}\\x", "\\\\?\\Volume{1}", false},
      {"\\\\.\\pipe\\x", "\\\\.\\pipe", false},
      {"C:\\x", "", false},
      {"\\x", "", false},
      {"", "", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DoubleBackslashRoot(c.Path), c.Root) << c.Path;
    EXPECT_EQ(IsNetworkPath(c.Path), c.Network) << c.Path;
  }
}

// The long form \\?\ of a folder's path reaches the same files on both
// backends (Wine maps it; the POSIX backend maps drive Z: the same way).
TEST(FileSystemTest, LongFormReachesTheSameFiles) {
  // dir.Path() ends with a delimiter, so the long form is "\\?\" put before the whole folder path.
  TempFolder dir;
  const std::string longDir = "\\\\?\\" + dir.Path();
  ASSERT_TRUE(ForceDirectories(longDir + "a\\b\\"));
  EXPECT_TRUE(DirectoryExists(dir / "a\\b"));
  std::string failure;
  ASSERT_TRUE(WriteWholeFile(longDir + "a\\b\\f.txt", "data", failure)) << failure;
  EXPECT_EQ(ReadFile(dir / "a\\b\\f.txt"), "data");
  EXPECT_TRUE(FileExists(longDir + "a\\b\\f.txt"));
  EXPECT_EQ(ReadWholeFile(longDir + "a\\b\\f.txt"), "data");
}

// A network share that is not there is a failure naming the share, never a
// folder somewhere else; on POSIX no network exists at all.
TEST(FileSystemTest, NetworkPathThatIsNotThere) {
  // The failure must begin with the share's root and ": ", not with a folder that happened to be
  // found elsewhere.
  const std::string share = "\\\\kiln-no-such-server\\releases";
  std::string failure;
  EXPECT_FALSE(DirectoryExists(share + "\\proj"));
  EXPECT_FALSE(ForceDirectories(share + "\\proj\\", failure));
  EXPECT_EQ(failure.rfind(share + ": ", 0), 0u) << failure;
  EXPECT_FALSE(WriteWholeFile(share + "\\proj.7z", "x", failure));
  EXPECT_FALSE(failure.empty());
  // Only the POSIX backend has this exact text, and it holds for the long UNC form too.
  if (IsPosixBackend()) {
    EXPECT_EQ(failure, share + ": the network path is not available");
    EXPECT_FALSE(ForceDirectories("\\\\?\\UNC\\srv\\share\\x", failure));
    EXPECT_EQ(failure, "\\\\?\\UNC\\srv\\share: the network path is not available");
  }
}

TEST(FileSystemTest, FromNativePathSeesTheHostThroughDriveZ) {
  EXPECT_EQ(FromNativePath("/usr/src/x"), "Z:\\usr\\src\\x");
}

// Saving over, deleting and copying onto a read-only file are all refused, and the content stays
// "old"; once the bit is cleared, each of them succeeds.
TEST(FileSystemTest, ReadOnlyFilesAreNeitherReplacedNorDeleted) {
  TempFolder dir;
  std::string f = dir / "ro.txt";
  WriteFile(f, "old");
  ASSERT_EQ(FileSetAttr(f, faReadOnly), 0);
  EXPECT_EQ(FileGetAttr(f) & faReadOnly, faReadOnly);
  EXPECT_FALSE(WriteWholeFile(f, "new"));
  EXPECT_FALSE(DeleteFile(f));
  WriteFile(dir / "src.txt", "src");
  EXPECT_FALSE(CopyFile(dir / "src.txt", f));
  EXPECT_EQ(ReadFile(f), "old");
  ASSERT_EQ(FileSetAttr(f, 0), 0);
  EXPECT_EQ(FileGetAttr(f) & faReadOnly, 0);
  EXPECT_TRUE(WriteWholeFile(f, "new"));
  EXPECT_EQ(ReadFile(f), "new");
  EXPECT_TRUE(DeleteFile(f));
}

// A refused save or deletion says why, and a successful one leaves no reason
// of an earlier failure behind.
TEST(FileSystemTest, RefusedSavesAndDeletionsGiveTheReason) {
  TempFolder dir;
  const std::string readOnly = dir / "ro.txt", folder = dir / "folder", missing = dir / "missing.txt";
  WriteFile(readOnly, "old");
  ASSERT_EQ(FileSetAttr(readOnly, faReadOnly), 0);
  ASSERT_TRUE(ForceDirectories(folder));
  for (const std::string& path : {readOnly, folder}) {
    SCOPED_TRACE(path);
    std::string failure;
    EXPECT_FALSE(WriteWholeFile(path, "new", failure));
    EXPECT_FALSE(failure.empty());
    failure.clear();
    EXPECT_FALSE(DeleteFile(path, failure));
    EXPECT_FALSE(failure.empty());
  }
  // failure still holds the reason for the missing file here, so the checks that follow show that
  // a successful save or deletion empties it.
  std::string failure;
  EXPECT_FALSE(DeleteFile(missing, failure));
  EXPECT_FALSE(failure.empty());
  EXPECT_EQ(ReadFile(readOnly), "old");
  ASSERT_EQ(FileSetAttr(readOnly, 0), 0);
  EXPECT_TRUE(WriteWholeFile(readOnly, "new", failure));
  EXPECT_EQ(failure, "");
  EXPECT_TRUE(DeleteFile(readOnly, failure));
  EXPECT_EQ(failure, "");
}

TEST(FileSystemTest, WholeFilesRoundTripAndLeaveNoTemporaryFiles) {
  TempFolder dir;
  // The length 6 is given so that the NUL byte is kept rather than ending the string; CR LF and
  // 0xFF check that no byte is translated.
  const std::string bytes("a\0b\r\n\xFF", 6);
  EXPECT_TRUE(WriteWholeFile(dir / "f.bin", bytes));
  EXPECT_TRUE(WriteWholeFile(dir / "f.bin", bytes + bytes));
  EXPECT_EQ(ReadWholeFile(dir / "f.bin"), bytes + bytes);
  EXPECT_TRUE(WriteWholeFile(dir / "empty", ""));
  EXPECT_EQ(ReadWholeFile(dir / "empty"), "");
  // Only the two saved files are there: no save left a temporary file behind.
  EXPECT_EQ(Names(Find(dir / "*", faAnyFile & ~faDirectory)), (std::vector<std::string>{"empty", "f.bin"}));
  // No folders are created, and a folder is not replaced by a file.
  EXPECT_FALSE(WriteWholeFile(dir / "missing\\f.txt", "x"));
  EXPECT_FALSE(DirectoryExists(dir / "missing"));
  ASSERT_TRUE(CreateDir(dir / "d"));
  EXPECT_FALSE(WriteWholeFile(dir / "d", "x"));
  EXPECT_TRUE(DirectoryExists(dir / "d"));
}

// A missing file and a folder both throw EFOpenError. The try block checks that the message names
// the path; if nothing is thrown, the EXPECT_THROW above has already failed.
TEST(FileSystemTest, ReadErrors) {
  TempFolder dir;
  EXPECT_THROW(ReadWholeFile(dir / "missing.txt"), EFOpenError);
  EXPECT_THROW(ReadWholeFile(dir.Path()), EFOpenError);
  EXPECT_THROW(TFileReader(dir / "missing.txt", false), EFOpenError);
  try {
    ReadWholeFile(dir / "missing.txt");
  } catch (const EFOpenError& e) {
    EXPECT_NE(std::string(e.what()).find(dir / "missing.txt"), std::string::npos) << e.what();
  }
}

// 70000 bytes make 17 full reads of 4096 and a last one of 368. The last byte 'y' shows a lost
// tail, and Read returning 0 ends the loop.
TEST(FileSystemTest, FileReaderReadsInChunks) {
  TempFolder dir;
  std::string content(70000, 'x');
  content[69999] = 'y';
  WriteFile(dir / "big", content);
  TFileReader reader(dir / "big", true);
  EXPECT_EQ(reader.Size(), 70000);
  std::string got;
  char buffer[4096];
  while (size_t n = reader.Read(buffer, sizeof buffer)) got.append(buffer, n);
  EXPECT_EQ(got, content);
}

// A folder exists with or without its trailing delimiter, and a path that is not there has
// attributes -1.
TEST(FileSystemTest, ExistenceAndAttributes) {
  TempFolder dir;
  WriteFile(dir / "f.txt", "x");
  EXPECT_TRUE(FileExists(dir / "f.txt"));
  EXPECT_FALSE(DirectoryExists(dir / "f.txt"));
  EXPECT_TRUE(DirectoryExists(dir.Path()));
  EXPECT_TRUE(DirectoryExists(ChompPathDelim(dir.Path())));
  EXPECT_FALSE(FileExists(dir.Path()));
  EXPECT_EQ(FileGetAttr(dir / "nothing"), -1);
  EXPECT_EQ(FileGetAttr(dir / "f.txt") & (faDirectory | faArchive), faArchive);
  EXPECT_EQ(FileGetAttr(dir.Path()) & faDirectory, faDirectory);
  EXPECT_FALSE(DeleteFile(dir.Path()));  // a folder is no file
  EXPECT_FALSE(DeleteFile(dir / "nothing"));
}

// ForceDirectories makes every missing level, accepts a trailing delimiter and a folder that is
// already there, and fails through a file. CreateDir makes one level only and fails on an existing
// folder. RemoveDir removes empty folders only.
TEST(FileSystemTest, ForceDirectories) {
  TempFolder dir;
  EXPECT_TRUE(ForceDirectories(dir / "a\\b\\c\\"));
  EXPECT_TRUE(ForceDirectories(dir / "a\\b\\c"));  // already there
  WriteFile(dir / "file", "x");
  EXPECT_FALSE(ForceDirectories(dir / "file\\sub"));
  EXPECT_FALSE(CreateDir(dir / "a"));
  EXPECT_TRUE(CreateDir(dir / "a\\d"));
  EXPECT_FALSE(CreateDir(dir / "x\\y"));  // one level only
  EXPECT_TRUE(RemoveDir(dir / "a\\d"));
  EXPECT_FALSE(RemoveDir(dir / "a"));  // not empty
}

// A failed copy leaves no target behind, whether its source is missing, its folder is missing, or
// its source is a folder; the final listing shows that nothing else was left.
TEST(FileSystemTest, CopyFileMakesACompleteCopyOrNone) {
  TempFolder dir;
  WriteFile(dir / "src.bin", std::string("\0\1\2", 3));
  EXPECT_TRUE(CopyFile(dir / "src.bin", dir / "dst.bin"));
  EXPECT_EQ(ReadFile(dir / "dst.bin"), std::string("\0\1\2", 3));
  WriteFile(dir / "src.bin", "second");
  EXPECT_TRUE(CopyFile(dir / "src.bin", dir / "dst.bin"));  // replaces
  EXPECT_EQ(ReadFile(dir / "dst.bin"), "second");
  EXPECT_FALSE(CopyFile(dir / "missing", dir / "none.bin"));
  EXPECT_FALSE(FileExists(dir / "none.bin"));
  EXPECT_FALSE(CopyFile(dir / "src.bin", dir / "no\\such\\dst.bin"));
  EXPECT_FALSE(CopyFile(dir.Path(), dir / "folder-copy"));
  EXPECT_FALSE(FileExists(dir / "folder-copy"));
  EXPECT_EQ(Names(Find(dir / "*", faAnyFile & ~faDirectory)), (std::vector<std::string>{"dst.bin", "src.bin"}));
}

// The rename replaces the existing target; a second rename fails because "a" is gone.
TEST(FileSystemTest, RenameFileReplacesTheTarget) {
  TempFolder dir;
  WriteFile(dir / "a", "A");
  WriteFile(dir / "b", "B");
  EXPECT_TRUE(RenameFile(dir / "a", dir / "b"));
  EXPECT_FALSE(FileExists(dir / "a"));
  EXPECT_EQ(ReadFile(dir / "b"), "A");
  EXPECT_FALSE(RenameFile(dir / "a", dir / "c"));
}

// true empties the folder, dot files and nested folders included, and keeps the folder itself;
// false removes the folder too, accepting a trailing delimiter, and fails once it is gone.
TEST(FileSystemTest, DeleteDirectoryContentsOrWhole) {
  TempFolder dir;
  WriteFile(dir / "t\\a.txt", "a");
  WriteFile(dir / "t\\.dot", "d");
  WriteFile(dir / "t\\s\\deep\\b.txt", "b");
  EXPECT_TRUE(DeleteDirectory(dir / "t", true));
  EXPECT_TRUE(DirectoryExists(dir / "t"));
  EXPECT_EQ(Names(Find(dir / "t\\*", faAnyFile)), (std::vector<std::string>{".", ".."}));
  WriteFile(dir / "t\\s\\b.txt", "b");
  EXPECT_TRUE(DeleteDirectory(dir / "t\\", false));
  EXPECT_FALSE(DirectoryExists(dir / "t"));
  EXPECT_FALSE(DeleteDirectory(dir / "t", false));
}

// Folder links are made with the host's ln; a build that cannot run it skips.
#define SKIP_WITHOUT_LINKS(made) \
  if (!(made)) GTEST_SKIP() << "no symbolic link can be made here (the host's ln does not run)"

TEST(FileSystemTest, SearchSaysWhyAFolderThatIsThereCannotBeListed) {
  TempFolder dir;
  test::SymbolicLinks Links;  // removed before the folder
  WriteFile(dir / "file.txt", "x");
  WriteFile(dir / "full\\a.txt", "a");
  struct Case {
    const char* what;
    std::string pathAndMask;
  };
  // Nothing to list, and nothing to say: a missing folder lists as empty.
  for (const Case& c : {Case{"missing folder", dir / "missing\\*"}, Case{"path through a file", dir / "file.txt\\*"},
                        Case{"no match", dir / "*.none"}}) {
    // A failed search that has nothing to report leaves Failure empty.
    TSearchRec rec;
    EXPECT_NE(FindFirst(c.pathAndMask, faAnyFile, rec), 0) << c.what;
    EXPECT_EQ(rec.Failure, "") << c.what;
  }
  // The end of a listing says nothing either.
  TSearchRec rec;
  ASSERT_EQ(FindFirst(dir / "full\\*", faAnyFile, rec), 0);
  while (FindNext(rec) == 0) {
  }
  EXPECT_EQ(rec.Failure, "");
  FindClose(rec);

  // Two links that lead to each other: the folder is named but cannot be listed.
  if (!IsPosixBackend()) GTEST_SKIP() << "Wine answers for a ring of the host's links with its own error";
  SKIP_WITHOUT_LINKS(Links.Make(dir.Path(), "ring1", "ring2") &&
                     Links.Make(dir.Path(), "ring2", "ring1"));
  // With the two links leading to each other, the search fails, names the folder in Failure and
  // leaves no handle open.
  TSearchRec ring;
  EXPECT_NE(FindFirst(dir / "ring1\\*", faAnyFile, ring), 0);
  EXPECT_NE(ring.Failure.find(dir / "ring1"), std::string::npos) << ring.Failure;
  EXPECT_FALSE(ring.FindHandle);
}

TEST(FileSystemTest, SearchSaysWhyAPathTooLongCannotBeListed) {
  if (!IsPosixBackend()) GTEST_SKIP() << "Windows reaches long paths through their long form";
  TempFolder dir;
  // The search fails, and its reason must name the over-long folder.
  const std::string name(300, 'n');  // longer than any file system lets a name be
  TSearchRec rec;
  EXPECT_NE(FindFirst(dir / name + "\\*", faAnyFile, rec), 0);
  EXPECT_NE(rec.Failure.find(name), std::string::npos) << rec.Failure;
}

TEST(FileSystemTest, FileIdentityNamesWhatAPathReaches) {
  TempFolder dir;
  test::SymbolicLinks Links;  // removed before the folder
  WriteFile(dir / "a.txt", "a");
  WriteFile(dir / "b.txt", "b");
  ASSERT_TRUE(ForceDirectories(dir / "d"));
  // Identities are equal for the same file read twice and for a folder with or without its
  // delimiter; they differ between two files and between a file and a folder.
  TFileIdentity a, again, b, d, dSlash;
  ASSERT_TRUE(GetFileIdentity(dir / "a.txt", a));
  ASSERT_TRUE(GetFileIdentity(dir / "a.txt", again));
  ASSERT_TRUE(GetFileIdentity(dir / "b.txt", b));
  ASSERT_TRUE(GetFileIdentity(dir / "d", d));
  ASSERT_TRUE(GetFileIdentity(dir / "d\\", dSlash));
  EXPECT_EQ(a, again);
  EXPECT_FALSE(a == b);
  EXPECT_FALSE(a == d);
  EXPECT_EQ(d, dSlash);
  TFileIdentity none;
  EXPECT_FALSE(GetFileIdentity(dir / "missing", none));
  // A link is the folder it leads to.
  SKIP_WITHOUT_LINKS(Links.Make(dir.Path(), "to-d", "d"));
  TFileIdentity link;
  ASSERT_TRUE(GetFileIdentity(dir / "to-d", link));
  EXPECT_EQ(link, d);
}

TEST(FileSystemTest, FileNamesCaseSensitiveAgreesWithTheFileSystem) {
  TempFolder dir;
  WriteFile(dir / "case.txt", "x");
  // Names are case-sensitive exactly when the upper-cased name does not reach the file that was
  // written in lower case.
  EXPECT_EQ(FileNamesCaseSensitive(), !FileExists(dir / "CASE.TXT"));
}

TEST(FileSystemTest, WholeFileSaveThroughALinkReplacesWhatTheLinkNames) {
  if (!IsPosixBackend())
    GTEST_SKIP() << "Wine shows the host's links as plain files and folders; Windows' own links are not made here";
  TempFolder dir;
  test::SymbolicLinks Links;  // removed before the folder
  WriteFile(dir / "real\\proj.vit", "old");
  SKIP_WITHOUT_LINKS(Links.Make(dir.Path(), "proj.vit", "real/proj.vit") &&
                     Links.Make(dir.Path(), "dangling.h", "real/made.h") &&
                     Links.Make(dir.Path(), "ro.txt", "real/ro.txt"));
  // The save writes the file the link leads to, and the link stays a link, as the next read
  // through it shows.
  EXPECT_TRUE(WriteWholeFile(dir / "proj.vit", "new"));
  EXPECT_EQ(ReadFile(dir / "real\\proj.vit"), "new");
  // Still a link: a change of the file shows through it.
  WriteFile(dir / "real\\proj.vit", "changed");
  EXPECT_EQ(ReadFile(dir / "proj.vit"), "changed");
  // A link to a file not yet there makes that file.
  EXPECT_TRUE(WriteWholeFile(dir / "dangling.h", "made"));
  EXPECT_EQ(ReadFile(dir / "real\\made.h"), "made");
  // A read-only file behind a link is not replaced.
  WriteFile(dir / "real\\ro.txt", "kept");
  ASSERT_EQ(FileSetAttr(dir / "real\\ro.txt", faReadOnly), 0);
  EXPECT_FALSE(WriteWholeFile(dir / "ro.txt", "lost"));
  FileSetAttr(dir / "real\\ro.txt", 0);
  EXPECT_EQ(ReadFile(dir / "real\\ro.txt"), "kept");
  EXPECT_EQ(Names(Find(dir / "real\\*", faAnyFile & ~faDirectory)),
            (std::vector<std::string>{"made.h", "proj.vit", "ro.txt"}))
      << "no temporary file is left";
}

TEST(FileSystemTest, WholeFileSaveKeepsTheFileMode) {
  if (!IsPosixBackend()) GTEST_SKIP() << "file modes are POSIX's; Windows keeps attributes instead";
  TempFolder dir;
  WriteFile(dir / "tool.sh", "#!/bin/sh\n");
  const std::string native = ToNativePath(dir / "tool.sh");
  // The host's chmod sets mode 750, and stat reads it back after the save; the mode has to come
  // through the save unchanged.
  ASSERT_EQ(test::RunProgram(FromNativePath("/bin/chmod"), {"750", native}, dir.Path()).ExitStatus, 0);
  EXPECT_TRUE(WriteWholeFile(dir / "tool.sh", "#!/bin/sh\nexit 0\n"));
  EXPECT_EQ(test::RunProgram(FromNativePath("/usr/bin/stat"), {"-c", "%a", native}, dir.Path()).Output, "750\n");
}

TEST(FileSystemTest, DeleteDirectoryRemovesALinkNotWhatItLeadsTo) {
  if (!IsPosixBackend())
    GTEST_SKIP() << "Wine shows the host's links as plain files and folders; Windows' own links are not made here";
  TempFolder dir;
  test::SymbolicLinks Links;  // removed before the folder
  WriteFile(dir / "outside\\keep.txt", "keep");
  WriteFile(dir / "t\\a.txt", "a");
  SKIP_WITHOUT_LINKS(Links.Make(dir / "t\\", "link", "../outside"));
  // The link inside t is removed as a link, and the file it led to outside t is kept.
  EXPECT_TRUE(DeleteDirectory(dir / "t", false));
  EXPECT_FALSE(DirectoryExists(dir / "t"));
  EXPECT_EQ(ReadFile(dir / "outside\\keep.txt"), "keep");
}

}  // namespace
}  // namespace kiln
