#pragma once
// Generated templates whose conditionals hold section headers and [Setup]
// directives (sections named twice, a second [Setup], #elif chains, nested
// conditionals, directives in some branches only, an #include opening a
// section, [Code] parts in branches, #define and #undef of the names the
// conditionals test, an include guard), and the check that the scripts of two releases written from one
// are read right on every path through its conditionals. Shared by the
// property test (choices from a seeded generator) and the fuzz target
// (choices from the fuzzer's input), so both build the same templates from
// the same choices and judge them alike.
#include <cstdint>
#include <random>
#include <string>

#include "FlistFormat.h"

namespace kiln::setsmithtest {

// Where the template generator's decisions come from.
class TTemplateChoices {
 public:
  virtual ~TTemplateChoices() = default;
  // A number below Count (Count > 0).
  virtual int Pick(int count) = 0;
};

class TSeededChoices : public TTemplateChoices {
 public:
  explicit TSeededChoices(uint32_t seed) : Random_(seed) {}
  int Pick(int count) override { return std::uniform_int_distribution<int>(0, count - 1)(Random_); }

 private:
  std::mt19937 Random_;
};

// A well-formed template (CR LF lines) for any sequence of choices; a
// sequence of zeros ends it.
std::string GenerateTemplate(TTemplateChoices& choices);

// Two releases' distributions and a versions cache in Root (Windows form,
// final backslash), the cache holding the file that the templates include.
class TScriptPathsCheck {
 public:
  // False with Fault when the folders cannot be made.
  bool Prepare(const std::string& root, std::string& fault);
  // Writes the template and the three scripts of the two releases (both full
  // installs and the update), reads each for every combination of the
  // template's names and says what it finds wrong, one line each: on each
  // path that reads [Setup], every directive the run writes is read once with
  // the run's value (the template's #define and #undef carried out on the
  // way), every entry it writes is read in its section, each
  // [Code] constant it writes is declared once with its value and its routine
  // once where the path reads [Code], and the template's own lines outside
  // [Code] are read as in the template. Empty when all hold, and for a
  // template the run refuses because a section it adds could stand nowhere
  // (FindUnplaceableSection). CodeWritten, when
  // given, tells whether a script got the run's [Code] constants.
  std::string Faults(const std::string& templateText, bool* codeWritten = nullptr) const;

 private:
  std::string Cache_;
  TFlistFormat Earlier_, Current_;
};

}  // namespace kiln::setsmithtest
