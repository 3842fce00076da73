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
#include <string_view>

#include "LCLAnIniFile.h"

namespace kiln {

// Sets the [Setup] directive Name to Value: every line of any [Setup] section
// that gives it (a continued one as a whole) becomes the one line
// Name + "=" + Value. Where the template gives it in some branches of a
// conditional only, the paths that read it nowhere get it too, so that every
// path reads it once: in the branch that lacks it, after its last directive
// (after its opening line when it has none), and in an #else added before the
// #endif of a conditional without one. When the paths that lack it cannot be
// told from the lines (two conditionals that may exclude each other both hold
// it), its lines go and it stands once as a missing one does.
//
// A script without the directive gets that line once, in the last [Setup]
// section that stands outside every conditional (the last
// one when each stands inside one), at the section's own level: after its last
// directive there, or after the #endif that closes a branch holding the last
// one; after the header when it has none. So it goes before the section's
// closing #include and never after a line that goes on in the next one. A
// script without a [Setup] section gets one at its end.
void WriteSetupDirective(TAnIniFile& document, std::string_view name, std::string_view value);

}  // namespace kiln
