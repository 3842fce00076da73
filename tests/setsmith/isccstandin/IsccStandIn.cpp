// A stand-in for the Inno Setup 5 command-line compiler, for the tests and the
// demo where Inno Setup is not installed. Copied as ISCC.exe into a folder that
// the registry names as the compiler's install location, it is started the way
// the real compiler is: options, then one script path, in the script's
// folder. The one option it takes is /I<folders> (";"-separated), the
// preprocessor's include path; any other, or not exactly one script, is refused.
//
// It reads the script as the real compiler does: first the preprocessor over
// the whole script as one stream of lines (IssPreprocessor.h: joined lines,
// #include, #define and "{#...}", conditionals, #sub and #for, the built-in
// names and the file functions of IsppFunctions.h), then the compiler's
// reading of the selected lines (IssScriptReader.h: sections, [Setup]
// directives given once, entry lines that split into parameters the section
// knows).
//
// Paths the preprocessor resolves come from the script it is given, not from
// the working folder: SourcePath is that script's folder, so #ifexist,
// FileExists, GetFileVersion, ReadIni and the other file functions take a
// relative name from there, and "#include" of ".\x.iss" or "..\x.iss" from
// the folder of the file that holds it. A copy of a template compiled in
// another folder reads what stands beside the copy. CompilerPath, and the
// last folder an #include searches, is the folder of this program.
//
// It then refuses what the real compiler refuses as far as the script's text
// shows: a Components or Types name that the script does not define, a
// Check function that [Code] does not define where the ANSI compiler reads
// it (the Pascal text of an {$IFDEF UNICODE} is skipped; the preprocessor's
// UNICODE, a name of its own, is defined all the same), a "{...}" in a
// DestDir, Name or Filename value that is no known constant ("{{" is a
// brace), and a [Files] Source that is no file under the
// script's SourceDir (Source takes no constants: its braces are plain
// characters). It also checks that its working folder is the script's
// folder. A refused script gives the line "Error on line N in <file>:
// <reason>" (the file and line of the fault, an included file's too) on
// standard output and exit status 2, like a script the real compiler cannot
// compile, and writes no manifest.
//
// An accepted script gives <OutputBaseFilename>.manifest.txt in the folder
// where the compiler writes the installer: SourceDir is relative to the
// script's folder (the folder itself without it), OutputDir relative to
// SourceDir ("Output" under SourceDir without it), and the installer is
// OutputBaseFilename + ".exe" ("setup.exe" without it). The manifest holds a
// line "Setup: Name=Value" for each [Setup] directive read, in order, then
// the script's name, the installer's full path ("Installer: <path>") and, for
// each component of [Components], with its Check function beside it when it
// has one (the installer takes the component only where that function
// returns true), the folders it creates, the files it installs and the
// entries it deletes; with KILN_ISCC_SHORTCUTS=1 also the shortcut files it
// makes, a line "  Shortcut: <file>" for each of its [Icons] entries.
//
// Environment:
//   KILN_ISCC_LOG         a file to which each run appends "Folder: <working
//                         folder>", "Include: <folders>" for each /I option,
//                         "Script: <script>" and, when refused, "Refused:
//                         <reason>" (Windows-form paths)
//   KILN_ISCC_EXIT        the exit status of an accepted script (default 0);
//                         a status other than 0 writes no manifest
//   KILN_ISCC_FAIL_MATCH  when set, KILN_ISCC_EXIT applies only to scripts whose
//                         file name contains this text; the others give 0
//   KILN_ISCC_SHORTCUTS   1: the manifest lists the shortcut files too
//   INCLUDE               more folders for #include, after the include path
#include <array>
#include <regex>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "CommandLine.h"
#include "Console.h"
#include "Environment.h"
#include "ExtraFileUtilsLCL.h"
#include "ExtraFunctionsLcl.h"
#include "FileSystem.h"
#include "IssPreprocessor.h"
#include "IssScriptReader.h"
#include "RtlStrings.h"

