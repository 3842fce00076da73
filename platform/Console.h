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

// The code pages of console output: the one of the suite's texts (the names and
// paths its byte strings hold, and the translated messages around them) and the
// console's. Once they are set and differ, every text written is converted as a
// whole from the first to the second, a character the console lacks becoming
// "?", so that a line never mixes two code pages. Unset: bytes go out as they are.
void SetConsoleCodePages(const std::string& textEncoding, const std::string& consoleEncoding);
// A text as ConsoleWrite hands it to the console under the code pages set.
std::string ConsoleBytes(std::string_view text);

// Writes the text (no line end), converted by ConsoleBytes, flushed.
void ConsoleWrite(std::string_view text);
// Writes the text, converted by ConsoleBytes, and the platform's line end, flushed.
void ConsoleWriteLn(std::string_view text = {});
// Reads one line from standard input without its line end (CR LF or LF).
// At the end of input: false and an empty Line.
bool ConsoleReadLn(std::string& line);

}  // namespace kiln
