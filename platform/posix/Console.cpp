#include "Console.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "RtlStrings.h"

namespace kiln {

bool ConsoleIsUtf8() {
  const char* locale = nullptr;
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    locale = std::getenv(name);
    if (locale != nullptr && *locale != '\0') break;
  }
  if (locale == nullptr) return false;
  // The character set follows the dot, up to a modifier ("@euro").
  std::string name = locale;
  const size_t dot = name.find('.');
  if (dot == std::string::npos) return false;
  std::string codeset = LowerCase(name.substr(dot + 1, name.find('@', dot) - dot - 1));
  return codeset == "utf-8" || codeset == "utf8";
}

const char* ConsoleLineEnd() { return "\n"; }

void ConsoleWrite(std::string_view text) {
  const std::string bytes = ConsoleBytes(text);
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  std::fflush(stdout);
}

void ConsoleWriteLn(std::string_view text) {
  const std::string bytes = ConsoleBytes(text);
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  std::fputs(ConsoleLineEnd(), stdout);
  std::fflush(stdout);
}

bool ConsoleReadLn(std::string& line) {
  line.clear();
  bool any = false;
  for (int c = std::getchar(); c != EOF; c = std::getchar()) {
    any = true;
    if (c == '\n') break;
    line += static_cast<char>(c);
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return any;
}

}  // namespace kiln
