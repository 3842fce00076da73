#include "Console.h"

#include <cstdio>

namespace kiln {

const char* ConsoleLineEnd() { return "\n"; }

void ConsoleWrite(std::string_view bytes) {
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), stdout);  // an empty view may hold no buffer
  std::fflush(stdout);
}

void ConsoleWriteLn(std::string_view bytes) {
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), stdout);  // an empty view may hold no buffer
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
