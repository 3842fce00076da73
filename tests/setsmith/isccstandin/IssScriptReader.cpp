/*
 * Reads the preprocessed lines in one pass, tracking the current section in lower case. A header
 * line switches the section. [Code] lines are appended to Code unchanged. Elsewhere, blank and ";"
 * lines are skipped, [Setup] lines go through ReadSetupLine, and lines of a section listed in
 * SectionParameters go through SplitEntry, checked against that section's names. A section missing
 * from the table is passed over without checks. The first refused line fills Fault with its file
 * and line and ends the pass, so Script keeps only what came before it.
 */
#include "IssScriptReader.h"

#include <map>
#include <set>

#include "ExtraFunctionsLcl.h"
#include "LCLAnIniFile.h"
#include "RtlStrings.h"

namespace kiln::isccstandin {
namespace {

// Only space and tab count as blanks.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }
// ASCII letters, digits and "_" only, so a name such as "Dest-Dir" stops at the "-" and is then
// refused for its missing ":".
bool IsNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The parameters each entry section of Inno Setup 5 knows (lower case); the
// common ones of the entries that install something are added to most.
const std::map<std::string, std::set<std::string>>& SectionParameters() {
  // Built once, on the first call, by this lambda; C++11 makes that initialisation thread-safe.
  static const std::map<std::string, std::set<std::string>> sections = [] {
    const std::set<std::string> common = {"languages", "minversion", "onlybelowversion", "check",
                                          "components", "tasks",     "beforeinstall",    "afterinstall"};
    std::map<std::string, std::set<std::string>> own = {
        {"types", {"name", "description", "flags"}},
        {"components", {"name", "description", "types", "extradiskspacerequired", "flags"}},
        {"tasks", {"name", "description", "groupdescription", "flags"}},
        {"dirs", {"name", "attribs", "permissions", "flags"}},
        {"files",
         {"source", "destdir", "destname", "excludes", "externalsize", "copymode", "attribs", "permissions",
          "fontinstall", "strongassemblyname", "flags"}},
        {"icons",
         {"name", "filename", "parameters", "workingdir", "hotkey", "comment", "iconfilename", "iconindex",
          "appusermodelid", "flags"}},
        {"ini", {"filename", "section", "key", "string", "flags"}},
        {"installdelete", {"type", "name"}},
        {"uninstalldelete", {"type", "name"}},
        {"registry", {"root", "subkey", "valuetype", "valuename", "valuedata", "permissions", "flags"}},
        {"run", {"filename", "description", "parameters", "workingdir", "statusmsg", "runonceid", "verb", "flags"}},
        {"uninstallrun",
         {"filename", "description", "parameters", "workingdir", "statusmsg", "runonceid", "verb", "flags"}},
    };
    // The common names go into all twelve sections above; "languages" is assigned after this loop,
    // so it knows only its own five names.
    for (auto& [section, names] : own) names.insert(common.begin(), common.end());
    own["languages"] = {"name", "messagesfile", "licensefile", "infobeforefile", "infoafterfile"};
    return own;
  }();
  return sections;
}

// Splits an entry line the way the compiler does.
bool SplitEntry(std::string_view line, const std::set<std::string>& known, REntry& entry, std::string& reason) {
  const size_t n = line.size();
  size_t i = 0;
  auto skipBlanks = [&] {
    while (i < n && IsBlank(line[i])) ++i;
  };
  for (;;) {
    skipBlanks();
    // A final ";" followed only by blanks ends cleanly, but ";;" leaves no name and is refused as
    // "Parameter name expected at \";\"".
    if (i == n) break;  // after a final ";"
    const size_t nameStart = i;
    while (i < n && IsNameChar(line[i])) ++i;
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
    // The name is checked only after its ":" is found, so "Foo bar" is reported as lacking a ":"
    // rather than as unknown.
    if (known.count(LowerCase(name)) == 0) {
      reason = "Unrecognized parameter name \"" + name + "\"";
      return false;
    }
    ++i;
    skipBlanks();
    std::string value;
    if (i < n && line[i] == '"') {
      // A doubled quote adds one quote and skips the second; for example, "say ""hi""" gives: say
      // "hi".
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
      // After the closing quote only blanks may come before the ";" or the end, so "a"b is
      // refused.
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
      if (value.find('"') != std::string::npos) {
        reason = "Mismatched or misplaced quotes on parameter \"" + name + "\"";
        return false;
      }
    }
    // Find ignores case, so "Flags" and "flags" in one line count as the same parameter.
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

// Splits at the first "=", so the value may itself hold "=". For example, AppName = "My App" gives
// Name AppName and Value My App.
bool ReadSetupLine(const RScriptLine& line, const std::string& trimmed, RCompiledScript& script,
                   RScriptFault& fault) {
  const size_t eq = trimmed.find('=');
  if (eq == std::string::npos) {
    fault = {line.File, line.Line, "Directive \"" + trimmed + "\" has no value"};
    return false;
  }
  RSetupDirective directive{Trim(trimmed.substr(0, eq)), Trim(trimmed.substr(eq + 1)), line};
  // The size guard keeps a lone " as the value instead of treating it as a pair of quotes.
  if (directive.Value.size() > 1 && directive.Value.front() == '"' && directive.Value.back() == '"')
    directive.Value = directive.Value.substr(1, directive.Value.size() - 2);
  // Only SignTool may repeat; every copy is kept in order, and SetupValue returns the first.
  if (script.HasSetup(directive.Name) && !SameTextAscii(directive.Name, "SignTool")) {
    fault = {line.File, line.Line, "[Setup] section directive \"" + directive.Name + "\" already specified"};
    return false;
  }
  script.Setup.push_back(std::move(directive));
  return true;
}

}  // namespace

// A linear search that returns the first name matching without regard to ASCII case. The pointer
// stays valid only until Params changes.
const std::string* REntry::Find(std::string_view name) const {
  for (const auto& [n, v] : Params)
    if (SameTextAscii(n, name)) return &v;
  return nullptr;
}

// An empty result means either no such parameter or one given with an empty value.
std::string REntry::Value(std::string_view name) const {
  const std::string* v = Find(name);
  return v != nullptr ? *v : std::string();
}

std::string RCompiledScript::SetupValue(std::string_view name) const {
  for (const RSetupDirective& d : Setup)
    if (SameTextAscii(d.Name, name)) return d.Value;
  return "";
}

bool RCompiledScript::HasSetup(std::string_view name) const {
  for (const RSetupDirective& d : Setup)
    if (SameTextAscii(d.Name, name)) return true;
  return false;
}

// Section starts empty, so any non-comment text before the first header is refused.
bool ReadCompiledScript(const std::vector<RScriptLine>& lines, RCompiledScript& script, RScriptFault& fault) {
  std::string section;
  for (const RScriptLine& line : lines) {
    const std::string trimmed = Trim(line.Text);
    std::string_view header;
    if (ScriptSectionHeader(trimmed, header)) {
      section = LowerCase(header);
      continue;
    }
    // This test comes before the blank and comment test, so [Code] keeps its blank and ";" lines,
    // untrimmed.
    if (section == "code") {
      script.Code += line.Text + "\n";
      continue;
    }
    if (trimmed.empty() || trimmed[0] == ';') continue;
    if (section.empty()) {
      fault = {line.File, line.Line, "Text is not inside a section"};
      return false;
    }
    if (section == "setup") {
      if (!ReadSetupLine(line, trimmed, script, fault)) return false;
      continue;
    }
    const auto known = SectionParameters().find(section);
    if (known == SectionParameters().end()) continue;
    REntry entry{section, line, {}};
    // SplitEntry writes straight into fault.Reason; the place is filled in only when it fails.
    if (!SplitEntry(line.Text, known->second, entry, fault.Reason)) {
      fault.File = line.File;
      fault.Line = line.Line;
      return false;
    }
    script.Entries.push_back(std::move(entry));
  }
  return true;
}

// An empty or all-blank list gives false at once. Each item Parse takes from the rest is compared
// ignoring ASCII case, and the first match returns true.
bool ListHas(const std::string& list, const std::string& word) {
  std::string rest = Trim(list);
  while (!rest.empty()) {
    const std::string item = Parse(rest, " ");
    rest = Trim(rest);
    if (SameTextAscii(item, word)) return true;
  }
  return false;
}

}  // namespace kiln::isccstandin
