// Paths far longer than 260 characters are reached like any other: made,
// listed, measured, read, written, copied, renamed, locked and deleted, by
// their full path and relative to the current folder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FileSystem.h"
#include "NameFixtures.h"
#include "RtlStrings.h"
#include "TestSupport.h"

namespace kiln {
namespace {

using test::ReadFile;
using test::TempFolder;

class LongPath : public ::testing::Test {
 protected:
  TempFolder Root;
  std::string Relative = test::DeepFolder(300);
  std::string Deep = Root / Relative;
};

TEST_F(LongPath, FilesDeepDownAreMadeReadCopiedAndDeleted) {
  ASSERT_GT(Deep.size(), 300u);
  ASSERT_TRUE(ForceDirectories(Deep)) << Deep;
  EXPECT_TRUE(DirectoryExists(Deep));
  const std::string file = Deep + "file.txt";
  ASSERT_TRUE(WriteWholeFile(file, "deep content"));
  EXPECT_TRUE(FileExists(file));
  EXPECT_NE(FileGetAttr(file), -1);
  EXPECT_EQ(ReadFile(file), "deep content");
  {
    TFileReader reader(file, true);
    EXPECT_EQ(reader.Size(), 12);
  }
  ASSERT_TRUE(WriteWholeFile(file, "replaced"));
  EXPECT_EQ(ReadFile(file), "replaced");

  TSearchRec rec;
  ASSERT_EQ(FindFirst(Deep + "*.txt", faAnyFile, rec), 0) << rec.Failure;
  EXPECT_EQ(rec.Name, "file.txt");
  EXPECT_EQ(rec.Size, 8);
  FindClose(rec);

  ASSERT_TRUE(CopyFile(file, Deep + "copy.txt"));
  EXPECT_EQ(ReadFile(Deep + "copy.txt"), "replaced");
  ASSERT_TRUE(RenameFile(Deep + "copy.txt", Deep + "moved.txt"));
  EXPECT_FALSE(FileExists(Deep + "copy.txt"));
  EXPECT_EQ(ReadFile(Deep + "moved.txt"), "replaced");
  {
    TFileLock lock(Deep + "run.lock");
    EXPECT_TRUE(lock.Locked());
  }
  EXPECT_TRUE(DeleteFile(Deep + "moved.txt"));
  EXPECT_FALSE(FileExists(Deep + "moved.txt"));

  const std::string top = Root / Relative.substr(0, Relative.find('\\'));
  EXPECT_TRUE(DeleteDirectory(top, false));
  EXPECT_FALSE(DirectoryExists(top));
}

TEST_F(LongPath, RelativeLongPathsResolveAgainstTheCurrentFolder) {
  ASSERT_TRUE(ForceDirectories(Deep));
  ASSERT_TRUE(WriteWholeFile(Deep + "file.txt", "x"));
  const std::string old = GetCurrentDir();
  ASSERT_TRUE(SetCurrentDir(Root.Path()));
  EXPECT_TRUE(FileExists(Relative + "file.txt"));
  EXPECT_TRUE(DirectoryExists(Relative + "..\\"));
  EXPECT_EQ(ReadFile(Relative + "file.txt"), "x");
  ASSERT_TRUE(SetCurrentDir(old));
}

TEST_F(LongPath, TreeWalkReachesTheDeepestFile) {
  ASSERT_TRUE(ForceDirectories(Deep));
  ASSERT_TRUE(WriteWholeFile(Deep + "leaf.bin", std::string(1000, 'z')));
  // Walks down folder by folder, as the scan and the copy do.
  std::string folder = Root.Path();
  std::string leaf;
  for (int depth = 0; depth < 20 && leaf.empty(); ++depth) {
    TSearchRec rec;
    std::string next;
    ASSERT_EQ(FindFirst(folder + "*", faAnyFile, rec), 0) << folder << " " << rec.Failure;
    do {
      if (rec.Name == "." || rec.Name == "..") continue;
      if (rec.Attr & faDirectory)
        next = folder + rec.Name + "\\";
      else
        leaf = folder + rec.Name;
    } while (FindNext(rec) == 0);
    FindClose(rec);
    folder = next;
  }
  EXPECT_EQ(leaf, Deep + "leaf.bin");
}

}  // namespace
}  // namespace kiln
