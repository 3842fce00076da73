// Generated templates whose conditionals hold section headers and [Setup]
// directives (sections named twice, a second [Setup], #elif chains, nested
// conditionals, directives in some branches only, an #include opening a
// section, [Code] parts in branches), two releases each: every script written
// is read by the preprocessor once for every combination of the names the
// template tests. On each path that reads [Setup], every directive the run
// writes is read once with the run's value, every entry it writes is read in
// its section, each [Code] constant it writes is declared once with its value
// and its routine once where the path reads [Code], and the template's own
// lines outside [Code] are read as in the template.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "Environment.h"
#include "FlistFormat.h"
#include "IssFormat.h"
#include "IssSetupSection.h"
#include "RtlStrings.h"
#include "ScriptPathReading.h"
#include "TestSupport.h"

namespace kiln {
namespace {

using setsmithtest::RPathLine;
using Strings = std::vector<std::string>;
using TDirectives = std::map<std::string, std::string>;

const Strings kNames = {"N0", "N1", "N2", "N3"};
const Strings kSections = {"Setup", "Files", "Dirs", "Components", "InstallDelete", "Run"};
const Strings kRunDirectives = {"OutputDir",  "SourceDir",          "VersionInfoVersion", "VersionInfoTextVersion",
                                "AppVerName", "OutputBaseFilename", "VersionInfoDescription"};
const Strings kRunConstants = {"AppName", "AppVer", "NoUpdate"};
constexpr char kRoutineHead[] = "procedure CheckUpdate_1;";
constexpr char kMain[] = "CurrVersion_Main";
constexpr char kUpdate[] = "UpdFrom_1_Main";

class TTemplateGenerator {
 public:
  explicit TTemplateGenerator(uint32_t seed) : Random_(seed) {}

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
    std::string text;
    for (const std::string& line : Lines_) text += line + "\r\n";
    return text;
  }

 private:
  int Pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(Random_); }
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
        // The included file opens [Files]; the template opens its next section.
        Lines_.push_back("#include \"opens.iss\"");
        Lines_.push_back(Header());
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

  std::mt19937 Random_;
  Strings Lines_;
  int Counter_ = 0;
};

// A line that gives a directive the run writes; one outside [Setup] (which no
// compiler takes for an entry) is the run's to remove too.
bool NamesRunDirective(const RPathLine& line) {
  if (line.Text.find('=') == std::string::npos) return false;
  const std::string name = Trim(line.Text.substr(0, line.Text.find('=')));
  for (const std::string& directive : kRunDirectives)
    if (SameTextAscii(name, directive)) return true;
  return false;
}

