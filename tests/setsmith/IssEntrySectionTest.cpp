// The entry sections of the script document: entry lines read as the
// compiler reads them, and a section written back with its own lines in
// place.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "IssEntrySection.h"
#include "IssFormat.h"
#include "PascalTestTexts.h"
#include "TestSupport.h"

namespace kiln {
namespace {

using test::Crlf;

struct RElement {
  std::string Name;
  std::string Value;
};

struct LineCase {
  const char* What;
  std::string Line;
  std::vector<RElement> Elements;
};

std::vector<LineCase> LineCases() {
  return {
      {"plain parameters", "Source: a.txt; DestDir: {app}", {{"Source", "a.txt"}, {"DestDir", "{app}"}}},
      {"a closing semicolon adds nothing", "Source: a.txt; DestDir: {app};",
       {{"Source", "a.txt"}, {"DestDir", "{app}"}}},
      {"a closing semicolon with blanks around it", "Source: a.txt; Flags: dontcopy ;  ",
       {{"Source", "a.txt"}, {"Flags", "dontcopy"}}},
      {"a quoted value holds a semicolon",
       "Root: HKLM; ValueName: Path; ValueData: \"{olddata};{app}\"; Flags: preservestringtype",
       {{"Root", "HKLM"}, {"ValueName", "Path"}, {"ValueData", "\"{olddata};{app}\""}, {"Flags", "preservestringtype"}}},
      {"a doubled quote is text inside a quoted value",
       "Name: \"{group}\\Say \"\"Hi; there\"\"\"; Filename: {app}\\hi.exe",
       {{"Name", "\"{group}\\Say \"\"Hi; there\"\"\""}, {"Filename", "{app}\\hi.exe"}}},
      {"blanks after the closing quote", "Description: \"Main; files\"   ; Flags: fixed",
       {{"Description", "\"Main; files\""}, {"Flags", "fixed"}}},
      {"an unclosed quote runs to the line's end", "Name: \"a; Flags: x", {{"Name", "\"a; Flags: x"}}},
      {"the value runs past further colons", "x:y:z;  p  :  q  ", {{"x", "y:z"}, {"p", "q"}}},
      {"a piece without a colon is all name", "Name: a; Flags", {{"Name", "a"}, {"Flags", ""}}},
      {"an empty piece is no parameter", "Name: x; ; Flags: y", {{"Name", "x"}, {"Flags", "y"}}},
      {"an earlier writer's empty element is no parameter", "Source: a; Flags: dontcopy; : ",
       {{"Source", "a"}, {"Flags", "dontcopy"}}},
      {"a value without blanks after the colon", "Name:{app}\\x;Type:files", {{"Name", "{app}\\x"}, {"Type", "files"}}},
      {"an unquoted value keeps a quote inside it", "Parameters: /x \"a\"", {{"Parameters", "/x \"a\""}}},
      {"nothing but blanks and semicolons", " ; ;", {}},
  };
}

TEST(IssEntryLine, ParametersAreSplitAsTheCompilerSplitsThem) {
  for (const LineCase& c : LineCases()) {
    SCOPED_TRACE(c.What);
    AIniValueListElements entry;
    TIssEntrySection::ReadEntryLine(c.Line, entry);
    ASSERT_EQ(entry.size(), c.Elements.size());
    for (size_t k = 0; k < entry.size(); ++k) {
      EXPECT_EQ(entry[k].Name, c.Elements[k].Name);
      EXPECT_EQ(entry[k].Value, c.Elements[k].Value);
    }
  }
}

// A [Files] body as a project writes it (LF line ends, made CR LF).
const std::string kFilesBody = Crlf(
    "; The program itself\n"
    "Source: \"bin\\app.exe\"; DestDir: \"{app}\"; Flags: ignoreversion;\n"
    "#include \"files-base.isx\"\n"
    "\n"
    "#if localize == \"true\"\n"
    "Source: lang\\*.mo; DestDir: {app}\\lang; \\\n"
    "    Components: Localization; Flags: recursesubdirs\n"
    "#else\n"
    "Source: lang\\en.mo; DestDir: {app}\\lang\n"
    "#endif\n"
    "  // vendor files\n"
    "Source: vendor\\*; DestDir: {app}; Flags: skipifsourcedoesntexist\n"
    "\n");

struct SectionCase {
  const char* What;
  std::string Body;
  std::function<void(TIssEntrySection&)> Edit;
  std::string Written;
};

AIniValueListElements NewFile(const std::string& source) {
  return {{"Source", source}, {"DestDir", "{app}\\"}, {"Components", "CurrVersion_Main"}};
}

std::vector<SectionCase> SectionCases() {
  // The body as written without changes: its lines but the blank ones.
  std::string kept;
  for (size_t at = 0; at < kFilesBody.size();) {
    const size_t end = kFilesBody.find("\r\n", at);
    const std::string line = kFilesBody.substr(at, end - at);
    at = end + 2;
    if (line.empty()) continue;
    kept += (kept.empty() ? "" : "\r\n") + line;
  }
  return {
      {"unchanged: every line but the blank ones as it stood", kFilesBody, [](TIssEntrySection&) {}, kept},
      {"added entries go after all of the section's lines", kFilesBody,
       [](TIssEntrySection& s) {
         s.Entries.push_back(NewFile("readme.txt"));
         s.Entries.push_back(NewFile("tool.exe"));
       },
       kept + Crlf("\n"
                   "Source: readme.txt; DestDir: {app}\\; Components: CurrVersion_Main\n"
                   "Source: tool.exe; DestDir: {app}\\; Components: CurrVersion_Main")},
      {"a changed entry is written in its place, a continued one on one line", kFilesBody,
       [](TIssEntrySection& s) {
         TAnIniFile::ChangeIniValueListValue(s.Entries, 1, "Components", "Lang");
         TAnIniFile::ChangeIniValueListValue(s.Entries, 0, "Flags", "ignoreversion");
       },
       Crlf("; The program itself\n"
            "Source: \"bin\\app.exe\"; DestDir: \"{app}\"; Flags: ignoreversion;\n"
            "#include \"files-base.isx\"\n"
            "#if localize == \"true\"\n"
            "Source: lang\\*.mo; DestDir: {app}\\lang; Components: Lang; Flags: recursesubdirs\n"
            "#else\n"
            "Source: lang\\en.mo; DestDir: {app}\\lang\n"
            "#endif\n"
            "  // vendor files\n"
            "Source: vendor\\*; DestDir: {app}; Flags: skipifsourcedoesntexist")},
      {"a removed entry loses its lines, the others stay", kFilesBody,
       [](TIssEntrySection& s) {
         s.Entries.push_back(NewFile("x.txt"));
         s.Remove(2);
         s.Remove(0);
       },
       Crlf("; The program itself\n"
            "#include \"files-base.isx\"\n"
            "#if localize == \"true\"\n"
            "Source: lang\\*.mo; DestDir: {app}\\lang; \\\n"
            "    Components: Localization; Flags: recursesubdirs\n"
            "#else\n"
            "#endif\n"
            "  // vendor files\n"
            "Source: vendor\\*; DestDir: {app}; Flags: skipifsourcedoesntexist\n"
            "Source: x.txt; DestDir: {app}\\; Components: CurrVersion_Main")},
      {"a copy keeps the conditions of its original", Crlf("#ifdef x64Build\n"
                                                           "Name: {group}\\Tool; Filename: {app}\\x64\\tool.exe\n"
                                                           "#  else\n"
                                                           "Name: {group}\\Tool; Filename: {app}\\tool.exe\n"
                                                           "#endif\n"
                                                           "Name: {group}\\Help; Filename: {app}\\help.chm\n"),
       [](TIssEntrySection& s) {
         for (size_t i = 0; i < 3; ++i) {
           s.Entries.push_back(s.Entries[i]);
           s.Entries.back().push_back({"Components", "Upd"});
           s.KeepConditionsOf(s.Entries.size() - 1, i);
         }
       },
       Crlf("#ifdef x64Build\n"
            "Name: {group}\\Tool; Filename: {app}\\x64\\tool.exe\n"
            "#  else\n"
            "Name: {group}\\Tool; Filename: {app}\\tool.exe\n"
            "#endif\n"
            "Name: {group}\\Help; Filename: {app}\\help.chm\n"
            "#ifdef x64Build\n"
            "Name: {group}\\Tool; Filename: {app}\\x64\\tool.exe; Components: Upd\n"
            "#endif\n"
            "#ifdef x64Build\n"
            "#  else\n"
            "Name: {group}\\Tool; Filename: {app}\\tool.exe; Components: Upd\n"
            "#endif\n"
            "Name: {group}\\Help; Filename: {app}\\help.chm; Components: Upd")},
      {"nested conditionals and copies next to each other share one block",
       Crlf("#if A\n#elif B\n#ifdef C\nName: a\nName: b\n#endif\n#endif\n"),
       [](TIssEntrySection& s) {
         for (size_t i = 0; i < 2; ++i) {
           s.Entries.push_back({{"Name", "copy" + std::to_string(i)}});
           s.KeepConditionsOf(s.Entries.size() - 1, i);
         }
       },
       Crlf("#if A\n#elif B\n#ifdef C\nName: a\nName: b\n#endif\n#endif\n"
            "#if A\n#elif B\n#ifdef C\nName: copy0\nName: copy1\n#endif\n#endif")},
      {"lines ending in LF alone or CR alone are lines",
       "; c\nSource: a; DestDir: {app}\rSource: b; DestDir: {app}\n",
       [](TIssEntrySection& s) { TAnIniFile::ChangeIniValueListValue(s.Entries, 1, "Source", "c"); },
       Crlf("; c\nSource: a; DestDir: {app}\nSource: c; DestDir: {app}")},
      {"a backslash without a blank before it ends no line",
       Crlf("Name: {app}\\data\\\nName: {app}\\logs\n"), [](TIssEntrySection&) {},
       Crlf("Name: {app}\\data\\\nName: {app}\\logs")},
      {"an empty section", "", [](TIssEntrySection& s) { s.Entries.push_back({{"Name", "x"}}); }, "Name: x"},
  };
}

TEST(IssEntrySection, WrittenBackWithItsOwnLinesInPlace) {
  for (const SectionCase& c : SectionCases()) {
    SCOPED_TRACE(c.What);
    TIssEntrySection section;
    section.Read(c.Body);
    EXPECT_FALSE(section.ConditionalFault().Found);
    c.Edit(section);
    EXPECT_EQ(section.Text(), c.Written);
  }
}

TEST(IssEntrySection, EntriesOfEveryBranchAndContinuedLinesAreRead) {
  TIssEntrySection section;
  section.Read(kFilesBody);
  ASSERT_EQ(section.Entries.size(), 4u);
  EXPECT_EQ(TAnIniFile::GetIniValueListValue(section.Entries, 0, "DestDir"), "\"{app}\"");
  EXPECT_EQ(section.Entries[0].size(), 3u);
  EXPECT_EQ(TAnIniFile::GetIniValueListValue(section.Entries, 1, "Components"), "Localization");
  EXPECT_EQ(TAnIniFile::GetIniValueListValue(section.Entries, 1, "Flags"), "recursesubdirs");
  EXPECT_EQ(TAnIniFile::GetIniValueListValue(section.Entries, 2, "Source"), "lang\\en.mo");
  EXPECT_TRUE(section.HasOtherLines());
}

struct FaultCase {
  const char* What;
  std::string Body;
  bool OpenedHere;
  std::string Line;
  size_t Offset;
};

TEST(IssEntrySection, ConditionalsReachingBeyondTheSectionAreFound) {
  const std::vector<FaultCase> cases = {
      {"opened and not closed", Crlf("Name: a\n#ifdef X\nName: b\n"), true, "#ifdef X", 9},
      {"the outermost of two open ones", Crlf("#if A\n#if B\n#endif\n"), true, "#if A", 0},
      {"closed without being opened", Crlf("Name: a\n#endif\n#if B\n#endif\n"), false, "#endif", 9},
      {"an else of a conditional opened before", Crlf("Name: a\n  #else\nName: b\n#endif\n"), false, "  #else", 9},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.What);
    TIssEntrySection section;
    section.Read(c.Body);
    const TIssEntrySection::RConditionalFault& fault = section.ConditionalFault();
    EXPECT_TRUE(fault.Found);
    EXPECT_EQ(fault.OpenedHere, c.OpenedHere);
    EXPECT_EQ(fault.Line, c.Line);
    EXPECT_EQ(fault.Offset, c.Offset);
  }
  TIssEntrySection balanced;
  balanced.Read(Crlf("#define X\n#ifndef Y\n#ifexist \"a\"\n#endif\n#elif Z\n#endif\n"));
  EXPECT_FALSE(balanced.ConditionalFault().Found);
}

// An earlier version's cached script as the scripts were written before
// entries were read as the compiler reads them: an entry closed with ";"
// came out with an empty element (": "). The update pass still finds the
// template's entries in it, and a quoted value compares with its quotes.
TEST(IssEntrySection, EarlierScriptsWrittenBeforeStillMatchTheirEntries) {
  const std::string main = "; Components: CurrVersion_Main";
  const std::string icon = "Name: {group}\\Tool; Filename: {app}\\tool.exe" + main;
  const std::string path = "Root: HKCU; Subkey: Software\\Tool; ValueType: string; ValueName: Path; ValueData: {app}" + main;
  const std::string name =
      "Root: HKCU; Subkey: Software\\Tool; ValueType: string; ValueName: Name; ValueData: \"Kiln Tool\"" + main;
  test::TempFolder cache;
  const std::string earlier = cache / "proj_1_0_0_0.iss";
  test::WriteFile(earlier, Crlf("[Icons]\n" + icon + "; : \n\n[Registry]\n" + path + "; : \n" + name + "\n"));
  TIssFormat doc;
  doc.TextFil1.FileString = Crlf("[Icons]\n" + icon + ";\n\n[Registry]\n" + path + ";\n" + name + "\n");
  EXPECT_TRUE(doc.UpdateInfoToVerUpdate(earlier, "UpdFrom_1_0_0_0_Main"));
  EXPECT_EQ(doc.ReadRawSection("Icons"), Crlf(icon + ";\n"));
  EXPECT_EQ(doc.ReadRawSection("InstallDelete"), "");
  EXPECT_EQ(doc.ReadRawSection("Registry"), Crlf(path + ";\n" + name + "\n"));
}

}  // namespace
}  // namespace kiln
