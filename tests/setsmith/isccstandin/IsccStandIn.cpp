// A stand-in for the Inno Setup 5 command-line compiler, for the tests and the
// demo where Inno Setup is not installed. Copied as ISCC.exe into a folder that
// the registry names as the compiler's install location, it is started the way
// the real compiler is: with one script path, in the versions cache folder.
//
// It reads the script as the compiler does after the preprocessor, as far as
// that goes without evaluating anything: a line ending in a blank and "\" goes
// on in the next line, and preprocessor lines (#include, #if ... #endif) are
// passed over, so the entries of every branch count.
//
// It refuses what the real compiler refuses as far as the script's text shows:
// an entry line that does not split into "Name: value" parameters (a value may
// be quoted in double quotes, a doubled quote standing for one), a parameter
// given twice, a Components or Types name that the script does not define, a
// Check function that [Code] does not define where the ANSI compiler reads
// it, a "{...}" in a DestDir, Name or Filename value (or the Source of an
// external file) that is no known constant ("{{" is a brace), and a [Files]
// Source that is no file under the script's SourceDir (taken as it is: the
// compiler expands no constants there). It also checks that it got exactly one script path,
// after any include-path options (/I<paths>), and that its working folder is
// the script's folder. A refused script gives the line "Error on line N in
// <script>: <reason>" on standard output and exit status 2, like a script the
// real compiler cannot compile, and writes no manifest.
//
// An accepted script gives <OutputBaseFilename>.manifest.txt in the script's
// OutputDir (both relative to the script's folder): for each component of
// [Components], with its Check function beside it when it has one (the
// installer takes the component only where that function returns true), the
// folders it creates, the files it installs and the entries it deletes.
//
// Environment:
//   KILN_ISCC_LOG         a file to which each run appends "Folder: <working
//                         folder>", "Include: <paths>" per /I option,
//                         "Script: <script>" and, when refused,
//                         "Refused: <reason>" (Windows-form paths)
//   KILN_ISCC_EXIT        the exit status of an accepted script (default 0);
//                         a status other than 0 writes no manifest
//   KILN_ISCC_FAIL_MATCH  when set, KILN_ISCC_EXIT applies only to scripts whose
//                         file name contains this text; the others give 0
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "Console.h"
#include "Environment.h"
#include "ExtraFileUtilsLCL.h"
#include "ExtraFunctionsLcl.h"
#include "FileSystem.h"
#include "LCLAnIniFile.h"
#include "RtlStrings.h"

