/*
 * Tests the path helpers and the folder walking, copying, counting and deleting functions, partly
 * through tables of inputs with expected texts and partly against a real tree in a temporary
 * folder. The FolderTree fixture builds a fresh source tree in SetUp for each of its tests. Its
 * Walk helper drains a TFileSystemIterator into a set of names, with a trailing backslash on each
 * folder, so the order in which the system lists entries does not matter. Tests that need symbolic
 * links, code page 932 or a file system that hides dot names skip themselves where the host lacks
 * them.
 */
#include "ExtraFileUtilsLCL.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "Environment.h"
#include "FaultSupport.h"
#include "FileSystem.h"
#include "TestSupport.h"

namespace kiln {
namespace {

// One row of a two-argument path table: A and B are the inputs in the order the function takes
// them, and Result is the expected text. Single-argument tests leave B empty.
struct PathCase {
  std::string A;
  std::string B;
  std::string Result;
};

// ResolveLocalPath(A, B) joins a relative A onto folder B and folds "." and ".." segments. A's
// final backslash survives and B's does not matter. A drive path in A comes back as is, even with
// "..", while "C:" alone counts as relative. Worked row: "..\\..\\x\\" against "C:\\a\\b\\c" drops
// c and b and gives "C:\\a\\x\\". Three ".." against "C:\\a" climb past the drive and leave "\\x".
TEST(PathHelpers, ResolveLocalPath) {
  const PathCase cases[] = {
      {".\\distro\\", "C:\\proj", "C:\\proj\\distro\\"},
      {".\\distro\\", "C:\\proj\\", "C:\\proj\\distro\\"},
      {"distro", "C:\\proj", "C:\\proj\\distro"},
      {"\\distro", "C:\\proj", "C:\\proj\\distro"},
      {"..\\Languages", "C:\\kw\\bin\\", "C:\\kw\\Languages"},
      {"..\\..\\x\\", "C:\\a\\b\\c", "C:\\a\\x\\"},
      {".\\a\\.\\b\\..\\c", "C:\\p", "C:\\p\\a\\c"},
      {"", "C:\\p\\", "C:\\p"},
      {".", "C:\\p", "C:\\p"},
      {".\\", "C:\\p", "C:\\p\\"},
      {".git\\hooks", "C:\\p", "C:\\p\\.git\\hooks"},
      {"C:\\abs\\x", "D:\\p", "C:\\abs\\x"},
      {"C:\\abs\\..\\x", "D:\\p", "C:\\abs\\..\\x"},
      {"C:", "D:\\p", "D:\\p\\C:"},
      {"..\\..\\..\\x", "C:\\a", "\\x"},
      {"..", "C:\\", ""},
      {"x", "", "\\x"},
      {"a\\\\b", "C:\\p", "C:\\p\\a\\b"},
      {"a/b", "C:\\p", "C:\\p\\a/b"},
  };
  for (const PathCase& c : cases)
    EXPECT_EQ(ResolveLocalPath(c.A, c.B), c.Result) << c.A << " against " << c.B;
}

// GetLocalPath(A, B) writes B relative to folder A. It ignores letter case in the shared part but
// keeps B's own spelling, as ".\\Bin\\" shows. Segments are compared whole, so "C:\\a" against
// "C:\\ab\\x" gives "..\\ab\\x". Worked row: "C:\\proj\\a\\b" and "C:\\proj\\c\\d.txt" share
// "C:\\proj", which gives two ".." and then "c\\d.txt". A B on another drive, or a relative B
// under a drive A, comes back unchanged.
TEST(PathHelpers, GetLocalPath) {
  const PathCase cases[] = {
      {"C:\\proj\\distro", "C:\\proj\\distro\\bin\\a.exe", ".\\bin\\a.exe"},
      {"C:\\proj\\distro\\", "c:\\PROJ\\distro\\Bin\\", ".\\Bin\\"},
      {"C:\\proj\\distro", "C:\\proj\\distro", ".\\"},
      {"C:\\proj\\distro\\", "C:\\proj\\distro", ".\\"},
      {"C:\\proj\\a\\b", "C:\\proj\\c\\d.txt", "..\\..\\c\\d.txt"},
      {"C:\\proj\\a\\b", "C:\\proj", "..\\..\\"},
      {"C:\\a", "C:\\ab\\x", "..\\ab\\x"},
      {".\\sub", ".\\subx\\f", "..\\subx\\f"},
      {".\\sub", ".\\sub\\f", ".\\f"},
      {"C:\\proj", "D:\\x\\y", "D:\\x\\y"},
      {"C:\\a", ".\\x", ".\\x"},
      {"C:\\proj\\a", "C:\\proj\\c\\d\\", "..\\c\\d"},
      {"c:\\Proj\\A", "C:\\PROJ\\b", "..\\b"},
  };
  for (const PathCase& c : cases)
    EXPECT_EQ(GetLocalPath(c.A, c.B), c.Result) << c.B << " below " << c.A;
}

// IsDirsChild(parent, child) is true for the folder itself and for anything below it, ignoring
// case. It compares whole segments, so "C:\\ab" is not below "C:\\a". A relative child counts as
// inside the drive parent.
TEST(PathHelpers, IsDirsChild) {
  EXPECT_TRUE(IsDirsChild("C:\\a", "C:\\a"));
  EXPECT_TRUE(IsDirsChild("C:\\a", "C:\\A\\b\\c"));
  EXPECT_FALSE(IsDirsChild("C:\\a", "C:\\ab\\x"));
  EXPECT_FALSE(IsDirsChild("C:\\a\\b", "C:\\a"));
  EXPECT_FALSE(IsDirsChild("C:\\a", "D:\\a\\x"));
  EXPECT_TRUE(IsDirsChild("C:\\a", ".\\x"));
}

// IsLocalPath accepts texts that start with a dot, names such as ".git" included, and rejects
// empty text and "x\\.". IsGlobalPath needs a letter or "?", then a colon and a backslash.
// FixLocalPath leaves paths that start with "." alone and otherwise puts ".\\" in front, so a
// leading backslash becomes ".\\" and empty text becomes ".\\".
TEST(PathHelpers, PathForms) {
  EXPECT_TRUE(IsLocalPath(".\\x"));
  EXPECT_TRUE(IsLocalPath(".git"));
  EXPECT_FALSE(IsLocalPath(""));
  EXPECT_FALSE(IsLocalPath("x\\."));
  EXPECT_TRUE(IsGlobalPath("C:\\"));
  EXPECT_TRUE(IsGlobalPath("?:\\x"));
  EXPECT_FALSE(IsGlobalPath("C:"));
  EXPECT_FALSE(IsGlobalPath("C:/x"));
  EXPECT_EQ(FixLocalPath(".\\x"), ".\\x");
  EXPECT_EQ(FixLocalPath("..\\x"), "..\\x");
  EXPECT_EQ(FixLocalPath("\\x"), ".\\x");
  EXPECT_EQ(FixLocalPath("x"), ".\\x");
  EXPECT_EQ(FixLocalPath(""), ".\\");
}

// Network paths and long forms name their place on their own, like drive
// paths: never a folder below the project, and ".." stops at their root.
TEST(PathHelpers, WholePathForms) {
  // Path is the text and Whole tells whether IsGlobalPath must take it as a path that stands on
  // its own.
  struct Case {
    std::string Path;
    bool Whole;
  };
  // Two leading backslashes make a whole path, even with only a server name after them. One
  // backslash, a dot before the pair, or forward slashes do not.
  const Case forms[] = {
      {"C:\\", true},
      {"\\\\buildsrv\\releases\\proj\\", true},
      {"\\\\buildsrv\\releases", true},
      {"\\\\buildsrv", true},
      {"\\\\?\\Z:\\tmp\\out", true},
      {"\\\\?\\UNC\\buildsrv\\releases\\x", true},
      {"\\\\.\\pipe\\x", true},
      {"\\distro", false},
      {"\\", false},
      {".\\\\srv\\x", false},
      {"//srv/share", false},
  };
  for (const Case& c : forms) EXPECT_EQ(IsGlobalPath(c.Path), c.Whole) << c.Path;

  // Whole paths in A come back unchanged, ".." included. Against a network base, ".." stops at the
  // share: "..\\..\\..\\x" below "\\\\srv\\share\\proj" gives "\\\\srv\\share\\x". For the long
  // forms the root is "\\\\?\\UNC\\srv\\share" or "\\\\?\\Z:".
  const PathCase resolved[] = {
      {"\\\\buildsrv\\releases\\proj\\", "C:\\p", "\\\\buildsrv\\releases\\proj\\"},
      {"\\\\srv\\share\\..\\x", "C:\\p", "\\\\srv\\share\\..\\x"},
      {"\\\\?\\Z:\\tmp\\out\\", "C:\\p", "\\\\?\\Z:\\tmp\\out\\"},
      {"\\\\?\\UNC\\srv\\share\\x", "C:\\p", "\\\\?\\UNC\\srv\\share\\x"},
      // Relative paths below a network or long-form folder.
      {".\\distro\\", "\\\\srv\\share\\proj\\", "\\\\srv\\share\\proj\\distro\\"},
      {"..\\x", "\\\\srv\\share\\proj", "\\\\srv\\share\\x"},
      {"..\\..\\..\\x", "\\\\srv\\share\\proj", "\\\\srv\\share\\x"},
      {"..", "\\\\srv\\share\\", "\\\\srv\\share"},
      {"..\\..\\x", "\\\\?\\UNC\\srv\\share\\a", "\\\\?\\UNC\\srv\\share\\x"},
      {"..\\..\\x", "\\\\?\\Z:\\a", "\\\\?\\Z:\\x"},
  };
  for (const PathCase& c : resolved)
    EXPECT_EQ(ResolveLocalPath(c.A, c.B), c.Result) << c.A << " against " << c.B;

  // A relative form comes only where A and B have the same server and share, or the same drive. A
  // long-form path and its plain drive or network twin count as different roots, so B is returned
  // as is.
  const PathCase relative[] = {
      // Another server, share or volume than the root's: no relative form.
      {"C:\\proj\\cache", "\\\\buildsrv\\releases\\proj\\", "\\\\buildsrv\\releases\\proj\\"},
      {"\\\\srv1\\share\\cache", "\\\\srv2\\share\\out", "\\\\srv2\\share\\out"},
      {"\\\\srv\\one\\cache", "\\\\srv\\two\\out", "\\\\srv\\two\\out"},
      {"\\\\srv\\share\\cache", "C:\\out", "C:\\out"},
      {"Z:\\proj\\cache", "\\\\?\\Z:\\proj\\out", "\\\\?\\Z:\\proj\\out"},
      {"\\\\?\\UNC\\srv\\a\\c", "\\\\srv\\a\\out", "\\\\srv\\a\\out"},
      // The same share, letter case aside: relative as on a drive.
      {"\\\\srv\\share\\cache", "\\\\SRV\\Share\\out\\a.txt", "..\\out\\a.txt"},
      {"\\\\srv\\share\\distro", "\\\\srv\\share\\distro\\bin\\", ".\\bin\\"},
      {"\\\\srv\\share", "\\\\srv\\share\\x", ".\\x"},
  };
  for (const PathCase& c : relative)
    EXPECT_EQ(GetLocalPath(c.A, c.B), c.Result) << c.B << " below " << c.A;

  // IsDirsChild keeps the same root rule: the server name is compared without case, and a drive
  // folder never contains a network path.
  EXPECT_TRUE(IsDirsChild("\\\\srv\\share\\a", "\\\\SRV\\share\\a\\b"));
  EXPECT_FALSE(IsDirsChild("\\\\srv\\share\\a", "\\\\srv2\\share\\a\\b"));
  EXPECT_FALSE(IsDirsChild("C:\\a", "\\\\srv\\share\\a"));
}

// Only the backslash counts as a final slash, so AddLastSlash appends one even after "/" and
// HasLastSlash is false for "a/". DelLastSlash removes a single backslash: "C:\\" becomes "C:" and
// a doubled one keeps one. AddLastSlash on empty text gives a lone backslash.
TEST(PathHelpers, Slashes) {
  EXPECT_EQ(AddLastSlash(""), "\\");
  EXPECT_EQ(AddLastSlash("C:\\a"), "C:\\a\\");
  EXPECT_EQ(AddLastSlash("C:\\a\\"), "C:\\a\\");
  EXPECT_EQ(AddLastSlash("C:/a/"), "C:/a/\\");
  EXPECT_EQ(DelLastSlash("C:\\"), "C:");
  EXPECT_EQ(DelLastSlash("C:\\a\\\\"), "C:\\a\\");
  EXPECT_EQ(DelLastSlash("C:\\a"), "C:\\a");
  EXPECT_EQ(DelLastSlash(""), "");
  EXPECT_TRUE(HasLastSlash("a\\"));
  EXPECT_FALSE(HasLastSlash("a/"));
  EXPECT_FALSE(HasLastSlash(""));
}

// In a double-byte code page a trail byte 0x5C is part of its character: the
// folder the installer registers (kept without a final backslash) keeps it.
TEST(PathHelpers, SlashesInADoubleByteCodePage) {
  // The test runs only where code page 932 can be put in force, and skips rather than judge the
  // double-byte rules under another code page.
  test::ScopedAnsiCodePage codePage("cp932");
  if (!codePage.Usable()) GTEST_SKIP() << "the system's code page is not 932";
  // Here 0x5C is the trail byte of a double-byte character, not a separator, so no final slash is
  // seen, none is removed, and AddLastSlash still adds one.
  EXPECT_FALSE(HasLastSlash("C:\\\x95\x5C"));
  EXPECT_EQ(DelLastSlash("C:\\\x95\x5C"), "C:\\\x95\x5C");
  EXPECT_EQ(AddLastSlash("C:\\\x95\x5C"), "C:\\\x95\x5C\\");
  EXPECT_TRUE(HasLastSlash("C:\\\x95\x5C\\"));
  EXPECT_EQ(DelLastSlash("C:\\\x83\x41\\"), "C:\\\x83\x41");  // an ASCII trail byte before it
  EXPECT_EQ(DelLastSlash("C:\\\xB1\\"), "C:\\\xB1");          // a one-byte katakana before it
}

// The name is taken after the last backslash, forward slash or drive colon, and only the part
// after its last dot is dropped. So "a.b.c" gives "a.b", and a dot in a folder name such as "d.x"
// has no effect. A name that is all extension, like ".sconf", gives empty text.
TEST(PathHelpers, GetFileNameWithoutExtension) {
  const PathCase cases[] = {
      {"C:\\p\\proj.sconf", "", "proj"}, {"a.b.c", "", "a.b"}, {"name.", "", "name"},
      {".sconf", "", ""},                {"x\\.sconf", "", ""}, {"C:\\d.x\\f", "", "f"},
      {"C:f.txt", "", "f"},              {"a/b.c", "", "b"},    {"plain", "", "plain"},
      {"", "", ""},
  };
  for (const PathCase& c : cases) EXPECT_EQ(GetFileNameWithoutExtension(c.A), c.Result) << c.A;
}

// A source tree: files at the top and below, a hidden file, an empty folder
// and a hidden folder with content.
class FolderTree : public testing::Test {
 protected:
  // Declared first so it is destroyed last, after Links has removed the links inside it.
  test::TempFolder Tmp;
  test::SymbolicLinks Links;  // removed before Tmp
  // The source folder with its final backslash, so tests can append relative names to it directly.
  std::string Src;
  // Set only when the file system itself marks ".hidden" as hidden. The counting tests depend on
  // that and skip otherwise.
  bool DotFilesHidden = false;

