// Generated templates whose conditionals hold section headers, [Setup]
// directives and [Code] parts, two releases each: every script written is read by the
// preprocessor once for every combination of the names the template tests.
// On each path that reads [Setup], every directive the run writes is read
// once with the run's value, every entry it writes is read in its section,
// each [Code] constant and routine it writes is read once, and the template's
// own lines are read as in the template.
//
// Template N of a run comes from seed KILN_PROPERTY_SEED + N (default seed
// fixed), KILN_PROPERTY_COUNT templates in all; a failure names the seed that
// replays its template alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Environment.h"
#include "ScriptPathsProperty.h"
#include "TestSupport.h"

namespace kiln {
namespace {

using setsmithtest::TScriptPathsCheck;

constexpr uint32_t kFixedSeed = 20261216;

uint32_t FirstSeed() {
  const std::string seed = GetEnvironmentVariable("KILN_PROPERTY_SEED");
  return seed.empty() ? kFixedSeed : static_cast<uint32_t>(std::strtoul(seed.c_str(), nullptr, 10));
}

int TemplateCount() {
  const std::string count = GetEnvironmentVariable("KILN_PROPERTY_COUNT");
  return count.empty() ? 60 : std::max(1, std::atoi(count.c_str()));
}

class ScriptPathsProperty : public testing::Test {
 protected:
  void SetUp() override {
    std::string fault;
    ASSERT_TRUE(Check.Prepare(Root / "", fault)) << fault;
  }

  test::TempFolder Root;
  TScriptPathsCheck Check;
};

TEST_F(ScriptPathsProperty, EveryPathReadsTheRunsDirectivesAndEntriesAndTheTemplatesLines) {
  const uint32_t first = FirstSeed();
  const int count = TemplateCount();
  int codeWritten = 0;
  for (int n = 0; n < count; ++n) {
    const uint32_t seed = first + static_cast<uint32_t>(n);
    setsmithtest::TSeededChoices choices(seed);
    const std::string templateText = setsmithtest::GenerateTemplate(choices);
    bool written = false;
    ASSERT_EQ(Check.Faults(templateText, &written), "")
        << "replay: KILN_PROPERTY_SEED=" << seed << " KILN_PROPERTY_COUNT=1\n" << templateText;
    codeWritten += written ? 1 : 0;
  }
  // The [Code] checks ran on a fair share of the templates.
  if (count >= 60) {
    EXPECT_GE(codeWritten, count / 10);
  }
}

}  // namespace
}  // namespace kiln
