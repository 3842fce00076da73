// The work object's order of earlier versions, the include-path option it
// gives the compiler, and the folders it writes into the scripts.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "ExtraFileUtilsLCL.h"
#include "RtlStrings.h"
#include "SetsmithLogic.h"

namespace kiln {
namespace {

// The cases fix the order: numeric parts compare as numbers, so 10 beats 2. A bare version ranks
// above one with a letter suffix and above one with an rc suffix. Letters order among themselves,
// and a larger rc number ranks higher.
TEST(SetsmithLogicCompare, OrdersFileNameFormsByVersion) {
  struct Case {
    std::string a, b;
    int32_t expected;
  };
  const std::vector<Case> cases = {
      {"1_0_0_1", "1_0_0_0", 1},     {"1_0_0_0", "1_0_0_1", -1},  {"1_0_0_0", "1_0_0_0", 0},
      {"1_10_0_0", "1_2_0_0", 1},    {"1_0_0_0", "1_0_0_0b", 1},  {"1_0_0_0a", "1_0_0_0b", -1},
      {"1_0_0_0rc2", "1_0_0_0rc1", 1}, {"1_0_0_0rc1", "1_0_0_0rc1", 0}, {"1_0_0_0rc9", "1_0_0_0", -1},
      {"2_0_0_0", "1_99_99_99", 1},
  };
  TSetsmithLogic logic;
  for (const auto& c : cases) {
    TStringList list;
    list.Add(c.a);
    list.Add(c.b);
    // CompareVersionStrs takes a list and two indices, so each pair goes into a fresh list at 0
    // and 1. The result must be exactly 1, -1 or 0, not just any value of that sign.
    EXPECT_EQ(logic.CompareVersionStrs(list, 0, 1), c.expected) << c.a << " " << c.b;
  }
}

TEST(SetsmithLogicInclude, TheTemplatesFolderWithoutAFinalBackslash) {
  struct Case {
    std::string templatePath, option;
  };
  const std::vector<Case> cases = {
      {"Z:\\proj\\setup\\default.iss", "/IZ:\\proj\\setup"},
      {"C:\\default.iss", "/IC:\\."},
      {"\\\\server\\share\\setup\\default.iss", "/I\\\\server\\share\\setup"},
      {"\\\\server\\share\\default.iss", "/I\\\\server\\share"},
  };
  // The option is /I and the template's folder without its final backslash. A drive root keeps a
  // dot after its backslash (C:\.), while a share root stays as \\server\share.
  for (const auto& c : cases) EXPECT_EQ(IncludePathOption(c.templatePath), c.option) << c.templatePath;
}

// The folders a script names in the cases users meet: the sample project's
// layout, the output beside the project, and roots of their own.
TEST(SetsmithLogicFolders, SourceDirFromTheScriptsFolderAndOutputDirFromSourceDir) {
  struct Case {
    std::string cache, source, output, sourceDir, outputDir;
  };
  // SourceDir is relative to the cache folder and OutputDir to the source folder, when they share
  // a root. For example, cache C:\proj\kiln\iss_cache with source C:\proj\distro gives
  // ..\..\distro, and output C:\proj\installers from there gives ..\installers. Output equal to
  // source gives .\, and a different drive or share keeps the absolute path.
  const std::vector<Case> cases = {
      {"C:\\proj\\kiln\\iss_cache", "C:\\proj\\distro\\", "C:\\proj\\installers\\", "..\\..\\distro",
       "..\\installers"},
      {"C:\\proj\\iss_cache", "C:\\proj\\distro", "C:\\proj\\installers", "..\\distro", "..\\installers"},
      {"C:\\proj\\kiln\\iss_cache", "C:\\proj\\distro", "C:\\proj-setups", "..\\..\\distro", "..\\..\\proj-setups"},
      {"C:\\proj\\cache", "C:\\proj", "C:\\proj\\out", "..\\", ".\\out"},
      {"C:\\proj\\cache", "C:\\proj\\distro", "C:\\proj\\distro", "..\\distro", ".\\"},
      // The cache and the output share a share, the distribution lies on a drive.
      {"\\\\srv\\builds\\cache", "C:\\proj\\distro", "\\\\srv\\builds\\setups", "C:\\proj\\distro",
       "\\\\srv\\builds\\setups"},
      {"C:\\proj\\cache", "\\\\srv\\builds\\distro", "\\\\srv\\builds\\setups", "\\\\srv\\builds\\distro",
       "..\\setups"},
      {"\\\\srv\\builds\\cache", "\\\\srv\\other\\distro", "\\\\srv\\builds\\setups",
       "\\\\srv\\other\\distro", "\\\\srv\\builds\\setups"},
      {"C:\\proj\\cache", "D:\\distro", "C:\\proj\\setups", "D:\\distro", "C:\\proj\\setups"},
  };
  for (const Case& c : cases) {
    const RScriptFolders folders = ScriptFolders(c.cache, c.source, c.output);
    EXPECT_EQ(folders.SourceDir, c.sourceDir) << c.cache << " " << c.source;
    EXPECT_EQ(folders.OutputDir, c.outputDir) << c.source << " " << c.output;
  }
}

// The root of a whole path: its drive, its server and share, or its long-form volume.
std::string RootOf(const std::string& path) {
  std::string rest = path;
  // A share path splits on backslashes into two empty parts, the server and the share, so four
  // parts rebuild \\srv\builds\. A drive path needs only its first part.
  const size_t parts = path.starts_with("\\\\?\\") ? 2 : path.starts_with("\\\\") ? 4 : 1;
  std::string root;
  // rest is consumed one part per call, and each part gets its backslash back.
  for (size_t k = 0; k < parts; ++k) root += Parse(rest, "\\") + "\\";
  return root;
}

// Read as the compiler reads them, the folders a script names are the
// distribution and the output folder, wherever the three folders lie.
TEST(SetsmithLogicFolders, TheCompilerFindsTheConfiguredFolders) {
  // Case variants of one drive and one share make the root check ignore ASCII case. Other shares,
  // drives and long-form volumes give roots that differ.
  const std::vector<std::string> roots = {"C:",         "c:",          "D:",           "\\\\srv\\builds",
                                          "\\\\SRV\\Builds", "\\\\srv\\other", "\\\\host\\builds", "\\\\?\\C:",
                                          "\\\\?\\D:"};
  const std::vector<std::string> names = {"proj", "Proj", "kiln", "iss_cache", "distro", "installers", "a", "caf\xE9",
                                          "CAF\xE9", "my setups"};
  // The fixed seed makes every round repeat exactly, and SCOPED_TRACE names a failing round's
  // three folders.
  std::mt19937 random(20261216);
  auto folder = [&](const std::string& root, const std::vector<std::string>& shared) {
    std::string path = root;
    const size_t keep = random() % (shared.size() + 1);
    for (size_t k = 0; k < keep; ++k) path += "\\" + shared[k];
    for (size_t extra = random() % 4; extra > 0; --extra) path += "\\" + names[random() % names.size()];
    if (path == root || random() % 2 == 0) path += "\\";
    return path;
  };
  for (int round = 0; round < 3000; ++round) {
    std::vector<std::string> shared;
    for (size_t depth = random() % 4; depth > 0; --depth) shared.push_back(names[random() % names.size()]);
    const std::string root = roots[random() % roots.size()];
    // One folder in three gets a randomly drawn root, which may still equal the round's root.
    auto someRoot = [&] { return random() % 3 == 0 ? roots[random() % roots.size()] : root; };
    const std::string cache = folder(someRoot(), shared);
    const std::string source = folder(someRoot(), shared);
    const std::string output = folder(someRoot(), shared);
    SCOPED_TRACE("round " + std::to_string(round) + ": cache " + cache + ", source " + source + ", output " + output);

    const RScriptFolders folders = ScriptFolders(cache, source, output);
    // SourceDir resolves against the cache folder where the script lies, and OutputDir against the
    // resolved source folder. Both must then match the configured folders, apart from a final
    // backslash and ASCII case.
    const std::string sourceDir = ResolveLocalPath(folders.SourceDir, cache);
    const std::string outputDir = ResolveLocalPath(folders.OutputDir, sourceDir);
    EXPECT_TRUE(SameTextAscii(DelLastSlash(sourceDir), DelLastSlash(source))) << sourceDir;
    EXPECT_TRUE(SameTextAscii(DelLastSlash(outputDir), DelLastSlash(output))) << outputDir;
    // With source and output on different roots, no relative path links them, so OutputDir must be
    // the configured path exactly as given.
    if (!SameTextAscii(RootOf(source), RootOf(output))) {
      EXPECT_EQ(folders.OutputDir, output);
    }
  }
}

}  // namespace
}  // namespace kiln
