// The comparison of an earlier file list with a current one.
#include <gtest/gtest.h>

#include <random>

#include "ExtraFileUtilsLCL.h"
#include "FileSystem.h"
#include "FlistFormat.h"
#include "TestSupport.h"

namespace kiln {
namespace {

using test::TempFolder;
using test::WriteFile;

// Builds one list element from the four fields the comparison reads; every other member keeps the
// value a default-constructed RFlistFile gives it.
RFlistFile Element(const std::string& path, uint8_t type, int64_t size, uint32_t crc) {
  RFlistFile e;
  e.FilePath = path;
  e.FileType = type;
  e.FileSize = size;
  e.CRC32 = crc;
  return e;
}
// Folders carry size 0 and CRC-32 0, as a scan writes them, so a folder is never told apart from
// another by content.
RFlistFile Dir(const std::string& path) { return Element(path, FLIST_FILETYPE_DIRECTORY, 0, 0); }
// Size 1 and CRC-32 1 by default, so two files made without those arguments compare equal and only
// their presence counts.
RFlistFile File(const std::string& path, int64_t size = 1, uint32_t crc = 1) {
  return Element(path, FLIST_FILETYPE_FILE, size, crc);
}
// Same size and CRC-32 as a default File, so only the kind tells an unknown element from a file.
RFlistFile Unknown(const std::string& path) { return Element(path, FLIST_FILETYPE_UNKNOWN, 1, 1); }

// FilesNum bounds the elements the list treats as valid, so it is set to the vector's size here; a
// test that wants fewer valid elements lowers it afterwards.
void Fill(TFlistFormat& list, const std::vector<RFlistFile>& elements) {
  list.FileList = elements;
  list.FilesNum = static_cast<int32_t>(elements.size());
}

// "path,type,result" per difference, in order.
std::vector<std::string> Describe(const AComparedList& compared) {
  // In the expectations kind 0 is a file or an element of unknown kind and 1 a folder; result 1 is
  // a changed CRC-32, 2 a changed size, 3 added, 4 removed and 7 the plain "changed" of the simple
  // list.
  std::vector<std::string> out;
  for (const RComparedElement& e : compared)
    out.push_back(e.FilePath + "," + std::to_string(e.FileType) + "," + std::to_string(e.CheckResult));
  return out;
}

std::vector<std::string> Compare(const TFlistFormat& earlier, const TFlistFormat& current,
                                 const std::string& dir = ".\\") {
  // Seeded with a stale entry, so an expectation without it also proves that CompareWithFlist
  // clears the output before filling it.
  AComparedList compared = {{"stale", 0, 7}};
  EXPECT_TRUE(earlier.CompareWithFlist(current, dir, compared));
  return Describe(compared);
}

using Diffs = std::vector<std::string>;

// Equal lists give an empty result, which also shows the stale seed was removed.
TEST(FlistCompare, IdenticalListsGiveNothing) {
  TFlistFormat earlier, current;
  Fill(earlier, {Dir(".\\"), Dir(".\\bin"), File(".\\bin\\a.exe", 10, 0xAB)});
  Fill(current, {Dir(".\\"), Dir(".\\bin"), File(".\\bin\\a.exe", 10, 0xAB)});
  EXPECT_EQ(Compare(earlier, current), Diffs{});
}

// Size is tested before CRC-32: .\both changed in both and is reported as 2, while .\same-size
// changed only its CRC-32 and is reported as 1.
TEST(FlistCompare, ChangedContentAndChangedSize) {
  TFlistFormat earlier, current;
  Fill(earlier, {Dir(".\\"), File(".\\same-size", 10, 1), File(".\\new-size", 10, 1), File(".\\both", 10, 1)});
  Fill(current, {Dir(".\\"), File(".\\same-size", 10, 2), File(".\\new-size", 11, 1), File(".\\both", 11, 2)});
  EXPECT_EQ(Compare(earlier, current), (Diffs{".\\same-size,0,1", ".\\new-size,0,2", ".\\both,0,2"}));
  // A fresh list without the stale seed, so the conversion works on CompareWithFlist's own output.
  AComparedList compared;
  earlier.CompareWithFlist(current, ".\\", compared);
  EXPECT_TRUE(earlier.ConvertToSimpleComparedList(compared));
  EXPECT_EQ(Describe(compared), (Diffs{".\\same-size,0,7", ".\\new-size,0,7", ".\\both,0,7"}));
}

// Only results 1 and 2 become 7; added (3), removed (4), result 0 and every kind pass through
// unchanged.
TEST(FlistCompare, ConvertKeepsAddedAndRemoved) {
  TFlistFormat list;
  AComparedList compared = {{"a", 0, 1}, {"b", 0, 2}, {"c", 1, 3}, {"d", 0, 4}, {"e", 0, 0}};
  EXPECT_TRUE(list.ConvertToSimpleComparedList(compared));
  EXPECT_EQ(Describe(compared), (Diffs{"a,0,7", "b,0,7", "c,1,3", "d,0,4", "e,0,0"}));
}

// A size is compared only when both lists carry sizes, and a CRC-32 only when both carry CRC-32s;
// added and removed files are reported whatever the flags say.
TEST(FlistCompare, WhatEachSideCarriesDecidesWhatIsCompared) {
  struct Case {
    bool earlierSize, earlierCrc, currentSize, currentCrc;
    Diffs expected;
  } cases[] = {
      {true, true, true, true, {".\\size,0,2", ".\\crc,0,1", ".\\gone,0,4", ".\\new,0,3"}},
      // by CRC-32 alone: the size change goes unseen
      {false, true, true, true, {".\\crc,0,1", ".\\gone,0,4", ".\\new,0,3"}},
      // by size alone
      {true, true, true, false, {".\\size,0,2", ".\\gone,0,4", ".\\new,0,3"}},
      // by presence alone
      {false, false, true, true, {".\\gone,0,4", ".\\new,0,3"}},
      {true, false, false, true, {".\\gone,0,4", ".\\new,0,3"}},
  };
  for (const Case& c : cases) {
    TFlistFormat earlier, current;
    // .\size differs only in size and .\crc only in CRC-32, while .\gone and .\new exist on one
    // side only.
    Fill(earlier, {File(".\\size", 10, 5), File(".\\crc", 10, 5), File(".\\gone")});
    Fill(current, {File(".\\size", 11, 5), File(".\\crc", 10, 6), File(".\\new")});
    earlier.AddSize = c.earlierSize;
    earlier.AddCRC32 = c.earlierCrc;
    current.AddSize = c.currentSize;
    current.AddCRC32 = c.currentCrc;
    // The four flags are streamed so that a failure names its case.
    EXPECT_EQ(Compare(earlier, current), c.expected)
        << c.earlierSize << c.earlierCrc << c.currentSize << c.currentCrc;
  }
}

// Removals come first in the earlier list's order, then additions in the current list's order,
// with no sorting: .\z-gone precedes .\a-gone and p2.dll precedes p1.dll. A removed or added
// folder's contents are reported one element at a time.
TEST(FlistCompare, RemovedThenAddedEachInItsListsOrder) {
  TFlistFormat earlier, current;
  Fill(earlier, {Dir(".\\"), File(".\\z-gone"), Dir(".\\old"), File(".\\old\\x"), File(".\\a-gone")});
  Fill(current, {Dir(".\\"), Dir(".\\plugins"), File(".\\plugins\\p2.dll"), File(".\\plugins\\p1.dll"),
                 File(".\\b-new")});
  EXPECT_EQ(Compare(earlier, current),
            (Diffs{".\\z-gone,0,4", ".\\old,1,4", ".\\old\\x,0,4", ".\\a-gone,0,4", ".\\plugins,1,3",
                   ".\\plugins\\p2.dll,0,3", ".\\plugins\\p1.dll,0,3", ".\\b-new,0,3"}));
}

// Renamed in case only: the same file, compared by content; a changed one is
// named as the current list names it, an unchanged one not reported.
TEST(FlistCompare, CaseOnlyRenameIsTheSameFileReportedInTheCurrentSpelling) {
  TFlistFormat earlier, current;
  Fill(earlier, {Dir(".\\Bin"), File(".\\Bin\\Tool.EXE", 10, 1), File(".\\readme.txt", 5, 1),
                 File(".\\Guide.md", 5, 1)});
  Fill(current, {Dir(".\\BIN\\"), File(".\\bin\\tool.exe", 10, 2), File(".\\README.TXT", 5, 1),
                 File(".\\GUIDE.md", 6, 1)});
  // tool.exe changed its CRC-32 and GUIDE.md its size, and both are named as spelled in the
  // current list; README.TXT is unchanged and does not appear.
  EXPECT_EQ(Compare(earlier, current), (Diffs{".\\bin\\tool.exe,0,1", ".\\GUIDE.md,0,2"}));
}

// Two earlier files that differ only in case are one changed file.
TEST(FlistCompare, ChangedFileIsReportedOnce) {
  // Both earlier spellings find the same current file; once it is reported, the second lookup of
  // that file is skipped.
  TFlistFormat earlier, current;
  Fill(earlier, {File(".\\a", 1, 1), File(".\\A", 1, 1)});
  Fill(current, {File(".\\a", 1, 2)});
  EXPECT_EQ(Compare(earlier, current), Diffs{".\\a,0,1"});
}

// A path whose kind changed is removed in its earlier kind and added in its
// current one, whatever the kinds and the letter case.
TEST(FlistCompare, ChangedKindIsRemovedThenAdded) {
  // .\data goes from file to folder and .\logs from folder to file .\LOGS. Each is reported as
  // removed under its old kind and added under its new one, with every removal listed before any
  // addition.
  TFlistFormat earlier, current;
  Fill(earlier, {Dir(".\\"), File(".\\data"), Dir(".\\logs"), File(".\\logs\\1.log")});
  Fill(current, {Dir(".\\"), Dir(".\\data"), File(".\\data\\a.bin"), File(".\\LOGS")});
  EXPECT_EQ(Compare(earlier, current), (Diffs{".\\data,0,4", ".\\logs,1,4", ".\\logs\\1.log,0,4", ".\\data,1,3",
                                              ".\\data\\a.bin,0,3", ".\\LOGS,0,3"}));
}

TEST(FlistCompare, UnknownKindsAreSoughtAmongFiles) {
  TFlistFormat earlier, current;
  Fill(earlier, {Unknown(".\\u1"), File(".\\u2"), Unknown(".\\u3")});
  Fill(current, {File(".\\u1"), Unknown(".\\u2"), Unknown(".\\u4")});
  // Each side seeks the other's elements among its own files only: the earlier
  // .\u1 finds the current file, but that file finds no file .\u1 in the earlier list.
  EXPECT_EQ(Compare(earlier, current), (Diffs{".\\u2,0,4", ".\\u3,0,4", ".\\u1,0,3", ".\\u4,0,3"}));
}

// After .\new is reported as added, .\NEW and the second .\new are skipped. The folder .\GONE is
// still added because its kind differs from the removed file .\gone, and .\Gone is skipped as the
// same folder.
TEST(FlistCompare, APathIsReportedAtMostOnce) {
  TFlistFormat earlier, current;
  Fill(earlier, {File(".\\gone")});
  Fill(current, {File(".\\new"), File(".\\NEW"), Dir(".\\GONE"), Dir(".\\Gone"), File(".\\new")});
  EXPECT_EQ(Compare(earlier, current), (Diffs{".\\gone,0,4", ".\\new,0,3", ".\\GONE,1,3"}));
}

// The case-insensitive lookup returns the first match, .\A with size 2. The change is therefore
// reported under that spelling, even though the exact spelling .\a, equal in size and CRC-32,
// comes later.
TEST(FlistCompare, FirstMatchingFileIsTheOneCompared) {
  TFlistFormat earlier, current;
  Fill(earlier, {File(".\\a", 1, 1)});
  Fill(current, {File(".\\A", 2, 1), File(".\\a", 1, 1)});
  EXPECT_EQ(Compare(earlier, current), Diffs{".\\A,0,2"});
}

// .\top, .\subx and .\subz lie outside .\sub; sharing the prefix is not enough. The folder itself,
// spelled .\sub and .\SUB, matches across case and is not reported.
TEST(FlistCompare, OnlyElementsAtOrBelowTheFolderTakePart) {
  TFlistFormat earlier, current;
  Fill(earlier, {Dir(".\\"), File(".\\top"), Dir(".\\sub"), File(".\\sub\\x", 1, 1), File(".\\subx")});
  Fill(current, {Dir(".\\"), Dir(".\\SUB"), File(".\\sub\\x", 1, 2), File(".\\sub\\y"), File(".\\subz")});
  EXPECT_EQ(Compare(earlier, current, ".\\sub"), (Diffs{".\\sub\\x,0,1", ".\\sub\\y,0,3"}));
}

// With FilesNum at 1 on both sides, the second elements lie outside both lists: they are neither
// sought nor reported.
TEST(FlistCompare, OnlyValidElementsTakePart) {
  TFlistFormat earlier, current;
  Fill(earlier, {File(".\\a"), File(".\\beyond-earlier")});
  Fill(current, {File(".\\a"), File(".\\beyond-current")});
  earlier.FilesNum = 1;
  current.FilesNum = 1;
  EXPECT_EQ(Compare(earlier, current), Diffs{});
}

TEST(FlistCompare, EmptySideReportsEverythingOfTheOther) {
  TFlistFormat empty, full;
  Fill(full, {Dir(".\\"), File(".\\a")});
  EXPECT_EQ(Compare(empty, full), (Diffs{".\\,1,3", ".\\a,0,3"}));
  EXPECT_EQ(Compare(full, empty), (Diffs{".\\,1,4", ".\\a,0,4"}));
}

// Both "version one" and "version two" are 11 bytes, so App.exe differs only in CRC-32, while
// data.bin grows from 3 to 4 bytes. Docs and docs hold the same readme and are not reported. The
// scan lists a.dll before b.dll even though b.dll was written first.
TEST(FlistCompare, ScannedVersionsOfADistribution) {
  TempFolder v1, v2;
  WriteFile(v1 / "app.exe", "version one");
  WriteFile(v1 / "data.bin", "abc");
  WriteFile(v1 / "old.dll", "x");
  WriteFile(v1 / "Docs\\readme.txt", "same");
  WriteFile(v2 / "App.exe", "version two");  // same size, new content, renamed in case
  WriteFile(v2 / "data.bin", "abcd");
  WriteFile(v2 / "docs\\README.TXT", "same");
  WriteFile(v2 / "Plugins\\b.dll", "b");
  WriteFile(v2 / "Plugins\\a.dll", "a");
  TFlistFormat earlier, current;
  // With the root set to the scanned folder, both scans store paths starting with .\, so the two
  // trees compare path by path.
  earlier.GlobalRoot = v1.Path();
  current.GlobalRoot = v2.Path();
  ASSERT_TRUE(earlier.AddRealDirectory(v1.Path(), true));
  ASSERT_TRUE(current.AddRealDirectory(v2.Path(), true));
  EXPECT_EQ(Compare(earlier, current), (Diffs{".\\App.exe,0,1", ".\\data.bin,0,2", ".\\old.dll,0,4",
                                              ".\\Plugins,1,3", ".\\Plugins\\a.dll,0,3",
                                              ".\\Plugins\\b.dll,0,3"}));
}

// The comparison as a walk over both lists with the lookups, element by element;
// the indexed comparison must agree with it on every list.
Diffs WalkingComparison(const TFlistFormat& earlier, const TFlistFormat& current, const std::string& dir) {
  Diffs out;
  std::vector<std::string> reported;  // the kind reported and the path
  // The key is the kind digit followed by the upper-cased path, so reports ignore case but keep a
  // file and a folder of the same path apart.
  auto kindAndPath = [](int type, const std::string& path) { return std::to_string(type) + UpperCase(path); };
  auto isReported = [&](int type, const std::string& path) {
    return std::find(reported.begin(), reported.end(), kindAndPath(type, path)) != reported.end();
  };
  auto report = [&](const std::string& path, int type, int result) {
    out.push_back(path + "," + std::to_string(type) + "," + std::to_string(result));
    reported.push_back(kindAndPath(type, path));
  };
  // First pass over the earlier list: removed folders, removed files and changed files.
  for (int32_t i = 0; i < earlier.FilesNum; ++i) {
    const RFlistFile& e = earlier.FileList[static_cast<size_t>(i)];
    if (!IsDirsChild(dir, e.FilePath)) continue;
    if (e.FileType == FLIST_FILETYPE_DIRECTORY) {
      // Folders are checked only for presence, never by size or CRC-32.
      if (!current.DirExistsHere(e.FilePath)) report(e.FilePath, 1, 4);
      continue;
    }
    // Files and elements of unknown kind alike are sought among the current list's files.
    int32_t n = current.GetFileNumberHere(e.FilePath);
    if (n < 0) {
      report(e.FilePath, 0, 4);
      continue;
    }
    const RFlistFile& match = current.FileList[static_cast<size_t>(n)];
    // A current file that is already reported, reached through an earlier duplicate in another
    // case, is skipped. Size is checked before CRC-32, so a file changed in both gives 2.
    if (isReported(0, match.FilePath))
      continue;
    else if (e.FileSize != match.FileSize)
      report(match.FilePath, 0, 2);
    else if (e.CRC32 != match.CRC32)
      report(match.FilePath, 0, 1);
  }
  // Second pass over the current list: additions. A path already reported under the same kind is
  // skipped, whether it was removed, changed or is a duplicate.
  for (int32_t i = 0; i < current.FilesNum; ++i) {
    const RFlistFile& f = current.FileList[static_cast<size_t>(i)];
    if (!IsDirsChild(dir, f.FilePath)) continue;
    const int kind = f.FileType == FLIST_FILETYPE_DIRECTORY ? 1 : 0;
    if (isReported(kind, f.FilePath)) continue;
    if (f.FileType == FLIST_FILETYPE_DIRECTORY) {
      if (!earlier.DirExistsHere(f.FilePath)) report(f.FilePath, 1, 3);
    } else if (!earlier.FileExistsHere(f.FilePath)) {
      report(f.FilePath, 0, 3);
    }
  }
  return out;
}

TEST(FlistCompare, AgreesWithTheElementWalkOnRandomLists) {
  // Short and long paths, spellings that differ in case or by a final
  // backslash, and bytes above 0x7F that differ like letters but are none;
  // below the root, outside it, and below the folders compared.
  const std::vector<std::string> names = {
      "a", "A", "b\\c", "B\\C", "b\\c\\", "Program Files\\Tool\\bin",
      "PROGRAM FILES\\tool\\BIN\\", "program files\\tool\\bin\\x.dll", "Lib\\\xE0" "ccent.txt",
      "LIB\\\xC0" "CCENT.TXT", "lib\\\xE0" "ccent.txt"};
  const std::vector<std::string> prefixes = {".\\", ".\\", ".\\", ".\\B\\", "", "..\\", "\\"};
  const std::vector<std::string> folders = {".\\", ".\\", ".\\b", ".\\B\\", ".\\b\\c", "", ".",
                                            "..\\", ".\\program files\\", ".\\A"};
  // A fixed seed makes a failing round reproducible from the round number alone.
  std::mt19937 random(20240521);
  for (int round = 0; round < 1000; ++round) {
    TFlistFormat earlier, current;
    for (TFlistFormat* list : {&earlier, &current}) {
      std::vector<RFlistFile> elements;
      // From 0 to 11 elements per side, so empty lists occur too.
      const int count = static_cast<int>(random() % 12);
      for (int i = 0; i < count; ++i) {
        RFlistFile e;
        e.FilePath = prefixes[random() % prefixes.size()] + names[random() % names.size()];
        // Values 0 to 2 cover the file, folder and unknown kinds.
        e.FileType = static_cast<uint8_t>(random() % 3);
        // Sizes and CRC-32s are 0 or 1 only, so equal and changed content are both common.
        e.FileSize = random() % 2;
        e.CRC32 = random() % 2;
        elements.push_back(e);
      }
      Fill(*list, elements);
    }
    const std::string& dir = folders[random() % folders.size()];
    EXPECT_EQ(Compare(earlier, current, dir), WalkingComparison(earlier, current, dir))
        << "round " << round << ", folder " << dir;
  }
}

}  // namespace
}  // namespace kiln
