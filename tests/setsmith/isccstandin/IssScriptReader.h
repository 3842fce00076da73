#pragma once
// The Inno Setup compiler's reading of the lines the preprocessor selected:
// a line "[Name]" starts a section (case ignored), and a section named again
// goes on where it stopped (the entries of both, [Code] parts in order).
// [Setup] lines are directives "Name=Value": blanks around the name and "="
// dropped, the value's surrounding quotes dropped; a directive given twice
// (only SignTool may repeat) and a line without "=" are refused. The lines of
// the entry sections split into "Name: value" parameters: a value either in
// double quotes (a doubled quote stands for one, ";" is text) followed only
// by blanks, or running to the next ";" without its trailing blanks; a line
// that does not split, a parameter given twice and a parameter that the
// section does not know are refused. Lines whose first non-blank character
// is ";" are comments, in every section; other text before the first section
// is refused.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "IssPreprocessor.h"

namespace kiln::isccstandin {

struct RSetupDirective {
  std::string Name;  // as written
  std::string Value;
  RScriptLine Where;
};

// One line of an entry section, split into its parameters.
struct REntry {
  std::string Section;  // lower case
  RScriptLine Where;
  std::vector<std::pair<std::string, std::string>> Params;  // names as written, values unquoted

  const std::string* Find(std::string_view name) const;
  std::string Value(std::string_view name) const;
};

struct RCompiledScript {
  std::vector<RSetupDirective> Setup;  // in order
  std::vector<REntry> Entries;         // in order, every section
  std::string Code;                    // the [Code] lines, joined by LF

  // The value of a [Setup] directive, or "" when the script has none.
  std::string SetupValue(std::string_view name) const;
  bool HasSetup(std::string_view name) const;
};

// Reads Lines as the compiler does; false with Fault at the first line it refuses.
bool ReadCompiledScript(const std::vector<RScriptLine>& lines, RCompiledScript& script, RScriptFault& fault);

// Whether the blank-separated words of a list (Flags, Components) include Word, ignoring ASCII case.
bool ListHas(const std::string& list, const std::string& word);

}  // namespace kiln::isccstandin
