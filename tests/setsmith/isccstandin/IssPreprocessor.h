#pragma once
// The Inno Setup preprocessor as the stand-in compiler runs it: over the
// whole script as one stream of lines, before the compiler reads any section.
//
// - A line of more than two characters that ends in a blank and "\" is joined
//   with the next one (its leading blanks dropped) before anything else reads
//   it, directives included.
// - A line whose first non-blank character is "#" is a directive; its keyword
//   may follow blanks ("  #  ifdef X") and is read ignoring case, as names are.
// - #include "file" is searched beside the file that holds it, then beside
//   each file that included that one, up to the script; then on the include
//   path (/I options, #pragma include); then in the folders of the INCLUDE
//   environment variable. #include <file> and #include with an expression use
//   the include path and INCLUDE only. A missing file stops the compile.
//   #ifexist "file" looks for the file as a quoted #include would.
// - #define Name [=] expression, #define Name (no value), with public,
//   private or protected before the name; #undef Name. "{#expr}", "{#=expr}"
//   and "{#emit expr}" in a line give the expression's value. A name used
//   before it is defined stops the compile: Undeclared identifier: "Name".
//   Assigning to a name (i = 0 in a #for) defines it. SourcePath is the
//   script's folder with a final backslash; UNICODE is not defined (the ANSI
//   compiler). Macros with parameters (#define Name(a) ...) and arrays are
//   refused as not supported here; the one function is SetupSetting("Name"),
//   the value of that [Setup] directive in the lines preprocessed so far.
// - #if/#elif expression, #ifdef, #ifndef, #ifexist, #ifnexist, #else,
//   #endif: only the taken branch goes on; an #elif, #else or #endif with no
//   conditional open, an #elif after #else, and a conditional still open at
//   the end stop the compile.
// - #sub Name ... #endsub stores its lines, emitting nothing there; a call
//   of Name (#for {init; cond; step} Name, #expr Name, {#Name}) preprocesses
//   and emits them with the names as they stand at the call.
// - #emit / #= expression emits its value as a line; #expr evaluates;
//   #pragma include "paths" adds ";"-separated folders to the include path,
//   other pragmas are ignored; #error text stops the compile with its text.
//   #dim, #redim, #insert, #append, #file and unknown directives are refused.
#include <cstdint>
#include <string>
#include <vector>

namespace kiln::isccstandin {

// A line the compiler reads, with the file and line it comes from.
struct RScriptLine {
  std::string Text;
  std::string File;
  int32_t Line = 0;
};

// Why a script is refused: the place and the reason.
struct RScriptFault {
  std::string File;
  int32_t Line = 0;
  std::string Reason;
};

// The lines of Text with the lines ending in " \" joined to the next, each
// numbered by its first line.
std::vector<RScriptLine> JoinedLines(const std::string& text, const std::string& file);

// Preprocesses the script at Script (a Windows-form path) with IncludePath
// (folders, relative ones taken from the current folder) and the INCLUDE
// environment variable. False with Fault when the preprocessor stops.
bool PreprocessScript(const std::string& script, const std::vector<std::string>& includePath,
                      std::vector<RScriptLine>& lines, RScriptFault& fault);
// The same with the names Defined defined (without a value) before the
// script's first line, as a compiler's /DName does.
bool PreprocessScript(const std::string& script, const std::vector<std::string>& includePath,
                      const std::vector<std::string>& defined, std::vector<RScriptLine>& lines, RScriptFault& fault);

}  // namespace kiln::isccstandin