namespace {

using namespace kiln;

const std::string CRLF = "\r\n";

void AppendToLog(const std::string& line) {
  const std::string log = GetEnvironmentVariable("KILN_ISCC_LOG");
  if (log.empty()) return;
  std::string previous;
  if (FileExists(log)) previous = ReadWholeFile(log);
  WriteWholeFile(log, previous + line + CRLF);
}

// A refusal: its reason and, for a fault of one line, that line's number.
struct RRefusal {
  int32_t Line = 0;
  std::string Reason;
};

int Refuse(const std::string& script, const RRefusal& refusal) {
  const std::string where = refusal.Line > 0 ? "line " + IntToStr(refusal.Line) + ": " : "";
  AppendToLog("Refused: " + where + refusal.Reason);
  if (refusal.Line > 0)
    ConsoleWriteLn("Error on line " + IntToStr(refusal.Line) + " in " + script + ": " + refusal.Reason);
  else
    ConsoleWriteLn("Error: " + refusal.Reason);
  ConsoleWriteLn("Compile aborted.");
  return 2;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsIdentChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The blank-separated words of a list, ignoring ASCII case.
bool ListHas(const std::string& list, const std::string& word) {
  std::string rest = Trim(list);
  while (!rest.empty()) {
    std::string item = Parse(rest, " ");
    rest = Trim(rest);
    if (SameTextAscii(item, word)) return true;
  }
  return false;
}

// ---- The script's text ----------------------------------------------------------

// One line of an entry section, split into its parameters.
struct REntry {
  std::string Section;  // lower case
  int32_t Line = 0;
  std::vector<std::pair<std::string, std::string>> Params;  // values unquoted

  const std::string* Find(std::string_view name) const {
    for (const auto& [n, v] : Params)
      if (SameTextAscii(n, name)) return &v;
    return nullptr;
  }
  std::string Value(std::string_view name) const {
    const std::string* v = Find(name);
    return v != nullptr ? *v : std::string();
  }
};

// Splits an entry line the way the compiler does: "Name: value" parameters
// separated by ";", a value either quoted (a doubled quote inside stands for
// one) or running to the next ";" without its trailing blanks.
bool SplitEntry(std::string_view line, REntry& entry, std::string& reason) {
  const size_t n = line.size();
  size_t i = 0;
  auto skipBlanks = [&] {
    while (i < n && IsBlank(line[i])) ++i;
  };
  for (;;) {
    skipBlanks();
    if (i == n) break;  // after a final ";"
    const size_t nameStart = i;
    while (i < n && IsIdentChar(line[i])) ++i;
    if (i == nameStart) {
      reason = "Parameter name expected at \"" + std::string(line.substr(nameStart)) + "\"";
      return false;
    }
    std::string name(line.substr(nameStart, i - nameStart));
    skipBlanks();
    if (i == n || line[i] != ':') {
      reason = "Parameter \"" + name + "\" has no \":\" and value";
      return false;
    }
    ++i;
    skipBlanks();
    std::string value;
    if (i < n && line[i] == '"') {
      for (++i;; ++i) {
        if (i == n) {
          reason = "Mismatched or misplaced quotes on parameter \"" + name + "\"";
          return false;
        }
        if (line[i] == '"') {
          if (i + 1 < n && line[i + 1] == '"') {
            value += '"';
            ++i;
            continue;
          }
          ++i;
          break;
        }
        value += line[i];
      }
      skipBlanks();
      if (i < n && line[i] != ';') {
        reason = "Mismatched or misplaced quotes on parameter \"" + name + "\"";
        return false;
      }
    } else {
      const size_t valueStart = i;
      while (i < n && line[i] != ';') ++i;
      size_t valueEnd = i;
      while (valueEnd > valueStart && IsBlank(line[valueEnd - 1])) --valueEnd;
      value = std::string(line.substr(valueStart, valueEnd - valueStart));
    }
    if (entry.Find(name) != nullptr) {
      reason = "Parameter \"" + name + "\" is specified more than once";
      return false;
    }
    entry.Params.emplace_back(std::move(name), std::move(value));
    if (i == n) break;
    ++i;  // the ";"
  }
  return true;
}

// The sections whose lines are entries of parameters.
bool IsEntrySection(const std::string& lowerName) {
  static const std::unordered_set<std::string> sections = {
      "types",    "components", "tasks", "dirs", "files",           "icons",           "ini",
      "installdelete", "languages", "registry", "run", "uninstalldelete", "uninstallrun"};
  return sections.count(lowerName) != 0;
}

struct RScript {
  std::vector<REntry> Entries;
  std::string Code;  // the [Code] lines, joined by LF
};

// The line that starts at At, and the start of the next one.
std::string NextLine(const std::string& text, size_t& at) {
  size_t end = text.find_first_of("\r\n", at);
  if (end == std::string::npos) end = text.size();
  std::string line = text.substr(at, end - at);
  at = end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? end + 2
                                                                                                : end + 1;
  return line;
}

// A line that the preprocessor joins with the next: more than two characters,
// ending in a blank and "\".
bool GoesOn(const std::string& line) {
  return line.size() > 2 && line.back() == '\\' && IsBlank(line[line.size() - 2]);
}

// Reads the script line by line, after the preprocessor's joining of lines
// that go on in the next: section headers, entry lines of the entry sections
// (comment and preprocessor lines, #include and #if among them, left out)
// and the [Code] text.
bool ReadScript(const std::string& text, RScript& script, RRefusal& refusal) {
  std::string section;
  int32_t lineNumber = 0;
  for (size_t at = 0; at < text.size();) {
    std::string line = NextLine(text, at);
    ++lineNumber;
    const int32_t firstLine = lineNumber;
    while (GoesOn(line) && at < text.size()) {
      line.pop_back();
      const std::string next = NextLine(text, at);
      ++lineNumber;
      size_t blanks = 0;
      while (blanks < next.size() && IsBlank(next[blanks])) ++blanks;
      line += next.substr(blanks);
    }
    const std::string trimmed = Trim(line);
    if (trimmed.size() >= 2 && trimmed.front() == '[' && trimmed.back() == ']') {
      section = LowerCase(Trim(trimmed.substr(1, trimmed.size() - 2)));
      continue;
    }
    if (section == "code") {
      script.Code += line + "\n";
      continue;
    }
    if (!IsEntrySection(section) || trimmed.empty() || trimmed[0] == ';' || trimmed[0] == '#' ||
        trimmed.compare(0, 2, "//") == 0)
      continue;
    REntry entry;
    entry.Section = section;
    entry.Line = firstLine;
    if (!SplitEntry(line, entry, refusal.Reason)) {
      refusal.Line = firstLine;
      return false;
    }
    script.Entries.push_back(std::move(entry));
  }
  return true;
}

// The name of the compiler directive in the brace comment at I ("{$IFDEF X}"
// gives "ifdef"), lower case.
std::string CompilerDirective(const std::string& code, size_t i) {
  size_t k = i + 2;
  while (k < code.size() && IsIdentChar(code[k])) ++k;
  return LowerCase(code.substr(i + 2, k - i - 2));
}

// The names of the functions that [Code] defines or imports, lower case, as
// the ANSI compiler reads them: it defines no conditional symbol (UNICODE is
// the Unicode compiler's), so it skips the text of an {$IFDEF} and reads
// that of an {$IFNDEF} (and the other way round behind their {$ELSE}), and
// it reads nothing behind the main block's "end.".
std::unordered_set<std::string> CodeFunctions(const std::string& code) {
  std::unordered_set<std::string> functions;
  bool afterFunction = false;
  bool afterEnd = false;
  std::vector<bool> reading;  // per open conditional: whether its branch is read
  auto skipping = [&] {
    for (bool read : reading)
      if (!read) return true;
    return false;
  };
  const size_t n = code.size();
  for (size_t i = 0; i < n;) {
    const char c = code[i];
    if (c == '{' && i + 1 < n && code[i + 1] == '$') {
      const std::string name = CompilerDirective(code, i);
      if (name == "ifdef" || name == "ifndef" || name == "if") reading.push_back(name != "ifdef");
      if (name == "else" && !reading.empty()) reading.back() = !reading.back();
      if (name == "endif" && !reading.empty()) reading.pop_back();
      const size_t close = code.find('}', i);
      i = close == std::string::npos ? n : close + 1;
    } else if (c == '{') {
      const size_t close = code.find('}', i);
      i = close == std::string::npos ? n : close + 1;
    } else if (c == '(' && i + 1 < n && code[i + 1] == '*') {
      const size_t close = code.find("*)", i + 2);
      i = close == std::string::npos ? n : close + 2;
    } else if (c == '/' && i + 1 < n && code[i + 1] == '/') {
      const size_t close = code.find('\n', i);
      i = close == std::string::npos ? n : close;
    } else if (c == '\'') {
      const size_t close = code.find('\'', i + 1);
      i = close == std::string::npos ? n : close + 1;
    } else if (skipping()) {
      ++i;
    } else if (IsIdentChar(c)) {
      const size_t start = i;
      while (i < n && IsIdentChar(code[i])) ++i;
      const std::string word = LowerCase(code.substr(start, i - start));
      if (afterFunction) functions.insert(word);
      afterFunction = word == "function";
      afterEnd = word == "end";
    } else {
      if (c == '.' && afterEnd) break;
      if (!IsBlank(c) && c != '\r' && c != '\n') afterFunction = afterEnd = false;
      ++i;
    }
  }
  return functions;
}

// The names a Components or Check value refers to: its words, outside
// parentheses and quotes, without the operators of a boolean expression.
std::vector<std::string> ExpressionNames(const std::string& value, bool identifiersOnly) {
  std::vector<std::string> names;
  int depth = 0;
  std::string word;
  auto flush = [&] {
    const std::string lower = LowerCase(word);
    if (!word.empty() && lower != "and" && lower != "or" && lower != "not" &&
        (!identifiersOnly || (lower != "true" && lower != "false")))
      names.push_back(word);
    word.clear();
  };
  for (size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    if (c == '\'') {
      const size_t close = value.find('\'', i + 1);
      i = close == std::string::npos ? value.size() : close;
    } else if (c == '(') {
      if (depth == 0) flush();
      ++depth;
    } else if (c == ')') {
      if (depth > 0) --depth;
    } else if (depth == 0) {
      const bool partOfName = identifiersOnly ? IsIdentChar(c) : !IsBlank(c);
      if (partOfName)
        word += c;
      else
        flush();
    }
  }
  flush();
  return names;
}

// The constants of Inno Setup 5 (a name, or a prefix followed by ":").
bool KnownConstant(std::string_view body) {
  static const std::unordered_set<std::string> names = {
      "app", "win", "sys", "sysnative", "syswow64", "src", "sd", "pf", "pf32", "pf64", "cf", "cf32",
      "cf64", "tmp", "fonts", "dao", "dotnet11", "dotnet20", "dotnet2032", "dotnet2064", "dotnet40",
      "dotnet4032", "dotnet4064", "group", "localappdata", "userappdata", "commonappdata", "appdata",
      "userdesktop", "commondesktop", "desktop", "userdocs", "commondocs", "userfavorites",
      "commonfavorites", "userprograms", "commonprograms", "userstartmenu", "commonstartmenu",
      "userstartup", "commonstartup", "usertemplates", "commontemplates", "sendto", "usersendto",
      "userpf", "usercf", "commonpf", "commoncf", "userfonts", "commonfonts", "userquicklaunch",
      "commonquicklaunch", "quicklaunch", "cmd", "computername", "groupname", "hwnd", "wizardhwnd",
      "language", "srcexe", "uninstallexe", "sysuserinfoname", "sysuserinfoorg", "userinfoname",
      "userinfoorg", "userinfoserial", "username", "log", "\\"};
  static const std::array<std::string_view, 6> prefixes = {"code:", "reg:", "ini:", "param:", "drive:", "cm:"};
  if (body.empty()) return false;
  if (body[0] == '%' || body[0] == '#') return body.size() > 1;  // environment, preprocessor
  const std::string lower = LowerCase(body);
  for (std::string_view prefix : prefixes)
    if (lower.compare(0, prefix.size(), prefix) == 0) return lower.size() > prefix.size();
  return names.count(lower) != 0;
}

bool CheckConstants(const std::string& value, std::string& reason) {
  for (size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '{') continue;
    if (i + 1 < value.size() && value[i + 1] == '{') {
      ++i;
      continue;
    }
    size_t depth = 0;
    size_t close = i;
    for (; close < value.size(); ++close) {
      if (value[close] == '{') ++depth;
      if (value[close] == '}' && --depth == 0) break;
    }
    const std::string body = value.substr(i + 1, close - i - 1);
    if (close == value.size() || !KnownConstant(body)) {
      reason = "Unknown constant \"" + body + "\". Use two consecutive \"{\" characters if you are trying to "
               "embed a single \"{\" and not a constant";
      return false;
    }
    i = close;
  }
  return true;
}

bool SourceExists(const std::string& path) {
  if (path.find_first_of("*?") == std::string::npos) return FileExists(path);
  TSearchRec rec;
  const bool found = FindFirst(path, faAnyFile & ~faDirectory, rec) == 0;
  if (found) FindClose(rec);
  return found;
}

// What the compiler refuses in the entries: the first fault, or false.
bool FindFault(const RScript& script, const std::string& sourceDir, RRefusal& refusal) {
  std::unordered_set<std::string> components, types;
  for (const REntry& e : script.Entries) {
    if (e.Section == "components") components.insert(LowerCase(e.Value("Name")));
    if (e.Section == "types") types.insert(LowerCase(e.Value("Name")));
  }
  std::unordered_set<std::string> functions;
  bool functionsRead = false;

  for (const REntry& e : script.Entries) {
    refusal.Line = e.Line;
    // A Source expands no constants, unless the file is an external one.
    const bool external = ListHas(e.Value("Flags"), "external");
    for (const char* param : {"Source", "DestDir", "Name", "Filename"}) {
      const std::string* value = e.Find(param);
      if (value != nullptr && (external || std::string_view(param) != "Source") &&
          !CheckConstants(*value, refusal.Reason))
        return true;
    }
    if (const std::string* value = e.Find("Components"))
      for (const std::string& name : ExpressionNames(*value, false))
        if (!components.count(LowerCase(name))) {
          refusal.Reason = "Parameter \"Components\" includes an unknown component: " + name;
          return true;
        }
    if (const std::string* value = e.Find("Types"); value != nullptr && e.Section == "components")
      for (const std::string& name : ExpressionNames(*value, false))
        if (!types.count(LowerCase(name))) {
          refusal.Reason = "Parameter \"Types\" includes an unknown type: " + name;
          return true;
        }
    if (const std::string* value = e.Find("Check")) {
      if (!functionsRead) functions = CodeFunctions(script.Code);
      functionsRead = true;
      for (const std::string& name : ExpressionNames(*value, true))
        if (!functions.count(LowerCase(name))) {
          refusal.Reason = "Required function or procedure \"" + name + "\" not found";
          return true;
        }
    }
    if (e.Section == "files" && !external) {
      const std::string source = e.Value("Source");
      if (!SourceExists(ResolveLocalPath(source, sourceDir))) {
        refusal.Reason = "no source file " + source + " in " + sourceDir;
        return true;
      }
    }
  }
  return false;
}

// The lines of one component: the entries of a section that name it.
void AddComponentLines(const RScript& script, const std::string& section, const std::string& component,
                       std::string& manifest) {
  for (const REntry& e : script.Entries) {
    if (e.Section != section || !ListHas(e.Value("Components"), component)) continue;
    if (section == "files")
      manifest += "  Install: " + e.Value("Source") + " -> " + e.Value("DestDir") + CRLF;
    else if (section == "dirs")
      manifest += "  Dir: " + e.Value("Name") + CRLF;
    else
      manifest += "  Delete " + e.Value("Type") + ": " + e.Value("Name") + CRLF;
  }
}

int Compile(const std::string& script) {
  const std::string scriptFolder = ExtractFilePath(script);
  if (!SameTextAscii(DelLastSlash(GetCurrentDir()), DelLastSlash(scriptFolder)))
    return Refuse(script, {0, "the working folder is not the script's folder " + scriptFolder});

  TAnIniFile iss;
  if (!iss.Load(script)) return Refuse(script, {0, "cannot read the script " + script});
  const std::string sourceDir =
      AddLastSlash(ResolveLocalPath(iss.ReadString("Setup", "SourceDir"), scriptFolder));
  if (!DirectoryExists(sourceDir)) return Refuse(script, {0, "no SourceDir folder " + sourceDir});

  RScript parsed;
  RRefusal refusal;
  if (!ReadScript(iss.TextFil1.FileString, parsed, refusal) || FindFault(parsed, sourceDir, refusal))
    return Refuse(script, refusal);

  const std::string baseName = iss.ReadString("Setup", "OutputBaseFilename");
  if (baseName.empty()) return Refuse(script, {0, "no OutputBaseFilename"});
  const std::string outputDir =
      AddLastSlash(ResolveLocalPath(iss.ReadString("Setup", "OutputDir"), scriptFolder));

  int32_t status = 0;
  const std::string failMatch = GetEnvironmentVariable("KILN_ISCC_FAIL_MATCH");
  if (failMatch.empty() || ExtractFileName(script).find(failMatch) != std::string::npos)
    TryStrToInt(GetEnvironmentVariable("KILN_ISCC_EXIT"), status);
  if (status != 0) return status;

  std::string manifest = "Script: " + ExtractFileName(script) + CRLF;
  for (const REntry& component : parsed.Entries) {
    if (component.Section != "components") continue;
    const std::string name = component.Value("Name");
    // The installer takes a component only where its Check function lets it.
    const std::string check = component.Value("Check");
    manifest += "Component: " + name + (check.empty() ? "" : "; Check: " + check) + CRLF;
    AddComponentLines(parsed, "dirs", name, manifest);
    AddComponentLines(parsed, "files", name, manifest);
    AddComponentLines(parsed, "installdelete", name, manifest);
  }
  if (!ForceDirectories(outputDir) || !WriteWholeFile(outputDir + baseName + ".manifest.txt", manifest))
    return Refuse(script, {0, "cannot write the manifest into " + outputDir});
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  AppendToLog("Folder: " + GetCurrentDir());
  int scriptArg = 1;
  for (; scriptArg < argc - 1 && std::string_view(argv[scriptArg]).substr(0, 2) == "/I"; ++scriptArg)
    AppendToLog("Include: " + std::string(argv[scriptArg] + 2));
  if (argc - scriptArg != 1)
    return Refuse("", {0, "expected one script path, got " + IntToStr(argc - scriptArg) + " arguments"});
  const std::string script = FromNativePath(argv[scriptArg]);
  AppendToLog("Script: " + script);
  return Compile(script);
}
