// Listings on a file system that tells no entry's kind (d_type DT_UNKNOWN, as
// some network and older file systems give): each entry is then looked up on
// its own, and every listing, kind and walk comes out as where the listing
// tells the kinds. A link to a folder counts as a folder in a listing, but a
// tree deletion removes the link, never what it leads to.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Environment.h"
#include "FileSystem.h"
#include "TestSupport.h"

namespace kiln {
namespace {

using test::ReadFile;
using test::TempFolder;
using test::WriteFile;

// Listings with the kinds the file system tells, or with none, for a scope.
class KindsUnknown {
 public:
  KindsUnknown() { SetListingKindsUnknown(true); }
  ~KindsUnknown() { SetListingKindsUnknown(false); }
  KindsUnknown(const KindsUnknown&) = delete;
  KindsUnknown& operator=(const KindsUnknown&) = delete;
};

// One entry as a search delivers it: "name attr size".
std::vector<std::string> Listing(const std::string& folder, bool kindsOnly) {
  std::vector<std::string> entries;
  TSearchRec rec;
  const std::string mask = folder + "*";
  int found = kindsOnly ? FindFirstKinds(mask, faAnyFile, rec) : FindFirst(mask, faAnyFile, rec);
  for (; found == 0; found = FindNext(rec)) {
    const int32_t attr = kindsOnly ? rec.Attr & (faDirectory | faHidden) : rec.Attr;
    entries.push_back(rec.Name + " " + std::to_string(attr) + " " + std::to_string(kindsOnly ? 0 : rec.Size));
  }
  FindClose(rec);
  EXPECT_EQ(rec.Failure, "") << folder;
  return entries;
}

// Every path below Folder, folders marked with a final backslash, walked by
// the kinds the listing gives.
void Walk(const std::string& folder, const std::string& prefix, std::vector<std::string>& paths) {
  TSearchRec rec;
  for (int found = FindFirstKinds(folder + "*", faAnyFile, rec); found == 0; found = FindNext(rec)) {
    if (rec.Name == "." || rec.Name == "..") continue;
    const bool isDir = (rec.Attr & faDirectory) != 0;
    paths.push_back(prefix + rec.Name + (isDir ? "\\" : ""));
    if (isDir) Walk(folder + rec.Name + "\\", prefix + rec.Name + "\\", paths);
  }
  FindClose(rec);
}

void Link(const std::string& at, const std::string& target) {
  std::error_code error;
  std::filesystem::create_symlink(target, ToNativePath(at), error);
  ASSERT_FALSE(error) << at << ": " << error.message();
}

class UnknownKinds : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!IsPosixBackend()) GTEST_SKIP() << "a Windows listing always tells each entry's kind";
    WriteFile(Tree + "a.txt", "alpha");
    WriteFile(Tree + ".hidden", "hid");
    WriteFile(Tree + "sub\\b.txt", "beta");
    WriteFile(Tree + "sub\\deeper\\c.txt", "gamma");
    ASSERT_TRUE(ForceDirectories(Tree + ".hiddendir"));
    ASSERT_TRUE(ForceDirectories(Tree + "empty"));
    WriteFile(Root / "outside\\kept.txt", "kept");
    Link(Tree + "to-sub", "sub");
    Link(Tree + "to-a", "a.txt");
    Link(Tree + "to-outside", ToNativePath(Root / "outside"));
    Link(Tree + "dangling", "missing");
  }

  TempFolder Root;
  std::string Tree = Root / "tree\\";
};

TEST_F(UnknownKinds, ListingsAreTheSameAsWithTheKindsTold) {
  for (bool kindsOnly : {true, false}) {
    SCOPED_TRACE(kindsOnly ? "FindFirstKinds" : "FindFirst");
    const std::vector<std::string> told = Listing(Tree, kindsOnly);
    KindsUnknown unknown;
    EXPECT_EQ(Listing(Tree, kindsOnly), told);
  }
  // The kinds themselves: links count as what they lead to, a dangling one as a file.
  KindsUnknown unknown;
  const std::string dir = std::to_string(faDirectory), file = "0", hiddenDir = std::to_string(faDirectory | faHidden);
  EXPECT_EQ(Listing(Tree, true),
            (std::vector<std::string>{". " + dir + " 0", ".. " + dir + " 0", ".hidden " + std::to_string(faHidden) + " 0",
                                      ".hiddendir " + hiddenDir + " 0", "a.txt " + file + " 0",
                                      "dangling " + file + " 0", "empty " + dir + " 0", "sub " + dir + " 0",
                                      "to-a " + file + " 0", "to-outside " + dir + " 0", "to-sub " + dir + " 0"}));
}

TEST_F(UnknownKinds, WalksAreTheSameAsWithTheKindsTold) {
  std::vector<std::string> told, untold;
  Walk(Tree, "", told);
  {
    KindsUnknown unknown;
    Walk(Tree, "", untold);
  }
  EXPECT_EQ(untold, told);
  EXPECT_EQ(untold, (std::vector<std::string>{".hidden", ".hiddendir\\", "a.txt", "dangling", "empty\\", "sub\\",
                                              "sub\\b.txt", "sub\\deeper\\", "sub\\deeper\\c.txt", "to-a",
                                              "to-outside\\", "to-outside\\kept.txt", "to-sub\\", "to-sub\\b.txt",
                                              "to-sub\\deeper\\", "to-sub\\deeper\\c.txt"}));
}

TEST_F(UnknownKinds, DeletingATreeRemovesItsLinksButNotWhatTheyLeadTo) {
  KindsUnknown unknown;
  EXPECT_TRUE(DeleteDirectory(Tree, false));
  EXPECT_FALSE(DirectoryExists(Tree));
  EXPECT_EQ(ReadFile(Root / "outside\\kept.txt"), "kept");
}

}  // namespace
}  // namespace kiln
