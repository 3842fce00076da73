// The conversion of console output, shared by both backends' consoles.
#include <algorithm>

#include "Console.h"
#include "Encoding.h"

namespace kiln {
namespace {
std::string TextEncoding, ConsoleEncoding;
}  // namespace

void SetConsoleCodePages(const std::string& textEncoding, const std::string& consoleEncoding) {
  TextEncoding = textEncoding;
  ConsoleEncoding = consoleEncoding;
}

std::string ConsoleBytes(std::string_view text) {
  // ASCII reads the same in every code page the suite meets.
  const bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; });
  if (ascii || TextEncoding.empty() || ConsoleEncoding.empty() || TextEncoding == ConsoleEncoding)
    return std::string(text);
  return ConvertEncodingForConsole(std::string(text), TextEncoding, ConsoleEncoding);
}

}  // namespace kiln
