#pragma once
// The lines of an Inno Setup script as its preprocessor reads them: where a
// line ends, when it goes on in the next one, and the keyword of a directive
// line. Shared by the readers of the script's sections, so that they all join
// and classify lines alike.
#include <cstddef>
#include <string>
#include <string_view>

namespace kiln {

// The bytes the preprocessor and the compiler take for blanks: up to and
// including the space.
inline bool IsIssBlank(char c) { return static_cast<unsigned char>(c) <= 0x20; }

// The end of the line that starts at At (before its line end), and in Next
// the start of the following one: a line ends at CR LF, at LF or at CR.
size_t IssLineEnd(std::string_view text, size_t at, size_t& next);

// Whether the preprocessor joins the line with the next one: more than two
// characters, the last a "\" after a blank.
bool IssLineGoesOn(std::string_view line);

// The keyword of a directive line ("#  ifdef X" gives "ifdef"), lower case;
// the line may begin with blanks before its "#".
std::string IssDirectiveKeyword(std::string_view line);

// #if, #ifdef, #ifndef, #ifexist, #ifnexist.
bool IssOpensConditional(std::string_view keyword);
// #elif, #else.
bool IssSwitchesBranch(std::string_view keyword);

}  // namespace kiln
