// Stampwell of the installed suite on project files as users meet them: a
// configuration or working version saved by a text editor as Unicode, or of
// another format, says what is wrong with it; and the version file and the
// generated unit are saved both or neither, with the reason of a failure.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FaultSupport.h"
#include "FileSystem.h"
#include "StampwellFixtures.h"
#include "TestSupport.h"

namespace kiln {
namespace {

using test::ReadFile;
using test::TempFolder;
using test::WriteFile;
using test::operator+;
using test::StampedSconf;
using test::Strings;
constexpr const char* BANNER = test::STAMPWELL_BANNER;
constexpr char UTF8_MARK[] = "\xEF\xBB\xBF";
constexpr char UTF8_REASON[] =
    " It begins with the UTF-8 byte-order mark: save it in the ANSI code page, without the mark.";

std::string Vit(const std::string& v4) { return test::CrLfLines({"VerInfoTxt", "v 1", "2", "1", "0", v4, "b"}); }

class StampwellProjectFiles : public testing::Test {
 protected:
  TCapturedRun Run(const std::string& filepath) {
    TCapturedRun run = test::RunProgram(test::InstalledProgram("Stampwell"), {"--filepath=" + filepath},
                                        Project.Path(), "", {"LC_ALL=C", "LANG=C"});
    EXPECT_TRUE(run.Started);
    return run;
  }
  TCapturedRun Run() { return Run(SconfPath); }
  Strings ReadingLines() const {
    return {BANNER, test::CopyrightNotice(), "", "Reading sconf from " + SconfPath, "Readed.",
            "Reading version from .\\" + Name + "_dev.vit", "Readed. Version is 2.1.0 Beta, revision: 44"};
  }
  // The project's files with their bytes, in listing order.
  std::vector<std::pair<std::string, std::string>> Files() const {
    std::vector<std::pair<std::string, std::string>> files;
    for (const std::string& name : test::FolderNames(Project.Path())) files.emplace_back(name, ReadFile(Project / name));
    return files;
  }

  TempFolder Project;
  test::ReadOnlyFiles ReadOnly;  // made writable again before Project goes
  // A project name with a blank and a dot, as users name them.
  std::string Name = "My App.v2";
  std::string SconfPath = Project / (Name + ".sconf");
};

TEST_F(StampwellProjectFiles, RefusedSconfSaysWhatIsWrongWithIt) {
  struct Case {
    std::string name, sconf, reason;
  };
  const std::vector<Case> cases = {
      {"UTF-8 byte-order mark", UTF8_MARK + StampedSconf("pascalcode"), std::string(" is not Sconf file.") + UTF8_REASON},
      {"another format", test::CrLfLines({"[Main]", "FormatName=VerInfoTxt", "FormatVersion=2", "ProjectVer=Project"}),
       " is not Sconf file. Its FormatName in [Main] is \"VerInfoTxt\", not \"Sconf\"."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(SconfPath, c.sconf);
    WriteFile(Project / (Name + "_dev.vit"), Vit("44"));
    const auto before = Files();
    TCapturedRun run = Run();
    EXPECT_EQ(run.Output, test::ConsoleLines({BANNER, test::CopyrightNotice(), "", "Reading sconf from " + SconfPath,
                                              "File " + SconfPath + c.reason, "Error! Cant load " + SconfPath, ""}));
    EXPECT_EQ(run.ExitStatus, 1);
    EXPECT_EQ(Files(), before);
  }
}

TEST_F(StampwellProjectFiles, WorkingVersionWithAByteOrderMark) {
  WriteFile(SconfPath, StampedSconf("pascalcode"));
  WriteFile(Project / (Name + "_dev.vit"), UTF8_MARK + Vit("44"));
  const auto before = Files();
  TCapturedRun run = Run();
  EXPECT_EQ(run.Output,
            test::ConsoleLines({BANNER, test::CopyrightNotice(), "", "Reading sconf from " + SconfPath, "Readed.",
                                "Reading version from .\\" + Name + "_dev.vit",
                                "Error! File " + Project / (Name + "_dev.vit") + " is not VerInfoTxt file." + UTF8_REASON,
                                ""}));
  EXPECT_EQ(run.ExitStatus, 1);
  EXPECT_EQ(Files(), before);
}

TEST_F(StampwellProjectFiles, NetworkSconfPathIsAWholePath) {
  const std::string path = "\\\\kiln-no-such-server\\share\\proj.sconf";
  TCapturedRun run = Run(path);
  EXPECT_EQ(run.Output, test::ConsoleLines({BANNER, test::CopyrightNotice(), "",
                                            "Error! Project sconf file is not exists! : ", path, ""}));
  EXPECT_EQ(run.ExitStatus, 1);
}

// Either file refusing its save leaves both as they were: the unit first, or
// the .vit file after the unit was already replaced (the unit is put back).
// A Pascal unit is named after the project, so its project's name is a
// Pascal identifier.
TEST_F(StampwellProjectFiles, FailedSaveLeavesBothFilesAsTheyWere) {
  struct Case {
    std::string type, heading, unit, readOnly, name;
  };
  const std::vector<Case> cases = {
      {"pascalcode", "Updating PascalCode project.", "_ver.pas", "_ver.pas", "MyApp_v2"},
      {"pascalcode", "Updating PascalCode project.", "_ver.pas", ".vit", "MyApp_v2"},
      {"cppcode", "Updating CppCode project.", "_ver.h", "_ver.h", Name},
      {"cppcode", "Updating CppCode project.", "_ver.h", ".vit", Name},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type + " with a read-only " + c.readOnly);
    Name = c.name;
    SconfPath = Project / (Name + ".sconf");
    for (const std::string suffix : {".vit", "_ver.pas", "_ver.h"}) {
      FileSetAttr(Project / (Name + suffix), 0);
      DeleteFile(Project / (Name + suffix));
    }
    WriteFile(SconfPath, StampedSconf(c.type));
    WriteFile(Project / (Name + "_dev.vit"), Vit("44"));
    WriteFile(Project / (Name + ".vit"), Vit("43"));
    WriteFile(Project / (Name + c.unit), "// the unit of version 2.1.0.43\r\n");
    ReadOnly.Add(Project / (Name + c.readOnly));
    const auto before = Files();
    TCapturedRun run = Run();
    EXPECT_EQ(run.Output,
              test::ConsoleLines(ReadingLines() + Strings{c.heading, "Error! Cant save file .\\" + Name + c.readOnly +
                                                                         ": the file is read-only",
                                                          ""}));
    EXPECT_EQ(run.ExitStatus, 1);
    EXPECT_EQ(Files(), before) << "both files byte for byte as before, nothing left beside them";
  }
}

}  // namespace
}  // namespace kiln
