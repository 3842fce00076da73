// Templates whose conditionals hold section headers and [Setup] directives,
// made by the property test's generator with the input's bytes as its
// choices (one byte a choice, zeros once the input ends), and the same check:
// the scripts of two releases written from the template are read right on
// every path through its conditionals. A fault prints the template and what
// is wrong, then aborts, so the input is kept as a finding.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "ScriptPathsProperty.h"

using namespace kiln;

namespace {

class TInputChoices : public setsmithtest::TTemplateChoices {
 public:
  explicit TInputChoices(fuzz::TInputPieces& input) : Input_(input) {}
  int Pick(int count) override { return static_cast<int>(Input_.Choice(static_cast<uint32_t>(count))); }

 private:
  fuzz::TInputPieces& Input_;
};

const setsmithtest::TScriptPathsCheck& Check() {
  static const setsmithtest::TScriptPathsCheck* check = [] {
    auto* made = new setsmithtest::TScriptPathsCheck;
    std::string fault;
    if (!made->Prepare(fuzz::ScratchFolder(), fault)) {
      std::fprintf(stderr, "%s\n", fault.c_str());
      std::abort();
    }
    return made;
  }();
  return *check;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::TInputPieces input(data, size);
  TInputChoices choices(input);
  const std::string templateText = setsmithtest::GenerateTemplate(choices);
  const std::string faults = Check().Faults(templateText);
  if (!faults.empty()) {
    std::fprintf(stderr, "template:\n%s\nwrong:\n%s", templateText.c_str(), faults.c_str());
    std::abort();
  }
  return 0;
}
