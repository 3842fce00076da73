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

// The length of the character that begins at Text[0] in the source code page:
// a whole UTF-8 sequence, else one byte.
size_t CharLength(const char* text, size_t left, bool utf8) {
  size_t n = 1;
  if (utf8)
    while (n < left && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) ++n;
  return n;
}

// Converts Text into Out. A character the target lacks, or bytes that are no
// character of the source, fail the conversion; with Replace each becomes one
// "?" instead. False also for unknown names; equal names copy the text.
bool Convert(const std::string& text, const std::string& fromEncoding,
             const std::string& toEncoding, bool replace, std::string& out) {
  const std::string from = IconvName(fromEncoding), to = IconvName(toEncoding);
  if (from.empty() || to.empty()) return false;
  if (text.empty() || from == to) {
    out = text;
    return true;
  }
  iconv_t cd = ::iconv_open(to.c_str(), from.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  out.clear();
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
    if (r != static_cast<size_t>(-1) || errno == E2BIG) continue;
    if (!replace) {
      ok = false;
      break;
    }
    out += '?';
    const size_t skip = errno == EINVAL ? inLeft : CharLength(in, inLeft, from == "UTF-8");
    in += skip;
    inLeft -= skip;
  }
  if (ok) {
    char* outPtr = buffer;
    size_t outLeft = sizeof buffer;
    ok = ::iconv(cd, nullptr, nullptr, &outPtr, &outLeft) != static_cast<size_t>(-1);
    out.append(buffer, sizeof buffer - outLeft);
  }
  ::iconv_close(cd);
  return ok;
}

}  // namespace

std::string ConvertEncoding(const std::string& text, const std::string& fromEncoding,
                            const std::string& toEncoding) {
  std::string out;
  return Convert(text, fromEncoding, toEncoding, false, out) ? out : text;
}

std::string ConvertEncodingForConsole(const std::string& text, const std::string& fromEncoding,
                                      const std::string& toEncoding) {
  std::string out;
  return Convert(text, fromEncoding, toEncoding, true, out) ? out : text;
}

}  // namespace kiln
