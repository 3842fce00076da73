// Template scripts with [Code] sections as installer projects write them
// (codesections/*.iss): a custom wizard page, DLL imports, COM automation, an
// uninstall hook, a preprocessed script, a whole program with its own heading
// and main block, a section closed by a bare "end.", statements continued
// over lines with " \", and code for the Unicode and the ANSI compiler in
// {$IFDEF UNICODE}. The code editor, and the installed Setsmith on a project
// with an earlier version, write every constant and append the update's
// routine behind the last routine, where the compiler reads it; every other
// byte of the section stays as the template has it.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "PascalCodeModifier.h"
#include "PascalTestTexts.h"
#include "SetsmithProgramFixture.h"

namespace kiln::setsmithtest {
namespace {

struct CodeSectionCase {
  const char* Name;  // codesections/<Name>.iss
  // Each template text that an update script has replaced, and its
  // replacement; "$NFI" stands for the value of NoFullInstall.
  std::vector<std::pair<std::string, std::string>> Edits;
  // The text that the update's routine follows: the last routine's
  // semicolon, or the line that closes the conditional holding it.
  std::string RoutineAfter;
  // Files the template's own entries need in the distribution.
  std::vector<std::string> ExtraFiles;
};

void PrintTo(const CodeSectionCase& c, std::ostream* os) { *os << c.Name; }

// The five constants declared plainly, as most templates do.
std::vector<std::pair<std::string, std::string>> PlainConstants() {
  return {{"AppName = '';", "AppName = 'proj';"},
          {"AppVer = '';", "AppVer = '1.1.0.7';"},
          {"NoFullInstall = false;", "NoFullInstall = $NFI;"},
          {"NoUpdate = true;", "NoUpdate = false;"},
          {"UpdateFrom = '';", "UpdateFrom = '1.0.0.5';"}};
}

const std::vector<CodeSectionCase>& Cases() {
  static const std::vector<CodeSectionCase> cases = {
      {"wizardpage", PlainConstants(), "  end;\r\nend ;", {}},
      {"dllimport",
       {{"AppName = '';", "AppName = 'proj';"},
        {"AppVer = '';", "AppVer = '1.1.0.7';"},
        {"NoFullInstall = false;", "NoFullInstall = $NFI;"},
        // The template declares neither: both follow its last constant, in
        // front of the comment that stood behind that constant's semicolon.
        {"StonecropKey = 'Software\\Tolvane Group\\Stonecrop Backup';",
         "StonecropKey = 'Software\\Tolvane Group\\Stonecrop Backup';\r\n  NoUpdate = false;\r\n"
         "  UpdateFrom = '1.0.0.5';"}},
       "  Result := StonecropVersion() > 0;\r\nend;",
       {"stonecrop.dll"}},
      {"comautomation", PlainConstants(), "    MakeDesktopShortcut;\r\nend;", {}},
      {"uninstall",
       {{"AppName: String = '';", "AppName: String = 'proj';"},
        {"AppVer: String = '';", "AppVer: String = '1.1.0.7';"},
        {"NoFullInstall: Boolean = false;", "NoFullInstall: Boolean = $NFI;"},
        {"NoUpdate: Boolean = true;", "NoUpdate: Boolean = false;"},
        {"UpdateFrom: String = '';", "UpdateFrom: String = '1.0.0.5';"}},
       "      end;\r\n  end;\r\nend;",
       {}},
      // The last routine stands in an #ifdef: the new one follows its #endif.
      {"preprocessed", PlainConstants(), "IntToStr(Build));\r\nend;\r\n#endif", {}},
      // In front of the template's main block, which ends what the compiler reads.
      {"programblock", PlainConstants(), "  Result := Trim(CompanyPage.Values[0]);\r\nend;", {}},
      // In front of the bare "end." that closes the section.
      {"bareend", PlainConstants(), "    CurrentVer := '';\r\n  Result := True;\r\nend;", {}},
      {"continuation", PlainConstants(), "ewWaitUntilTerminated, ResultCode);\r\n  end;\r\nend;", {}},
      // Behind the {$ENDIF}: the ANSI compiler reads no {$IFDEF UNICODE} text.
      {"compilerdirectives", PlainConstants(), "Mail;\r\nend;\r\n{$ENDIF}", {}},
  };
  return cases;
}

std::string TemplateText(const CodeSectionCase& c) {
  return ReadFile(test::SourceDir() + "tests\\setsmith\\codesections\\" + c.Name + ".iss");
}

// The body of the script's [Code] section, the template's last one.
std::string CodeOf(const std::string& script) {
  const std::string header = "\r\n[Code]\r\n";
  const size_t at = script.find(header);
  if (at == std::string::npos) return "(no [Code] section)";
  // Up to the empty line in front of a section that the run added after it.
  std::string body = script.substr(at + header.size());
  const size_t next = body.find("\r\n\r\n[");
  return next == std::string::npos ? body : body.substr(0, next + 2);
}

// The routine an update from 1.0.0.5 adds, as the generation writes it.
std::string UpdateRoutine() {
  const std::string lines = FileLines(UpdateFunction("1_0_0_5", "1.0.0.5"));
  return lines.substr(0, lines.size() - 2);
}

void ReplaceOnce(std::string& text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  ASSERT_EQ(text.find(from, at + 1), std::string::npos) << "twice: " << from;
  text.replace(at, from.size(), to);
}

// The section as a script of the version 1.1.0.7 with an update from 1.0.0.5
// has it: the full install's (NoFullInstall false) or the update's (true).
std::string ExpectedCode(const CodeSectionCase& c, bool update) {
  std::string code = CodeOf(TemplateText(c));
  for (auto [from, to] : c.Edits) {
    const size_t mark = to.find("$NFI");
    if (mark != std::string::npos) to.replace(mark, 4, update ? "true" : "false");
    ReplaceOnce(code, from, to);
  }
  ReplaceOnce(code, c.RoutineAfter, c.RoutineAfter + "\r\n\r\n" + UpdateRoutine());
  return code;
}

std::string CaseName(const testing::TestParamInfo<CodeSectionCase>& info) { return info.param.Name; }

// ------------------------------------------------------------ the editor

class CodeSectionEditing : public testing::TestWithParam<CodeSectionCase> {};

TEST_P(CodeSectionEditing, WritesTheConstantsAndAppendsTheUpdatesRoutine) {
  const CodeSectionCase& c = GetParam();
  const std::string code = CodeOf(TemplateText(c));
  // A section with its own program heading needs none in front.
  const std::string head = code.starts_with("program ") ? "" : test::kCodeHead;
  TPascalCodeModifier editor;
  editor.FileString = head + code + test::kCodeTail;
  ASSERT_TRUE(editor.ReparseFile());
  EXPECT_TRUE(std::any_of(editor.Functions.begin(), editor.Functions.end(), [](const RPascalFunction& routine) {
    return !routine.IsDeclaration && routine.Name == "CheckDoNewInstall";
  }));

  // What an update script's pass writes, in its order.
  const std::vector<std::pair<std::string, std::string>> writes = {
      {"AppName", "'proj'"},   {"AppVer", "'1.1.0.7'"}, {"NoFullInstall", "true"},
      {"NoUpdate", "false"},   {"UpdateFrom", "''"},    {"UpdateFrom", "'1.0.0.5'"}};
  for (const auto& [name, value] : writes) {
    EXPECT_TRUE(editor.WriteCodeConstValue(name, value)) << name << ": " << editor.ErrorMessage;
    EXPECT_EQ(editor.ReadCodeConstValue(name), value);
  }
  // A routine no branch has goes where the editor puts a new one.
  EXPECT_TRUE(editor.InsertFunctionAt(editor.NewFunctionPosition(), UpdateRoutine())) << editor.ErrorMessage;

  const std::string& text = editor.FileString;
  ASSERT_TRUE(text.starts_with(head) && text.ends_with(test::kCodeTail));
  EXPECT_EQ(text.substr(head.size(), text.size() - head.size() - test::kCodeTail.size()), ExpectedCode(c, true));
  ASSERT_FALSE(editor.Functions.empty());
  EXPECT_EQ(editor.Functions.back().Name, "CheckUpdate_1_0_0_5");
}

INSTANTIATE_TEST_SUITE_P(Templates, CodeSectionEditing, testing::ValuesIn(Cases()), CaseName);

// ------------------------------------------------------------ the installed Setsmith

// The runs take the Setsmith of the installed suite.
class InstalledSetsmith : public SetsmithProgram {
 protected:
  void SetUp() override {
    SetsmithProgram::SetUp();
    Program = test::InstalledProgram("Setsmith");
  }
};

class CodeSectionRun : public InstalledSetsmith, public testing::WithParamInterface<CodeSectionCase> {};

TEST_P(CodeSectionRun, FullAndUpdateScriptsCarryTheSectionWithTheirConstantsAndRoutine) {
  const CodeSectionCase& c = GetParam();
  for (const std::string& file : c.ExtraFiles) WriteDistro({{file, "MZ " + file}});
  SconfSettings settings;
  settings.CreateFull_AllowUpdate = "1";
  settings.CreateFull_UpdVers = "All";
  settings.CreateSeparateUpds = "1";
  settings.CreateSeparateUpds_UpdVers = "all";
  WriteProject(settings, Vit("1", "0", "0", "5"), TemplateText(c));
  TCapturedRun first = RunProject();
  ASSERT_EQ(first.ExitStatus, 0) << first.Output;
  ASSERT_TRUE(first.Output.ends_with(Lines(NoCacheCompileLines("proj_1_0_0_5.iss") + FullInstallSavedLines() +
                                           Strings{"Done.", ""})))
      << first.Output;

  WriteProject(settings, Vit("1", "1", "0", "7"), TemplateText(c));
  WriteDistro({{"readme.txt", "Read me, version 2\r\n"}});
  TCapturedRun second = RunProject();
  EXPECT_EQ(second.ExitStatus, 0) << second.Output;
  EXPECT_EQ(second.Output, Lines(StartLines() + LoadLines() + ScanLines("proj_1_1_0_7.flist") +
                                 AddedLines({"1_0_0_5"}) + CompileLines("proj_1_1_0_7.iss") +
                                 CompileLines("proj_1_0_0_5_to_1_1_0_7.iss") +
                                 CacheSavedLines({"proj_1_1_0_7.flist", "proj_1_1_0_7.iss",
                                                  "proj_1_0_0_5_to_1_1_0_7.iss"}) +
                                 Strings{"Done.", ""}));

  EXPECT_EQ(CodeOf(ReadFile(Cache + "proj_1_1_0_7.iss")), ExpectedCode(c, false));
  EXPECT_EQ(CodeOf(ReadFile(Cache + "proj_1_0_0_5_to_1_1_0_7.iss")), ExpectedCode(c, true));
  EXPECT_TRUE(FileExists(Output + "proj_1_0_0_5_to_1_1_0_7.manifest.txt"));
}

INSTANTIATE_TEST_SUITE_P(Templates, CodeSectionRun, testing::ValuesIn(Cases()), CaseName);

// A routine closed with "end." (the compiler wants "end;") stops the run
// before any script is made, the message placed at the dot in the template.
struct EndDotCase {
  const char* Name;  // codesections/<Name>.iss
  std::string RoutineEnd;  // the routine's last text; its last ";" becomes "."
};

void PrintTo(const EndDotCase& c, std::ostream* os) { *os << c.Name; }

class EndDotRun : public InstalledSetsmith, public testing::WithParamInterface<EndDotCase> {};

TEST_P(EndDotRun, StopsTheRunWithWhatIsExpectedAtTheDot) {
  const EndDotCase& c = GetParam();
  std::string iss = ReadFile(test::SourceDir() + "tests\\setsmith\\codesections\\" + c.Name + ".iss");
  const size_t at = iss.find(c.RoutineEnd);
  ASSERT_NE(at, std::string::npos);
  ASSERT_EQ(iss.find(c.RoutineEnd, at + 1), std::string::npos);
  const size_t dot = at + c.RoutineEnd.rfind(';');
  iss[dot] = '.';
  const size_t lineStart = iss.rfind('\n', dot) + 1;
  const std::string line = IntToStr(static_cast<int32_t>(std::count(iss.begin(), iss.begin() + dot, '\n')) + 1);
  const std::string column = IntToStr(static_cast<int32_t>(dot - lineStart) + 1);

  WriteProject({}, Vit("1", "0", "0", "5"), iss);
  TCapturedRun run = RunProject();
  EXPECT_EQ(run.Output, Lines(StartLines() + LoadLines() +
                              Strings{"Error! Can't parse the Code section of " + Project + "default.iss at line " +
                                          line + ", column " + column + ": \";\" expected, but \".\" found",
                                      "Error. Setsmithing stopped.", ""}));
  EXPECT_EQ(run.ExitStatus, 1);
  EXPECT_FALSE(DirectoryExists(Cache)) << "nothing generated";
  EXPECT_FALSE(FileExists(Log)) << "nothing compiled";
}

INSTANTIATE_TEST_SUITE_P(
    Templates, EndDotRun,
    testing::Values(EndDotCase{"continuation", "ewWaitUntilTerminated, ResultCode);\r\n  end;\r\nend;"},
                    EndDotCase{"programblock", "Trim(CompanyPage.Values[0]);\r\nend;"},
                    EndDotCase{"compilerdirectives", "Mail;\r\nend;\r\n{$ELSE}"},
                    EndDotCase{"wizardpage", "  end;\r\nend ;"}),
    [](const testing::TestParamInfo<EndDotCase>& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace kiln::setsmithtest
