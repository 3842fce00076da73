// Stampwell meeting faults as its users do: earlier files that may not be
// replaced, folders where files are expected, and Subversion files that are
// folders or cannot be read. A failed save ends the run with its error line
// and exit status 1 and leaves the earlier file as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Console.h"
#include "FaultSupport.h"
#include "FileSystem.h"
#include "KilnworksShared.h"
#include "StampwellFixtures.h"
#include "TestSupport.h"

namespace kiln {
namespace {

using test::ReadFile;
using test::TempFolder;
using test::WriteFile;
using test::operator+;
using test::Strings;
using test::StampedSconf;
constexpr const char* BANNER = test::STAMPWELL_BANNER;

// The fields 1, 4, 0 and "b" read back as version 1.4.0 Beta, and v4 is the revision; Vit("9")
// gives the "revision: 9" of ReadingLines.
std::string Vit(const std::string& v4) { return test::CrLfLines({"VerInfoTxt", "v 1", "1", "4", "0", v4, "b"}); }

class StampwellFaults : public testing::Test {
 protected:
  // Runs in the project folder under the C locale so that system messages such as "Permission
  // denied" come in the words the tests expect. A run that fails to start is recorded, but the
  // caller still compares its output.
  TCapturedRun Run(const std::string& filepath) {
    TCapturedRun run = test::RunProgram(test::BuiltProgram("stampwell/Stampwell"), {"--filepath=" + filepath},
                                        Project.Path(), "", {"LC_ALL=C", "LANG=C"});
    EXPECT_TRUE(run.Started);
    return run;
  }
  TCapturedRun Run() { return Run(SconfPath); }
  // The output every run here prints before updating, given app_dev.vit holds Vit("9").
  Strings ReadingLines() const {
    return {BANNER, test::CopyrightNotice(), "", "Reading sconf from " + SconfPath, "Readed.",
            "Reading version from .\\app_dev.vit", "Readed. Version is 1.4.0 Beta, revision: 9"};
  }

