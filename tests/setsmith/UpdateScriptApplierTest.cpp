// The release-history applier reads an update script as the preprocessor and
// the compiler do: only the selected branch, included files in place.
#include "UpdateScriptApplier.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "FileSystem.h"
#include "TestSupport.h"

namespace kiln::setsmithtest {
namespace {

// With Arch "x64", the #if branch deletes old64.txt and leaves keep.txt; {#Arch}.txt becomes
// x64.txt in bin; nothing calls the #sub, so x86.txt is not installed; the included dirs.iss makes
// logs.
TEST(UpdateScriptApplier, AppliesTheEntriesThePreprocessorSelects) {
  test::TempFolder root;
  test::WriteFile(root / "distro\\new.txt", "new");
  test::WriteFile(root / "distro\\x64.txt", "64");
  test::WriteFile(root / "distro\\x86.txt", "86");
  test::WriteFile(root / "shared\\dirs.iss", test::CrLfLines({"[Dirs]", "Name: {app}\\{#Logs}; Components: Upd"}));
  test::WriteFile(root / "cache\\update.iss",
                  test::CrLfLines({"#define Arch \"x64\"", "#define Logs \"logs\"", "[Setup]", "SourceDir=..\\distro",
                                   "[InstallDelete]", "#if Arch == \"x64\"", "Type: files; Name: {app}\\old64.txt; \\",
                                   "    Components: Upd", "#else", "Type: files; Name: {app}\\keep.txt; Components: Upd",
                                   "#endif", "#include \"dirs.iss\"", "[Files]",
                                   "Source: new.txt; DestDir: {app}; Components: Upd",
                                   "Source: {#Arch}.txt; DestDir: {app}\\bin; Components: Upd", "#sub Unused",
                                   "Source: x86.txt; DestDir: {app}; Components: Upd", "#endsub"}));
  test::WriteFile(root / "app\\old64.txt", "old");
  test::WriteFile(root / "app\\keep.txt", "kept");

  std::string error;
  // dirs.iss lives only in the shared folder, so it is found only through this include path.
  EXPECT_TRUE(ApplyUpdateScript(root / "cache\\update.iss", "Upd", root / "app", error, {root / "shared"})) << error;
  EXPECT_EQ(FolderTree(root / "app"), (std::map<std::string, std::string>{{"bin\\", ""},
                                                                          {"bin\\x64.txt", "64"},
                                                                          {"keep.txt", "kept"},
                                                                          {"logs\\", ""},
                                                                          {"new.txt", "new"}}));

  EXPECT_FALSE(ApplyUpdateScript(root / "cache\\update.iss", "Upd", root / "app", error));
  EXPECT_EQ(error, root / "cache\\update.iss line 12: Couldn't open include file \"dirs.iss\"");
}

}  // namespace
}  // namespace kiln::setsmithtest
