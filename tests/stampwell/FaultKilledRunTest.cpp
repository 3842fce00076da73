// Stampwell killed at several points of a run that stamps a Pascal project,
// the project's .vit and its version unit reached through links as a user of
// a shared version folder has them: each file is afterwards as it was or as
// a whole run writes it, and each link is still a link to it.
#include <gtest/gtest.h>

#include <string>

#include "Environment.h"
#include "KilledRunSupport.h"
#include "TestSupport.h"

namespace kiln {
namespace {

using test::Clock;
using test::Files;
using test::WriteFile;

std::string Sconf() {
  return test::CrLfLines({"[Main]", "FormatName=Sconf", "FormatVersion=2", "ProjectType=pascalcode",
                          "ProjectVer=Project", "UseSvn=0", "ProjectRootDir=.\\", "", "[Locales]", ""});
}

TEST(StampwellKilled, FilesAreAsTheyWereOrWhole) {
  test::TempFolder project;
  test::SymbolicLinks links;  // removed before the folder
  WriteFile(project / "app.sconf", Sconf());
  WriteFile(project / "app_dev.vit", test::CrLfLines({"VerInfoTxt", "v 1", "2", "0", "1", "77", "rc1"}));
  const Files before = {{"shared\\app.vit", test::CrLfLines({"VerInfoTxt", "v 1", "1", "0", "0", "5", ""})},
                        {"shared\\app_ver.pas", "unit app_ver;\r\n\r\ninterface\r\n"}};
  auto restore = [&] {
    for (const auto& [path, bytes] : before) WriteFile(project / path, bytes);
  };
  restore();
  const bool linked = IsPosixBackend() && links.Make(project.Path(), "app.vit", "shared/app.vit") &&
                      links.Make(project.Path(), "app_ver.pas", "shared/app_ver.pas");
  if (!linked) {
    // Wine shows the host's links as plain files: the files stand in the project itself.
    for (const auto& [path, bytes] : before) WriteFile(project.Path() + path.substr(7), bytes);
  }
  const std::string folder = linked ? project / "shared\\" : project.Path();
  const auto files = [&] {
    Files found;
    for (const char* name : {"app.vit", "app_ver.pas"})
      if (FileExists(folder + name)) found[std::string("shared\\") + name] = test::ReadFile(folder + name);
    return found;
  };
  auto run = [&] {
    return test::RunProgram(test::BuiltProgram("stampwell/Stampwell"), {"--filepath=app.sconf"}, project.Path(),
                            "", {"LC_ALL=C", "LANG=C"});
  };
  const Clock::time_point start = Clock::now();
  const TCapturedRun whole = run();
  const Clock::duration length = Clock::now() - start;
  ASSERT_EQ(whole.ExitStatus, 0) << whole.Output;
  const Files after = files();
  ASSERT_NE(after, before);

  for (const Clock::duration delay : test::KillPoints(length, 8)) {
    restore();
    if (!linked)
      for (const auto& [path, bytes] : before) WriteFile(project.Path() + path.substr(7), bytes);
    test::RunKilledAfter(test::BuiltProgram("stampwell/Stampwell"), {"--filepath=app.sconf"}, project.Path(),
                         {"LC_ALL=C", "LANG=C"}, delay);
    test::ExpectEachFileAsItWasOrWhole(files(), before, after);
  }
  if (linked) {
    // Still links: a change of the shared file shows through them.
    WriteFile(project / "shared\\app.vit", "changed");
    EXPECT_EQ(test::ReadFile(project / "app.vit"), "changed");
  }
}

}  // namespace
}  // namespace kiln
