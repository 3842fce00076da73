// The environment of the POSIX backend: Windows-form folders, random GUIDs, the
// language and code page derived from the locale variables, and the
// setting-change broadcast recorded in a log file.
#include "Environment.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/random.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <ctime>

#include "FileSystem.h"
#include "PosixSupport.h"
#include "RtlStrings.h"

namespace kiln {

namespace {

bool FillRandom(unsigned char* bytes, size_t count) {
  while (count > 0) {
    ssize_t n = ::getrandom(bytes, count, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes += n;
    count -= static_cast<size_t>(n);
  }
  return true;
}

// The locale text that names the user's language: LC_ALL, then LC_MESSAGES, then LANG.
std::string LocaleName() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = ::getenv(name);
    if (value != nullptr && *value != '\0') return value;
  }
  return {};
}

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The ANSI code page that Windows uses for a language (ISO 639 code, lower
// case) and country: Central European languages 1250, Cyrillic 1251, Greek 1253,
// Turkish and Azeri 1254, Hebrew 1255, Arabic script 1256, Baltic 1257,
// Vietnamese 1258, Thai 874, Japanese 932, Chinese 936 (950 for Taiwan, Hong
// Kong and Macao), Korean 949; everything else, English and western European
// languages included, 1252.
int AnsiCodePageOf(const std::string& language, const std::string& country) {
  struct Row {
    const char* Languages;
    int CodePage;
  };
  static const Row kTable[] = {
      {" cs pl hu sk sl hr ro sq bs hsb dsb tk ", 1250},
      {" ru uk be bg sr mk kk ky tt mn ba tg sah cv ", 1251},
      {" el ", 1253},
      {" tr az uz ", 1254},
      {" he iw yi ", 1255},
      {" ar fa ur ps ug sd ", 1256},
      {" et lv lt ", 1257},
      {" vi ", 1258},
      {" th ", 874},
      {" ja ", 932},
      {" ko ", 949},
  };
  if (language == "zh") return (country == "TW" || country == "HK" || country == "MO") ? 950 : 936;
  std::string key = " " + language + " ";
  for (const Row& row : kTable)
    if (std::string_view(row.Languages).find(key) != std::string_view::npos) return row.CodePage;
  return 1252;
}

// Splits a locale name such as "ru_RU.UTF-8@euro" into its language and country.
void SplitLocale(const std::string& locale, std::string& language, std::string& country) {
  language.clear();
  country.clear();
  if (locale == "C" || locale == "POSIX" || locale.rfind("C.", 0) == 0) return;
  size_t i = 0;
  while (i < locale.size() && IsAsciiLetter(locale[i])) language += locale[i++];
  language = LowerCase(language);
  if (i < locale.size() && locale[i] == '_') {
    ++i;
    while (i < locale.size() && IsAsciiLetter(locale[i])) country += locale[i++];
  }
}

}  // namespace

std::string GetEnvironmentVariable(const std::string& name) {
  const char* value = ::getenv(name.c_str());
  return value != nullptr ? value : "";
}

void SetEnvironmentVariable(const std::string& name, const std::string& value) {
  if (value.empty()) {
    ::unsetenv(name.c_str());
  } else {
    ::setenv(name.c_str(), value.c_str(), 1);
  }
}

std::string GetTempDir() {
  std::string dir = GetEnvironmentVariable("TEMP");
  if (dir.empty()) dir = GetEnvironmentVariable("TMP");
  if (dir.empty()) dir = GetEnvironmentVariable("TMPDIR");
  if (dir.empty()) dir = "/tmp";
  if (dir[0] == '/') dir = FromNativePath(dir);
  for (char& c : dir)
    if (c == '/') c = '\\';
  return AppendPathDelim(dir);
}

std::string CreateGuidString() {
  unsigned char b[16];
  if (!FillRandom(b, sizeof b)) {
    // No random source: a unique text still, from time and process.
    uint64_t seed = static_cast<uint64_t>(::time(nullptr)) ^ (static_cast<uint64_t>(::getpid()) << 32);
    for (unsigned char& x : b) {
      seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
      x = static_cast<unsigned char>(seed >> 56);
    }
  }
  b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);  // version 4
  b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);  // RFC 4122 variant
  std::string r = "{";
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) r += '-';
    r += IntToHex(b[i], 2);
  }
  r += '}';
  return r;
}

void GetLanguageIDs(std::string& lang, std::string& fallbackLang) {
  std::string language, country;
  SplitLocale(LocaleName(), language, country);
  fallbackLang = language.substr(0, 2);
  lang = fallbackLang;
  if (!lang.empty() && !country.empty()) lang += "_" + country.substr(0, 2);
}

std::string GetDefaultTextEncoding() {
  int32_t codePage = 0;
  if (TryStrToInt(GetEnvironmentVariable("KILNWORKS_ANSI_CODEPAGE"), codePage) && codePage > 0)
    return "cp" + IntToStr(codePage);
  std::string language, country;
  SplitLocale(LocaleName(), language, country);
  return "cp" + IntToStr(AnsiCodePageOf(language, UpperCase(country)));
}

void BroadcastSettingChange(const std::string& area) {
  // Nothing listens on POSIX; the line lets tests see that the change was announced.
  std::string folder = posix::RegistryFolder();
  if (!posix::MakeNativeDirectories(folder)) return;
  std::string line = "WM_SETTINGCHANGE " + area + "\n";
  int fd = ::open((folder + "/broadcasts.log").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  if (fd < 0) return;
  ssize_t written = ::write(fd, line.data(), line.size());
  (void)written;
  ::close(fd);
}

}  // namespace kiln
