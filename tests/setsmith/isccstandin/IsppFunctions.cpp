/*
 * Evaluates the preprocessor functions that TIsppFunctions::Call is asked for. The name is matched
 * against a table of signatures without regard to case, the arguments are checked against that
 * signature, and then one branch computes the result. The file functions resolve relative names
 * against the source folder given at construction and read files whole through FileLines. FileOpen
 * keeps a file's lines in Files_ under a numbered handle, so FileRead, FileEof, FileReset and
 * FileClose need a handle that an earlier FileOpen returned and that FileClose has not yet
 * removed.
 */
#include "IsppFunctions.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "ExtraFileUtilsLCL.h"
#include "FileSystem.h"
#include "RtlStrings.h"

namespace kiln::isccstandin {
namespace {

using TKind = RIsppValue::TKind;

// What each function takes: a letter per argument ("s" a text, "i" a number,
// "a" either), those from Required on optional.
struct RSignature {
  const char* Name;
  const char* Params;
  size_t Required;
};

// Call branches on the Name stored here rather than on the caller's spelling, so "fileexists"
// takes the FileExists branch. The length of Params is the most arguments a function takes: Copy
// takes 2 or 3, Int takes 1 or 2.
constexpr RSignature kSignatures[] = {
    {"FileExists", "s", 1},        {"DirExists", "s", 1},          {"FileSize", "s", 1},
    {"GetFileVersion", "s", 1},    {"GetStringFileInfo", "sss", 2}, {"ReadIni", "ssss", 3},
    {"FileOpen", "s", 1},          {"FileRead", "i", 1},           {"FileEof", "i", 1},
    {"FileReset", "i", 1},         {"FileClose", "i", 1},          {"AddBackslash", "s", 1},
    {"RemoveBackslash", "s", 1},   {"ExtractFilePath", "s", 1},    {"ExtractFileName", "s", 1},
    {"ExtractFileExt", "s", 1},    {"Copy", "sii", 2},             {"Pos", "ss", 2},
    {"Len", "s", 1},               {"Str", "a", 1},                {"Int", "ai", 1},
};

const RSignature* FindSignature(const std::string& name) {
  for (const RSignature& signature : kSignatures)
    if (SameTextAscii(signature.Name, name)) return &signature;
  return nullptr;
}

// A value defined without one reads as 0 or as an empty text.
bool Fits(char param, const RIsppValue& value) {
  // A Null argument fits any letter, and the branches then read it through Text or Integer, which
  // hold an empty text and 0. Otherwise "s" needs a text and "i" needs anything but a text.
  if (value.Kind == TKind::Null || param == 'a') return true;
  return (param == 's') == (value.Kind == TKind::Text);
}

bool CheckArguments(const RSignature& signature, const std::vector<RIsppValue>& args, std::string& reason) {
  const std::string params = signature.Params;
  // For Copy ("sii", 2 required), one argument or four are refused, while two or three go on to
  // the type check, whose message counts arguments from 1.
  if (args.size() < signature.Required || args.size() > params.size()) {
    reason = "Wrong number of arguments for \"" + std::string(signature.Name) + "\"";
    return false;
  }
  for (size_t i = 0; i < args.size(); ++i)
    if (!Fits(params[i], args[i])) {
      reason = "Type mismatch in argument " + IntToStr(static_cast<int64_t>(i + 1)) + " of \"" + signature.Name + "\"";
      return false;
    }
  return true;
}

RIsppValue Truth(bool holds) { return RIsppValue::OfInteger(holds ? 1 : 0); }

bool IsWholePath(const std::string& path) {
  // Besides what IsGlobalPath accepts, a name starting with two backslashes (\\server\share)
  // counts as whole and is left as it is.
  return IsGlobalPath(path) || (path.size() > 1 && path[0] == '\\' && path[1] == '\\');
}

std::vector<std::string> FileLines(const std::string& path) {
  TStringList lines;
  lines.SetText(ReadWholeFile(path));
  return lines.Strings;
}

// "a.b.c.d", each part a number of 0 to 65535.
bool IsVersion(const std::string& text) {
  size_t parts = 0;
  for (size_t at = 0; at <= text.size(); ++parts) {
    size_t end = text.find('.', at);
    if (end == std::string::npos) end = text.size();
    const std::string part = text.substr(at, end - at);
    int64_t number = 0;
    if (part.empty() || part.size() > 5 || part.find_first_not_of("0123456789") != std::string::npos ||
        !TryStrToInt64(part, number) || number > 65535)
      return false;
    at = end + 1;
  }
  return parts == 4;
}

// The lines of a version fixture, or none for a missing file or any other file.
std::vector<std::string> VersionFixture(const std::string& path) {
  // Only a file whose first line, trimmed, is a version counts. Any other file gives no lines, so
  // GetFileVersion and GetStringFileInfo both answer an empty text for it.
  if (!FileExists(path)) return {};
  std::vector<std::string> lines = FileLines(path);
  if (lines.empty() || !IsVersion(Trim(lines[0]))) return {};
  return lines;
}

std::string Unquoted(const std::string& value) {
  // Drops one pair of matching outer quotes, double or single. A lone quote character is kept,
  // because the size must be above 1.
  if (value.size() > 1 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
    return value.substr(1, value.size() - 2);
  return value;
}

// The value of Key in Section, read as Windows reads an ini file.
bool ReadIniValue(const std::string& path, const std::string& section, const std::string& key, std::string& value) {
  if (!FileExists(path)) return false;
  bool inSection = false;
  for (const std::string& raw : FileLines(path)) {
    const std::string line = Trim(raw);
    // A trimmed line that starts with "[" and holds a "]" names a section. Every header switches
    // InSection, so a later section of the same name is searched too, and key lines before any
    // header are skipped.
    if (line.size() >= 2 && line.front() == '[' && line.find(']') != std::string::npos) {
      inSection = SameTextAscii(Trim(line.substr(1, line.find(']') - 1)), section);
      continue;
    }
    const size_t eq = line.find('=');
    // Lines starting with ";" are skipped. The first matching key wins, and its value is trimmed
    // before its quotes are dropped, so key = "a b" gives a b.
    if (!inSection || line.empty() || line[0] == ';' || eq == std::string::npos) continue;
    if (!SameTextAscii(Trim(line.substr(0, eq)), key)) continue;
    value = Unquoted(Trim(line.substr(eq + 1)));
    return true;
  }
  return false;
}

bool IsRoot(const std::string& path) {
  // Roots keep their backslash in RemoveBackslash: "\" and a drive root such as "C:\", which has
  // three characters with a colon second.
  return path == "\\" || (path.size() == 3 && path[1] == ':' && path[2] == '\\');
}

bool ToInteger(const RIsppValue& value, int64_t& number) {
  if (value.Kind != TKind::Text) {
    number = value.Integer;
    return true;
  }
  std::string digits = Trim(value.Text);
  // Numbers and Null pass as they are, with Null giving 0. A text is trimmed and a 0x prefix is
  // rewritten to "$" before TryStrToInt64, so "0x1F" is handed on as "$1F". A bare "0x" is left
  // unchanged, and an empty text is refused.
  if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) digits = "$" + digits.substr(2);
  return !digits.empty() && TryStrToInt64(digits, number);
}

}  // namespace

TIsppFunctions::TIsppFunctions(std::string sourcePath) : SourcePath_(std::move(sourcePath)) {}

bool TIsppFunctions::Knows(const std::string& name) const { return FindSignature(name) != nullptr; }

std::string TIsppFunctions::Resolve(const std::string& name) const {
  std::string file = name;
  for (char& c : file)
    if (c == '/') c = '\\';
  return IsWholePath(file) ? file : ResolveLocalPath(file, SourcePath_);
}

TIsppFunctions::ROpenFile* TIsppFunctions::OpenFile(const RIsppValue& handle, std::string& reason) {
  // Looks the handle up by its Integer part. A handle never opened, one already closed, or the 0
  // from a failed FileOpen is refused with a reason and makes Call fail.
  const auto found = Files_.find(handle.Integer);
  if (found != Files_.end()) return &found->second;
  reason = "Invalid file handle " + IntToStr(handle.Integer);
  return nullptr;
}

bool TIsppFunctions::Call(const std::string& name, const std::vector<RIsppValue>& args, RIsppValue& result,
                          std::string& reason) {
  const RSignature* signature = FindSignature(name);
  if (signature == nullptr) {
    reason = "The function \"" + name + "\" is not supported by this stand-in";
    return false;
  }
  if (!CheckArguments(*signature, args, reason)) return false;
  const std::string fn = signature->Name;
  // An optional argument that was left out reads as an empty text or as the given fallback. A Null
  // argument reads as its own empty Text and its Integer of 0.
  auto text = [&](size_t i) { return i < args.size() ? args[i].Text : std::string(); };
  auto number = [&](size_t i, int64_t otherwise) { return i < args.size() ? args[i].Integer : otherwise; };

  if (fn == "FileExists") {
    result = Truth(FileExists(Resolve(text(0))));
  } else if (fn == "DirExists") {
    result = Truth(DirectoryExists(Resolve(text(0))));
  } else if (fn == "FileSize") {
    const std::string path = Resolve(text(0));
    result = RIsppValue::OfInteger(FileExists(path) ? GetFileSize(path) : -1);
  } else if (fn == "GetFileVersion") {
    const std::vector<std::string> lines = VersionFixture(Resolve(text(0)));
    result = RIsppValue::OfText(lines.empty() ? std::string() : Trim(lines[0]));
  } else if (fn == "GetStringFileInfo") {
    result = RIsppValue::OfText("");
    const std::vector<std::string> lines = VersionFixture(Resolve(text(0)));
    for (size_t i = 1; i < lines.size(); ++i) {
      const size_t eq = lines[i].find('=');
      if (eq != std::string::npos && SameTextAscii(Trim(lines[i].substr(0, eq)), text(1))) {
        result = RIsppValue::OfText(Trim(lines[i].substr(eq + 1)));
        break;
      }
    }
  } else if (fn == "ReadIni") {
    std::string value;
    result = RIsppValue::OfText(ReadIniValue(Resolve(text(0)), text(1), text(2), value) ? value : text(3));
  } else if (fn == "FileOpen") {
    const std::string path = Resolve(text(0));
    if (!FileExists(path)) {
      result = RIsppValue::OfInteger(0);
    } else {
      // Handles start at 1 and only grow, so 0 can mean a missing file and a closed handle is
      // never handed out again. The whole file is read now, so later changes to it are not seen.
      Files_[NextHandle_] = {FileLines(path), 0};
      result = RIsppValue::OfInteger(NextHandle_++);
    }
  } else if (fn == "FileRead" || fn == "FileEof" || fn == "FileReset") {
    ROpenFile* file = OpenFile(args[0], reason);
    if (file == nullptr) return false;
    if (fn == "FileRead") {
      // Each read hands out the line at Next and moves on. Past the last line it gives an empty
      // text without moving, and FileEof answers 1.
      result = RIsppValue::OfText(file->Next < file->Lines.size() ? file->Lines[file->Next++] : std::string());
    } else if (fn == "FileEof") {
      result = Truth(file->Next >= file->Lines.size());
    } else {
      file->Next = 0;
      result = {};
    }
  } else if (fn == "FileClose") {
    if (OpenFile(args[0], reason) == nullptr) return false;
    Files_.erase(args[0].Integer);
    result = {};
  } else if (fn == "AddBackslash") {
    const std::string s = text(0);
    result = RIsppValue::OfText(s.empty() || HasLastSlash(s) ? s : s + "\\");
  } else if (fn == "RemoveBackslash") {
    const std::string s = text(0);
    result = RIsppValue::OfText(IsRoot(s) || !HasLastSlash(s) ? s : s.substr(0, s.size() - 1));
  } else if (fn == "ExtractFilePath") {
    result = RIsppValue::OfText(ExtractFilePath(text(0)));
  } else if (fn == "ExtractFileName") {
    result = RIsppValue::OfText(ExtractFileName(text(0)));
  } else if (fn == "ExtractFileExt") {
    result = RIsppValue::OfText(ExtractFileExt(text(0)));
  } else if (fn == "Copy") {
    const std::string s = text(0);
    // Index counts from 1, and anything below 1 reads as 1; without a count the rest of the text
    // is taken. Copy("Hello", 2, 3): From is 1 and the result is "ell". Copy("Hello", 9) is empty
    // because From, 8, is past the size of 5. A count of 0 or less gives an empty text.
    const int64_t from = std::max<int64_t>(number(1, 1), 1) - 1;
    const int64_t count = number(2, std::numeric_limits<int64_t>::max());
    const int64_t size = static_cast<int64_t>(s.size());
    result = RIsppValue::OfText(from >= size || count <= 0
                                    ? std::string()
                                    : s.substr(static_cast<size_t>(from), static_cast<size_t>(std::min(count, size))));
  } else if (fn == "Pos") {
    const size_t at = text(1).find(text(0));
    // Pos(sub, s) searches the second argument for the first: Pos("l", "Hello") finds index 2 and
    // answers 3. When nothing is found it answers 0.
    result = RIsppValue::OfInteger(at == std::string::npos ? 0 : static_cast<int64_t>(at) + 1);
  } else if (fn == "Len") {
    result = RIsppValue::OfInteger(static_cast<int64_t>(text(0).size()));
  } else if (fn == "Str") {
    result = RIsppValue::OfText(args[0].AsText());
  } else {  // Int
    int64_t value = 0;
    // A text that is not a number falls back to the second argument when one was given, and a Null
    // default reads as 0. Int("abc") alone fails the call.
    if (!ToInteger(args[0], value)) {
      if (args.size() < 2) {
        reason = "Cannot convert \"" + args[0].Text + "\" to an integer";
        return false;
      }
      value = args[1].Integer;
    }
    result = RIsppValue::OfInteger(value);
  }
  return true;
}

}  // namespace kiln::isccstandin
