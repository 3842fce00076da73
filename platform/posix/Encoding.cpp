// Code-page conversion with iconv.
#include "Encoding.h"

#include <errno.h>
#include <iconv.h>

#include "RtlStrings.h"

namespace kiln {

namespace {

// The iconv name of a code-page name, "" when the name is not one we know.
std::string IconvName(const std::string& name) {
  std::string n = LowerCase(name);
  if (n == "utf-8" || n == "utf8") return "UTF-8";
  if (n.size() > 2 && n.compare(0, 2, "cp") == 0 &&
      n.find_first_not_of("0123456789", 2) == std::string::npos)
    return "CP" + n.substr(2);
  return {};
}

}  // namespace

std::string ConvertEncoding(const std::string& text, const std::string& fromEncoding,
                            const std::string& toEncoding) {
  std::string from = IconvName(fromEncoding), to = IconvName(toEncoding);
  if (text.empty() || from.empty() || to.empty() || from == to) return text;
  iconv_t cd = ::iconv_open(to.c_str(), from.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return text;
  std::string out;
  std::string input = text;
  char* in = input.data();
  size_t inLeft = input.size();
  char buffer[4096];
  bool ok = true;
  while (inLeft > 0 && ok) {
    char* outPtr = buffer;
    size_t outLeft = sizeof buffer;
    size_t r = ::iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    out.append(buffer, sizeof buffer - outLeft);
    if (r == static_cast<size_t>(-1) && errno != E2BIG) ok = false;  // bytes it cannot convert
  }
  if (ok) {
    char* outPtr = buffer;
    size_t outLeft = sizeof buffer;
    ok = ::iconv(cd, nullptr, nullptr, &outPtr, &outLeft) != static_cast<size_t>(-1);
    out.append(buffer, sizeof buffer - outLeft);
  }
  ::iconv_close(cd);
  return ok ? out : text;
}

namespace {

// The length of the character that begins at Text[0] in the source code page:
// a whole UTF-8 sequence, else one byte.
size_t CharLength(const char* text, size_t left, bool utf8) {
  size_t n = 1;
  if (utf8)
    while (n < left && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) ++n;
  return n;
}

}  // namespace

std::string ConvertEncodingForConsole(const std::string& text, const std::string& fromEncoding,
                                      const std::string& toEncoding) {
  std::string from = IconvName(fromEncoding), to = IconvName(toEncoding);
  if (text.empty() || from.empty() || to.empty() || from == to) return text;
  iconv_t cd = ::iconv_open(to.c_str(), from.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return text;
  std::string out;
  std::string input = text;
  char* in = input.data();
  size_t inLeft = input.size();
  char buffer[4096];
  while (inLeft > 0) {
    char* outPtr = buffer;
    size_t outLeft = sizeof buffer;
    size_t r = ::iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    out.append(buffer, sizeof buffer - outLeft);
    if (r != static_cast<size_t>(-1) || errno == E2BIG) continue;
    // A character the target lacks, or bytes that are none: one "?" each.
    out += '?';
    size_t skip = errno == EINVAL ? inLeft : CharLength(in, inLeft, from == "UTF-8");
    in += skip;
    inLeft -= skip;
  }
  char* outPtr = buffer;
  size_t outLeft = sizeof buffer;
  ::iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
  out.append(buffer, sizeof buffer - outLeft);
  ::iconv_close(cd);
  return out;
}

}  // namespace kiln
