// A whole-file save replaces the file that the path names and keeps what it
// had (hidden stays hidden, mode and owner stay, a link stays a link, a
// read-only file refuses), and the identity of a folder is the same by every
// path that reaches it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Environment.h"
#include "FaultSupport.h"
#include "FileSystem.h"
#include "NameFixtures.h"
#include "RtlStrings.h"
#include "TestSupport.h"

namespace kiln {
namespace {

using test::ReadFile;
using test::TempFolder;

TEST(WholeFileSave, ReplacingAHiddenFileKeepsWhatItHad) {
  namespace fs = std::filesystem;
  TempFolder root;
  // On Windows the attribute alone makes this file hidden. On POSIX its
  // dot-name does, and what a save could lose there is the file's mode and
  // its owner and group.
  const std::string path = root / (IsPosixBackend() ? ".proj.vit" : "proj.vit");
  ASSERT_TRUE(WriteWholeFile(path, "old"));
  ASSERT_EQ(FileSetAttr(path, faHidden | faArchive), 0);
  const std::string native = ToNativePath(path);
  const fs::perms mode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
  bool owned = false;
  if (IsPosixBackend()) {
    fs::permissions(native, mode);
    // Another owner and group, where this user may give them (the super-user).
    owned = test::RunProgram(FromNativePath("/bin/chown"), {"65534:65534", native}, root.Path()).ExitStatus == 0;
  }
  ASSERT_TRUE(WriteWholeFile(path, "new"));
  EXPECT_EQ(ReadFile(path), "new");
  EXPECT_NE(FileGetAttr(path) & faHidden, 0);
  if (IsPosixBackend()) {
    EXPECT_EQ(fs::status(native).permissions(), mode);
    if (owned) {
      EXPECT_EQ(test::RunProgram(FromNativePath("/usr/bin/stat"), {"-c", "%u:%g", native}, root.Path()).Output,
                "65534:65534\n");
    }
  }
}

TEST(WholeFileSave, AReadOnlyFileRefusesAndKeepsItsContent) {
  TempFolder root;
  const std::string path = root / "proj.vit";
  ASSERT_TRUE(WriteWholeFile(path, "old"));
  ASSERT_EQ(FileSetAttr(path, faReadOnly), 0);
  EXPECT_FALSE(WriteWholeFile(path, "new"));
  EXPECT_EQ(ReadFile(path), "old");
  FileSetAttr(path, faArchive);
  // Nothing is left beside it.
  TSearchRec rec;
  ASSERT_EQ(FindFirst(root / "*", faAnyFile & ~faDirectory, rec), 0);
  EXPECT_EQ(rec.Name, "proj.vit");
  EXPECT_NE(FindNext(rec), 0);
  FindClose(rec);
}

// A save that fails says why, and leaves what stands at the name as it was.
TEST(WholeFileSave, AFailedSaveSaysWhy) {
  TempFolder root;
  const std::string readOnly = root / "proj_ver.pas";
  ASSERT_TRUE(WriteWholeFile(readOnly, "old"));
  test::ReadOnlyFiles kept;
  kept.Add(readOnly);
  ASSERT_TRUE(CreateDir(root / "proj.vit"));
  struct Case {
    std::string Path, Failure;
  };
  const Case cases[] = {
      {readOnly, "the file is read-only"},
      {root / "proj.vit", "a folder has this name"},
      {root / "missing\\proj.vit", ""},  // the system's own words
  };
  for (const Case& c : cases) {
    std::string failure;
    EXPECT_FALSE(WriteWholeFile(c.Path, "new", failure)) << c.Path;
    if (c.Failure.empty())
      EXPECT_FALSE(failure.empty()) << c.Path;
    else
      EXPECT_EQ(failure, c.Failure) << c.Path;
  }
  EXPECT_EQ(ReadFile(readOnly), "old");
  EXPECT_TRUE(DirectoryExists(root / "proj.vit"));
  std::string failure = "earlier";
  EXPECT_TRUE(WriteWholeFile(root / "new.vit", "new", failure));
  EXPECT_EQ(failure, "");
}

TEST(WholeFileSave, SavingThroughALinkWritesTheFileItReaches) {
  TempFolder root;
  const std::string target = root / "shared\\proj_ver.h";
  const std::string link = root / "proj_ver.h";
  ASSERT_TRUE(ForceDirectories(root / "shared"));
  ASSERT_TRUE(WriteWholeFile(target, "old"));
  if (!test::MakeLinkWithLn(root.Path(), "proj_ver.h", "shared/proj_ver.h"))
    GTEST_SKIP() << "no ln to make a symbolic link with";
  ASSERT_TRUE(WriteWholeFile(link, "new"));
  EXPECT_EQ(ReadFile(target), "new");
  // Still a link: what the target gets next shows through it.
  ASSERT_TRUE(WriteWholeFile(target, "next"));
  EXPECT_EQ(ReadFile(link), "next");
}

TEST(FileIdentity, OneFolderByEveryPathAndAnotherFolderApart) {
  TempFolder root;
  ASSERT_TRUE(ForceDirectories(root / "a\\sub"));
  ASSERT_TRUE(ForceDirectories(root / "b"));
  ASSERT_TRUE(WriteWholeFile(root / "a\\file.txt", "x"));
  TFileIdentity a, again, b, file;
  ASSERT_TRUE(GetFileIdentity(root / "a", a));
  ASSERT_TRUE(GetFileIdentity(root / "a\\sub\\..\\", again));
  EXPECT_EQ(a, again);
  ASSERT_TRUE(GetFileIdentity(root / "b", b));
  EXPECT_FALSE(a == b);
  ASSERT_TRUE(GetFileIdentity(root / "a\\file.txt", file));
  EXPECT_FALSE(a == file);
  TFileIdentity missing;
  EXPECT_FALSE(GetFileIdentity(root / "missing", missing));
}

TEST(FileIdentity, ALinkToAFolderHasTheFolderIdentity) {
  TempFolder root;
  ASSERT_TRUE(ForceDirectories(root / "tree\\sub"));
  ASSERT_TRUE(WriteWholeFile(root / "tree\\keep.txt", "x"));
  if (!test::MakeLinkWithLn(root / "tree\\sub", "loop", ".."))
    GTEST_SKIP() << "no ln to make a symbolic link with";
  TFileIdentity tree, loop;
  EXPECT_TRUE(GetFileIdentity(root / "tree", tree));
  EXPECT_TRUE(GetFileIdentity(root / "tree\\sub\\loop", loop));
  EXPECT_EQ(tree, loop);
  // Deleting the folder that holds the link leaves alone what the link leads to.
  // (Wine cannot remove such a link, so the delete may report it left.)
  DeleteDirectory(root / "tree\\sub", false);
  EXPECT_EQ(ReadFile(root / "tree\\keep.txt"), "x");
  test::RemoveSymbolicLink(root / "tree\\sub", "loop");
}

TEST(FileIdentity, NamesDifferingOnlyInCaseAreOneFileOrTwoAsTheRuleSays) {
  // Written under two names that differ only in case: one file written twice
  // where names ignore case, two files elsewhere.
  TempFolder root;
  ASSERT_TRUE(WriteWholeFile(root / "Case.txt", "first"));
  ASSERT_TRUE(WriteWholeFile(root / "CASE.TXT", "second"));
  TFileIdentity lower, upper;
  ASSERT_TRUE(GetFileIdentity(root / "Case.txt", lower));
  ASSERT_TRUE(GetFileIdentity(root / "CASE.TXT", upper));
  const std::vector<std::string> names = test::FolderNames(root.Path());
  if (FileNamesCaseSensitive()) {
    EXPECT_NE(lower, upper);
    EXPECT_EQ(names, (std::vector<std::string>{"CASE.TXT", "Case.txt"}));
    EXPECT_EQ(test::ReadFile(root / "Case.txt"), "first");
  } else {
    EXPECT_EQ(lower, upper);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_TRUE(SameTextAscii(names[0], "case.txt")) << names[0];
    EXPECT_EQ(test::ReadFile(root / "Case.txt"), "second");
  }
  EXPECT_EQ(test::ReadFile(root / "CASE.TXT"), "second");
}

}  // namespace
}  // namespace kiln
