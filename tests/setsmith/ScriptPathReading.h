#pragma once
// A written script as the compiler reads it on one path through its
// conditionals: preprocessed by the stand-in's preprocessor with given names
// defined, each line with the section it is read in.
#include <string>
#include <vector>

namespace kiln::setsmithtest {

struct RPathLine {
  std::string Section;  // lower case; empty before the first header
  std::string Text;     // without blanks around it
};

struct RPathReading {
  std::vector<RPathLine> Lines;  // no blank lines, comments or headers
  bool HasSetup = false;         // a [Setup] header is read
  std::string Fault;             // why the preprocessor stopped, if it did
};

// The path of Script on which the names Defined are defined (and no other);
// false with Fault when the preprocessor stops.
bool ReadScriptPath(const std::string& script, const std::vector<std::string>& defined, RPathReading& reading);

// Every combination of Names, each the list of the names defined.
std::vector<std::vector<std::string>> NameCombinations(const std::vector<std::string>& names);

}  // namespace kiln::setsmithtest
