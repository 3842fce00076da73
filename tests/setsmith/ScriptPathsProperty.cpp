#include "ScriptPathsProperty.h"

#include <map>
#include <vector>

#include "FileSystem.h"
#include "IssFormat.h"
#include "IssSetupSection.h"
#include "RtlStrings.h"
#include "ScriptPathReading.h"

namespace kiln::setsmithtest {
namespace {

using Strings = std::vector<std::string>;
using TDirectives = std::map<std::string, std::string>;

const Strings kNames = {"N0", "N1", "N2", "N3"};
const Strings kSections = {"Setup", "Files", "Dirs", "Components", "InstallDelete", "Run"};
const Strings kRunDirectives = {"OutputDir",  "SourceDir",          "VersionInfoVersion", "VersionInfoTextVersion",
                                "AppVerName", "OutputBaseFilename", "VersionInfoDescription"};
const Strings kRunConstants = {"AppName", "AppVer", "NoUpdate"};
// The files a template may include, beside it: each opens [Files], opens a
// section in each branch of its own, opens none, or includes the first.
const Strings kIncluded = {"opens.iss", "branches.iss", "plain.iss", "chain.iss"};
constexpr char kRoutineHead[] = "procedure CheckUpdate_1;";
constexpr char kMain[] = "CurrVersion_Main";
constexpr char kUpdate[] = "UpdFrom_1_Main";

class TTemplateGenerator {
 public:
  explicit TTemplateGenerator(TTemplateChoices& choices) : Choices_(choices) {}

  std::string Template() {
    Lines_.clear();
    if (Pick(4) == 0) {
      // Two editions, each with its own [Setup].
      Lines_ = {"#ifdef N0", "[Setup]", "AppName=Portable"};
      Block(1);
      Lines_.insert(Lines_.end(), {"#else", "[Setup]", "AppName=Installed"});
      Block(1);
      Lines_.push_back("#endif");
    } else {
      Lines_ = {"; generated template", "[Setup]", "AppName=Demo"};
    }
    Block(0);
    // The whole inside an include guard: read once, and not at all where
    // its name is given.
    if (Pick(4) == 0) {
      Lines_.insert(Lines_.begin(), {"#ifndef N3", "#define N3"});
      Lines_.push_back("#endif");
    }
    std::string text;
    for (const std::string& line : Lines_) text += line + "\r\n";
    return text;
  }

 private:
  int Pick(int count) { return Choices_.Pick(count); }
  std::string Name() { return kNames[static_cast<size_t>(Pick(static_cast<int>(kNames.size())))]; }
  std::string Header() {
    return "[" + kSections[static_cast<size_t>(Pick(static_cast<int>(kSections.size())))] + "]";
  }

  void Block(int depth) {
    for (int items = 1 + Pick(4); items > 0; --items) Item(depth);
  }
  // A [Code] part: some of the run's constants, one of its own, maybe a
  // routine; a header after it ends it, so no entry line falls into it.
  void CodePart() {
    Lines_.insert(Lines_.end(), {"[Code]", "const"});
    for (const std::string& name : kRunConstants)
      if (Pick(2) == 0) Lines_.push_back("  " + name + " = '';");
    ++Counter_;
    Lines_.push_back("  K" + IntToStr(Counter_) + " = " + IntToStr(Counter_) + ";");
    if (Pick(2) == 0) Lines_.insert(Lines_.end(), {"procedure P" + IntToStr(++Counter_) + ";", "begin", "end;"});
    Lines_.push_back(Header());
  }

  void Item(int depth) {
    if (Pick(8) == 0) {
      CodePart();
      return;
    }
    if (Pick(10) == 0) {
      // A name the conditionals test, defined or undefined on the way.
      Lines_.push_back((Pick(2) == 0 ? "#define " : "#undef ") + Name());
      return;
    }
    switch (Pick(depth < 3 ? 7 : 4)) {
      case 0:
        Lines_.push_back(Header());
        break;
      case 1:
        Lines_.push_back("Line: t" + IntToStr(++Counter_));
        break;
      case 2:
        Lines_.push_back(kRunDirectives[static_cast<size_t>(Pick(static_cast<int>(kRunDirectives.size())))] +
                         "=template" + IntToStr(++Counter_));
        break;
      case 3:
        // The template's lines after it may be read in the included file's sections.
        Lines_.push_back("#include \"" + kIncluded[static_cast<size_t>(Pick(static_cast<int>(kIncluded.size())))] + "\"");
        if (Pick(2) == 0) Lines_.push_back(Header());
        break;
      default:
        Conditional(depth);
    }
  }
  void Conditional(int depth) {
    const int kind = Pick(3);
    Lines_.push_back(kind == 0 ? "#ifdef " + Name() : kind == 1 ? "#ifndef " + Name() : "#if defined(" + Name() + ")");
    Block(depth + 1);
    for (int elifs = Pick(3); elifs > 0; --elifs) {
      Lines_.push_back("#elif defined(" + Name() + ")");
      Block(depth + 1);
    }
    if (Pick(2) == 0) {
      Lines_.push_back("#else");
      Block(depth + 1);
    }
    Lines_.push_back("#endif");
  }

