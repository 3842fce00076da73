#pragma once
// Text helpers shared by the tests of the Pascal-script parser and editor.
#include <cstdint>
#include <string>

namespace kiln::test {

// What the script document puts around a code section.
inline const std::string kCodeHead = "Program InnoScript;\r\n";
inline const std::string kCodeTail = "\r\nbegin end.";

// LF line ends turned into CR LF, as the scripts have them.
inline std::string Crlf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// A code section (LF line ends) wrapped the way the script document hands it over.
inline std::string Wrap(const std::string& code) { return kCodeHead + Crlf(code) + kCodeTail; }

// The bytes from the 1-based Start up to the exclusive End.
inline std::string Span(const std::string& text, int32_t start, int32_t end) {
  return text.substr(static_cast<size_t>(start - 1), static_cast<size_t>(end - start));
}

}  // namespace kiln::test
