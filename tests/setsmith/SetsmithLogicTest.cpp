// The work object's order of earlier versions.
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

}  // namespace
}  // namespace kiln
