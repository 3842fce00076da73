// The conversion of console output, shared by both backends' consoles.
#include <algorithm>
#include <string>

#include "Console.h"
#include "Encoding.h"

namespace kiln {
namespace {
std::string TextCodePage, ConsoleCodePage;
}  // namespace

std::string ConsoleOutputEncoding(const TConsoleOutputTarget& target) {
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
  if (ascii || TextCodePage.empty() || ConsoleCodePage.empty() || TextCodePage == ConsoleCodePage)
    return std::string(text);
  return ConvertEncodingForConsole(std::string(text), TextCodePage, ConsoleCodePage);
}

}  // namespace kiln
