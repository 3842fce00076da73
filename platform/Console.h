#pragma once
// The console: bytes to standard output, lines from standard input.
#include <string>
#include <string_view>

namespace kiln {

// The platform's line end for console output ("\r\n" on Windows, "\n" on POSIX).
const char* ConsoleLineEnd();

// Whether the console shows UTF-8 text. POSIX: the locale's character set is
// UTF-8 (LC_ALL, else LC_CTYPE, else LANG, as "ru_RU.UTF-8"). Windows: false;
// the suite's texts stay in the ANSI code page whatever the console shows.
bool ConsoleIsUtf8();

// Where standard output goes on Windows, and the code pages at hand there.
struct TConsoleOutputTarget {
  bool IsConsole = false;        // a console, not a file or a pipe
  unsigned ConsoleCodePage = 0;  // the console's output code page, 0 when unknown
  unsigned OemCodePage = 0;      // the system's OEM code page
};
// The code page, as "cpNNN", of the lines that go to Target: on a console its
// own output code page (437 or 850 on a Western machine, 737 on a Greek one,
// 866 on a Russian one, or what chcp chose); redirected to a file or a pipe,
// the OEM code page, which a program reading a console program's output expects.
std::string ConsoleOutputEncoding(const TConsoleOutputTarget& target);

// The code page the console shows standard output in. Windows:
// ConsoleOutputEncoding of standard output as it is. POSIX: "utf-8" on a UTF-8
// console (ConsoleIsUtf8), else the ANSI code page, except that "cp1251"
// becomes "cp866", the code page of a Cyrillic console.
std::string ConsoleEncoding();

// The code pages of console output: the one of the suite's texts (the names and
// paths its byte strings hold, and the translated messages around them) and the
// console's. Once they are set and differ, every text written is converted as a
// whole from the first to the second, a character the console lacks becoming
// "?", so that a line never mixes two code pages. Unset: bytes go out as they are.
void SetConsoleCodePages(const std::string& textEncoding, const std::string& consoleEncoding);
// A text as ConsoleWrite hands it to the console under the code pages set.
std::string ConsoleBytes(std::string_view text);

// Writes the text (no line end), converted by ConsoleBytes, in one write.
void ConsoleWrite(std::string_view text);
// Writes the text, converted by ConsoleBytes, and the platform's line end, in
// one write: a console decodes each write on its own, so a line handed over in
// pieces could show a character of several bytes (UTF-8, chcp 65001) as signs.
void ConsoleWriteLn(std::string_view text = {});

// Hands the bytes to standard output in one write of the system (a short
// write is continued), after whatever the C streams still hold.
void WriteStandardOutput(std::string_view bytes);
// Where ConsoleWrite and ConsoleWriteLn hand their bytes, one call per write:
// WriteStandardOutput unless a test sets another writer (nullptr sets it back).
using TConsoleWriter = void (*)(std::string_view bytes);
void SetConsoleWriter(TConsoleWriter writer);
// Reads one line from standard input without its line end (CR LF or LF).
// At the end of input: false and an empty Line.
bool ConsoleReadLn(std::string& line);

}  // namespace kiln
