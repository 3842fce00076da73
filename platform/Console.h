#pragma once
// The console: bytes to standard output, lines from standard input.
#include <string>
#include <string_view>

namespace kiln {

// The platform's line end for console output ("\r\n" on Windows, "\n" on POSIX).
const char* ConsoleLineEnd();

// Whether the console shows UTF-8 text. POSIX: the locale's character set is
// UTF-8 (LC_ALL, else LC_CTYPE, else LANG, as "ru_RU.UTF-8"). Windows: false;
// its console shows the OEM code page.
bool ConsoleIsUtf8();

// Writes the bytes as they are (no line end), flushed.
void ConsoleWrite(std::string_view bytes);
// Writes the bytes and the platform's line end, flushed.
void ConsoleWriteLn(std::string_view bytes = {});
// Reads one line from standard input without its line end (CR LF or LF).
// At the end of input: false and an empty Line.
bool ConsoleReadLn(std::string& line);

}  // namespace kiln