namespace {

using namespace kiln;
using namespace kiln::isccstandin;

const std::string CRLF = "\r\n";

void AppendToLog(const std::string& line) {
  const std::string log = GetEnvironmentVariable("KILN_ISCC_LOG");
  if (log.empty()) return;
  std::string previous;
  if (FileExists(log)) previous = ReadWholeFile(log);
  WriteWholeFile(log, previous + line + CRLF);
}

int Refuse(const std::string& script, const RScriptFault& fault) {
  std::string where;
  if (fault.Line > 0)
    where = "line " + IntToStr(fault.Line) + (SameTextAscii(fault.File, script) ? "" : " in " + fault.File) + ": ";
  AppendToLog("Refused: " + where + fault.Reason);
  if (fault.Line > 0)
    ConsoleWriteLn("Error on line " + IntToStr(fault.Line) + " in " + fault.File + ": " + fault.Reason);
  else
    ConsoleWriteLn("Error: " + fault.Reason);
  ConsoleWriteLn("Compile aborted.");
  return 2;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsIdentChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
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
bool FindFault(const RCompiledScript& script, const std::string& sourceDir, RScriptFault& fault) {
  std::unordered_set<std::string> components, types;
  for (const REntry& e : script.Entries) {
    if (e.Section == "components") components.insert(LowerCase(e.Value("Name")));
    if (e.Section == "types") types.insert(LowerCase(e.Value("Name")));
  }
  std::unordered_set<std::string> functions;
  bool functionsRead = false;

  for (const REntry& e : script.Entries) {
    fault.File = e.Where.File;
    fault.Line = e.Where.Line;
    const bool external = e.Section == "files" && ListHas(e.Value("Flags"), "external");
    for (const char* param : {"Source", "DestDir", "Name", "Filename"}) {
      // A [Files] Source is a path of the build machine unless the file is external.
      if (e.Section == "files" && !external && std::string_view(param) == "Source") continue;
      const std::string* value = e.Find(param);
      if (value != nullptr && !CheckConstants(*value, fault.Reason)) return true;
    }
    if (const std::string* value = e.Find("Components"))
      for (const std::string& name : ExpressionNames(*value, false))
        if (!components.count(LowerCase(name))) {
          fault.Reason = "Parameter \"Components\" includes an unknown component: " + name;
          return true;
        }
    if (const std::string* value = e.Find("Types"); value != nullptr && e.Section == "components")
      for (const std::string& name : ExpressionNames(*value, false))
        if (!types.count(LowerCase(name))) {
          fault.Reason = "Parameter \"Types\" includes an unknown type: " + name;
          return true;
        }
    if (const std::string* value = e.Find("Check")) {
      if (!functionsRead) functions = CodeFunctions(script.Code);
      functionsRead = true;
      for (const std::string& name : ExpressionNames(*value, true))
        if (!functions.count(LowerCase(name))) {
          fault.Reason = "Required function or procedure \"" + name + "\" not found";
          return true;
        }
    }
    if (e.Section == "files" && !external) {
      const std::string source = e.Value("Source");
      if (!SourceExists(ResolveLocalPath(source, sourceDir))) {
        fault.Reason = "no source file " + source + " in " + sourceDir;
        return true;
      }
    }
  }
  return false;
}

// The constants whose text the installer alone knows; the others stand for
// folders and files, which begin with a drive letter and a colon.
bool IsInstallTimeText(std::string_view body) {
  static const std::unordered_set<std::string> names = {
      "computername", "groupname", "hwnd", "wizardhwnd", "language", "sysuserinfoname", "sysuserinfoorg",
      "userinfoname", "userinfoorg", "userinfoserial", "username"};
  const std::string lower = LowerCase(body);
  for (std::string_view prefix : {"code:", "reg:", "ini:", "param:", "cm:", "%"})
    if (lower.compare(0, prefix.size(), prefix) == 0) return true;
  return names.count(lower) != 0;
}

// The file an [Icons] entry makes: Name + ".lnk", or + ".url" (an Internet
// shortcut) when the target begins with a scheme name of two or more
// characters and a colon; "<Name>.lnk or <Name>.url" when a constant that
// only the installer can expand leaves it open.
std::string ShortcutFile(const REntry& e) {
  const std::string name = e.Value("Name");
  const std::string target = e.Value("Filename");
  std::string start;  // the target as far as the script tells it
  bool open = false;
  for (size_t i = 0; i < target.size() && !open; ++i) {
    if (target[i] != '{') {
      start += target[i];
    } else if (i + 1 < target.size() && target[i + 1] == '{') {
      start += '{';
      ++i;
    } else {
      size_t depth = 0, close = i;
      for (; close < target.size(); ++close) {
        if (target[close] == '{') ++depth;
        if (target[close] == '}' && --depth == 0) break;
      }
      const std::string body = target.substr(i + 1, close - i - 1);
      open = IsInstallTimeText(body);
      if (!open) start += body == "\\" ? "\\" : "C:\\Folder";
      i = close;
    }
  }
  static const std::regex url("^[A-Za-z][A-Za-z0-9+.-]+:.*");
  static const std::regex schemeSoFar("^([A-Za-z][A-Za-z0-9+.-]*)?");
  if (std::regex_match(start, url)) return name + ".url";
  if (open && std::regex_match(start, schemeSoFar)) return name + ".lnk or " + name + ".url";
  return name + ".lnk";
}

// The lines of one component: the entries of a section that name it.
void AddComponentLines(const RCompiledScript& script, const std::string& section, const std::string& component,
                       std::string& manifest) {
  for (const REntry& e : script.Entries) {
    if (e.Section != section || !ListHas(e.Value("Components"), component)) continue;
    if (section == "files")
      manifest += "  Install: " + e.Value("Source") + " -> " + e.Value("DestDir") + CRLF;
    else if (section == "dirs")
      manifest += "  Dir: " + e.Value("Name") + CRLF;
    else if (section == "icons")
      manifest += "  Shortcut: " + ShortcutFile(e) + CRLF;
    else
      manifest += "  Delete " + e.Value("Type") + ": " + e.Value("Name") + CRLF;
  }
}

RScriptFault Fault(const std::string& reason) { return {"", 0, reason}; }

// Whether the working folder is Folder: the same folder, also where one of
// them is written in the long form (Windows gives the current folder without it).
bool WorksIn(const std::string& folder) {
  const std::string current = GetCurrentDir();
  if (SameTextAscii(DelLastSlash(current), DelLastSlash(folder))) return true;
  TFileIdentity a, b;
  return GetFileIdentity(current, a) && GetFileIdentity(folder, b) && a == b;
}

// The folder of this program, the compiler's folder; "" when it cannot be named.
std::string ProgramFolder() {
  try {
    return ExtractFilePath(GetProgramFilePath());
  } catch (const std::exception&) {
    return "";
  }
}

int Compile(const std::string& script, const std::vector<std::string>& includePath) {
  const std::string scriptFolder = ExtractFilePath(script);
  if (!WorksIn(scriptFolder))
    return Refuse(script, Fault("the working folder is not the script's folder " + scriptFolder));

  std::vector<RScriptLine> lines;
  RCompiledScript parsed;
  RScriptFault fault;
  if (!PreprocessScript(script, includePath, {}, lines, fault, ProgramFolder()) ||
      !ReadCompiledScript(lines, parsed, fault))
    return Refuse(script, fault);
  const std::string sourceDir = AddLastSlash(ResolveLocalPath(parsed.SetupValue("SourceDir"), scriptFolder));
  if (!DirectoryExists(sourceDir)) return Refuse(script, Fault("no SourceDir folder " + sourceDir));
  if (FindFault(parsed, sourceDir, fault)) return Refuse(script, fault);

  const std::string baseName =
      parsed.HasSetup("OutputBaseFilename") ? parsed.SetupValue("OutputBaseFilename") : std::string("setup");
  const std::string outputDir =
      AddLastSlash(ResolveLocalPath(parsed.HasSetup("OutputDir") ? parsed.SetupValue("OutputDir") : "Output", sourceDir));

  int32_t status = 0;
  const std::string failMatch = GetEnvironmentVariable("KILN_ISCC_FAIL_MATCH");
  if (failMatch.empty() || ExtractFileName(script).find(failMatch) != std::string::npos)
    TryStrToInt(GetEnvironmentVariable("KILN_ISCC_EXIT"), status);
  if (status != 0) return status;

  std::string manifest;
  for (const RSetupDirective& directive : parsed.Setup)
    manifest += "Setup: " + directive.Name + "=" + directive.Value + CRLF;
  manifest += "Script: " + ExtractFileName(script) + CRLF;
  manifest += "Installer: " + outputDir + baseName + ".exe" + CRLF;
  for (const REntry& component : parsed.Entries) {
    if (component.Section != "components") continue;
    const std::string name = component.Value("Name");
    // The installer takes a component only where its Check function lets it.
    const std::string check = component.Value("Check");
    manifest += "Component: " + name + (check.empty() ? "" : "; Check: " + check) + CRLF;
    AddComponentLines(parsed, "dirs", name, manifest);
    AddComponentLines(parsed, "files", name, manifest);
    AddComponentLines(parsed, "installdelete", name, manifest);
    if (GetEnvironmentVariable("KILN_ISCC_SHORTCUTS") == "1") AddComponentLines(parsed, "icons", name, manifest);
  }
  if (!ForceDirectories(outputDir) || !WriteWholeFile(outputDir + baseName + ".manifest.txt", manifest))
    return Refuse(script, Fault("cannot write the manifest into " + outputDir));
  return 0;
}

}  // namespace

// ISCC [/I<folders>]... <script>: options begin with "/" or "-" and come before the script.
int main(int argc, char** argv) {
  AppendToLog("Folder: " + GetCurrentDir());
  std::vector<std::string> includePath;
  std::vector<std::string> scripts;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool option = i < argc - 1 && arg.size() > 1 && (arg[0] == '/' || arg[0] == '-');
    if (!option) {
      scripts.push_back(FromNativePath(arg));
    } else if (arg[1] == 'I' || arg[1] == 'i') {
      AppendToLog("Include: " + arg.substr(2));
      includePath.push_back(arg.substr(2));
    } else {
      return Refuse("", Fault("the option " + arg + " is not supported by this stand-in"));
    }
  }
  if (scripts.size() != 1)
    return Refuse("", Fault("expected one script path, got " + IntToStr(static_cast<int64_t>(scripts.size())) +
                                " arguments"));
  AppendToLog("Script: " + scripts[0]);
  return Compile(scripts[0], includePath);
}
