// The installed Setsmith on a project's releases in a row: every update script
// it writes (separate, cumulative, and the full install's update components)
// turns a copy of each earlier release into the current one, folder for
// folder and file for file, when its entries are carried out in the order
// the installer runs them.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "NameFixtures.h"
#include "SetsmithProgramFixture.h"
#include "UpdateScriptApplier.h"

namespace kiln::setsmithtest {
namespace {

// One release of the distribution: its version, files (paths below the
// distribution in UTF-8, with their bytes) and empty folders.
struct RRelease {
  Strings Version;  // the four numbers
  std::vector<std::pair<std::string, std::string>> Files;
  Strings EmptyFolders;

  std::string Dotted() const { return Version[0] + "." + Version[1] + "." + Version[2] + "." + Version[3]; }
  std::string Fn() const { return Version[0] + "_" + Version[1] + "_" + Version[2] + "_" + Version[3]; }
};

class SetsmithReleaseHistory : public SetsmithProgram {
 protected:
  void SetUp() override {
    SetsmithProgram::SetUp();
    Program = test::InstalledProgram("Setsmith");
    ASSERT_TRUE(DeleteDirectory(Distro, false));
    std::string accented;
    if (!test::SuiteName("\xC3\xA9", accented))
      GTEST_SKIP() << "the ANSI code page of this run cannot hold the accented names of the releases";
  }

  // A path of a release in the suite's bytes.
  static std::string Suite(const std::string& utf8) {
    std::string name;
    test::SuiteName(utf8, name);
    return name;
  }
  static void WriteRelease(const std::string& folder, const RRelease& release) {
    ASSERT_TRUE(ForceDirectories(folder)) << folder;
    for (const auto& [path, bytes] : release.Files) WriteFile(folder + Suite(path), bytes);
    for (const auto& path : release.EmptyFolders) ASSERT_TRUE(ForceDirectories(folder + Suite(path))) << path;
  }

  // Builds each release in turn with every kind of script taking every
  // earlier release, and checks each update script it writes against each
  // earlier release, and the full install against an empty folder.
  void BuildAndCheck(const std::vector<RRelease>& releases) {
    for (size_t k = 0; k < releases.size(); ++k) {
      const RRelease& release = releases[k];
      SCOPED_TRACE("release " + release.Dotted());
      if (DirectoryExists(Distro)) {
        ASSERT_TRUE(DeleteDirectory(Distro, false));
      }
      WriteRelease(Distro, release);
      const Strings& v = release.Version;
      WriteProject(EveryScriptKind(), Vit(v[0], v[1], v[2], v[3]));
      TCapturedRun run = RunProject();
      ASSERT_EQ(run.ExitStatus, 0) << run.Output;
      ASSERT_EQ(run.Output.find("Error"), std::string::npos) << run.Output;

      const std::string full = "proj_" + release.Fn() + ".iss";
      ExpectTurnsInto(full, "CurrVersion_Main", nullptr);
      for (size_t j = 0; j < k; ++j) {
        const RRelease& earlier = releases[j];
        const std::string component = "UpdFrom_" + earlier.Fn() + "_Main";
        ExpectTurnsInto("proj_" + earlier.Fn() + "_to_" + release.Fn() + ".iss", component, &earlier);
        ExpectTurnsInto("proj_" + releases[0].Fn() + "_to_" + release.Fn() + "_CumulateUpdate.iss", component,
                        &earlier);
        ExpectTurnsInto(full, component, &earlier);
      }
    }
  }

  // The component's entries of the cached script, carried out on a copy of
  // the earlier release (or on an empty folder), give the distribution.
  void ExpectTurnsInto(const std::string& script, const std::string& component, const RRelease* earlier) {
    SCOPED_TRACE(script + ", " + component);
    const std::string app = Root / "app\\";
    if (DirectoryExists(app)) {
      ASSERT_TRUE(DeleteDirectory(app, false));
    }
    if (earlier != nullptr) {
      WriteRelease(app, *earlier);
    } else {
      ASSERT_TRUE(ForceDirectories(app));
    }
    std::string error;
    EXPECT_TRUE(ApplyUpdateScript(Cache + script, component, app, error)) << error;
    EXPECT_EQ(FolderTree(app), FolderTree(Distro));
  }
};

// Whole trees of folders go, one of them in a major version that keeps little.
TEST_F(SetsmithReleaseHistory, RemovedNestedFoldersAreDeletedInsideOut) {
  BuildAndCheck({
      {{"1", "0", "0", "0"},
       {{"bin\\tool.exe", "MZ tool 1"},
        {"esm\\addDays\\index.js", "export 1"},
        {"esm\\addDays\\fp\\index.js", "fp 1"},
        {"esm\\locale\\fr\\r\xC3\xA9sum\xC3\xA9.js", "fr"},
        {"docs\\guide.txt", "guide 1"},
        {"lib\\old\\deep\\x.dll", "x"}},
       {"esm\\empty\\deeper", "cache\\tmp"}},
      {{"1", "1", "0", "0"},
       {{"bin\\tool.exe", "MZ tool 2"},
        {"docs\\guide.txt", "guide 1"},
        {"docs\\\xC3\xA9t\xC3\xA9\\notes.txt", "notes"},
        {"lib\\old\\deep\\x.dll", "x"}},
       {"cache\\tmp"}},
      {{"2", "0", "0", "0"},
       {{"bin\\tool.exe", "MZ tool 3"}, {"bin\\plugins\\p.dll", "p"}, {"share\\\xC3\xA9\\a.txt", "a"}},
       {}},
  });
}

// A folder becomes a file of its name and back, a file becomes an empty
// folder and back, and a file becomes a folder with a file in it.
TEST_F(SetsmithReleaseHistory, FoldersAndFilesThatChangeTheirKind) {
  BuildAndCheck({
      {{"1", "0", "0", "0"},
       {{"olddir\\a.txt", "a 1"}, {"olddir\\sub\\b.txt", "b 1"}, {"data", "data 1"}, {"cfg", "cfg 1"},
        {"keep.txt", "keep"}},
       {}},
      {{"1", "1", "0", "0"},
       {{"olddir", "olddir is a file now"}, {"cfg\\d\xC3\xA9" "faut.ini", "[cfg]"}, {"keep.txt", "keep"}},
       {"data"}},
      {{"1", "2", "0", "0"},
       {{"olddir\\a.txt", "a 3"}, {"data", "data 3"}, {"cfg\\d\xC3\xA9" "faut.ini", "[cfg]"},
        {"keep.txt", "keep"}},
       {}},
  });
}

// Files renamed in letter case with new content, of another size or of the
// same size, are installed under their new names.
TEST_F(SetsmithReleaseHistory, FilesRenamedInCaseWithNewContent) {
  BuildAndCheck({
      {{"1", "0", "0", "0"},
       {{"docs\\Guide.md", "guide 1"}, {"docs\\Same.md", "same"}, {"docs\\r\xC3\xA9" "f\\Notes.md", "n1"}},
       {}},
      {{"1", "1", "0", "0"},
       {{"docs\\GUIDE.md", "guide, second edition"}, {"docs\\Same.md", "same"},
        {"docs\\r\xC3\xA9" "f\\NOTES.md", "n2"}},
       {}},
      {{"1", "2", "0", "0"},
       {{"docs\\guide.md", "guide 3"}, {"docs\\Same.md", "same"}, {"docs\\r\xC3\xA9" "f\\Notes.md", "n3"}},
       {}},
  });
}

}  // namespace
}  // namespace kiln::setsmithtest
