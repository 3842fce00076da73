// The lean paths of the file system: a search for names and kinds only, a copy
// into a file that does not exist yet, and a delete that takes each entry's
// kind from the listing. Each must give what the full path gives.
#include <gtest/gtest.h>

#include <filesystem>
#include <system_error>

#include "Environment.h"
#include "FileSystem.h"
#include "TestSupport.h"

namespace kiln {
namespace {

using test::ReadFile;
using test::TempFolder;
using test::WriteFile;

struct TKindOf {
  std::string Name;
  int32_t Kind;  // the directory and hidden bits
  bool operator==(const TKindOf&) const = default;
};

template <class TStart>
std::vector<TKindOf> List(TStart start, const std::string& pathAndMask, int32_t attr) {
  std::vector<TKindOf> found;
  TSearchRec rec;
  if (start(pathAndMask, attr, rec) == 0) {
    do found.push_back({rec.Name, rec.Attr & (faDirectory | faHidden)});
    while (FindNext(rec) == 0);
    FindClose(rec);
  }
  return found;
}

std::string Native(const std::string& path) { return ToNativePath(path); }

// Links (POSIX only: Windows asks for a privilege to make them) and a named
// pipe, whose kinds a listing gives as a link or as neither a file nor a folder.
bool MakeLinksAndPipe(const TempFolder& dir) {
  if (!IsPosixBackend()) return false;
  std::error_code error;
  std::filesystem::create_symlink("a.txt", Native(dir / "link-to-file"), error);
  std::filesystem::create_directory_symlink("sub", Native(dir / "link-to-folder"), error);
  std::filesystem::create_symlink("nowhere", Native(dir / "dangling"), error);
  const TCapturedRun run = test::RunProgram(FromNativePath("/usr/bin/mkfifo"), {Native(dir / "pipe")}, dir.Path());
  return !error && run.Started && run.ExitStatus == 0;
}

TEST(SearchKindsTest, NamesAndKindsAsTheFullSearchGivesThem) {
  TempFolder dir;
  WriteFile(dir / "a.txt", "a");
  WriteFile(dir / "B.txt", "bb");
  WriteFile(dir / "ro.txt", "r");
  ASSERT_EQ(FileSetAttr(dir / "ro.txt", faReadOnly), 0);
  WriteFile(dir / ".hidden", "h");
  FileSetAttr(dir / ".hidden", faHidden);
  WriteFile(dir / "sub\\inner.txt", "i");
  ASSERT_TRUE(ForceDirectories(dir / ".hd"));
  FileSetAttr(dir / ".hd", faHidden);
  const bool special = MakeLinksAndPipe(dir);
  for (const int32_t attr : {faAnyFile, faDirectory, 0, faAnyFile & ~faDirectory, faHidden}) {
    for (const std::string mask : {"*", "*.txt", "link*"}) {
      const std::vector<TKindOf> full = List(FindFirst, dir / mask, attr);
      EXPECT_EQ(List(FindFirstKinds, dir / mask, attr), full) << "attr " << attr << ", mask " << mask;
      if (mask == "*" && attr == faAnyFile) {
        EXPECT_EQ(full.size(), special ? 12u : 8u);
      }
    }
  }
  if (special) {
    // A link counts as what it leads to; a dangling one and a pipe as files.
    const std::vector<TKindOf> kinds = List(FindFirstKinds, dir / "*", faDirectory);
    const std::vector<TKindOf> expected = {{".", faDirectory},      {"..", faDirectory},        {"a.txt", 0},
                                           {"B.txt", 0},            {"dangling", 0},            {"link-to-file", 0},
                                           {"link-to-folder", faDirectory}, {"pipe", 0}, {"ro.txt", 0},
                                           {"sub", faDirectory}};
    EXPECT_EQ(kinds, expected);
  }
  FileSetAttr(dir / "ro.txt", 0);
}

TEST(CopyFileToNewTest, CopiesOnlyWhereNothingIsThere) {
  TempFolder dir;
  const std::string big(3 * 1024 * 1024 + 17, 'x');  // more than one round of copying
  WriteFile(dir / "src.bin", std::string("\0\1\2", 3));
  WriteFile(dir / "big.bin", big);
  WriteFile(dir / "empty.bin", "");
  WriteFile(dir / "taken.bin", "kept");
  ASSERT_TRUE(ForceDirectories(dir / "folder"));
  struct TCase {
    std::string Source, Dest;
    bool Copied, Exists;
    std::string Content;  // the target's afterwards; "-" for no target
  };
  const std::vector<TCase> cases = {
      {"src.bin", "new.bin", true, false, std::string("\0\1\2", 3)},
      {"big.bin", "big-copy.bin", true, false, big},
      {"empty.bin", "empty-copy.bin", true, false, ""},
      {"src.bin", "taken.bin", false, true, "kept"},
      {"src.bin", "folder", false, true, "-"},
      {"missing.bin", "from-missing.bin", false, false, "-"},
      {"folder", "from-folder.bin", false, false, "-"},
      {"src.bin", "no\\such\\dst.bin", false, false, "-"},
  };
  for (const TCase& c : cases) {
    bool exists = !c.Exists;
    EXPECT_EQ(CopyFileToNew(dir / c.Source, dir / c.Dest, exists), c.Copied) << c.Source << " to " << c.Dest;
    EXPECT_EQ(exists, c.Exists) << c.Dest;
    if (c.Content == "-")
      EXPECT_FALSE(FileExists(dir / c.Dest)) << c.Dest;
    else
      EXPECT_EQ(ReadFile(dir / c.Dest), c.Content) << c.Dest;
  }
}

TEST(CopyFileToNewTest, KeepsTheProgramBitsAndNeverFollowsALink) {
  if (!IsPosixBackend()) GTEST_SKIP() << "permission bits and links are the POSIX backend's";
  TempFolder dir;
  WriteFile(dir / "tool", "#!/bin/sh\n");
  WriteFile(dir / "data", "d");
  WriteFile(dir / "elsewhere", "outside");
  namespace fs = std::filesystem;
  fs::permissions(Native(dir / "tool"), fs::perms::owner_exec | fs::perms::group_exec, fs::perm_options::add);
  bool exists = true;
  ASSERT_TRUE(CopyFileToNew(dir / "tool", dir / "tool-copy", exists));
  ASSERT_TRUE(CopyFileToNew(dir / "data", dir / "data-copy", exists));
  EXPECT_EQ(fs::status(Native(dir / "tool-copy")).permissions() & fs::perms::owner_exec, fs::perms::owner_exec);
  EXPECT_EQ(fs::status(Native(dir / "data-copy")).permissions() & fs::perms::owner_exec, fs::perms::none);
  // A link at the target, even one that leads nowhere, is an entry of that name.
  fs::create_symlink("elsewhere", Native(dir / "link"));
  fs::create_symlink("nowhere", Native(dir / "dangling"));
  EXPECT_FALSE(CopyFileToNew(dir / "data", dir / "link", exists));
  EXPECT_TRUE(exists);
  EXPECT_FALSE(CopyFileToNew(dir / "data", dir / "dangling", exists));
  EXPECT_TRUE(exists);
  EXPECT_EQ(ReadFile(dir / "elsewhere"), "outside");
  EXPECT_FALSE(fs::exists(Native(dir / "nowhere")));
}

TEST(DeleteByListedKindsTest, LinksGoTheirTargetsStayReadOnlyFilesStay) {
  if (!IsPosixBackend()) GTEST_SKIP() << "links are the POSIX backend's (Windows asks for a privilege)";
  TempFolder dir;
  WriteFile(dir / "outside\\keep.txt", "k");
  WriteFile(dir / "t\\a.txt", "a");
  WriteFile(dir / "t\\s\\b.txt", "b");
  namespace fs = std::filesystem;
  fs::create_directory_symlink(Native(dir / "outside"), Native(dir / "t\\s\\to-folder"));
  fs::create_symlink(Native(dir / "outside\\keep.txt"), Native(dir / "t\\to-file"));
  fs::create_symlink("nowhere", Native(dir / "t\\dangling"));
  const TCapturedRun pipe = test::RunProgram(FromNativePath("/usr/bin/mkfifo"), {Native(dir / "t\\s\\pipe")}, dir.Path());
  ASSERT_TRUE(pipe.Started && pipe.ExitStatus == 0);
  EXPECT_TRUE(DeleteDirectory(dir / "t", false));
  EXPECT_FALSE(fs::exists(fs::symlink_status(Native(dir / "t"))));
  EXPECT_EQ(ReadFile(dir / "outside\\keep.txt"), "k");

  // A read-only file is left, with the folders that hold it; the rest goes.
  WriteFile(dir / "r\\x\\ro.txt", "r");
  WriteFile(dir / "r\\x\\w.txt", "w");
  WriteFile(dir / "r\\y.txt", "y");
  ASSERT_EQ(FileSetAttr(dir / "r\\x\\ro.txt", faReadOnly), 0);
  EXPECT_FALSE(DeleteDirectory(dir / "r", false));
  EXPECT_TRUE(FileExists(dir / "r\\x\\ro.txt"));
  EXPECT_FALSE(FileExists(dir / "r\\x\\w.txt"));
  EXPECT_FALSE(FileExists(dir / "r\\y.txt"));
  FileSetAttr(dir / "r\\x\\ro.txt", 0);
  EXPECT_TRUE(DeleteDirectory(dir / "r", false));
}

}  // namespace
}  // namespace kiln
