#pragma once
// The suite's byte strings are text in the system's ANSI code page; the file
// system speaks UTF-16. Paths go to the wide API in their long form (\\?\,
// \\?\UNC\), so no call is bound to MAX_PATH, and names come back only when the
// code page holds them exactly: a best-fit look-alike (café as cafe) or a "?"
// would name another file or none.
#include "PlatformErrors.h"
#include "WinApi.h"

#include <string>
#include <string_view>

namespace kiln::win32 {

// Text in the ANSI code page as UTF-16; false when a byte sequence is not
// valid in it.
bool AnsiToWide(std::string_view text, std::wstring& wide);
// UTF-16 as text in the ANSI code page; false when a character has no exact
// form there (nothing is mapped to a look-alike or a default character).
bool WideToAnsi(std::wstring_view wide, std::string& text);
// UTF-16 for showing in a message: each character the code page holds as its
// bytes, each other one as <U+XXXX>.
std::string ShownText(std::wstring_view wide);
// The reason of a refusal: "The system's ANSI code page (N) cannot hold "
// What ": " and the text as shown.
std::string CannotHold(const std::string& what, std::wstring_view wide);
// A text of the system in the ANSI code page; raises EUnheldText of Kind,
// naming the text, when the code page cannot hold it exactly.
std::string HeldOrRaise(std::wstring_view wide, TUnheldKind kind);

// The full long form of a suite path for the wide API: a drive path becomes
// \\?\C:\..., a network path \\?\UNC\server\share\...; relative paths, "."
// and ".." are resolved against the current folder first. A final backslash
// stays. Empty when the path is empty or not valid in the ANSI code page.
std::wstring LongPath(const std::string& path);
// The long path without a final backslash, unless that ends a root (\\?\C:\).
std::wstring WithoutFinalSeparator(const std::wstring& longPath);
// Whether a long folder path is the root of a drive or of a network share.
bool IsRootPath(const std::wstring& longPath);

// A file or folder opened only to read its attributes and identity, links
// followed (backup semantics open folders too); INVALID_HANDLE_VALUE on failure.
HANDLE OpenForAttributes(const std::wstring& longPath);

// The number of the ANSI code page, for messages.
std::string AnsiCodePageNumber();

}  // namespace kiln::win32
