// Installer meeting a registry it may not change: the hive file of the
// current user is read-only. The run ends with its error line and exit status
// 1, and the hive is left byte for byte as it was, with no file beside it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Console.h"
#include "Environment.h"
#include "FaultSupport.h"
#include "FileSystem.h"
#include "RegistrySandbox.h"
#include "TestSupport.h"

namespace kiln {
namespace {

TEST(FaultInstallerRunTest, ReadOnlyHiveIsLeftAsItWas) {
  if (!IsPosixBackend()) GTEST_SKIP() << "Windows keeps its registry in files of its own, not in hive files of ours";
  test::RegistrySandbox sandbox;
  test::TempFolder temp;
  const std::string installer = test::InstalledProgram("Installer");

  // The hive of the current user exists with a value of its own, and is read-only.
  test::WriteRegValue(TRegRoot::CurrentUser, "\\Software\\Other", "kept", test::StringValue("yes"));
  const std::string env = sandbox.Environment().at(0);
  const std::string folder = env.substr(env.find('=') + 1);
  const std::string hive = folder + "HKEY_CURRENT_USER.hive";
  ASSERT_TRUE(FileExists(hive));
  const std::string before = test::ReadFile(hive);
  const std::vector<std::string> names = test::FolderNames(folder);
  test::ReadOnlyFiles readOnly;
  readOnly.Add(hive);

  TCapturedRun run = test::RunProgram(installer, {"-s"}, temp.Path(), "",
                                      sandbox.Environment());
  ASSERT_TRUE(run.Started);
  EXPECT_EQ(run.ExitStatus, 1) << run.Output;
  // The last line says what failed.
  const std::string lineEnd = ConsoleLineEnd();
  const size_t last = run.Output.rfind("Error! ", std::string::npos);
  ASSERT_NE(last, std::string::npos) << run.Output;
  EXPECT_EQ(run.Output.find(lineEnd, last) + lineEnd.size(), run.Output.size()) << run.Output;
  EXPECT_EQ(test::ReadFile(hive), before);
  EXPECT_EQ(test::FolderNames(folder), names) << "no temporary hive is left";
}

}  // namespace
}  // namespace kiln
