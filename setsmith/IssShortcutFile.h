#pragma once
// The file that the installer makes for a shortcut entry of [Icons]: the
// entry's Name with ".lnk", or with ".url" (an Internet shortcut) when its
// Filename, after constants, begins with a scheme name of two or more
// characters and a colon ("http:", "mailto:"; a drive letter "C:" is one
// character and no scheme). A constant that the script leaves to the
// installer (a [Code] function, a message, a registry or command-line value,
// a preprocessor expression) may give either.
#include <string>
#include <string_view>

namespace kiln {

enum class TShortcutFileKind { Link, Internet, Either };

// The kind of file of a shortcut whose Filename value is written as given
// (in double quotes or not).
TShortcutFileKind ShortcutFileKindOf(std::string_view filenameValue);

// Whether a shortcut of Kind may be a file with Extension (".lnk" or ".url").
bool MayHaveExtension(TShortcutFileKind kind, std::string_view extension);

// Whether two Name values name one shortcut file: the same text inside their
// double quotes, letter case aside, as Windows compares file names.
bool SameShortcutName(std::string_view nameValue1, std::string_view nameValue2);

// The Name value that names the shortcut's file with Extension (".lnk"),
// written as NameValue is: inside its double quotes when it has them.
std::string ShortcutFileName(std::string_view nameValue, std::string_view extension);

}  // namespace kiln
