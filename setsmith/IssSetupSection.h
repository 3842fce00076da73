#pragma once
// The [Setup] directives of an Inno Setup script, found and written the way
// the preprocessor and then the compiler read them.
//
// The script is one stream of lines: a line ending in a blank and "\" goes on
// in the next, a directive's name is matched ignoring case and the blanks
// around it, a [Setup] section may stand several times, and every branch of a
// preprocessor conditional (and every #sub body) is a place where the
// compiler may read a directive. Comment, preprocessor and all other lines
// stay as they are, in place; so does every section.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "IssScriptPaths.h"
#include "LCLAnIniFile.h"

namespace kiln {

// Sets the [Setup] directive Name to Value so that every path through the
// preprocessor's conditionals that reads [Setup] (TIssScriptPaths) reads it
// exactly once, with that value. Where the template's lines of it give it
// once on every such path (a #sub body counts as given), each becomes the
// one line Name + "=" + Value (a continued one as a whole). Otherwise they
// go, and the line stands once where every such path reads it in [Setup]:
// after the last directive of the last stretch of such places, or at the
// stretch's start (after the header, or the #endif closing a branch), before
// a closing #include and never after a line that goes on into nothing; where
// no place serves, in a [Setup] section added for [Setup]'s own level
// (AppendIssSection). A script without a [Setup] section gets one at its end.
// The includes found where the document stands (its IssScriptContextOf) tell
// the sections read after them.
void WriteSetupDirective(TAnIniFile& document, std::string_view name, std::string_view value);

// Where a template keeps one of the run's writes out of its reach: a [Setup]
// directive that an included file sets where [Setup] is read, or that a
// preprocessor line read in [Setup] writes (#emit, #=, #expr), or a #sub body
// sets; a [Code] constant that an included file declares where [Code] is read.
enum class TRunWriteConflict { IncludedDirective, PreprocessorDirective, SubDirective, IncludedConstant };
struct RIncludedDirective {
  TRunWriteConflict Kind = TRunWriteConflict::IncludedDirective;
  std::string Name;
  std::string File;
  int32_t Line = 0;  // 1-based
};

// Looks through the script, and the files it includes wherever the #include
// stands, found as the preprocessor finds them (FindIssInclude, Context), for
// the first such place of one of Directives or Constants, in the order the
// preprocessor reads them. A file that is not found is skipped: the
// compiler names it.
bool FindRunWriteConflict(const TAnIniFile& script, const RIssScriptContext& context,
                          const std::vector<std::string>& directives, const std::vector<std::string>& constants,
                          RIncludedDirective& found);

}  // namespace kiln