bool IsRunDirective(const RPathLine& line) {
  if (line.Section != "setup") return false;
  const std::string name = Trim(line.Text.substr(0, line.Text.find('=')));
  for (const std::string& directive : kRunDirectives)
    if (SameTextAscii(name, directive)) return true;
  return false;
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

// On a path that reads [Code]: each constant the run writes declared once
// with Value, its routine once.
void ExpectCodeReadOnce(const std::vector<RPathLine>& read, const std::string& value) {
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
  for (const std::string& constant : kRunConstants)
    EXPECT_EQ(declared[constant], Strings{constant + " = " + value + ";"}) << constant;
  EXPECT_EQ(routines, 1);
}

// The value the run gave its constants, and whether it wrote them.
struct RCodeWrite {
  bool Written = false;
  std::string Value;
};

void ExpectEveryPathReadsTheRun(const std::string& templatePath, const std::string& script,
                                const TDirectives& directives, const RCodeWrite& code) {
  Strings entries;
  {
    const std::string text = test::ReadFile(script);
    for (size_t at = 0; at < text.size();) {
      const size_t end = text.find("\r\n", at);
      const std::string line = text.substr(at, end - at);
      if (IsRunEntry(line)) entries.push_back(line);
      at = end == std::string::npos ? text.size() : end + 2;
    }
  }
  for (const Strings& defined : setsmithtest::NameCombinations(kNames)) {
    setsmithtest::RPathReading templateRead, scriptRead;
    ASSERT_TRUE(setsmithtest::ReadScriptPath(templatePath, defined, templateRead)) << templateRead.Fault;
    ASSERT_TRUE(setsmithtest::ReadScriptPath(script, defined, scriptRead)) << scriptRead.Fault;
    const std::vector<RPathLine>& fromTemplate = templateRead.Lines;
    const std::vector<RPathLine>& fromScript = scriptRead.Lines;
    std::string path = "path:";
    for (const std::string& name : defined) path += " " + name;
    SCOPED_TRACE(path);
    if (!templateRead.HasSetup) continue;

    std::map<std::string, Strings> read;
    std::map<std::string, std::map<std::string, int>> entryReads;  // entry -> section -> count
    for (const RPathLine& line : fromScript) {
      if (IsRunDirective(line))
        read[LowerCase(Trim(line.Text.substr(0, line.Text.find('='))))].push_back(
            Trim(line.Text.substr(line.Text.find('=') + 1)));
      if (IsRunEntry(line.Text)) ++entryReads[line.Text][line.Section];
    }
    for (const auto& [name, value] : directives) EXPECT_EQ(read[LowerCase(name)], Strings{value}) << name;
    for (const std::string& entry : entries) {
      const std::map<std::string, int>& sections = entryReads[entry];
      EXPECT_EQ(sections.size(), 1u) << entry;
      EXPECT_GE(sections.count(SectionOfEntry(entry)), 1u) << entry << " not read in its section";
    }
    if (code.Written) ExpectCodeReadOnce(fromScript, code.Value);
    const std::vector<RPathLine> own = OwnLines(fromTemplate);
    const std::vector<RPathLine> kept = OwnLines(fromScript);
    ASSERT_EQ(kept.size(), own.size());
    for (size_t i = 0; i < own.size(); ++i) {
      EXPECT_EQ(kept[i].Section, own[i].Section) << own[i].Text;
      EXPECT_EQ(kept[i].Text, own[i].Text);
    }
  }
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
// [Code]; Code.Written false when it has none, or refuses them for a path.
std::string WriteScript(const std::string& folder, const std::string& templateText, const std::string& name,
                        const TDirectives& directives, const TFlistFormat* earlier, const TFlistFormat& current,
                        RCodeWrite& code) {
  TIssFormat script;
  script.TextFil1.FileString = templateText;
  code.Written = script.SectionExists("Code");
  for (const std::string& constant : kRunConstants) {
    if (code.Written && !script.WriteCodeConstValue(constant, code.Value)) {
      EXPECT_TRUE(script.CodePathsRefused) << script.ErrorMessage;
      code.Written = false;
    }
  }
  if (code.Written &&
      !script.WriteCodeFunction("CheckUpdate_1", std::string(kRoutineHead) + "\r\nbegin\r\nend;")) {
    EXPECT_TRUE(script.CodePathsRefused) << script.ErrorMessage;
    code.Written = false;
  }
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
  const std::string path = folder + name + ".iss";
  EXPECT_TRUE(script.Save(path));
  return path;
}

int TemplateCount() {
  const std::string count = GetEnvironmentVariable("KILN_PROPERTY_COUNT");
  return count.empty() ? 60 : std::max(1, std::atoi(count.c_str()));
}

TEST(ScriptPathsProperty, EveryPathReadsTheRunsDirectivesAndEntriesAndTheTemplatesLines) {
  test::TempFolder root;
  const std::string first = root / "v1\\";
  const std::string second = root / "v2\\";
  test::WriteFile(first + "a.txt", "1");
  test::WriteFile(first + "old.txt", "old");
  test::WriteFile(first + "gone\\c.txt", "c");
  test::WriteFile(first + "sub\\b.txt", "b");
  test::WriteFile(second + "a.txt", "2");
  test::WriteFile(second + "sub\\b.txt", "b");
  test::WriteFile(second + "new\\n.txt", "n");
  TFlistFormat earlier, current;
  earlier.GlobalRoot = first;
  current.GlobalRoot = second;
  ASSERT_TRUE(earlier.AddRealDirectory(first, true));
  ASSERT_TRUE(current.AddRealDirectory(second, true));
  const std::string folder = root / "cache\\";
  test::WriteFile(folder + "opens.iss", "[Files]\r\nSource: included.txt\r\n");

  TTemplateGenerator generator(20261216);
  int codeWritten = 0;
  const int count = TemplateCount();
  for (int n = count; n > 0; --n) {
    const std::string templateText = generator.Template();
    const std::string templatePath = folder + "template.iss";
    test::WriteFile(templatePath, templateText);
    SCOPED_TRACE(templateText);
    const TDirectives release1 = RunDirectives("1.0.0.0", "proj_1");
    const TDirectives release2 = RunDirectives("1.1.0.0", "proj_2");
    TDirectives update = release2;
    update["OutputBaseFilename"] = "proj_1_to_2";
    RCodeWrite code1{false, "'1.0.0.0'"}, code2{false, "'1.1.0.0'"}, codeUpdate{false, "'1.0.0.0;1.1.0.0'"};
    const std::string script1 = WriteScript(folder, templateText, "proj_1", release1, nullptr, earlier, code1);
    ExpectEveryPathReadsTheRun(templatePath, script1, release1, code1);
    const std::string script2 = WriteScript(folder, templateText, "proj_2", release2, nullptr, current, code2);
    ExpectEveryPathReadsTheRun(templatePath, script2, release2, code2);
    const std::string scriptUpdate =
        WriteScript(folder, templateText, "proj_1_to_2", update, &earlier, current, codeUpdate);
    ExpectEveryPathReadsTheRun(templatePath, scriptUpdate, update, codeUpdate);
    codeWritten += code1.Written ? 1 : 0;
    if (HasFailure()) break;
  }
  // The [Code] checks ran on a fair share of the templates.
  if (count >= 60) {
    EXPECT_GE(codeWritten, count / 10);
  }
}

}  // namespace
}  // namespace kiln
