#pragma once
// The console: bytes to standard output, lines from standard input.
#include <string>
#include <string_view>

namespace kiln {

// The platform's line end for console output ("\r\n" on Windows, "\n" on POSIX).
const char* ConsoleLineEnd();

// Writes the bytes as they are (no line end), flushed.
void ConsoleWrite(std::string_view bytes);
// Writes the bytes and the platform's line end, flushed.
void ConsoleWriteLn(std::string_view bytes = {});
// Reads one line from standard input without its line end (CR LF or LF).
// At the end of input: false and an empty Line.
bool ConsoleReadLn(std::string& line);

}  // namespace kiln
