#include "WinApi.h"

#include "Console.h"

#include <fcntl.h>
#include <io.h>

#include <algorithm>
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

void WriteStandardOutput(std::string_view bytes) {
  std::fflush(stdout);
  // The handle behind the C runtime's standard output, so a redirection of
  // that stream is followed.
  const HANDLE output = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stdout)));
  if (output == INVALID_HANDLE_VALUE) return;
  // A console takes a write whole; the count it gives back for UTF-8 may be
  // one of characters (Windows 7), so a console gets no second write.
  DWORD mode = 0;
  const bool console = GetConsoleMode(output, &mode) != 0;
  while (!bytes.empty()) {
    DWORD written = 0;
    const DWORD count = static_cast<DWORD>(std::min<size_t>(bytes.size(), 1u << 30));
    if (!WriteFile(output, bytes.data(), count, &written, nullptr) || written == 0 || console) return;
    bytes.remove_prefix(written);
  }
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
