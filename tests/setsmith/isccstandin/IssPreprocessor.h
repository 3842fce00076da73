#pragma once
// The Inno Setup preprocessor as the stand-in compiler runs it: over the
// whole script as one stream of lines, before the compiler reads any section.
//
// - A line of more than two characters that ends in a blank and "\" is joined
//   with the next one (its leading blanks dropped) before anything else reads
//   it, directives included.
// - A line whose first non-blank character is "#" is a directive; its keyword
//   may follow blanks ("  #  ifdef X") and is read ignoring case, as names are.
// - #include "file" (or of any text expression): a name beginning with ".\"
//   or "..\" is taken from the folder of the file that holds the #include
//   (for the script, its own folder) and never searched; any other relative
//   name is searched beside the file that holds it, then beside each file
//   that included that one, up to the script; then in SourcePath; then on the
//   include path (/I options, #pragma include); then in the folders of the
//   INCLUDE environment variable; then in the compiler's folder. #include
//   <file> searches the include path, INCLUDE and the compiler's folder only.
//   A whole name is used as it is. A missing file stops the compile.
// - #define Name [=] expression, #define Name (no value), with public,
//   private or protected before the name; #undef Name. "{#expr}", "{#=expr}"
//   and "{#emit expr}" in a line give the expression's value; "{#file expr}"
//   the whole name of that file (a relative one taken from SourcePath; the
//   real preprocessor gives a preprocessed copy's name), a missing file stops
//   the compile. A name used before it is defined stops the compile:
//   Undeclared identifier: "Name". Assigning to a name (i = 0 in a #for)
//   defines it. Macros with parameters (#define Name(a) ...) and arrays are
//   refused as not supported here.
// - Defined before the first line (without a value): ISPP_INVOKED,
//   ISPPCC_INVOKED, WINDOWS, __WIN32__ and UNICODE (5.6.1 is a Unicode build).
//   Values: Ver and PREPROCVER (0x05060100), SourcePath (the folder of the
//   script as given, made whole from the current folder, with a final
//   backslash, wherever the compiler runs), CompilerPath (the compiler's
//   folder with a final backslash, "" when none is given), and, read where
//   they stand: __FILE__ (the current file's name), __PATHFILENAME__ (its
//   whole path), __LINE__, __INCLUDE__ (the include path, ";"-joined) and
//   __COUNTER__ (0, then one more at each use).
// - Functions: SetupSetting("Name"), the value of that [Setup] directive in
//   the lines preprocessed so far, and those of IsppFunctions.h (FileExists,
//   GetFileVersion, ReadIni, AddBackslash, Copy, ...), whose relative file
//   names are taken from SourcePath.
// - #if/#elif expression, #ifdef, #ifndef, #ifexist, #ifnexist, #else,
//   #endif: only the taken branch goes on; a ";" outside quotes ends the
//   condition ("#ifdef BETA ; beta builds" tests BETA). #ifexist "file" takes
//   a relative name from SourcePath; a missing file takes the other branch.
//   An #elif, #else or #endif with no conditional open, an #elif after
//   #else, and a conditional still open at the end stop the compile.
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
// script's first line, as a compiler's /DName does, and CompilerFolder as the
// compiler's folder (CompilerPath, the last place #include searches); none
// when it is empty.
bool PreprocessScript(const std::string& script, const std::vector<std::string>& includePath,
                      const std::vector<std::string>& defined, std::vector<RScriptLine>& lines, RScriptFault& fault,
                      const std::string& compilerFolder = "");

}  // namespace kiln::isccstandin
