// Names beyond the ANSI code page: a folder lists every name that the code page
// holds exactly, each under its own bytes (café beside cafe, not cafe twice),
// and a name it cannot hold stops the search with a reason instead of standing
// there as a look-alike or "??". The test runs under the code page of its
// locale (1252 by default, 1251 in the run under ru_RU.UTF-8).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "Environment.h"
#include "FileSystem.h"
#include "PlatformErrors.h"
#include "Registry.h"
#include "NameFixtures.h"
#include "RtlStrings.h"
#include "TestSupport.h"

namespace kiln {
namespace {

using test::ReadFile;
using test::TempFolder;

// The names of a folder's entries, or the search's failure.
struct TListing {
  std::vector<std::string> Names;
  std::string Failure;
};

TListing List(const std::string& pathAndMask) {
  TListing listing;
  TSearchRec rec;
  if (FindFirst(pathAndMask, faAnyFile, rec) == 0) {
    do
      if (rec.Name != "." && rec.Name != "..") listing.Names.push_back(rec.Name);
    while (FindNext(rec) == 0);
    FindClose(rec);
  }
  listing.Failure = rec.Failure;
  return listing;
}

TEST(WideNames, EveryNameIsListedUnderItsOwnBytesOrStopsTheSearch) {
  // Each name beside cafe.txt in a folder of its own: é is in code page 1252,
  // not in 1251; Ё the other way round; 日本 in neither. A name the code page
  // lacks is shown in the failure with <U+XXXX> for those characters.
  struct TName {
    std::string Utf8;
    std::string Shown;
  };
  const std::vector<TName> names = {{"caf\xC3\xA9.txt", "caf<U+00E9>.txt"},
                                    {"\xD0\x81lka.txt", "<U+0401>lka.txt"},
                                    {"\xE6\x97\xA5\xE6\x9C\xAC.txt", "<U+65E5><U+672C>.txt"}};
  TempFolder root;
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string& utf8 = names[i].Utf8;
    SCOPED_TRACE(utf8 + " under " + GetDefaultTextEncoding());
    const std::string folder = root / ("f" + IntToStr(static_cast<int32_t>(i)) + "\\");
    test::WriteUtf8Named(folder, "cafe.txt", "plain");
    test::WriteUtf8Named(folder, utf8, "accented " + utf8);
    std::string name;
    if (test::SuiteName(utf8, name)) {
      TListing listing = List(folder + "*");
      EXPECT_EQ(listing.Failure, "");
      std::vector<std::string> expected = {"cafe.txt", name};
      std::sort(expected.begin(), expected.end(),
                [](const std::string& a, const std::string& b) { return NtfsOrderLess(a, b); });
      EXPECT_EQ(listing.Names, expected);
      // The name opens, copies, renames and deletes the file it lists, not a look-alike.
      EXPECT_EQ(ReadFile(folder + name), "accented " + utf8);
      EXPECT_EQ(ReadFile(folder + "cafe.txt"), "plain");
      ASSERT_TRUE(CopyFile(folder + name, folder + "copy.txt"));
      EXPECT_EQ(ReadFile(folder + "copy.txt"), "accented " + utf8);
      ASSERT_TRUE(RenameFile(folder + "copy.txt", folder + "x" + name));
      EXPECT_EQ(ReadFile(folder + "x" + name), "accented " + utf8);
      EXPECT_TRUE(DeleteFile(folder + name));
      EXPECT_EQ(List(folder + "*").Names, (std::vector<std::string>{"cafe.txt", "x" + name}));
    } else {
      TSearchRec rec;
      EXPECT_NE(FindFirst(folder + "*", faAnyFile, rec), 0);
      EXPECT_NE(rec.Failure.find(folder), std::string::npos) << rec.Failure;
      EXPECT_NE(rec.Failure.find(names[i].Shown), std::string::npos) << rec.Failure;
      EXPECT_EQ(rec.Failure.find('?'), std::string::npos) << rec.Failure;
      // A search that the name does not match is not stopped by it.
      TListing plain = List(folder + "cafe.*");
      EXPECT_EQ(plain.Failure, "");
      EXPECT_EQ(plain.Names, std::vector<std::string>{"cafe.txt"});
    }
  }
}

TEST(WideNames, ACodePageWithoutAccentsDoesNotMergeCafeAndCafeAccented) {
  // Under code page 1251 the system's best fit would list café as cafe: the
  // folder then held cafe.txt twice and café.txt never.
  TempFolder root;
  test::WriteUtf8Named(root.Path(), "cafe.txt", "plain");
  test::WriteUtf8Named(root.Path(), "caf\xC3\xA9.txt", "accent");
  TListing listing = List(root / "*");
  std::string accented;
  if (test::SuiteName("caf\xC3\xA9.txt", accented)) {
    EXPECT_EQ(listing.Failure, "");
    ASSERT_EQ(listing.Names.size(), 2u);
    EXPECT_NE(listing.Names[0], listing.Names[1]);
  } else {
    EXPECT_TRUE(listing.Names.empty());
    EXPECT_NE(listing.Failure.find("caf<U+00E9>.txt"), std::string::npos) << listing.Failure;
  }
}

// Names that differ only in the case of letters beyond ASCII are one name to
// the searches, as to Windows' file system: Проект and проект under code page
// 1251, CAFÉ and café under 1252; a letter and its unaccented or foreign
// look-alike are not. POSIX takes the code page from KILNWORKS_ANSI_CODEPAGE;
// Windows runs only the rows of its own code page.
TEST(WideNames, LettersOfTheCodePageCompareIgnoringCaseAsTheFileSystemDoes) {
  struct TRow {
    std::string CodePage;
    std::string Name, Other;
    bool Same;
  };
  const std::vector<TRow> rows = {
      {"cp1251", "\xCF\xF0\xEE\xE5\xEA\xF2", "\xEF\xF0\xEE\xE5\xEA\xF2", true},  // Проект, проект
      {"cp1251", "\xA8lka", "\xB8LKA", true},                                          // Ёlka, ёLKA
      {"cp1251", "\xB2", "I", false},                                                   // Ukrainian І, Latin I
      {"cp1251", "\xC0", "A", false},                                                   // Cyrillic А, Latin A
      {"cp1252", "CAF\xC9", "caf\xE9", true},                                          // CAFÉ, café
      {"cp1252", "\x8A\x9F", "\x9A\xFF", true},                                      // ŠŸ, šÿ
      {"cp1252", "caf\xE9", "cafe", false},
      {"cp1252", "readme", "README", true},
  };
  int checked = 0;
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.CodePage + ": " + row.Name + " / " + row.Other);
    test::ScopedAnsiCodePage codePage(row.CodePage);
    if (!codePage.Usable()) continue;
    ++checked;
    EXPECT_EQ(SameFileNameIgnoringCase(row.Name, row.Other), row.Same);
    EXPECT_EQ(MatchesFileMask(row.Name + "_1_0_0_0.flist", row.Other + "_*.flist"), row.Same);

