// A file copy goes straight into a name that does not exist yet; a name that
// exists still gets the rules of overwriting. Elements of a walk, which lists
// names and kinds only, still tell a read-only file.
#include <gtest/gtest.h>

#include "ExtraFileUtilsLCL.h"
#include "FileSystem.h"
#include "TestSupport.h"

namespace kiln {
namespace {

enum class TTarget { None, File, ReadOnlyFile, Folder };

TEST(CopyToExistingNames, OverwriteRulesHoldAtEveryKindOfTarget) {
  struct TCase {
    TTarget Target;
    bool Overwrite;
    bool Result;
    std::string Content;  // of the target afterwards; "" for a folder
  };
  const std::vector<TCase> cases = {
      {TTarget::None, false, true, "alpha"},         {TTarget::None, true, true, "alpha"},
      {TTarget::File, false, true, "mine"},          {TTarget::File, true, true, "alpha"},
      {TTarget::ReadOnlyFile, false, true, "mine"},  {TTarget::ReadOnlyFile, true, false, "mine"},
      {TTarget::Folder, false, false, ""},           {TTarget::Folder, true, false, ""},
  };
  for (const TCase& c : cases) {
    test::TempFolder tmp;
    test::WriteFile(tmp / "src\\a.txt", "alpha");
    const std::string target = tmp / "dest\\a.txt";
    if (c.Target == TTarget::Folder) {
      ASSERT_TRUE(ForceDirectories(target));
    }
    if (c.Target == TTarget::File || c.Target == TTarget::ReadOnlyFile) test::WriteFile(target, "mine");
    if (c.Target == TTarget::ReadOnlyFile) {
      ASSERT_EQ(FileSetAttr(target, faReadOnly), 0);
    }
    ForceDirectories(tmp / "dest");
    TFileSystemIterator it(tmp / "src", true);
    ASSERT_TRUE(it.Next());
    const std::string label = "target " + std::to_string(static_cast<int>(c.Target)) + ", overwrite " +
                              std::to_string(c.Overwrite);
    EXPECT_EQ(it.Current->CopyTo(target, c.Overwrite), c.Result) << label;
    if (c.Target == TTarget::Folder)
      EXPECT_TRUE(DirectoryExists(target)) << label;
    else
      EXPECT_EQ(test::ReadFile(target), c.Content) << label;
    FileSetAttr(target, 0);
  }
}

TEST(CopyToExistingNames, WalkElementsTellAReadOnlyFile) {
  test::TempFolder tmp;
  test::WriteFile(tmp / "ro.txt", "r");
  test::WriteFile(tmp / "rw.txt", "w");
  ASSERT_EQ(FileSetAttr(tmp / "ro.txt", faReadOnly), 0);
  TFileSystemIterator it(tmp.Path(), true);
  std::vector<std::pair<std::string, int32_t>> seen;
  while (it.Next()) seen.push_back({it.Current->Name(), it.Current->Attributes() & (faReadOnly | faDirectory)});
  FileSetAttr(tmp / "ro.txt", 0);
  EXPECT_EQ(seen, (std::vector<std::pair<std::string, int32_t>>{{"ro.txt", faReadOnly}, {"rw.txt", 0}}));
}

}  // namespace
}  // namespace kiln