  // WriteFile is relied on to create missing parent folders, which is how sub, deeper and .hdir
  // come to exist; only empty needs ForceDirectories. b.bin holds zero bytes to show that copies
  // are byte-exact.
  void SetUp() override {
    Src = Tmp / "src\\";
    test::WriteFile(Src + "a.txt", "alpha");
    test::WriteFile(Src + "b.bin", std::string("\0\1\2", 3));
    test::WriteFile(Src + ".hidden", "secret");
    test::WriteFile(Src + "sub\\c.txt", "gamma");
    test::WriteFile(Src + "sub\\deeper\\d.txt", "delta");
    test::WriteFile(Src + ".hdir\\e.txt", "epsilon");
    ASSERT_TRUE(ForceDirectories(Src + "empty"));
    // An attribute of -1 means it could not be read, and dot files then count as not hidden.
    const int32_t attr = FileGetAttr(Src + ".hidden");
    DotFilesHidden = attr != -1 && (attr & faHidden) != 0;
  }

  // Tells folders by the element's dynamic type, TDirectoryInfo, and collects the names in a set
  // so that listing order is irrelevant.
  static std::set<std::string> Walk(TFileSystemIterator& it) {
    std::set<std::string> names;
    while (it.Next()) {
      const bool isDir = dynamic_cast<TDirectoryInfo*>(it.Current.get()) != nullptr;
      names.insert(it.Current->Name() + (isDir ? "\\" : ""));
    }
    return names;
  }
};

// With false the iterator yields the files and folders of one level, hidden ones included, and
// never "." or ".."; with true it yields files only. A mask limits the names, and the attribute
// form with faDirectory keeps folders only. Nothing below sub is listed.
TEST_F(FolderTree, IteratorYieldsEveryEntryHiddenOnesIncluded) {
  TFileSystemIterator all(Src, false);
  EXPECT_EQ(Walk(all), (std::set<std::string>{".hdir\\", ".hidden", "a.txt", "b.bin", "empty\\",
                                              "sub\\"}));
  EXPECT_FALSE(all.Next());  // and keeps returning false

  TFileSystemIterator files(Src, true);
  EXPECT_EQ(Walk(files), (std::set<std::string>{".hidden", "a.txt", "b.bin"}));

  TFileSystemIterator masked(Src, "*.txt", false);
  EXPECT_EQ(Walk(masked), (std::set<std::string>{"a.txt"}));

  TFileSystemIterator dirsOnly(Src, "*", faDirectory);
  EXPECT_EQ(Walk(dirsOnly), (std::set<std::string>{".hdir\\", "empty\\", "sub\\"}));
}

// An element made by the walk carries its full path and the attributes from the listing, so
// Attributes is valid at once. An element made from a path alone behaves differently, as
// ElementsMadeFromAPath shows.
TEST_F(FolderTree, IteratorElementsCarryTheEntry) {
  TFileSystemIterator it(Src, "a.txt", false);
  ASSERT_TRUE(it.Next());
  EXPECT_EQ(it.Current->FullPath, Src + "a.txt");
  EXPECT_EQ(it.Current->Name(), "a.txt");
  EXPECT_NE(it.Current->Attributes(), INVALID_SYSFILE_ATTR);
  EXPECT_FALSE(IsDirectory(it.Current->Attributes()));
  EXPECT_TRUE(it.Current->Exists());
  EXPECT_FALSE(it.Next());

  // Without a final backslash on the folder the path is the same.
  TFileSystemIterator noSlash(DelLastSlash(Src), "sub", false);
  ASSERT_TRUE(noSlash.Next());
  EXPECT_EQ(noSlash.Current->FullPath, Src + "sub");
  EXPECT_TRUE(IsDirectory(noSlash.Current->Attributes()));
}

// A missing folder is no error: Next stays false on every call and Current stays null.
TEST_F(FolderTree, IteratorOverAMissingFolder) {
  TFileSystemIterator it(Tmp / "missing", false);
  EXPECT_FALSE(it.Next());
  EXPECT_FALSE(it.Next());
  EXPECT_EQ(it.Current, nullptr);
}

TEST_F(FolderTree, IteratorInARootFolderYieldsItsFirstEntry) {
  // A root folder has no "." and "..": the first entry found is a real one.
  const std::string root = Tmp.Path().substr(0, 3);
  // Tmp must lie on a drive letter for its first three characters to name a root such as "C:\\".
  ASSERT_EQ(root.substr(1), ":\\");
  std::set<std::string> expected;
  TSearchRec rec;
  // FindFirst returns 0 on success, and FindClose is called only after that. "." and ".." are
  // filtered out in case the system lists them.
  if (FindFirst(root + "*", faAnyFile, rec) == 0) {
    do
      if (rec.Name != "." && rec.Name != "..") expected.insert(rec.Name);
    while (FindNext(rec) == 0);
    FindClose(rec);
  }
  // An empty root would let a walk that yields nothing pass.
  ASSERT_FALSE(expected.empty());
  std::set<std::string> walked;
  TFileSystemIterator it(root, false);
  while (it.Next()) walked.insert(it.Current->Name());
  EXPECT_EQ(walked, expected);
}

// None of the destination's parents exist yet, so the copy must create the whole chain
// out\\new\\copy. Hidden files, the hidden folder and the empty folder all come along.
TEST_F(FolderTree, CopyDirectoryCopiesTheWholeTree) {
  const std::string dest = Tmp / "out\\new\\copy";
  ASSERT_TRUE(CopyDirectory(Src, dest, true, true));
  for (const char* rel : {"a.txt", "b.bin", ".hidden", "sub\\c.txt", "sub\\deeper\\d.txt",
                          ".hdir\\e.txt"})
    EXPECT_EQ(test::ReadFile(dest + "\\" + rel), test::ReadFile(Src + rel)) << rel;
  EXPECT_TRUE(DirectoryExists(dest + "\\empty"));
}

// With recursion off, only the top-level files are copied, hidden ones included. No folder is
// created, not even an empty one.
TEST_F(FolderTree, CopyDirectoryWithoutRecursionCopiesTheFilesOnly) {
  const std::string dest = Tmp / "flat";
  ASSERT_TRUE(CopyDirectory(Src, dest, true, false));
  EXPECT_TRUE(FileExists(dest + "\\a.txt"));
  EXPECT_TRUE(FileExists(dest + "\\.hidden"));
  EXPECT_FALSE(DirectoryExists(dest + "\\sub"));
  EXPECT_FALSE(DirectoryExists(dest + "\\empty"));
}

TEST_F(FolderTree, CopyDirectoryOverwritesOnlyWhenAsked) {
  const std::string dest = Tmp / "dest\\";
  test::WriteFile(dest + "a.txt", "mine");
  test::WriteFile(dest + "sub\\c.txt", "mine too");
  ASSERT_TRUE(CopyDirectory(Src, dest, false, true));
  EXPECT_EQ(test::ReadFile(dest + "a.txt"), "mine");
  EXPECT_EQ(test::ReadFile(dest + "sub\\c.txt"), "mine too");
  EXPECT_EQ(test::ReadFile(dest + "b.bin"), std::string("\0\1\2", 3));
  ASSERT_TRUE(CopyDirectory(Src, dest, true, true));
  EXPECT_EQ(test::ReadFile(dest + "a.txt"), "alpha");
  EXPECT_EQ(test::ReadFile(dest + "sub\\c.txt"), "gamma");
}

// A missing source fails before anything is created at the target.
TEST_F(FolderTree, CopyDirectoryFailures) {
  EXPECT_FALSE(CopyDirectory(Tmp / "missing", Tmp / "never", true, true));
  EXPECT_FALSE(DirectoryExists(Tmp / "never"));

  // A folder where a file is to go stops the copy with false.
  const std::string dest = Tmp / "blocked\\";
  ASSERT_TRUE(ForceDirectories(dest + "a.txt"));
  EXPECT_FALSE(CopyDirectory(Src, dest, true, true));

  // A target that is the source or lies inside it is refused untouched.
  EXPECT_FALSE(CopyDirectory(Src, Src, true, true));
  EXPECT_EQ(test::ReadFile(Src + "a.txt"), "alpha");
  EXPECT_FALSE(CopyDirectory(Src, Src + "SUB\\inner", true, true));
  EXPECT_FALSE(DirectoryExists(Src + "sub\\inner"));
}

// Copying an empty folder still creates the target and returns true, and the new folder lists
// nothing.
TEST_F(FolderTree, CopyOfAnEmptyFolderMakesAnEmptyFolder) {
  ASSERT_TRUE(CopyDirectory(Src + "empty", Tmp / "e2", true, true));
  EXPECT_TRUE(DirectoryExists(Tmp / "e2"));
  TFileSystemIterator it(Tmp / "e2", false);
  EXPECT_FALSE(it.Next());
}

// An element made from a path alone has no attributes read, so Attributes gives
// INVALID_SYSFILE_ATTR, while Exists asks the file system. Once the file is deleted, a second
// Delete and a CopyTo both return false.
TEST_F(FolderTree, ElementsMadeFromAPath) {
  TFileInfo file(Src + "a.txt");
  EXPECT_EQ(file.Name(), "a.txt");
  EXPECT_EQ(file.Attributes(), INVALID_SYSFILE_ATTR);
  EXPECT_TRUE(file.Exists());
  EXPECT_TRUE(file.CopyTo(Tmp / "a-copy.txt", false));
  EXPECT_EQ(test::ReadFile(Tmp / "a-copy.txt"), "alpha");
  EXPECT_TRUE(file.Delete());
  EXPECT_FALSE(file.Exists());
  EXPECT_FALSE(file.Delete());
  EXPECT_FALSE(file.CopyTo(Tmp / "gone.txt", true));

  // A folder element copies its whole tree, and Delete removes the folder with its content.
  TDirectoryInfo dir(Src + "sub");
  EXPECT_TRUE(dir.Exists());
  EXPECT_TRUE(dir.CopyTo(Tmp / "sub-copy", true));
  EXPECT_EQ(test::ReadFile(Tmp / "sub-copy\\deeper\\d.txt"), "delta");
  EXPECT_TRUE(dir.Delete());
  EXPECT_FALSE(DirectoryExists(Src + "sub"));
  // TFileInfo::Exists is false for a folder: it looks for a file, not for any entry.
  TFileInfo folderAsFile(Src + "empty");
  EXPECT_FALSE(folderAsFile.Exists());
}

// GetFileSize gives 0 for a missing file, the same as for an empty one, and false is what
// IsDirectory gives for a missing path.
TEST_F(FolderTree, IsDirectoryAndGetFileSize) {
  EXPECT_TRUE(IsDirectory(Src + "sub"));
  EXPECT_FALSE(IsDirectory(Src + "a.txt"));
  EXPECT_FALSE(IsDirectory(Src + "missing"));
  EXPECT_EQ(GetFileSize(Src + "a.txt"), 5);
  EXPECT_EQ(GetFileSize(Src + "b.bin"), 3);
  EXPECT_EQ(GetFileSize(Src + "missing"), 0);
}

TEST_F(FolderTree, GetFilesNumberLeavesHiddenEntriesOut) {
  if (!DotFilesHidden) GTEST_SKIP() << "this file system does not hide names beginning with \".\"";
  // a.txt, b.bin, sub, empty; below sub: c.txt, deeper; below deeper: d.txt.
  EXPECT_EQ(GetFilesNumber(Src, false), 4);
  // Folders count as entries like files, and the path needs no final backslash. An empty folder
  // and a missing folder both count 0.
  EXPECT_EQ(GetFilesNumber(DelLastSlash(Src), true), 7);
  EXPECT_EQ(GetFilesNumber(Src + "empty", true), 0);
  EXPECT_EQ(GetFilesNumber(Tmp / "missing", true), 0);
}

// Skips the test when made is false, so link tests run only where the host can make symbolic
// links.
#define SKIP_WITHOUT_LINKS(made) \
  if (!(made)) GTEST_SKIP() << "no symbolic link can be made here (the host's ln does not run)"

TEST_F(FolderTree, CopyDirectoryStopsAtALinkLoop) {
  // sub\deeper\up leads back to sub: followed, it would copy sub into itself
  // level after level until the path is too long.
  SKIP_WITHOUT_LINKS(Links.Make(Src + "sub\\deeper\\", "up", ".."));
  const std::string dest = Tmp / "copy";
  std::string failure;
  // The form with a failure text names the link and the folder it leads back to. The plain form at
  // the end must fail in the same way.
  EXPECT_FALSE(CopyDirectory(Src, dest, true, true, failure));
  EXPECT_EQ(failure, "Link loop: folder " + Src + "sub\\deeper\\up leads back to " + Src + "sub");
  EXPECT_FALSE(DirectoryExists(dest + "\\sub\\deeper\\up\\deeper")) << "the loop is not followed";
  EXPECT_FALSE(CopyDirectory(Src, Tmp / "copy2", true, true)) << "the plain form fails alike";
}

// A link that leads outside the source is not a loop, so it is followed and its target's content
// is copied under the link's name.
TEST_F(FolderTree, CopyDirectoryFollowsALinkThatLeadsOutside) {
  test::WriteFile(Tmp / "shared\\s.txt", "shared");
  SKIP_WITHOUT_LINKS(Links.Make(Src, "shared", "../shared"));
  std::string failure;
  ASSERT_TRUE(CopyDirectory(Src, Tmp / "copy", true, true, failure)) << failure;
  EXPECT_EQ(test::ReadFile(Tmp / "copy\\shared\\s.txt"), "shared");
}

// Each failure text names the paths as they were passed; the blocked target gets no final
// backslash added. A successful call resets the text to empty.
TEST_F(FolderTree, CopyDirectorySaysWhyItFailed) {
  std::string failure;
  EXPECT_FALSE(CopyDirectory(Tmp / "missing", Tmp / "never", true, true, failure));
  EXPECT_EQ(failure, "Folder " + Tmp / "missing" + " is not there");
  const std::string blocked = Tmp / "blocked";
  ASSERT_TRUE(ForceDirectories(blocked + "\\a.txt"));
  EXPECT_FALSE(CopyDirectory(Src, blocked, true, true, failure));
  EXPECT_EQ(failure, "Can't copy file " + Src + "a.txt to " + blocked + "\\a.txt");
  EXPECT_FALSE(CopyDirectory(Src, Src + "sub\\inner", true, true, failure));
  EXPECT_EQ(failure, "Folder " + Src + "sub\\inner lies inside " + Src);
  ASSERT_TRUE(CopyDirectory(Src, Tmp / "fine", true, true, failure));
  EXPECT_EQ(failure, "");
}

TEST_F(FolderTree, CopyDirectoryNamesAFolderItCannotCreate) {
  // A file where a folder of the copy goes: an empty folder, a folder with
  // files, the copy's own folder, and a folder above it.
  const std::string copy = Tmp / "copy\\";
  struct Case {
    std::string dest;
    std::string blocking;  // the file in the way
    std::string folder;    // the folder named
  };
  // A file at copy\\empty or copy\\sub stops the creation of that subfolder, and a file named top
  // is in the place of the target itself. A file named above stops above\\copy from being made,
  // yet the message names the copy's folder, not the file.
  const std::vector<Case> cases = {
      {copy, copy + "empty", copy + "empty"},
      {copy, copy + "sub", copy + "sub"},
      {Tmp / "top", Tmp / "top", Tmp / "top"},
      {Tmp / "above\\copy", Tmp / "above", Tmp / "above\\copy"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.blocking);
    // Clears what the previous row's copy made, so each row starts with copy absent.
    DeleteDirectory(copy, false);
    test::WriteFile(c.blocking, "in the way");
    std::string failure;
    EXPECT_FALSE(CopyDirectory(Src, c.dest, true, true, failure));
    EXPECT_EQ(failure, "Can't create folder " + c.folder + ": a file stands in its way: " + c.blocking);
    // The blocking file must survive both calls untouched. It is then deleted so that the next row
    // starts clean.
    EXPECT_FALSE(CopyDirectory(Src, c.dest, true, true)) << "the plain form fails alike";
    EXPECT_EQ(test::ReadFile(c.blocking), "in the way");
    ASSERT_TRUE(DeleteFile(c.blocking));
  }
}

// Creating a 300-character name fails with the system's own message. Only the start of the text is
// compared, and the path appears twice: once as the folder named and once inside the system's
// reason.
TEST_F(FolderTree, CopyDirectoryGivesTheSystemsReasonForAFolderItCannotCreate) {
  // A name longer than any file system lets one be.
  const std::string dest = Tmp / std::string(300, 'n');
  std::string failure;
  EXPECT_FALSE(CopyDirectory(Src, dest, true, true, failure));
  const std::string start = "Can't create folder " + dest + ": " + dest + ": ";
  EXPECT_EQ(failure.rfind(start, 0), 0u) << failure;
  EXPECT_GT(failure.size(), start.size()) << "the reason follows";
}

// The read-only file cannot be deleted, but everything else goes. The folder holding it stays, and
// the failure text names that file. Both onlyChildren settings must leave the same remains and
// give the same text.
TEST_F(FolderTree, DeleteDirectoryNamesWhatStayed) {
  test::ReadOnlyFiles readOnly;  // made writable again before Tmp goes
  const std::string dir = Tmp / "del\\";
  test::WriteFile(dir + "a.txt", "a");
  test::WriteFile(dir + "keep\\b.txt", "b");
  test::WriteFile(dir + "keep\\ro.txt", "read-only");
  test::WriteFile(dir + "z\\c.txt", "c");
  readOnly.Add(dir + "keep\\ro.txt");
  for (const bool onlyChildren : {true, false}) {
    SCOPED_TRACE(onlyChildren ? "only the children" : "the folder too");
    std::string failure;
    EXPECT_FALSE(DeleteDirectory(dir, onlyChildren, failure));
    EXPECT_EQ(failure, "Can't delete file " + dir + "keep\\ro.txt");
    EXPECT_EQ(test::FolderNames(dir), (std::vector<std::string>{"keep"}));
    EXPECT_EQ(test::FolderNames(dir + "keep\\"), (std::vector<std::string>{"ro.txt"}));
  }
  // Once the file is writable, onlyChildren true empties the folder but keeps it, and the failure
  // text is reset from "earlier" to empty. False then removes the folder itself.
  ASSERT_EQ(FileSetAttr(dir + "keep\\ro.txt", 0), 0);
  std::string failure = "earlier";
  EXPECT_TRUE(DeleteDirectory(dir, true, failure));
  EXPECT_EQ(failure, "");
  EXPECT_TRUE(test::FolderNames(dir).empty());
  EXPECT_TRUE(DeleteDirectory(dir, false, failure));
  EXPECT_FALSE(DirectoryExists(dir));
}

TEST_F(FolderTree, DeleteDirectoryNamesAFolderItCannotList) {
  // Twenty levels of 240 characters: deeper than a path may be on POSIX (4096
  // bytes); under Wine the deepest level cannot be listed either.
  const std::string dir = Tmp / "deep\\";
  ASSERT_TRUE(ForceDirectories(dir));
  std::string deep;
  std::string deepest = dir;
  // deep is the relative path in POSIX form, with forward slashes, for the host's mkdir. deepest
  // names the same innermost folder in this program's form, with a final backslash.
  for (int level = 0; level < 20; ++level) {
    deep += (deep.empty() ? "" : "/") + std::string(240, 'd');
    deepest += std::string(240, 'd') + "\\";
  }
  // The host's mkdir builds the tree below dir, and the test stops at once if it fails.
  ASSERT_EQ(test::RunProgram(FromNativePath("/bin/mkdir"), {"-p", deep}, dir).ExitStatus, 0);
  std::string failure;
  const bool deleted = DeleteDirectory(dir, true, failure);
  // The deepest folder alone cannot be reached: not emptied, and named.
  std::string deepestFailure;
  const bool deepestDeleted = DeleteDirectory(deepest, true, deepestFailure);
  // The tree goes before the fixture's folder, which cannot reach so deep.
  test::RunProgram(FromNativePath("/bin/rm"), {"-rf", std::string(240, 'd')}, dir);
  EXPECT_FALSE(deleted);
  // The failure must name the first level's folder with a final backslash; only the start is
  // compared because a reason follows. On the POSIX backend that reason includes "File name too
  // long".
  EXPECT_EQ(failure.rfind("Can't list folder " + dir + std::string(240, 'd') + "\\", 0), 0u) << failure;
  EXPECT_FALSE(deepestDeleted);
  EXPECT_EQ(deepestFailure.rfind("Can't list folder " + deepest, 0), 0u) << deepestFailure;
  if (IsPosixBackend()) {
    EXPECT_NE(failure.find("File name too long"), std::string::npos) << failure;
  }
}

// Whether the copy is refused depends on NamesDifferingInCaseAreOneFile. Where SRC and src are one
// folder, the target lies inside the source and nothing is made; elsewhere the copy succeeds.
TEST_F(FolderTree, CopyIntoItselfComparesNamesByThePlatformsCaseRule) {
  // SRC\copy is inside src only where names ignore case.
  const std::string upper = Tmp / "SRC\\copy";
  const bool twoFolders = !test::NamesDifferingInCaseAreOneFile(Tmp.Path());
  EXPECT_EQ(CopyDirectory(Src, upper, true, true), twoFolders);
  if (twoFolders) {
    EXPECT_EQ(test::ReadFile(upper + "\\a.txt"), "alpha");
  } else {
    EXPECT_FALSE(DirectoryExists(Src + "copy"));
  }
}

// A ring of two links cannot be listed, and Failure then contains the ring's path. A missing
// folder and a complete walk of a normal folder both leave Failure empty.
TEST_F(FolderTree, IteratorSaysWhyAFolderCannotBeListed) {
  if (!IsPosixBackend()) GTEST_SKIP() << "Wine answers for a ring of the host's links with its own error";
  SKIP_WITHOUT_LINKS(Links.Make(Tmp.Path(), "ring1", "ring2") &&
                     Links.Make(Tmp.Path(), "ring2", "ring1"));
  TFileSystemIterator ring(Tmp / "ring1", false);
  EXPECT_FALSE(ring.Next());
  EXPECT_NE(ring.Failure.find(Tmp / "ring1"), std::string::npos) << ring.Failure;
  TFileSystemIterator missing(Tmp / "missing", false);
  EXPECT_FALSE(missing.Next());
  EXPECT_EQ(missing.Failure, "");
  TFileSystemIterator all(Src, false);
  // Drains the walk so that Failure is checked after its end.
  while (all.Next()) {
  }
  EXPECT_EQ(all.Failure, "");
}

// The links again and self lead to folder sub itself. Each is counted once as an entry and not
// walked into again, which gives 9 where the plain tree gives 7.
TEST_F(FolderTree, GetFilesNumberCountsALinkLoopOnce) {
  if (!DotFilesHidden) GTEST_SKIP() << "this file system does not hide names beginning with \".\"";
  // Two links back in one folder would double the walk at every level.
  SKIP_WITHOUT_LINKS(Links.Make(Src + "sub\\", "again", "..") &&
                     Links.Make(Src + "sub\\", "self", "."));
  // a.txt, b.bin, sub, empty; below sub: c.txt, deeper, again, self; below deeper: d.txt.
  EXPECT_EQ(GetFilesNumber(Src, true), 9);
}

}  // namespace
}  // namespace kiln