    // A search finds the file under the other name's mask.
    TempFolder root;
    test::WriteFile(root / (row.Name + "_1_0_0_0.flist"), "x");
    TListing listing = List(root / (row.Other + "_*.flist"));
    EXPECT_EQ(listing.Failure, "");
    EXPECT_EQ(listing.Names, row.Same ? std::vector<std::string>{row.Name + "_1_0_0_0.flist"}
                                      : std::vector<std::string>{});
  }
  if (checked == 0) GTEST_SKIP() << "no row is of this system's code page " << GetDefaultTextEncoding();
}

TEST(WideNames, MissingFolderListsEmptyWithoutFailure) {
  TempFolder root;
  test::WriteUtf8Named(root.Path(), "file.txt", "x");
  for (const std::string& path : {root / "missing\\*", root / "missing\\deeper\\*", root / "file.txt\\*"}) {
    TSearchRec rec;
    EXPECT_NE(FindFirst(path, faAnyFile, rec), 0) << path;
    EXPECT_EQ(rec.Failure, "") << path;
  }
}

TEST(WideNames, DeletingAFolderRemovesNamesTheCodePageCannotHold) {
  TempFolder root;
  const std::string folder = root / "tree\\";
  test::WriteUtf8Named(folder, "\xE6\x97\xA5\xE6\x9C\xAC.txt", "x");
  test::WriteUtf8Named(folder + "sub\\", "caf\xC3\xA9.txt", "y");
  EXPECT_TRUE(DeleteDirectory(folder, false));
  EXPECT_FALSE(DirectoryExists(folder));
}

TEST(WideNames, ACurrentFolderTheCodePageCannotHoldIsNeverALookAlike) {
  TempFolder root;
  // Beside café stands its look-alike cafe.
  ASSERT_TRUE(ForceDirectories(root / "cafe"));
  const std::filesystem::path cafe =
      std::filesystem::path(ToNativePath(root.Path())) / test::Utf8Path("caf\xC3\xA9");
  std::filesystem::create_directory(cafe);
  const std::filesystem::path old = std::filesystem::current_path();
  std::filesystem::current_path(cafe);
  std::string name, current, refused;
  try {
    current = GetCurrentDir();
  } catch (const EUnheldText& e) {
    EXPECT_EQ(e.Kind, TUnheldKind::CurrentFolder);
    refused = e.what();
  }
  std::filesystem::current_path(old);
  SCOPED_TRACE(GetDefaultTextEncoding());
  if (test::SuiteName("caf\xC3\xA9", name)) {
    EXPECT_TRUE(SameTextAscii(current, root / name)) << current;
    EXPECT_EQ(refused, "");
  } else {
    EXPECT_EQ(current, "");
    EXPECT_TRUE(SameTextAscii(refused, root / "caf<U+00E9>")) << refused;
  }
}

TEST(WideNames, RegistryTextsKeepTheirBytes) {
  test::TempRegistry registry;
  const std::string key = "\\Software\\KilnworksTest\\" + CreateGuidString();
  // Bytes that every single-byte code page of the suite's users holds: letters
  // of 1251 that are other letters in 1252.
  const std::string text = "C:\\caf\xE9\\\xA8lka\\\xC0\xFF";
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(key, true));
    EXPECT_TRUE(reg.WriteExpandString("Path \xE9", text));
  }
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKeyReadOnly(key));
  std::string value;
  EXPECT_TRUE(reg.ReadString("Path \xE9", value)) << reg.ErrorMessage();
  EXPECT_EQ(value, text);
  reg.CloseKey();
  EXPECT_TRUE(reg.DeleteKey(key));
}

}  // namespace
}  // namespace kiln
