/*
 * Converts suite text between the ANSI code page and UTF-16 and refuses any conversion that is not
 * exact. It renders text the code page lacks as <U+XXXX> for messages and turns suite paths into
 * the long form the wide API takes. WideToAnsi checks its own result by converting it back through
 * AnsiToWide. ShownText relies on WideToAnsi one character at a time. LongPath resolves a path
 * through FullPath, and IsRootPath and WithoutFinalSeparator then work only on paths in that long
 * form.
 */
#include "WidePaths.h"

#include <cstdio>

namespace kiln::win32 {
namespace {

constexpr std::wstring_view kLongPrefix = L"\\\\?\\";
constexpr std::wstring_view kLongUncPrefix = L"\\\\?\\UNC\\";
constexpr std::wstring_view kDevicePrefix = L"\\\\.\\";

bool StartsWith(std::wstring_view text, std::wstring_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// The full path of a wide path, as long as the system makes it.
std::wstring FullPath(const std::wstring& wide) {
  // A call with no buffer returns the size needed including the terminator; 0 means failure, so
  // the loop is skipped and the result is empty.
  DWORD size = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  while (size > 0) {
    std::wstring full(size, L'\0');
    DWORD got = GetFullPathNameW(wide.c_str(), size, full.data(), nullptr);
    if (got == 0) break;
    // On success the count excludes the terminator and so is below Size; a count at or above Size
    // is the new size needed.
    if (got < size) {
      full.resize(got);
      return full;
    }
    size = got;  // the current folder changed in between: try the larger size
  }
  return {};
}

}  // namespace

bool AnsiToWide(std::string_view text, std::wstring& wide) {
  wide.clear();
  if (text.empty()) return true;
  const int length = static_cast<int>(text.size());
  // With MB_ERR_INVALID_CHARS a bad byte sequence makes the call return 0 instead of a replacement
  // character; this first call only measures.
  int n = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, text.data(), length, nullptr, 0);
  if (n <= 0) return false;
  wide.resize(static_cast<size_t>(n));
  return MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, text.data(), length, wide.data(),
                             n) == n;
}

bool WideToAnsi(std::wstring_view wide, std::string& text) {
  text.clear();
  if (wide.empty()) return true;
  const int length = static_cast<int>(wide.size());
  // A UTF-8 code page takes neither the best-fit flag nor the default-character test.
  const bool utf8 = GetACP() == CP_UTF8;
  const DWORD flags = utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
  BOOL usedDefault = FALSE;
  BOOL* usedDefaultOut = utf8 ? nullptr : &usedDefault;
  int n = WideCharToMultiByte(CP_ACP, flags, wide.data(), length, nullptr, 0, nullptr,
                              usedDefaultOut);
  // The measuring call already reports a default character, so an unheld text is refused before
  // anything is allocated.
  if (n <= 0 || usedDefault) return false;
  text.resize(static_cast<size_t>(n));
  if (WideCharToMultiByte(CP_ACP, flags, wide.data(), length, text.data(), n, nullptr,
                          usedDefaultOut) != n ||
      usedDefault)
    return false;
  // Some code pages still map a character they lack without saying so; only a
  // text that reads back as the same characters is exact.
  std::wstring back;
  return AnsiToWide(text, back) && back == wide;
}

std::string ShownText(std::wstring_view wide) {
  std::string shown, piece;
  for (size_t i = 0; i < wide.size();) {
    size_t length = 1;
    char32_t code = wide[i];
    // A high surrogate followed by a low one is taken as one character: D83D DE00 gives 0x10000 +
    // (0x3D << 10) + 0x200 = 0x1F600.
    if (code >= 0xD800 && code < 0xDC00 && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 &&
        wide[i + 1] < 0xE000) {
      code = 0x10000 + ((code - 0xD800) << 10) + (wide[i + 1] - 0xDC00);
      length = 2;
    }
    // Each character is converted alone, so one the code page lacks costs only its own place, not
    // the whole text.
    if (WideToAnsi(wide.substr(i, length), piece)) {
      shown += piece;
    } else {
      char buffer[16];
      // %04X pads to at least four digits: 0xE9 shows as <U+00E9>, 0x1F600 as <U+1F600>.
      std::snprintf(buffer, sizeof buffer, "<U+%04X>", static_cast<unsigned>(code));
      shown += buffer;
    }
    i += length;
  }
  return shown;
}

std::string CannotHold(const std::string& what, std::wstring_view wide) {
  return "The system's ANSI code page (" + AnsiCodePageNumber() + ") cannot hold " + what + ": " +
         ShownText(wide);
}

std::string HeldOrRaise(std::wstring_view wide, TUnheldKind kind) {
  std::string text;
  if (!WideToAnsi(wide, text)) throw EUnheldText(kind, ShownText(wide));
  return text;
}

std::wstring LongPath(const std::string& path) {
  std::wstring wide;
  // The path reaches the system through c_str, where an embedded NUL would end it early, so such a
  // path gives an empty result.
  if (path.empty() || !AnsiToWide(path, wide) || wide.find(L'\0') != std::wstring::npos) return {};
  // A path already in long form is passed on as given, without being resolved.
  if (StartsWith(wide, kLongPrefix)) return wide;
  std::wstring full = FullPath(wide);
  if (full.empty() || StartsWith(full, kDevicePrefix) || StartsWith(full, kLongPrefix)) return full;
  // \\server\share\a becomes \\?\UNC\server\share\a: the two leading backslashes give way to the
  // prefix.
  if (StartsWith(full, L"\\\\")) return std::wstring(kLongUncPrefix) + full.substr(2);
  // C:\x becomes \\?\C:\x; any other resolved form is returned as the system made it.
  if (full.size() >= 2 && full[1] == L':') return std::wstring(kLongPrefix) + full;
  return full;
}

bool IsRootPath(const std::wstring& longPath) {
  if (StartsWith(longPath, kLongUncPrefix)) {
    std::wstring_view rest = std::wstring_view(longPath).substr(kLongUncPrefix.size());
    if (!rest.empty() && rest.back() == L'\\') rest.remove_suffix(1);
    size_t separator = rest.find(L'\\');
    // Exactly one separator must remain: server\share is a root, server\share\dir is not.
    return separator != std::wstring_view::npos &&
           rest.find(L'\\', separator + 1) == std::wstring_view::npos;
  }
  if (!StartsWith(longPath, kLongPrefix)) return false;
  std::wstring_view rest = std::wstring_view(longPath).substr(kLongPrefix.size());
  return (rest.size() == 2 || (rest.size() == 3 && rest[2] == L'\\')) && rest[1] == L':';
}

std::wstring WithoutFinalSeparator(const std::wstring& longPath) {
  if (longPath.empty() || longPath.back() != L'\\' || IsRootPath(longPath)) return longPath;
  return longPath.substr(0, longPath.size() - 1);
}

HANDLE OpenForAttributes(const std::wstring& longPath) {
  // Only FILE_READ_ATTRIBUTES is asked for, and every share mode is granted, so the open does not
  // conflict with others who hold the file.
  return CreateFileW(longPath.c_str(), FILE_READ_ATTRIBUTES,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                     FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

std::string AnsiCodePageNumber() { return std::to_string(GetACP()); }

}  // namespace kiln::win32