  TTemplateChoices& Choices_;
  Strings Lines_;
  int Counter_ = 0;
};

std::string DirectiveName(const std::string& text) { return Trim(text.substr(0, text.find('='))); }

bool IsRunDirectiveName(const std::string& name) {
  for (const std::string& directive : kRunDirectives)
    if (SameTextAscii(name, directive)) return true;
  return false;
}

// A line that gives a directive the run writes; one outside [Setup] (which no
// compiler takes for an entry) is the run's to remove too.
bool NamesRunDirective(const RPathLine& line) {
  return line.Text.find('=') != std::string::npos && IsRunDirectiveName(DirectiveName(line.Text));
}

bool IsRunDirective(const RPathLine& line) {
  return line.Section == "setup" && IsRunDirectiveName(DirectiveName(line.Text));
}

bool IsRunEntry(const std::string& text) {
  return text.find(kMain) != std::string::npos || text.find(kUpdate) != std::string::npos;
}

// The section a run entry is written for.
std::string SectionOfEntry(const std::string& entry) {
  if (entry.starts_with("Source:")) return "files";
  if (entry.find("; Type: ") != std::string::npos) return "installdelete";
  if (entry.starts_with("Name: {app}")) return "dirs";
  return "components";
}

// The template's own lines on a path: all but the directives the run writes,
// the run's entries and [Code].
std::vector<RPathLine> OwnLines(const std::vector<RPathLine>& read) {
  std::vector<RPathLine> own;
  for (const RPathLine& line : read)
    if (!NamesRunDirective(line) && !IsRunEntry(line.Text) && line.Section != "code") own.push_back(line);
  return own;
}

// The value the run gave its [Code] constants, and whether it wrote them.
struct RCodeWrite {
  bool Written = false;
  std::string Value;
};

std::string Listed(const Strings& values) {
  std::string text = "[";
  for (const std::string& value : values) text += (text.size() > 1 ? ", " : "") + value;
  return text + "]";
}

// On a path that reads [Code]: each constant the run writes declared once
// with the run's value, its routine once.
void AddCodeFaults(const std::vector<RPathLine>& read, const std::string& value, std::string& faults) {
  std::map<std::string, Strings> declared;
  int routines = 0;
  bool readsCode = false;
  for (const RPathLine& line : read) {
    if (line.Section != "code") continue;
    readsCode = true;
    if (line.Text == kRoutineHead) ++routines;
    const std::string name = Trim(line.Text.substr(0, line.Text.find('=')));
    for (const std::string& constant : kRunConstants)
      if (line.Text.find('=') != std::string::npos && SameTextAscii(name, constant))
        declared[constant].push_back(line.Text);
  }
  if (!readsCode) return;
  for (const std::string& constant : kRunConstants) {
    const Strings& lines = declared[constant];
    if (lines != Strings{constant + " = " + value + ";"})
      faults += constant + " declared as " + Listed(lines) + ", not once with " + value + "\n";
  }
  if (routines != 1) faults += std::string(kRoutineHead) + " read " + IntToStr(routines) + " times, not once\n";
}

// What is wrong on the path of Defined, one line each.
void AddPathFaults(const RPathReading& templateRead, const RPathReading& scriptRead, const Strings& entries,
                   const TDirectives& directives, const RCodeWrite& code, std::string& faults) {
  std::map<std::string, Strings> read;
  std::map<std::string, std::map<std::string, int>> entryReads;  // entry -> section -> count
  for (const RPathLine& line : scriptRead.Lines) {
    if (IsRunDirective(line))
      read[LowerCase(DirectiveName(line.Text))].push_back(Trim(line.Text.substr(line.Text.find('=') + 1)));
    if (IsRunEntry(line.Text)) ++entryReads[line.Text][line.Section];
  }
  for (const auto& [name, value] : directives) {
    const Strings& values = read[LowerCase(name)];
    if (values != Strings{value}) faults += name + " read as " + Listed(values) + ", not once as " + value + "\n";
  }
  for (const std::string& entry : entries) {
    const std::map<std::string, int>& sections = entryReads[entry];
    if (sections.size() != 1 || sections.count(SectionOfEntry(entry)) == 0) {
      Strings where;
      for (const auto& [section, count] : sections) where.push_back(section + " x" + IntToStr(count));
      faults += entry + " read in " + Listed(where) + ", not in " + SectionOfEntry(entry) + "\n";
    }
  }
  if (code.Written) AddCodeFaults(scriptRead.Lines, code.Value, faults);
  const std::vector<RPathLine> own = OwnLines(templateRead.Lines);
  const std::vector<RPathLine> kept = OwnLines(scriptRead.Lines);
  for (size_t i = 0; i < std::max(own.size(), kept.size()); ++i) {
    const std::string was = i < own.size() ? "[" + own[i].Section + "] " + own[i].Text : "(none)";
    const std::string is = i < kept.size() ? "[" + kept[i].Section + "] " + kept[i].Text : "(none)";
    if (was != is) {
      faults += "template line " + IntToStr(static_cast<int>(i + 1)) + " of the path read as " + is + ", not " +
                was + "\n";
      break;
    }
  }
}

// The faults of Script on the first path that has any.
std::string ScriptFaults(const std::string& templatePath, const std::string& script, const TDirectives& directives,
                         const RCodeWrite& code) {
  Strings entries;
  std::string text;
  try {
    text = ReadWholeFile(script);
  } catch (const std::exception& e) {
    return "cannot read " + script + ": " + e.what() + "\n";
  }
  for (size_t at = 0; at < text.size();) {
    const size_t end = text.find("\r\n", at);
    const std::string line = text.substr(at, end - at);
    if (IsRunEntry(line)) entries.push_back(line);
    at = end == std::string::npos ? text.size() : end + 2;
  }
  for (const Strings& defined : NameCombinations(kNames)) {
    std::string path = ExtractFileName(script) + ", path defining [";
    for (const std::string& name : defined) path += (path.back() == '[' ? "" : " ") + name;
    path += "]: ";
    RPathReading templateRead, scriptRead;
    if (!ReadScriptPath(templatePath, defined, templateRead)) return path + "template: " + templateRead.Fault + "\n";
    if (!ReadScriptPath(script, defined, scriptRead)) return path + scriptRead.Fault + "\n";
    if (!templateRead.HasSetup) continue;
    std::string faults;
    AddPathFaults(templateRead, scriptRead, entries, directives, code, faults);
    if (!faults.empty()) return path + "\n" + faults;
  }
  return {};
}

TDirectives RunDirectives(const std::string& dotted, const std::string& baseName) {
  return {{"OutputDir", "..\\out"},
          {"SourceDir", "..\\distro"},
          {"VersionInfoVersion", dotted},
          {"VersionInfoTextVersion", "proj " + dotted},
          {"VersionInfoDescription", "proj " + dotted},
          {"AppVerName", "proj " + dotted},
          {"OutputBaseFilename", baseName}};
}

// A script of the run: the template with the directives, the entries, and
// the [Code] constants (Code's value) and routine where the template has
// [Code]; Code.Written false when it has none, or refuses them for a path
// (Refusal then says so when the refusal is not that one).
bool WriteScript(const std::string& path, const std::string& templateText, const TDirectives& directives,
                 const TFlistFormat* earlier, const TFlistFormat& current, RCodeWrite& code, std::string& refusal) {
  TIssFormat script;
  script.TextFil1.FileString = templateText;
  // Its includes are found beside it, as the run finds the template's.
  script.ScriptContext.ScriptPath = path;
  script.ScriptContext.SourcePath = ExtractFilePath(path);
  code.Written = script.SectionExists("Code");
  const auto refused = [&] {
    if (!script.CodePathsRefused) refusal += "[Code] write refused otherwise: " + script.ErrorMessage + "\n";
    code.Written = false;
  };
  for (const std::string& constant : kRunConstants)
    if (code.Written && !script.WriteCodeConstValue(constant, code.Value)) refused();
  if (code.Written && !script.WriteCodeFunction("CheckUpdate_1", std::string(kRoutineHead) + "\r\nbegin\r\nend;"))
    refused();
  // A refused write leaves the text as it was.
  if (!code.Written) script.TextFil1.FileString = templateText;
  for (const std::string& directive : kRunDirectives) WriteSetupDirective(script, directive, directives.at(directive));
  script.WriteComponent(kMain, std::string("Name: ") + kMain + "; Description: Main; Flags: fixed");
  if (earlier == nullptr) {
    script.AddFilesFromFlist(current, kMain);
  } else {
    script.WriteComponent(kUpdate, std::string("Name: ") + kUpdate + "; Description: Update; Flags: fixed");
    script.AddNewFilesFromFlists(*earlier, current, kUpdate);
  }
  return script.Save(path);
}

}  // namespace

std::string GenerateTemplate(TTemplateChoices& choices) { return TTemplateGenerator(choices).Template(); }

bool TScriptPathsCheck::Prepare(const std::string& root, std::string& fault) {
  const std::string first = root + "v1\\";
  const std::string second = root + "v2\\";
  Cache_ = root + "cache\\";
  const std::map<std::string, std::string> files = {{first + "a.txt", "1"},          {first + "old.txt", "old"},
                                                    {first + "gone\\c.txt", "c"},   {first + "sub\\b.txt", "b"},
                                                    {second + "a.txt", "2"},         {second + "sub\\b.txt", "b"},
                                                    {second + "new\\n.txt", "n"},    {Cache_ + "opens.iss",
                                                                                     "[Files]\r\nSource: included.txt\r\n"},
                                                    {Cache_ + "branches.iss", "#ifdef N1\r\n[Dirs]\r\n#else\r\n[Run]\r\n#endif\r\n"},
                                                    {Cache_ + "plain.iss", "; opens no section\r\n"},
                                                    {Cache_ + "chain.iss", "#include \"opens.iss\"\r\n"}};
  for (const auto& [path, bytes] : files)
    if (!ForceDirectories(ExtractFilePath(path), fault) || !WriteWholeFile(path, bytes, fault)) return false;
  Earlier_.GlobalRoot = first;
  Current_.GlobalRoot = second;
  if (!Earlier_.AddRealDirectory(first, true) || !Current_.AddRealDirectory(second, true)) {
    fault = "cannot list the distributions in " + root;
    return false;
  }
  return true;
}

std::string TScriptPathsCheck::Faults(const std::string& templateText, bool* codeWritten) const {
  const std::string templatePath = Cache_ + "template.iss";
  std::string fault;
  if (!WriteWholeFile(templatePath, templateText, fault)) return fault + "\n";
  struct RScript {
    std::string Name;
    TDirectives Directives;
    const TFlistFormat* Earlier;
    const TFlistFormat& Current;
    const char* CodeValue;
  };
  const RScript scripts[] = {{"proj_1", RunDirectives("1.0.0.0", "proj_1"), nullptr, Earlier_, "'1.0.0.0'"},
                             {"proj_2", RunDirectives("1.1.0.0", "proj_2"), nullptr, Current_, "'1.1.0.0'"},
                             {"proj_1_to_2", RunDirectives("1.1.0.0", "proj_1_to_2"), &Earlier_, Current_,
                              "'1.0.0.0;1.1.0.0'"}};
  if (codeWritten != nullptr) *codeWritten = false;
  // A template where a section the run adds could stand nowhere is refused
  // before anything is written.
  TIssFormat read;
  read.TextFil1.FileString = templateText;
  read.ScriptContext.ScriptPath = Cache_ + "template.iss";
  read.ScriptContext.SourcePath = Cache_;
  RUnplaceableSection unplaceable;
  if (read.FindUnplaceableSection(unplaceable)) return {};
  for (const RScript& script : scripts) {
    const std::string path = Cache_ + script.Name + ".iss";
    RCodeWrite code{false, script.CodeValue};
    std::string refusal;
    if (!WriteScript(path, templateText, script.Directives, script.Earlier, script.Current, code, refusal))
      return "cannot save " + path + "\n";
    if (!refusal.empty()) return script.Name + ": " + refusal;
    if (codeWritten != nullptr && code.Written) *codeWritten = true;
    const std::string faults = ScriptFaults(templatePath, path, script.Directives, code);
    if (!faults.empty()) return faults;
  }
  return {};
}

}  // namespace kiln::setsmithtest
