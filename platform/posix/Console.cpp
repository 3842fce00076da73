#include "Console.h"

#include <errno.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "Environment.h"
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

std::string ConsoleEncoding() {
  if (ConsoleIsUtf8()) return "utf-8";
  // A single-byte locale stands for a Windows console: a Cyrillic one shows
  // code page 866, not the ANSI code page 1251.
  std::string encoding = GetDefaultTextEncoding();
  if (encoding == "cp1251") return "cp866";
  return encoding;
}

const char* ConsoleLineEnd() { return "\n"; }

void WriteStandardOutput(std::string_view bytes) {
  std::fflush(stdout);
  while (!bytes.empty()) {
    const ssize_t written = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;  // a closed output takes nothing more
    bytes.remove_prefix(static_cast<size_t>(written));
  }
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