  TempFolder Project;
  test::ReadOnlyFiles ReadOnly;  // made writable again before Project goes
  // Set from Project because Project is declared first; moving these members would change the
  // order of initialisation.
  std::string SconfPath = Project / "app.sconf";
};

TEST_F(StampwellFaults, ReadOnlyEarlierFilesAreNotReplaced) {
  struct Case {
    std::string type, heading, readOnly;
  };
  // For each project type, the .vit is made read-only; for the code types, the version unit is
  // too.
  const std::vector<Case> cases = {
      {"verinfotxtonly", "Updating VerInfoTxtOnly project.", "app.vit"},
      {"pascalcode", "Updating PascalCode project.", "app.vit"},
      {"pascalcode", "Updating PascalCode project.", "app_ver.pas"},
      {"cppcode", "Updating CppCode project.", "app_ver.h"},
      {"cppcode", "Updating CppCode project.", "app.vit"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type + " " + c.readOnly);
    // The attributes are cleared first so that the previous case's read-only file can be deleted.
    for (const char* name : {"app.vit", "app_ver.pas", "app_ver.h"}) {
      FileSetAttr(Project / name, 0);
      DeleteFile(Project / name);
    }
    WriteFile(SconfPath, StampedSconf(c.type));
    WriteFile(Project / "app_dev.vit", Vit("9"));
    const std::string earlier = "the earlier file\r\n";
    WriteFile(Project / c.readOnly, earlier);
    ReadOnly.Add(Project / c.readOnly);
    TCapturedRun run = Run();
    // The run ends right after the heading with the save error, which names the file relative to
    // the project.
    EXPECT_EQ(run.Output,
              test::ConsoleLines(ReadingLines() + Strings{c.heading, "Error! Cant save file .\\" + c.readOnly +
                                                                         ": the file is read-only",
                                                          ""}));
    EXPECT_EQ(run.ExitStatus, 1);
    EXPECT_EQ(ReadFile(Project / c.readOnly), earlier);
    // Nothing else is saved, nor left beside them.
    Strings names = test::FolderNames(Project.Path());
    // Both lists are sorted, so the order FolderNames returns plays no part.
    std::sort(names.begin(), names.end());
    Strings expected = {"app.sconf", "app_dev.vit", c.readOnly};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
  }
}

TEST_F(StampwellFaults, ProjectFolderWithoutWritePermission) {
  WriteFile(SconfPath, StampedSconf("verinfotxtonly"));
  WriteFile(Project / "app_dev.vit", Vit("9"));
  WriteFile(Project / "app.vit", Vit("700"));
  // The folder itself is made read-only, so only creating or replacing a file in it can fail, not
  // reading.
  ReadOnly.Add(Project.Path());
  if (!test::ReadOnlyFolderKeepsThisUserOut(Project.Path()))
    GTEST_SKIP() << "this user may write into a read-only folder (root on POSIX, anyone on Windows)";
  TCapturedRun run = Run();
  EXPECT_EQ(run.Output, test::ConsoleLines(ReadingLines() + Strings{"Updating VerInfoTxtOnly project.",
                                                                    "Error! Cant save file .\\app.vit: Permission denied",
                                                                    ""}));
  EXPECT_EQ(run.ExitStatus, 1);
  EXPECT_EQ(ReadFile(Project / "app.vit"), Vit("700"));
  // The three names are app.sconf, app_dev.vit and app.vit.
  EXPECT_EQ(test::FolderNames(Project.Path()).size(), 3u) << "no temporary file is left";
}

TEST_F(StampwellFaults, FoldersWhereFilesAreExpected) {
  WriteFile(Project / "app_dev.vit", Vit("9"));
  // A folder named like the sconf is reported as missing, with its path on a line of its own.
  ASSERT_TRUE(ForceDirectories(Project / "folder.sconf"));
  TCapturedRun run = Run(Project / "folder.sconf");
  EXPECT_EQ(run.Output, test::ConsoleLines({BANNER, test::CopyrightNotice(), "", "Error! Project sconf file is not exists! : ",
                                            Project / "folder.sconf", ""}));
  EXPECT_EQ(run.ExitStatus, 1);

  // Second part: the sconf is valid, but app_dev.vit is now a folder, so reading the version fails
  // and neither app.vit nor app_ver.pas is created.
  WriteFile(SconfPath, StampedSconf("pascalcode"));
  ASSERT_TRUE(DeleteFile(Project / "app_dev.vit"));
  ASSERT_TRUE(ForceDirectories(Project / "app_dev.vit"));
  run = Run();
  EXPECT_EQ(run.Output, test::ConsoleLines({BANNER, test::CopyrightNotice(), "", "Reading sconf from " + SconfPath, "Readed.",
                                            "Reading version from .\\app_dev.vit",
                                            "Error! File " + Project / "app_dev.vit" + " is not exists.", ""}));
  EXPECT_EQ(run.ExitStatus, 1);
  EXPECT_FALSE(FileExists(Project / "app.vit"));
  EXPECT_FALSE(FileExists(Project / "app_ver.pas"));
}

// The revision falls back on the earlier .vit file when the entries cannot be read.
class StampwellUnreadableEntries : public StampwellFaults {
 protected:
  // As the expected output shows, this run reads the Subversion revision, and app.vit holds
  // revision 700 to fall back on.
  void SetUp() override {
    WriteFile(SconfPath, StampedSconf("verinfotxtonly", "1"));
    WriteFile(Project / ".svn\\format", "8\n");
    WriteFile(Project / "app_dev.vit", Vit("9"));
    WriteFile(Project / "app.vit", Vit("700"));
  }
  // Only the reader's line differs between the tests. app.vit is saved again with the same bytes,
  // Vit("700").
  void ExpectTheEarlierRevision(const std::string& readerLine) {
    TCapturedRun run = Run();
    EXPECT_EQ(run.Output, test::ConsoleLines(ReadingLines() +
                                             Strings{"Reading SVN revision.", readerLine,
                                                     "Revision restored from old .\\app.vit file.",
                                                     "Revision is 700. Version will be 1.4.0 Beta, revision: 700",
                                                     "Updating VerInfoTxtOnly project.", "Saved file .\\app.vit",
                                                     "Done.", ""}));
    EXPECT_EQ(run.ExitStatus, 0);
    EXPECT_EQ(ReadFile(Project / "app.vit"), Vit("700"));
  }
  std::string Entries = Project / ".svn\\entries";
};

TEST_F(StampwellUnreadableEntries, EntriesThatAreAFolder) {
  // A folder in place of the entries file is reported as a missing file.
  ASSERT_TRUE(ForceDirectories(Entries));
  ExpectTheEarlierRevision("SVN info reader: Error! File not exists -> " + Entries);
}

TEST_F(StampwellUnreadableEntries, EntriesHeldOpenWithoutSharing) {
  WriteFile(Entries, "8\n\ndir\n1234\n\f\n");
  // The holder must stay open through the run; the skip below runs only after it is open, so the
  // check sees the file held.
  TFileReader holder(Entries, /*denyShare=*/true);
  if (!test::HeldFileKeepsOthersOut(Entries)) GTEST_SKIP() << "this platform has no share modes: a file held open stays readable";
  ExpectTheEarlierRevision("SVN info reader: Error! CurrentDirEntry with revision number was not found in -> " +
                           Entries);
}

}  // namespace
}  // namespace kiln
