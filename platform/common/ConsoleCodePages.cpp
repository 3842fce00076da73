// The conversion and the writes of console output, shared by both backends' consoles.
#include <algorithm>
#include <string>

#include "Console.h"
#include "Encoding.h"

namespace kiln {
namespace {
// While either is empty, ConsoleBytes hands text back unchanged.
std::string TextCodePage, ConsoleCodePage;
TConsoleWriter Writer = nullptr;

void Write(std::string_view bytes) {
  // An empty write never reaches the writer or standard output.
  if (bytes.empty()) return;
  if (Writer != nullptr)
    Writer(bytes);
  else
    WriteStandardOutput(bytes);
}
}  // namespace

std::string ConsoleOutputEncoding(const TConsoleOutputTarget& target) {
  // A console that reports code page 65001 gives "cp65001"; redirected output with OEM page 850
  // gives "cp850".
  const unsigned codePage =
      target.IsConsole && target.ConsoleCodePage != 0 ? target.ConsoleCodePage : target.OemCodePage;
  return "cp" + std::to_string(codePage);
}

void SetConsoleCodePages(const std::string& textEncoding, const std::string& consoleEncoding) {
  TextCodePage = textEncoding;
  ConsoleCodePage = consoleEncoding;
}

std::string ConsoleBytes(std::string_view text) {
  // ASCII reads the same in every code page the suite meets.
  const bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; });
  // Conversion happens only for text holding a byte of 0x80 or above, with two set and differing
  // code pages.
  if (ascii || TextCodePage.empty() || ConsoleCodePage.empty() || TextCodePage == ConsoleCodePage)
    return std::string(text);
  return ConvertEncodingForConsole(std::string(text), TextCodePage, ConsoleCodePage);
}

void SetConsoleWriter(TConsoleWriter writer) { Writer = writer; }

void ConsoleWrite(std::string_view text) { Write(ConsoleBytes(text)); }

// The line end is added after conversion, so it is never converted itself.
void ConsoleWriteLn(std::string_view text) { Write(ConsoleBytes(text) + ConsoleLineEnd()); }

}  // namespace kiln
