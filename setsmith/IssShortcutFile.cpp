#include "IssShortcutFile.h"

#include <unordered_set>

#include "FileSystem.h"
#include "RtlStrings.h"

namespace kiln {

namespace {

bool IsQuoted(std::string_view value) { return value.size() >= 2 && value.front() == '"' && value.back() == '"'; }

// What the compiler reads from a value: the text inside its double quotes,
// each doubled quote there one quote.
std::string ValueText(std::string_view value) {
  if (!IsQuoted(value)) return std::string(value);
  std::string text;
  text.reserve(value.size());
  for (size_t i = 1; i + 1 < value.size(); ++i) {
    text.push_back(value[i]);
    if (value[i] == '"' && i + 2 < value.size() && value[i + 1] == '"') ++i;
  }
  return text;
}

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsSchemeCharacter(char c) {
  return IsAsciiLetter(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

// The constants that stand for a folder or a file: their value begins with a
// drive letter and its colon, or with the two backslashes of a share.
bool IsPathConstant(std::string_view body) {
  static const std::unordered_set<std::string> names = {
      "app", "win", "sys", "sysnative", "syswow64", "src", "sd", "pf", "pf32", "pf64", "cf", "cf32", "cf64",
      "tmp", "fonts", "dao", "dotnet11", "dotnet20", "dotnet2032", "dotnet2064", "dotnet40", "dotnet4032",
      "dotnet4064", "group", "localappdata", "userappdata", "commonappdata", "appdata", "userdesktop",
      "commondesktop", "desktop", "userdocs", "commondocs", "userfavorites", "commonfavorites", "userprograms",
      "commonprograms", "userstartmenu", "commonstartmenu", "userstartup", "commonstartup", "usertemplates",
      "commontemplates", "sendto", "usersendto", "userpf", "usercf", "commonpf", "commoncf", "userfonts",
      "commonfonts", "userquicklaunch", "commonquicklaunch", "quicklaunch", "cmd", "srcexe", "uninstallexe",
      "log"};
  const std::string lower = LowerCase(body);
  return names.count(lower) != 0 || lower.compare(0, 6, "drive:") == 0;
}

// Where the constant that opens at Start ends (its closing brace), counting
// the constants inside it; npos when it is not closed.
size_t ConstantEnd(std::string_view text, size_t start) {
  size_t depth = 0;
  for (size_t k = start; k < text.size(); ++k) {
    if (text[k] == '{') ++depth;
    if (text[k] == '}' && --depth == 0) return k;
  }
  return std::string_view::npos;
}

}  // namespace

TShortcutFileKind ShortcutFileKindOf(std::string_view filenameValue) {
  const std::string text = ValueText(filenameValue);
  size_t schemeLength = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '{') {
      // "{{" is a brace, which no scheme name holds.
      if (i + 1 < text.size() && text[i + 1] == '{') return TShortcutFileKind::Link;
      const size_t end = ConstantEnd(text, i);
      if (end == std::string_view::npos) return TShortcutFileKind::Link;
      const std::string_view body = std::string_view(text).substr(i + 1, end - i - 1);
      if (body == "\\") return TShortcutFileKind::Link;
      // A path begins with a one-letter drive or a backslash; behind letters
      // already read, its drive letter may lengthen them into a scheme name.
      if (IsPathConstant(body)) return schemeLength == 0 ? TShortcutFileKind::Link : TShortcutFileKind::Either;
      // Text known only to the installer, or to the preprocessor.
      return TShortcutFileKind::Either;
    }
    if (c == ':') return schemeLength >= 2 ? TShortcutFileKind::Internet : TShortcutFileKind::Link;
    if (!(schemeLength == 0 ? IsAsciiLetter(c) : IsSchemeCharacter(c))) return TShortcutFileKind::Link;
    ++schemeLength;
  }
  return TShortcutFileKind::Link;
}

bool MayHaveExtension(TShortcutFileKind kind, std::string_view extension) {
  if (extension == ".url") return kind != TShortcutFileKind::Link;
  return kind != TShortcutFileKind::Internet;
}

bool SameShortcutName(std::string_view nameValue1, std::string_view nameValue2) {
  return SameFileNameIgnoringCase(ValueText(nameValue1), ValueText(nameValue2));
}

std::string ShortcutFileName(std::string_view nameValue, std::string_view extension) {
  if (!IsQuoted(nameValue)) return std::string(nameValue) + std::string(extension);
  std::string name(nameValue.substr(0, nameValue.size() - 1));
  name.append(extension);
  name.push_back('"');
  return name;
}

}  // namespace kiln
