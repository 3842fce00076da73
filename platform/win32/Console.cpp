#include "WinApi.h"

#include "Console.h"

#include <fcntl.h>
#include <io.h>

#include <cstdio>

namespace kiln {
namespace {

// The C runtime would turn every "\n" into "\r\n" on a text-mode stream and
// drop CRs on input; the suite handles its bytes and line ends itself.
void UseBinaryStreams() {
  static const bool done = [] {
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stdin), _O_BINARY);
    return true;
  }();
  (void)done;
}

}  // namespace

const char* ConsoleLineEnd() { return "\r\n"; }

// The suite's texts are in the ANSI code page; ConsoleEncoding says what the
// console shows.
bool ConsoleIsUtf8() { return false; }

std::string ConsoleEncoding() {
  TConsoleOutputTarget target;
  DWORD mode = 0;
  // Only a console handle has a console mode: a file, a pipe or NUL has none.
  target.IsConsole = GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
  target.ConsoleCodePage = GetConsoleOutputCP();
  target.OemCodePage = GetOEMCP();
  return ConsoleOutputEncoding(target);
}

void ConsoleWrite(std::string_view text) {
  const std::string bytes = ConsoleBytes(text);
  UseBinaryStreams();
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  std::fflush(stdout);
}

void ConsoleWriteLn(std::string_view text) {
  const std::string bytes = ConsoleBytes(text);
  UseBinaryStreams();
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  std::fputs(ConsoleLineEnd(), stdout);
  std::fflush(stdout);
}

bool ConsoleReadLn(std::string& line) {
  UseBinaryStreams();
  line.clear();
  int c = std::getc(stdin);
  if (c == EOF) return false;
  while (c != EOF && c != '\n') {
    line.push_back(static_cast<char>(c));
    c = std::getc(stdin);
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

}  // namespace kiln
