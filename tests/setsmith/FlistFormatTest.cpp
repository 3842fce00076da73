// The file list: the scan of real folders, the .flist text, loading, groups
// and the lookups by path.
#include "FlistFormat.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <system_error>

#include "FileSystem.h"
#include "TestSupport.h"

namespace kiln {
namespace {

using test::ReadFile;
using test::TempFolder;
using test::WriteFile;

// Lines of a .flist file end in CR LF, as Save writes them.
const std::string kCrLf = "\r\n";

// The [Main] section of a .flist file as Save writes it, then the [Files] header.
std::string MainSection(int filesNum, bool addSize = true, bool addCrc = true, bool groups = false,
                        const std::string& usedGroups = "") {
  // The keys come in the order Save writes them, with flags as 1 or 0. An empty line separates
  // [Main] from the [Files] header, and the entries follow straight after it.
  return "[Main]\r\nFormatName=FileList\r\nFormatVersion=2\r\nPathsAreAbsolute=0\r\nAddSize=" +
         std::string(addSize ? "1" : "0") + "\r\nAddCRC32=" + (addCrc ? "1" : "0") +
         "\r\nFilesNum=" + std::to_string(filesNum) + "\r\nUseGroups=" + (groups ? "1" : "0") +
         "\r\nUsedGroups=" + usedGroups + "\r\n\r\n[Files]\r\n";
}

// A list file written from raw lines joined by CR LF.
std::string WriteLines(const TempFolder& folder, const std::string& name,
                       const std::vector<std::string>& lines) {
  // No CR LF follows the last line, which matches Save: the texts expected below end without one.
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) text += (i ? kCrLf : "") + lines[i];
  WriteFile(folder / name, text);
  return folder / name;
}

// "path|kind|size|crc" per valid element, for readable comparisons.
std::vector<std::string> Elements(const TFlistFormat& list) {
  // Only the first FilesNum elements are shown. The kind appears as a number (0 file, 1 folder, 2
  // unknown), and the CRC-32 as eight upper-case hex digits, zero-padded, so 10 shows as 0000000A.
  std::vector<std::string> out;
  for (int32_t i = 0; i < list.FilesNum; ++i) {
    const RFlistFile& e = list.FileList[static_cast<size_t>(i)];
    out.push_back(e.FilePath + "|" + std::to_string(e.FileType) + "|" + std::to_string(e.FileSize) +
                  "|" + IntToHex(e.CRC32, 8));
  }
  return out;
}

// A tree holding A.TXT and a folder Sub with b.dat in it.
void MakeSmallTree(const TempFolder& tree) {
  // 5 and 9 bytes of content. The CRC-32 of "123456789" is the well-known check value CBF43926,
  // which the expectations reuse.
  WriteFile(tree / "A.TXT", "hello");
  WriteFile(tree / "Sub\\b.dat", "123456789");
}

void ScanFromRoot(TFlistFormat& list, const TempFolder& tree, bool recursive = true) {
  // Setting the root to the scanned folder makes the scan store paths relative to it, in the form
  // .\name.
  list.GlobalRoot = tree.Path();
  ASSERT_TRUE(list.AddRealDirectory(tree.Path(), recursive)) << list.ErrorMessage;
}

// ---- The scan and the file text -------------------------------------------------

TEST(FlistScan, ExampleTreeIsSavedAsTheExactText) {
  // The scan lists the root folder itself as .\, then bin, then readme.txt. Size and CRC-32 are 0
  // for both folders.
  TempFolder tree, cache;
  WriteFile(tree / "readme.txt", "123456789");
  ASSERT_TRUE(CreateDir(tree / "bin"));
  TFlistFormat list;
  ScanFromRoot(list, tree);
  ASSERT_TRUE(list.Save(cache / "proj_1_0_0_0.flist"));
  EXPECT_EQ(ReadFile(cache / "proj_1_0_0_0.flist"),
            MainSection(3) +
                "File: .\\; Type: Dir; Size: 0; CRC32: 00000000\r\n"
                "File: .\\bin; Type: Dir; Size: 0; CRC32: 00000000\r\n"
                "File: .\\readme.txt; Type: File; Size: 9; CRC32: CBF43926");
  // A successful Save also marks the list as loaded from the file it wrote.
  EXPECT_TRUE(list.FileLoaded);
  EXPECT_EQ(list.LoadedFileName, cache / "proj_1_0_0_0.flist");
}

// Depth first: Sub's contents follow Sub directly. After a scan, FilesNum equals the vector's
// size.
TEST(FlistScan, ListsDepthFirstInEnumerationOrder) {
  TempFolder tree;
  MakeSmallTree(tree);
  TFlistFormat list;
  ScanFromRoot(list, tree);
  EXPECT_EQ(Elements(list), (std::vector<std::string>{".\\|1|0|00000000", ".\\A.TXT|0|5|3610A686",
                                                      ".\\Sub|1|0|00000000",
                                                      ".\\Sub\\b.dat|0|9|CBF43926"}));
  EXPECT_EQ(list.FilesNum, 4);
  EXPECT_EQ(list.FileList.size(), 4u);
}

// Without recursion Sub is still listed as a folder, but nothing inside it is.
TEST(FlistScan, WithoutRecursionLeavesOutWhatLiesInSubfolders) {
  TempFolder tree;
  MakeSmallTree(tree);
  TFlistFormat list;
  ScanFromRoot(list, tree, false);
  EXPECT_EQ(Elements(list), (std::vector<std::string>{".\\|1|0|00000000", ".\\A.TXT|0|5|3610A686",
                                                      ".\\Sub|1|0|00000000"}));
  EXPECT_EQ(list.FileList.size(), 3u);  // grown as the entries came, without b.dat
}

// Entries whose names start with a dot are left out, together with everything below them. Sub
// stays, but its .git contents do not.
TEST(FlistScan, LeavesOutHiddenEntriesAndWhatHiddenFoldersHold) {
  TempFolder tree;
  WriteFile(tree / "shown.txt", "x");
  WriteFile(tree / ".hidden.txt", "x");
  WriteFile(tree / ".svn\\entries", "x");
  WriteFile(tree / "Sub\\.git\\config", "x");
  TFlistFormat list;
  ScanFromRoot(list, tree);
  EXPECT_EQ(Elements(list), (std::vector<std::string>{".\\|1|0|00000000", ".\\shown.txt|0|1|8CDC1683",
                                                      ".\\Sub|1|0|00000000"}));
}

// With absolute paths each scan appends after what the list already holds rather than replacing
// it, and elements carry full paths.
TEST(FlistScan, AppendsToWhatTheListHolds) {
  TempFolder first, second;
  WriteFile(first / "a.txt", "a");
  WriteFile(second / "b.txt", "b");
  TFlistFormat list;
  list.PathsAreAbsolute = true;
  ASSERT_TRUE(list.AddRealDirectory(first.Path(), true));
  ASSERT_TRUE(list.AddRealDirectory(second.Path(), true));
  // Path() ends in a separator, but folder elements are stored without their final backslash, so
  // it is cut off here.
  const std::string firstDir = first.Path().substr(0, first.Path().size() - 1);
  const std::string secondDir = second.Path().substr(0, second.Path().size() - 1);
  EXPECT_EQ(Elements(list), (std::vector<std::string>{firstDir + "|1|0|00000000",
                                                      first / "a.txt|0|1|E8B7BE43",
                                                      secondDir + "|1|0|00000000",
                                                      second / "b.txt|0|1|71BEEFF9"}));
}

TEST(FlistScan, ResolvesALocalFolderNameAgainstTheRoot) {
  TempFolder tree;
  MakeSmallTree(tree);
  TFlistFormat list;
  list.GlobalRoot = tree.Path();
  ASSERT_TRUE(list.AddRealDirectory(".\\Sub\\", true));
  EXPECT_EQ(Elements(list),
            (std::vector<std::string>{".\\Sub|1|0|00000000", ".\\Sub\\b.dat|0|9|CBF43926"}));
}

// A measure the list does not carry stays 0: the size-only list keeps CRC-32 00000000 and the
// CRC-only list size 0.
TEST(FlistScan, MeasuresOnlyWhatTheListCarries) {
  TempFolder tree;
  WriteFile(tree / "a.txt", "abc");
  TFlistFormat sizesOnly, crcOnly;
  sizesOnly.AddCRC32 = false;
  crcOnly.AddSize = false;
  ScanFromRoot(sizesOnly, tree);
  ScanFromRoot(crcOnly, tree);
  // Index 1, because element 0 is the root folder.
  EXPECT_EQ(Elements(sizesOnly)[1], ".\\a.txt|0|3|00000000");
  EXPECT_EQ(Elements(crcOnly)[1], ".\\a.txt|0|0|352441C2");
}

// Scanning a folder that does not exist still succeeds and lists just the folder itself.
TEST(FlistScan, MissingFolderGivesOnlyItsOwnElement) {
  TempFolder tree;
  TFlistFormat list;
  list.GlobalRoot = tree.Path();
  EXPECT_TRUE(list.AddRealDirectory(tree / "missing", true));
  EXPECT_EQ(Elements(list), (std::vector<std::string>{".\\missing|1|0|00000000"}));
}

// Reports whether a TFileReader can be constructed for the path, counting any std::exception
// thrown as failure.
bool CanOpen(const std::string& path) {
  try {
    TFileReader probe(path, true);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

TEST(FlistScan, UnreadableFileEndsTheScanNamingIt) {
  TempFolder tree;
  WriteFile(tree / "a.txt", "a");
  WriteFile(tree / "locked.bin", "secret");
  WriteFile(tree / "z.txt", "z");
  const std::string locked = tree / "locked.bin";
  // Windows refuses to open a file that another opener holds without sharing;
  // POSIX refuses a file without read permission, unless the user reads everything.
  auto holder = std::make_unique<TFileReader>(locked, true);
  std::error_code ec;
  // If the held reader did not block a second opener, the reader is released and read permission
  // removed instead. ec swallows any error, and the check below decides.
  if (CanOpen(locked)) {
    holder.reset();
    std::filesystem::permissions(ToNativePath(locked), std::filesystem::perms::none, ec);
  }
  if (CanOpen(locked)) GTEST_SKIP() << "this user can open a file held by another opener or without read permission";
  TFlistFormat list;
  list.GlobalRoot = tree.Path();
  // The scan stops at locked.bin and returns false, keeping what it listed before: the root and
  // a.txt, but not z.txt. Size is measured first, so the error names the size.
  EXPECT_FALSE(list.AddRealDirectory(tree.Path(), true));
  EXPECT_EQ(list.ErrorMessage, "Can't calc file size for " + locked);
  EXPECT_EQ(Elements(list), (std::vector<std::string>{".\\|1|0|00000000", ".\\a.txt|0|1|E8B7BE43"}));

  // Without sizes the same file fails its CRC-32.
  TFlistFormat crcOnly;
  crcOnly.GlobalRoot = tree.Path();
  crcOnly.AddSize = false;
  EXPECT_FALSE(crcOnly.AddRealDirectory(tree.Path(), true));
  EXPECT_EQ(crcOnly.ErrorMessage, "Can't calc CRC32 for " + locked);
  // Releasing the file and restoring permissions lets the TempFolder remove it.
  holder.reset();
  std::filesystem::permissions(ToNativePath(locked), std::filesystem::perms::owner_all, ec);
}

TEST(FlistScan, FileOfMoreThanTwoGibibytesKeepsItsExactSize) {
  TempFolder tree, cache;
  // 2^31 + 5 = 2147483653, one past what a signed 32-bit value holds plus four.
  const int64_t size = (int64_t{1} << 31) + 5;  // past the 32-bit range
  WriteFile(tree / "big.bin", "x");
  std::error_code ec;
  // resize_file extends the one-byte file to a sparse file of the full size without writing its
  // data.
  std::filesystem::resize_file(ToNativePath(tree / "big.bin"), static_cast<uintmax_t>(size), ec);
  if (ec) GTEST_SKIP() << "cannot make a sparse file of 2 GiB here: " << ec.message();
  TFlistFormat list;
  list.AddCRC32 = false;  // reading 2 GiB of zeros proves nothing about sizes
  ScanFromRoot(list, tree);
  // The root folder and big.bin.
  ASSERT_EQ(list.FilesNum, 2);
  EXPECT_EQ(list.FileList[1].FileSize, size);
  ASSERT_TRUE(list.Save(cache / "big.flist"));
  // Save writes the whole size in decimal, and Load reads it back into the 64-bit field unchanged.
  EXPECT_NE(ReadFile(cache / "big.flist").find("File: .\\big.bin; Type: File; Size: 2147483653"),
            std::string::npos);
  TFlistFormat loaded;
  ASSERT_TRUE(loaded.Load(cache / "big.flist")) << loaded.ErrorMessage;
  EXPECT_EQ(loaded.FileList[1].FileSize, size);
}

// ---- Loading ------------------------------------------------------------------------

TEST(FlistLoad, SavedScanLoadsWithTheSameElements) {
  // Scan, save and load must give the same elements. A loaded list takes its root from the folder
  // that holds the file, and its flags from [Main].
  TempFolder tree, cache;
  MakeSmallTree(tree);
  TFlistFormat scanned;
  ScanFromRoot(scanned, tree);
  ASSERT_TRUE(scanned.Save(cache / "p.flist"));
  TFlistFormat loaded;
  ASSERT_TRUE(loaded.Load(cache / "p.flist")) << loaded.ErrorMessage;
  EXPECT_EQ(Elements(loaded), Elements(scanned));
  EXPECT_EQ(loaded.FilesNum, 4);
  EXPECT_TRUE(loaded.FileLoaded);
  EXPECT_EQ(loaded.LoadedFileName, cache / "p.flist");
  EXPECT_EQ(loaded.GetGlobalRoot(), cache.Path());
  EXPECT_FALSE(loaded.PathsAreAbsolute);
  EXPECT_TRUE(loaded.AddSize);
  EXPECT_TRUE(loaded.AddCRC32);
}

// Each refusal clears the whole list: elements, FilesNum, the loaded state and the root set
// beforehand. A folder counts as a missing file, FormatName is compared with its case, and a
// version above 2 is refused.
TEST(FlistLoad, RefusedFilesLeaveTheListCleared) {
  TempFolder folder;
  const std::string lowerName = WriteLines(folder, "lower.flist", {"[Main]", "FormatName=filelist", "", "[Files]", "File: .\\a"});
  const std::string newer = WriteLines(folder, "newer.flist", {"[Main]", "FormatName=FileList", "FormatVersion=3", "", "[Files]", "File: .\\a"});
  const std::string missing = folder / "missing.flist";
  struct Case {
    std::string file, error;
  } cases[] = {
      {missing, "File " + missing + " is not exists."},
      {folder.Path(), "File " + folder.Path() + " is not exists."},
      {lowerName, "File " + lowerName + " is not FileList file."},
      {newer, "File " + newer +
                  " has more new version (3) then i know (2). Aborted loading. Try update to a "
                  "new version of this software."},
  };
  const std::string good = WriteLines(folder, "good.flist", {MainSection(1) + "File: .\\a; Type: File; Size: 1; CRC32: 0000000A"});
  for (const Case& c : cases) {
    TFlistFormat list;
    // Loading a good file first puts content in the list, so the clearing is observable.
    ASSERT_TRUE(list.Load(good));
    list.GlobalRoot = "C:\\root";
    EXPECT_FALSE(list.Load(c.file)) << c.file;
    EXPECT_EQ(list.ErrorMessage, c.error);
    EXPECT_EQ(list.FilesNum, 0);
    EXPECT_TRUE(list.FileList.empty());
    EXPECT_FALSE(list.FileLoaded);
    EXPECT_EQ(list.LoadedFileName, "");
    EXPECT_EQ(list.GlobalRoot, "");
  }
}

// In a version 1 file the group keys are ignored and UsedGroups keeps its default of one empty
// name. The Group values are still read into the elements, and Load leaves the file's bytes
// unchanged.
TEST(FlistLoad, VersionOneFileHasNoGroupsAndStaysUntouched) {
  TempFolder folder;
  const std::string file = WriteLines(folder, "v1.flist", {"[Main]", "FormatName=FileList", "FormatVersion=1",
                                           "UseGroups=1", "UsedGroups=base,docs", "", "[Files]",
                                           "File: .\\a; Type: File; Group: base"});
  const std::string before = ReadFile(file);
  TFlistFormat list;
  ASSERT_TRUE(list.Load(file)) << list.ErrorMessage;
  EXPECT_FALSE(list.UseGroups());
  EXPECT_EQ(list.UsedGroups.Strings, std::vector<std::string>{""});
  EXPECT_EQ(list.FileList[0].Group, "base");  // read, though unused without groups
  EXPECT_EQ(ReadFile(file), before);
}

// Without FormatVersion the file reads as version 2: groups are used, and the element without a
// group gets "all".
TEST(FlistLoad, FileWithoutVersionReadsAsTheCurrentOne) {
  TempFolder folder;
  const std::string file = WriteLines(folder, "nov.flist", {"[Main]", "FormatName=FileList", "UseGroups=1", "UsedGroups=base", "",
                                            "[Files]", "File: .\\a; Type: File"});
  TFlistFormat list;
  ASSERT_TRUE(list.Load(file)) << list.ErrorMessage;
  EXPECT_TRUE(list.UseGroups());
  EXPECT_EQ(list.FileList[0].Group, "all");
}

// FilesNum=7 is ignored and the count comes from the four entries. Type is read
// case-insensitively, a missing Type means file, and an unrecognised text means unknown. Extra
// keys are ignored, keys may come in any order, and of two File keys the last wins (.\e).
TEST(FlistLoad, ReadsKindsAndIgnoresTheFilesNumKey) {
  TempFolder folder, out;
  const std::string file = WriteLines(folder, "k.flist", {MainSection(7),
                                          "File: .\\a; Type: DIR",
                                          "File: .\\b",
                                          "File: .\\c; Type: Folder; Extra: 1",
                                          "Type: Dir; File: .\\d; File: .\\e"});
  TFlistFormat list;
  ASSERT_TRUE(list.Load(file)) << list.ErrorMessage;
  EXPECT_EQ(Elements(list), (std::vector<std::string>{".\\a|1|0|00000000", ".\\b|0|0|00000000",
                                                      ".\\c|2|0|00000000", ".\\e|1|0|00000000"}));
  // Save writes the real count, 4, the standard kind names and zero sizes and CRC-32s.
  ASSERT_TRUE(list.Save(out / "k.flist"));
  EXPECT_EQ(ReadFile(out / "k.flist"),
            MainSection(4) +
                "File: .\\a; Type: Dir; Size: 0; CRC32: 00000000\r\n"
                "File: .\\b; Type: File; Size: 0; CRC32: 00000000\r\n"
                "File: .\\c; Type: Unknown; Size: 0; CRC32: 00000000\r\n"
                "File: .\\e; Type: Dir; Size: 0; CRC32: 00000000");
}

// An element without a group gets "all", and "all" is appended to UsedGroups. The unlisted group
// "extra" stays on its element but is not added to UsedGroups.
TEST(FlistLoad, ElementWithoutGroupJoinsTheGroupAll) {
  TempFolder folder, out;
  const std::string file = WriteLines(folder, "g.flist", {MainSection(2, true, true, true, "base,docs"),
                                          "File: .\\a; Type: File; Size: 1; CRC32: 0000000A; Group: docs",
                                          "File: .\\b; Type: File; Size: 2; CRC32: 0000000B; Group: extra",
                                          "File: .\\c; Type: File; Size: 3; CRC32: 0000000C"});
  TFlistFormat list;
  ASSERT_TRUE(list.Load(file)) << list.ErrorMessage;
  EXPECT_EQ(list.FileList[0].Group, "docs");
  EXPECT_EQ(list.FileList[1].Group, "extra");
  EXPECT_EQ(list.FileList[2].Group, "all");
  EXPECT_EQ(list.UsedGroups.Strings, (std::vector<std::string>{"base", "docs", "all"}));
  ASSERT_TRUE(list.Save(out / "g.flist"));
  EXPECT_EQ(ReadFile(out / "g.flist"),
            MainSection(3, true, true, true, "base,docs,all") +
                "File: .\\a; Type: File; Size: 1; CRC32: 0000000A; Group: docs\r\n"
                "File: .\\b; Type: File; Size: 2; CRC32: 0000000B; Group: extra\r\n"
                "File: .\\c; Type: File; Size: 3; CRC32: 0000000C; Group: all");
}

// With both flags off, Size and CRC32 are still read into the element (12 and FF), but Save writes
// neither.
TEST(FlistLoad, ListWithoutSizesAndCrcsSavesWithoutThem) {
  TempFolder folder, out;
  const std::string file = WriteLines(folder, "n.flist", {MainSection(1, false, false), "File: .\\a; Type: File; Size: 12; CRC32: FF"});
  TFlistFormat list;
  ASSERT_TRUE(list.Load(file)) << list.ErrorMessage;
  EXPECT_EQ(Elements(list), std::vector<std::string>{".\\a|0|12|000000FF"});
  ASSERT_TRUE(list.Save(out / "n.flist"));
  EXPECT_EQ(ReadFile(out / "n.flist"), MainSection(1, false, false) + "File: .\\a; Type: File");
}

// Sizes beyond 32 bits and with leading zeros are read exactly. CRC-32 hex may be lower case or
// short, and is shown zero-padded.
TEST(FlistLoad, BigAndLowerCaseValuesRead) {
  TempFolder folder;
  const std::string file = WriteLines(folder, "v.flist", {MainSection(2),
                                          "File: .\\huge.iso; Type: File; Size: 9876543210123; CRC32: cbf43926",
                                          "File: .\\short; Type: File; Size: 0007; CRC32: 1"});
  TFlistFormat list;
  ASSERT_TRUE(list.Load(file)) << list.ErrorMessage;
  EXPECT_EQ(Elements(list), (std::vector<std::string>{".\\huge.iso|0|9876543210123|CBF43926",
                                                      ".\\short|0|7|00000001"}));
}

// Rejected: letters after digits, an empty value, a value past the 64-bit range, a 0x or $ prefix,
// and a CRC-32 of nine digits. The error counts entries from 1 and names the entry's path,
// whatever the key order.
TEST(FlistLoad, DamagedSizeOrCrcFailsNamingFileAndEntry) {
  TempFolder folder;
  struct Case {
    std::string entry, error;
  } cases[] = {
      {"File: .\\x.dll; Type: File; Size: 12a; CRC32: 00000001", " has a bad Size value in entry 2 (.\\x.dll)"},
      {"File: .\\x.dll; Type: File; Size: ; CRC32: 00000001", " has a bad Size value in entry 2 (.\\x.dll)"},
      {"File: .\\x.dll; Type: File; Size: 99999999999999999999", " has a bad Size value in entry 2 (.\\x.dll)"},
      {"File: .\\x.dll; Type: File; Size: 0x10", " has a bad Size value in entry 2 (.\\x.dll)"},
      {"File: .\\x.dll; Type: File; Size: 1; CRC32: 123456789", " has a bad CRC32 value in entry 2 (.\\x.dll)"},
      {"File: .\\x.dll; Type: File; Size: 1; CRC32: $1F", " has a bad CRC32 value in entry 2 (.\\x.dll)"},
      {"CRC32: xyz; File: .\\x.dll", " has a bad CRC32 value in entry 2 (.\\x.dll)"},
  };
  for (const Case& c : cases) {
    // The same file name is rewritten in each case, after the valid first entry.
    const std::string file = WriteLines(folder, "d.flist", {MainSection(2), "File: .\\ok; Type: File; Size: 1; CRC32: 00000001", c.entry});
    TFlistFormat list;
    EXPECT_FALSE(list.Load(file)) << c.entry;
    EXPECT_EQ(list.ErrorMessage, "File " + file + c.error) << c.entry;
    EXPECT_EQ(list.FilesNum, 0);
    EXPECT_FALSE(list.FileLoaded);
  }
}

// Long lists are read a block of lines at a time; blocks end at the first CR LF
// from a megabyte into the section on. Whatever lies at that place, the list
// holds the entries that the whole section gives as one value list.
TEST(FlistLoad, LongListReadInBlocksHoldsTheEntriesOfTheWholeSection) {
  // One block is 2^20 bytes.
  constexpr size_t kBlock = 1 << 20;
  const std::string cases[] = {
      "File: .\\a\r\n\r\n\r\n\r\nFile: .\\b",       // empty lines
      "File: .\\a\r\r\n\r\r\nFile: .\\b\r",          // CRs before the line ends
      "File: .\\a\nb; Type: File\r\nFile: .\\c",     // an LF inside a line
      "File: .\\t   \r\n   \r\n  File: .\\u  ",    // blanks, a line of blanks, an indent
      "File: .\\a\r\n; comment\r\n// another\r\nFile: .\\b",
      "File: .\\s;  \r\nFile: .\\t; ; Size: 3",        // empty elements
  };
  TempFolder folder;
  const std::string file = folder / "long.flist";
  for (const std::string& special : cases) {
    for (size_t shift = 0; shift < special.size(); ++shift) {
      // Where the block's end falls on an ordinary letter, it falls as well on
      // the one before: only the places at and after blanks and line ends.
      if (shift > 0 && special.find_first_of(" \r\n", shift - 1) > shift) continue;
      // One long entry up to the place where the special text puts its byte
      // number Shift on the block's end.
      const std::string body = "File: .\\" + std::string(kBlock - shift - 10, 'p') + "\r\n" + special +
                               "\r\nFile: .\\last; Type: Dir";
      DeleteFile(file);  // a new file each time: nothing to wait for
      WriteFile(file, MainSection(0) + body);
      TFlistFormat list;
      ASSERT_TRUE(list.Load(file)) << list.ErrorMessage;
      // The reference reading: the whole section parsed in one piece, whose count and File values
      // the block-wise load must match.
      AIniValueList whole;
      TAnIniFile::StrToIniValueList(body, whole);
      ASSERT_EQ(list.FilesNum, static_cast<int32_t>(whole.size())) << shift << ": " << special;
      for (size_t i = 0; i < whole.size(); ++i)
        ASSERT_EQ(list.FileList[i].FilePath, TAnIniFile::GetIniValueListValue(whole, static_cast<int32_t>(i), "File"))
            << "entry " << i << ", shift " << shift << ": " << special;
      // The last entry's kind shows that the final line was read whole.
      EXPECT_EQ(list.FileList.back().FileType, FLIST_FILETYPE_DIRECTORY);
    }
  }
}

// ---- Defaults and groups ------------------------------------------------------

TEST(FlistGroups, NewListHasTheDefaults) {
  // A new list holds one empty group name, which is written as an empty text.
  TFlistFormat list;
  EXPECT_EQ(list.ErrorMessage, "none");
  EXPECT_FALSE(list.PathsAreAbsolute);
  EXPECT_TRUE(list.AddSize);
  EXPECT_TRUE(list.AddCRC32);
  EXPECT_FALSE(list.UseGroups());
  EXPECT_FALSE(list.DoConsoleOutput);
  EXPECT_EQ(list.UsedGroups.Strings, std::vector<std::string>{""});
  EXPECT_EQ(list.GenUsedGroups(), "");
}

// Parsing splits at commas and keeps empty names, but a trailing comma adds none. Writing drops a
// leading empty name and keeps one between others.
TEST(FlistGroups, GroupListTextsRoundTrip) {
  struct Case {
    std::string text;
    std::vector<std::string> names;
    std::string written;
  } cases[] = {
      {"", {""}, ""},
      {"a", {"a"}, "a"},
      {"a,b", {"a", "b"}, "a,b"},
      {",a,,b", {"", "a", "", "b"}, "a,,b"},
      {"a,", {"a"}, "a"},
  };
  for (const Case& c : cases) {
    TFlistFormat list;
    list.ParseUsedGroups(c.text);
    EXPECT_EQ(list.UsedGroups.Strings, c.names) << c.text;
    EXPECT_EQ(list.GenUsedGroups(), c.written) << c.text;
  }
}

// A name is appended only if no exact match exists, so "All" joins next to "all". The list starts
// with its empty default name.
TEST(FlistGroups, AddGroupComparesCaseSensitively) {
  TFlistFormat list;
  list.AddGroup("all");
  list.AddGroup("All");
  list.AddGroup("all");
  EXPECT_EQ(list.UsedGroups.Strings, (std::vector<std::string>{"", "all", "All"}));
}

// Kind names match regardless of case but are not trimmed, so "Dir " is unknown, as is the empty
// text. A kind number with no name is written as "Unknown".
TEST(FlistGroups, KindTexts) {
  EXPECT_EQ(TFlistFormat::ParseFileType("fIlE"), FLIST_FILETYPE_FILE);
  EXPECT_EQ(TFlistFormat::ParseFileType("DiR"), FLIST_FILETYPE_DIRECTORY);
  EXPECT_EQ(TFlistFormat::ParseFileType(""), FLIST_FILETYPE_UNKNOWN);
  EXPECT_EQ(TFlistFormat::ParseFileType("Dir "), FLIST_FILETYPE_UNKNOWN);
  EXPECT_EQ(TFlistFormat::ReturnFileTypeStr(7), "Unknown");
}

// ---- Lookups and roots ----------------------------------------------------------

class FlistLookup : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::pair<const char*, uint8_t> elements[] = {
        {".\\", FLIST_FILETYPE_DIRECTORY},   {".\\A.TXT", FLIST_FILETYPE_FILE},
        {".\\Sub", FLIST_FILETYPE_DIRECTORY}, {".\\Sub\\b.dat", FLIST_FILETYPE_FILE},
        {".\\a.txt", FLIST_FILETYPE_FILE},    {".\\odd", FLIST_FILETYPE_UNKNOWN},
        {".\\Docs\\", FLIST_FILETYPE_DIRECTORY}, {".\\beyond", FLIST_FILETYPE_FILE}};
    for (const auto& [path, type] : elements) {
      RFlistFile e;
      e.FilePath = path;
      e.FileType = type;
      List.FileList.push_back(e);
    }
    List.FilesNum = 7;  // the last element is not part of the list
  }
  TFlistFormat List;
};

// File lookups return the first match ignoring letter case, and -1 for folders, unknown kinds,
// elements past FilesNum and a path with a final backslash.
TEST_F(FlistLookup, FindsFilesIgnoringAsciiCaseFirstMatchFirst) {
  EXPECT_TRUE(List.FileExistsHere(".\\a.txt"));
  EXPECT_EQ(List.GetFileNumberHere(".\\a.txt"), 1);
  EXPECT_EQ(List.GetFileNumberHere(".\\SUB\\B.DAT"), 3);
  EXPECT_EQ(List.GetFileNumberHere(".\\Sub"), -1);  // a folder is no file
  EXPECT_EQ(List.GetFileNumberHere(".\\odd"), -1);  // nor is an element of unknown kind
  EXPECT_EQ(List.GetFileNumberHere(".\\beyond"), -1);
  EXPECT_EQ(List.GetFileNumberHere(".\\A.TXT\\"), -1);
}

TEST_F(FlistLookup, FindsFoldersWithOrWithoutFinalBackslash) {
  EXPECT_TRUE(List.DirExistsHere(".\\SUB\\"));
  EXPECT_TRUE(List.DirExistsHere(".\\sub"));
  EXPECT_TRUE(List.DirExistsHere(".\\docs"));
  EXPECT_TRUE(List.DirExistsHere("."));
  EXPECT_FALSE(List.DirExistsHere(".\\A.TXT"));
  EXPECT_FALSE(List.DirExistsHere(".\\odd"));
  EXPECT_FALSE(List.DirExistsHere(".\\Sub\\\\"));  // only one final backslash is ignored
}

// Bytes above 0x7F are compared exactly; only the ASCII letters of .txt fold.
TEST_F(FlistLookup, FoldsOnlyAsciiLetters) {
  List.FileList[1].FilePath = ".\\\xC0\xE9.txt";
  EXPECT_TRUE(List.FileExistsHere(".\\\xC0\xE9.TXT"));
  EXPECT_FALSE(List.FileExistsHere(".\\\xE0\xC9.txt"));
}

// With no elements, every lookup fails, even for the root or an empty path.
TEST(FlistLookupEmpty, EmptyListFindsNothing) {
  TFlistFormat list;
  EXPECT_FALSE(list.FileExistsHere(".\\"));
  EXPECT_FALSE(list.DirExistsHere(".\\"));
  EXPECT_EQ(list.GetFileNumberHere(""), -1);
}

// With no root set and nothing loaded, GetGlobalRoot gives the current folder. After a load it
// gives the list file's folder, and an explicit GlobalRoot takes precedence over both.
TEST(FlistRoot, RootComesFromTheFieldTheFileOrTheCurrentFolder) {
  TempFolder folder;
  const std::string file = WriteLines(folder, "r.flist", {MainSection(1), "File: .\\bin\\a.exe; Type: File"});
  TFlistFormat list;
  EXPECT_EQ(list.GetGlobalRoot(), GetCurrentDir());
  ASSERT_TRUE(list.Load(file));
  EXPECT_EQ(list.GetGlobalRoot(), folder.Path());
  // An element's real name is the root joined with its path minus the leading .\.
  EXPECT_EQ(list.GetRealElementName(0), folder / "bin\\a.exe");
  list.GlobalRoot = "C:\\dist";
  EXPECT_EQ(list.GetGlobalRoot(), "C:\\dist");
  // .. steps are resolved, and an absolute path is returned as it is. An index beyond the list
  // gives an empty name.
  EXPECT_EQ(list.GetRealElementName(".\\bin\\..\\x.dll"), "C:\\dist\\x.dll");
  EXPECT_EQ(list.GetRealElementName("D:\\abs\\x.dll"), "D:\\abs\\x.dll");
  EXPECT_EQ(list.GetRealElementName(5), "");
}

}  // namespace
}  // namespace kiln
