// The scan lists a tree in one walk, growing the list as the entries come: it
// must give the elements that a walk of full folder searches gives, in the
// same order, for trees wider and deeper than any first guess of their size,
// with links in them, and onto a list that already holds elements.
#include <gtest/gtest.h>

#include <filesystem>
#include <system_error>

#include "Environment.h"
#include "ExtraFileUtilsLCL.h"
#include "ExtraFunctionsLcl.h"
#include "FileSystem.h"
#include "FlistFormat.h"
#include "TestSupport.h"

namespace kiln {
namespace {

using test::TempFolder;
using test::WriteFile;

// "path|kind|size|crc" of each valid element.
std::vector<std::string> Elements(const TFlistFormat& list) {
  std::vector<std::string> out;
  for (int32_t i = 0; i < list.FilesNum; ++i) {
    const RFlistFile& e = list.FileList[static_cast<size_t>(i)];
    out.push_back(e.FilePath + "|" + std::to_string(e.FileType) + "|" + std::to_string(e.FileSize) + "|" +
                  IntToHex(e.CRC32, 8));
  }
  return out;
}

// What the list of Folder must hold, from full searches with the attributes the
// scan asks for (plain files and folders), each file opened for its size and
// read for its CRC-32.
void ExpectedWalk(const std::string& folder, const std::string& listed, std::vector<std::string>& out) {
  TSearchRec rec;
  if (FindFirst(folder + "\\*", faDirectory, rec) != 0) return;
  do {
    if (rec.Name == "." || rec.Name == "..") continue;
    const std::string path = folder + "\\" + rec.Name;
    if (rec.Attr & faDirectory) {
      out.push_back(listed + "\\" + rec.Name + "|1|0|00000000");
      ExpectedWalk(path, listed + "\\" + rec.Name, out);
    } else {
      const int64_t size = TFileReader(path, false).Size();
      out.push_back(listed + "\\" + rec.Name + "|0|" + std::to_string(size) + "|" +
                    IntToHex(FileToCRC32(path, false), 8));
    }
  } while (FindNext(rec) == 0);
  FindClose(rec);
}

std::vector<std::string> Expected(const TempFolder& tree) {
  std::vector<std::string> out = {".\\|1|0|00000000"};
  ExpectedWalk(DelLastSlash(tree.Path()), ".", out);
  return out;
}

// A tree of Width entries per folder, every third a folder, Depth levels deep,
// names of mixed letter case so that their order is the upper-cased one.
void MakeTree(const std::string& folder, int width, int depth, int& files) {
  for (int i = 0; i < width; ++i) {
    const std::string name = std::string(i % 2 ? "Entry" : "entry") + std::to_string(i * 7 % width);
    if (i % 3 == 0 && depth > 1) {
      MakeTree(folder + "\\" + name + "_dir", width, depth - 1, files);
    } else {
      WriteFile(folder + "\\" + name + ".bin", std::string(static_cast<size_t>(i * 13 % 97), char('a' + i % 26)));
      ++files;
    }
  }
}

TEST(FlistOneWalk, WideDeepTreeListsAsFullSearchesDo) {
  TempFolder tree;
  int files = 0;
  MakeTree(DelLastSlash(tree.Path()), 24, 3, files);
  TFlistFormat list;
  list.GlobalRoot = tree.Path();
  ASSERT_TRUE(list.AddRealDirectory(tree.Path(), true)) << list.ErrorMessage;
  const std::vector<std::string> expected = Expected(tree);
  EXPECT_EQ(Elements(list), expected);
  EXPECT_EQ(list.FileList.size(), static_cast<size_t>(list.FilesNum));
  EXPECT_GT(files, 300);
}

TEST(FlistOneWalk, LinksListAsWhatTheyLeadTo) {
  if (!IsPosixBackend()) GTEST_SKIP() << "links are the POSIX backend's (Windows asks for a privilege to make them)";
  TempFolder tree, outside;
  WriteFile(tree / "a.txt", "hello");
  WriteFile(outside / "lib\\x.dll", "123456789");
  WriteFile(outside / "lib\\y.dll", "yy");
  namespace fs = std::filesystem;
  fs::create_symlink("a.txt", ToNativePath(tree / "b-link.txt"));
  fs::create_directory_symlink(ToNativePath(outside / "lib"), ToNativePath(tree / "lib"));
  TFlistFormat list;
  list.GlobalRoot = tree.Path();
  ASSERT_TRUE(list.AddRealDirectory(tree.Path(), true)) << list.ErrorMessage;
  EXPECT_EQ(Elements(list), (std::vector<std::string>{".\\|1|0|00000000", ".\\a.txt|0|5|3610A686",
                                                      ".\\b-link.txt|0|5|3610A686", ".\\lib|1|0|00000000",
                                                      ".\\lib\\x.dll|0|9|CBF43926", ".\\lib\\y.dll|0|2|96FD19D8"}));
  EXPECT_EQ(Elements(list), Expected(tree));
}

TEST(FlistOneWalk, SecondTreeGrowsAListThatHoldsTheFirst) {
  TempFolder first, second;
  int files = 0;
  MakeTree(DelLastSlash(first.Path()), 12, 2, files);
  MakeTree(DelLastSlash(second.Path()), 30, 2, files);
  TFlistFormat list, alone;
  list.PathsAreAbsolute = alone.PathsAreAbsolute = true;
  ASSERT_TRUE(list.AddRealDirectory(first.Path(), true));
  const int32_t firstCount = list.FilesNum;
  ASSERT_TRUE(list.AddRealDirectory(second.Path(), true));
  ASSERT_TRUE(alone.AddRealDirectory(second.Path(), true));
  ASSERT_EQ(list.FilesNum, firstCount + alone.FilesNum);
  for (int32_t i = 0; i < alone.FilesNum; ++i) {
    const RFlistFile& a = alone.FileList[static_cast<size_t>(i)];
    const RFlistFile& b = list.FileList[static_cast<size_t>(firstCount + i)];
    EXPECT_EQ(b.FilePath, a.FilePath);
    EXPECT_EQ(b.FileType, a.FileType);
    EXPECT_EQ(b.FileSize, a.FileSize);
    EXPECT_EQ(b.CRC32, a.CRC32);
  }
}

}  // namespace
}  // namespace kiln
