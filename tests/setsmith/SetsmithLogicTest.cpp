// The work object's order of earlier versions, and the include-path option
// it gives the compiler.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SetsmithLogic.h"

namespace kiln {
namespace {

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
  for (const auto& c : cases) EXPECT_EQ(IncludePathOption(c.templatePath), c.option) << c.templatePath;
}

}  // namespace
}  // namespace kiln
