/*
 * Converts text between code pages, going through UTF-16. An encoding is named either
 * "utf-8"/"utf8" or "cp" plus digits. ConvertEncoding is strict: if there are invalid source
 * bytes, or a character the target cannot hold, it returns the input unchanged.
 * ConvertEncodingForConsole always gives output where it can, writing "?" for characters a
 * non-UTF-8 target lacks. Both return the text as it came when it is empty, when either name is
 * unknown, or when both name the same page.
 */
#include "WinApi.h"

#include "Encoding.h"
#include "RtlStrings.h"

namespace kiln {
namespace {

// The code page an encoding name stands for, 0 when the name is unknown.
UINT CodePageOf(const std::string& name) {
  std::string n = LowerCase(name);
  if (n == "utf-8" || n == "utf8") return CP_UTF8;
  // Only "cp" followed by one to five digits is accepted, so stoul cannot overflow a UINT. For
  // example, "CP1252" lowers to "cp1252" and yields 1252 if the system has that page.
  if (n.size() > 2 && n.compare(0, 2, "cp") == 0 &&
      n.find_first_not_of("0123456789", 2) == std::string::npos && n.size() <= 7) {
    UINT cp = static_cast<UINT>(std::stoul(n.substr(2)));
    return cp != 0 && IsValidCodePage(cp) ? cp : 0;
  }
  return 0;
}

bool ToWide(const std::string& text, UINT cp, std::wstring& wide) {
  // The first call, with no buffer, returns the UTF-16 length. MB_ERR_INVALID_CHARS makes it
  // return 0 on bad bytes instead of substituting.
  int n = MultiByteToWideChar(cp, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()),
                              nullptr, 0);
  if (n <= 0) return false;
  wide.resize(static_cast<size_t>(n));
  return MultiByteToWideChar(cp, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()),
                             wide.data(), n) == n;
}

// False when a character has no form in the code page (nothing is replaced).
bool FromWide(const std::wstring& wide, UINT cp, std::string& text) {
  // WC_NO_BEST_FIT_CHARS stops a character from becoming a look-alike. For CP_UTF8 the
  // used-default pointer must be null, so invalid UTF-16 is caught by WC_ERR_INVALID_CHARS
  // instead.
  DWORD flags = cp == CP_UTF8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
  BOOL usedDefault = FALSE;
  BOOL* usedDefaultPtr = cp == CP_UTF8 ? nullptr : &usedDefault;
  int n = WideCharToMultiByte(cp, flags, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                              nullptr, usedDefaultPtr);
  if (n <= 0 || usedDefault) return false;
  text.resize(static_cast<size_t>(n));
  return WideCharToMultiByte(cp, flags, wide.data(), static_cast<int>(wide.size()), text.data(), n,
                             nullptr, usedDefaultPtr) == n &&
         !usedDefault;
}

}  // namespace

std::string ConvertEncoding(const std::string& text, const std::string& fromEncoding,
                            const std::string& toEncoding) {
  UINT from = CodePageOf(fromEncoding), to = CodePageOf(toEncoding);
  if (text.empty() || from == 0 || to == 0 || from == to) return text;
  std::wstring wide;
  std::string converted;
  if (!ToWide(text, from, wide) || !FromWide(wide, to, converted)) return text;
  return converted;
}

std::string ConvertEncodingForConsole(const std::string& text, const std::string& fromEncoding,
                                      const std::string& toEncoding) {
  UINT from = CodePageOf(fromEncoding), to = CodePageOf(toEncoding);
  if (text.empty() || from == 0 || to == 0 || from == to) return text;
  // Invalid source bytes become U+FFFD, which no single-byte code page holds.
  int n = MultiByteToWideChar(from, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (n <= 0) return text;
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(from, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
  const DWORD flags = to == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
  const char* replacement = to == CP_UTF8 ? nullptr : "?";
  // Both calls take the length n that the first MultiByteToWideChar gave.
  int m = WideCharToMultiByte(to, flags, wide.data(), n, nullptr, 0, replacement, nullptr);
  if (m <= 0) return text;
  std::string converted(static_cast<size_t>(m), '\0');
  WideCharToMultiByte(to, flags, wide.data(), n, converted.data(), m, replacement, nullptr);
  return converted;
}

}  // namespace kiln
