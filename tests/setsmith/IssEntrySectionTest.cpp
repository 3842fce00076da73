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

// One parameter expected from an entry line: Value is kept as written, quotes and doubled quotes
// included, so a quoted value compares with its quotes.
struct RElement {
  std::string Name;
  std::string Value;
};

// An entry line and the parameters ReadEntryLine must give for it, in order; What is shown through
// SCOPED_TRACE so a failure names its case.
struct LineCase {
  const char* What;
  std::string Line;
  std::vector<RElement> Elements;
};

// The cases pin the split rules. A ';' outside double quotes ends a parameter, and one inside does
// not. A doubled quote is text, and an unclosed quote runs to the line's end. The first ':' splits
// name from value and later colons stay in the value, so "x:y:z" gives x and "y:z". Blanks around
// name and value are trimmed. An empty piece or a bare ':' gives no parameter, and a piece without
// a colon is a name with an empty value.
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

// An ASSERT failure returns from the whole test, so a size mismatch in one case leaves the later
// cases unchecked; the size is checked before the index loop so the loop never reads past the
// shorter list.
TEST(IssEntryLine, ParametersAreSplitAsTheCompilerSplitsThem) {
  for (const LineCase& c : LineCases()) {
    SCOPED_TRACE(c.What);
    AIniValueListElements entry;
    // Static call: a line is read without any section, into a fresh list for each case, so no
    // parameters carry over between cases.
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

// A body for Read, an edit applied to the section read from it, and the exact text Text() must
// then give, line ends included.
struct SectionCase {
  const char* What;
  std::string Body;
  std::function<void(TIssEntrySection&)> Edit;
  std::string Written;
};

// Written out, the three parameters come in this order joined by "; ", as in "Source: readme.txt;
// DestDir: {app}\; Components: CurrVersion_Main", as the expected texts show.
AIniValueListElements NewFile(const std::string& source) {
  return {{"Source", source}, {"DestDir", "{app}\\"}, {"Components", "CurrVersion_Main"}};
}

// The body with Lines put in front of the blank line that ends it.
std::string BeforeTheLastBlankLine(const std::string& lines) {
  // kFilesBody ends in "...skipifsourcedoesntexist\r\n\r\n". Dropping two bytes leaves it ending
  // after the last entry's CR LF, and the added lines plus "\r\n" put the closing blank line back
  // behind them.
  return kFilesBody.substr(0, kFilesBody.size() - 2) + Crlf(lines) + "\r\n";
}

std::vector<SectionCase> SectionCases() {
  return {
      {"unchanged: every line as it stood", kFilesBody, [](TIssEntrySection&) {}, kFilesBody},
      {"added entries go after the last entry", kFilesBody,
       [](TIssEntrySection& s) {
         // Appending to Entries directly and calling Add both give a new entry; both land after
         // the last entry line, before the closing blank line, in the order made.
         s.Entries.push_back(NewFile("readme.txt"));
         s.Add(NewFile("tool.exe"));
       },
       BeforeTheLastBlankLine("Source: readme.txt; DestDir: {app}\\; Components: CurrVersion_Main\n"
                              "Source: tool.exe; DestDir: {app}\\; Components: CurrVersion_Main\n")},
      {"a changed entry is written in its place, a continued one on one line", kFilesBody,
       [](TIssEntrySection& s) {
         // Indexes count entries across both branches of the #if. Index 1 is the continued
         // lang\*.mo entry, and changing it writes it back joined on one line.
         TAnIniFile::ChangeIniValueListValue(s.Entries, 1, "Components", "Lang");
         // Entry 0 is set to the value it already holds, and its line stays byte for byte, closing
         // ';' included.
         TAnIniFile::ChangeIniValueListValue(s.Entries, 0, "Flags", "ignoreversion");
       },
       Crlf("; The program itself\n"
            "Source: \"bin\\app.exe\"; DestDir: \"{app}\"; Flags: ignoreversion;\n"
            "#include \"files-base.isx\"\n"
            "\n"
            "#if localize == \"true\"\n"
            "Source: lang\\*.mo; DestDir: {app}\\lang; Components: Lang; Flags: recursesubdirs\n"
            "#else\n"
            "Source: lang\\en.mo; DestDir: {app}\\lang\n"
            "#endif\n"
            "  // vendor files\n"
            "Source: vendor\\*; DestDir: {app}; Flags: skipifsourcedoesntexist\n"
            "\n")},
      {"a removed entry loses its lines, the others stay", kFilesBody,
       [](TIssEntrySection& s) {
         // After this push the entries are 0 app.exe, 1 lang\*.mo, 2 lang\en.mo, 3 vendor and 4
         // x.txt.
         s.Entries.push_back(NewFile("x.txt"));
         // The higher index goes first so that index 0 still names app.exe. Only the entry lines
         // go; the #else and #endif around lang\en.mo stay.
         s.Remove(2);
         s.Remove(0);
       },
       Crlf("; The program itself\n"
            "#include \"files-base.isx\"\n"
            "\n"
            "#if localize == \"true\"\n"
            "Source: lang\\*.mo; DestDir: {app}\\lang; \\\n"
            "    Components: Localization; Flags: recursesubdirs\n"
            "#else\n"
            "#endif\n"
            "  // vendor files\n"
            "Source: vendor\\*; DestDir: {app}; Flags: skipifsourcedoesntexist\n"
            "Source: x.txt; DestDir: {app}\\; Components: CurrVersion_Main\n"
            "\n")},
      {"a copy keeps the conditions of its original", Crlf("#ifdef x64Build\n"
                                                           "Name: {group}\\Tool; Filename: {app}\\x64\\tool.exe\n"
                                                           "#  else\n"
                                                           "Name: {group}\\Tool; Filename: {app}\\tool.exe\n"
                                                           "#endif\n"
                                                           "Name: {group}\\Help; Filename: {app}\\help.chm\n"),
       [](TIssEntrySection& s) {
         // Each read entry is copied with a Components parameter added. In the expected text, the
         // copy of the x64 line gets #ifdef x64Build and #endif around it. The copy of the #else
         // line gets #ifdef x64Build, "#  else" spelled as written, and #endif, so it stands in
         // the else branch. The Help copy gets no directive.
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
            "Name: {group}\\Help; Filename: {app}\\help.chm; Components: Upd\n")},
      {"nested conditionals and copies next to each other share one block",
       Crlf("#if A\n#elif B\n#ifdef C\nName: a\nName: b\n#endif\n#endif\n"),
       [](TIssEntrySection& s) {
         // Both originals sit in #ifdef C inside the #elif B branch. The two copies are adjacent,
         // so the expected text reproduces that opening chain once around both, closed by two
         // #endif lines.
         for (size_t i = 0; i < 2; ++i) {
           s.Entries.push_back({{"Name", "copy" + std::to_string(i)}});
           s.KeepConditionsOf(s.Entries.size() - 1, i);
         }
       },
       Crlf("#if A\n#elif B\n#ifdef C\nName: a\nName: b\n#endif\n#endif\n"
            "#if A\n#elif B\n#ifdef C\nName: copy0\nName: copy1\n#endif\n#endif\n")},
      {"lines ending in LF alone or CR alone keep their line ends",
       "; c\nSource: a; DestDir: {app}\rSource: b; DestDir: {app}\n",
       [](TIssEntrySection& s) { TAnIniFile::ChangeIniValueListValue(s.Entries, 1, "Source", "c"); },
       "; c\nSource: a; DestDir: {app}\rSource: c; DestDir: {app}\n"},
      {"a backslash without a blank before it ends no line",
       Crlf("Name: {app}\\data\\\nName: {app}\\logs\n"), [](TIssEntrySection&) {},
       Crlf("Name: {app}\\data\\\nName: {app}\\logs\n")},
      {"a #sub body is no entry, and stays", Crlf("#sub AddLanguage\nSource: lang\\{#I}.mo; DestDir: {app}\\lang\n"
                                                  "#endsub\n#for {I = 0; I < 3; I++} AddLanguage\n"),
       [](TIssEntrySection& s) {
         // Lines between #sub and #endsub give no entry; the added entry goes after the #for line.
         EXPECT_TRUE(s.Entries.empty());
         s.Entries.push_back({{"Name", "x"}});
       },
       Crlf("#sub AddLanguage\nSource: lang\\{#I}.mo; DestDir: {app}\\lang\n"
            "#endsub\n#for {I = 0; I < 3; I++} AddLanguage\nName: x\n")},
      {"an empty section", "", [](TIssEntrySection& s) { s.Entries.push_back({{"Name", "x"}}); }, Crlf("Name: x\n")},
  };
}

// Each case starts from a default-constructed section, so Read, the edit and Text() see no state
// of an earlier case.
TEST(IssEntrySection, WrittenBackWithItsOwnLinesInPlace) {
  for (const SectionCase& c : SectionCases()) {
    SCOPED_TRACE(c.What);
    TIssEntrySection section;
    section.Read(c.Body);
    c.Edit(section);
    EXPECT_EQ(section.Text(), c.Written);
  }
}

// kFilesBody holds four entries: app.exe, the joined lang\*.mo, lang\en.mo from the #else branch,
// and vendor. Comments, directives, blank lines and the #include give none.
TEST(IssEntrySection, EntriesOfEveryBranchAndContinuedLinesAreRead) {
  TIssEntrySection section;
  section.Read(kFilesBody);
  ASSERT_EQ(section.Entries.size(), 4u);
  // The quoted DestDir keeps its quotes, and the closing ';' of entry 0 adds no fourth parameter.
  EXPECT_EQ(TAnIniFile::GetIniValueListValue(section.Entries, 0, "DestDir"), "\"{app}\"");
  EXPECT_EQ(section.Entries[0].size(), 3u);
  EXPECT_EQ(TAnIniFile::GetIniValueListValue(section.Entries, 1, "Components"), "Localization");
  EXPECT_EQ(TAnIniFile::GetIniValueListValue(section.Entries, 1, "Flags"), "recursesubdirs");
  EXPECT_EQ(TAnIniFile::GetIniValueListValue(section.Entries, 2, "Source"), "lang\\en.mo");
  // The body has lines that are no entries (comments, directives, blanks), and HasOtherLines
  // reports them.
  EXPECT_TRUE(section.HasOtherLines());
}

// Where the run's entries go in a script: each "@" of Written stands for
// the line "Name: added".
struct PlaceCase {
  // Section is the name without brackets; Script and Written have LF line ends; Written marks the
  // added line with "@".
  const char* What;
  std::string Section;
  std::string Script;
  std::string Written;
};

// The cases show where the added entry goes. It goes after the section's last line read on every
// path that reads [Setup], but in front of an #include or conditional that may open another
// section. It goes after an #endif that closes the last entry's conditional. It goes into the last
// occurrence of a section named twice when every path reads it. Where the header is read on only
// some paths, a new header goes at the end of the text, or at the end of an include guard's
// branch.
std::vector<PlaceCase> PlaceCases() {
  return {
      {"before a closing #include, whose file may open another section", "Files",
       "[Files]\nSource: a\n#include \"uninstall-arch.iss\"\n\n[Icons]\nName: x\n",
       "[Files]\nSource: a\n@#include \"uninstall-arch.iss\"\n\n[Icons]\nName: x\n"},
      {"after the #endif closing the last entry's conditional", "Files",
       "[Files]\nSource: a\n#ifdef X\nSource: b\n#endif\n; the end\n\n[Code]\n",
       "[Files]\nSource: a\n#ifdef X\nSource: b\n#endif\n@; the end\n\n[Code]\n"},
      {"not in a conditional that the section's closing lines open", "Icons",
       "[Icons]\nName: x\n#ifndef NoRegistry\n[Registry]\nRoot: HKCU\n#endif\n[Code]\n",
       "[Icons]\nName: x\n@#ifndef NoRegistry\n[Registry]\nRoot: HKCU\n#endif\n[Code]\n"},
      {"inside a conditional around the whole section and [Setup]", "Registry",
       "#ifndef NoRegistry\n[Setup]\nX=1\n[Registry]\nRoot: HKCU\n#endif\n[Code]\n",
       "#ifndef NoRegistry\n[Setup]\nX=1\n[Registry]\nRoot: HKCU\n@#endif\n[Code]\n"},
      {"a header read on some of [Setup]'s paths only: a section added at the end", "Registry",
       "[Icons]\nName: x\n#ifndef NoRegistry\n[Registry]\nRoot: HKCU\n#endif\n[Code]\n",
       "[Icons]\nName: x\n#ifndef NoRegistry\n[Registry]\nRoot: HKCU\n#endif\n[Code]\n\n[Registry]\n@"},
      {"two editions, each with its own [Setup] and [Files]: after the #endif, in [Files] on both", "Files",
       "#define Portable\n#ifdef Portable\n[Setup]\nAppName=P\n[Files]\nSource: p.ini\n#else\n[Setup]\nAppName=I\n"
       "[Files]\nSource: i.ini\n#endif\n",
       "#define Portable\n#ifdef Portable\n[Setup]\nAppName=P\n[Files]\nSource: p.ini\n#else\n[Setup]\nAppName=I\n"
       "[Files]\nSource: i.ini\n#endif\n@"},
      {"two editions, then [Code]: before it", "Files",
       "#ifdef Portable\n[Setup]\nAppName=P\n[Files]\nSource: p.ini\n#else\n[Setup]\nAppName=I\n"
       "[Files]\nSource: i.ini\n#endif\n\n[Code]\nconst A = 1;\n",
       "#ifdef Portable\n[Setup]\nAppName=P\n[Files]\nSource: p.ini\n#else\n[Setup]\nAppName=I\n"
       "[Files]\nSource: i.ini\n#endif\n@\n[Code]\nconst A = 1;\n"},
      {"named twice, the last header in a conditional of a name nobody defines: after its #endif", "Files",
       "[Setup]\nX=1\n[Files]\nSource: a\n#ifdef Data\n[Files]\nSource: data\\*\n#endif\n",
       "[Setup]\nX=1\n[Files]\nSource: a\n#ifdef Data\n[Files]\nSource: data\\*\n#endif\n@"},
      {"named twice, the last in a conditional followed by another section: in the first", "Files",
       "[Setup]\nX=1\n[Files]\nSource: a\n\n[Code]\n#ifdef Data\n[Files]\nSource: data\\*\n#endif\n",
       "[Setup]\nX=1\n[Files]\nSource: a\n@\n[Code]\n#ifdef Data\n[Files]\nSource: data\\*\n#endif\n"},
      {"only inside a conditional: a section added at the end", "InstallDelete",
       "[Setup]\nX=1\n#ifdef VST3\n[InstallDelete]\nType: files; Name: {app}\\old.vst3\n#endif\n[Code]\n",
       "[Setup]\nX=1\n#ifdef VST3\n[InstallDelete]\nType: files; Name: {app}\\old.vst3\n#endif\n[Code]\n"
       "\n[InstallDelete]\n@"},
      {"the section's own level, read on every path, before a later place", "Files",
       "[Files]\nSource: a\n#ifdef A\n[Icons]\nName: x\n#else\n[Setup]\nX=1\n#endif\n",
       "[Files]\nSource: a\n@#ifdef A\n[Icons]\nName: x\n#else\n[Setup]\nX=1\n#endif\n"},
      {"in front of a conditional that closes in a later section", "Files",
       "[Files]\nSource: a\n#ifdef Extra\nSource: b\n[Icons]\nName: x\n#endif\n",
       "[Files]\nSource: a\n@#ifdef Extra\nSource: b\n[Icons]\nName: x\n#endif\n"},
      {"in front of an #include inside the last entry's conditional", "Files",
       "[Files]\nSource: a\n#ifdef X\nSource: b\n#include \"x.iss\"\n#endif\n",
       "[Files]\nSource: a\n@#ifdef X\nSource: b\n#include \"x.iss\"\n#endif\n"},
      {"not joined to a last comment that goes on", "Files", "[Files]\n; generated below \\",
       "[Files]\n; generated below \\\n\n@"},
      {"after a comment that goes on into a blank line", "Files", "[Files]\n; generated below \\\n\n[Code]\n",
       "[Files]\n; generated below \\\n\n@[Code]\n"},
      {"a section named twice takes them in its last occurrence", "Files",
       "[Files]\nSource: a\n\n[Icons]\nName: x\n\n[Files]\nSource: b\n\n[Code]\n",
       "[Files]\nSource: a\n\n[Icons]\nName: x\n\n[Files]\nSource: b\n@\n[Code]\n"},
      {"a header that ends the text", "Files", "[Setup]\nX=1\n[Files]", "[Setup]\nX=1\n[Files]\n@"},
      {"a missing section after the last one", "Files", "[Setup]\nX=1\n\n[Code]\nconst A = 1;\n",
       "[Setup]\nX=1\n\n[Code]\nconst A = 1;\n\n[Files]\n@"},
      {"a header after blanks heads the section", "Icons", "[Setup]\nX=1\n  [Icons]\nName: x\n\n[Code]\n",
       "[Setup]\nX=1\n  [Icons]\nName: x\n@\n[Code]\n"},
      {"a missing section inside an include guard: at the end of its branch", "Files",
       "#ifndef G\n#define G\n[Setup]\nX=1\n\n[Code]\nconst A = 1;\n#endif\n",
       "#ifndef G\n#define G\n[Setup]\nX=1\n\n[Code]\nconst A = 1;\n[Files]\n@#endif\n"},
      {"only inside a conditional within an include guard: at the end of the guard's branch", "InstallDelete",
       "#ifndef G\n#define G\n[Setup]\nX=1\n#ifdef VST3\n[InstallDelete]\nType: files; Name: a\n#endif\n"
       "[Code]\n#endif\n",
       "#ifndef G\n#define G\n[Setup]\nX=1\n#ifdef VST3\n[InstallDelete]\nType: files; Name: a\n#endif\n"
       "[Code]\n[InstallDelete]\n@#endif\n"},
      {"after the #sub lines and a #for", "Files",
       "[Files]\nSource: a\n#sub Lang\nSource: {#L}.mo\n#endsub\n#for {L = 0; L < 2; L++} Lang\n",
       "[Files]\nSource: a\n@#sub Lang\nSource: {#L}.mo\n#endsub\n#for {L = 0; L < 2; L++} Lang\n"},
  };
}

// Each '@' becomes "Name: added\n" before Crlf runs, so the added line gets CR LF too. For
// example, "[Files]\n@" gives "[Files]\r\nName: added\r\n".
std::string WithAdded(const std::string& written) {
  std::string text;
  for (const char c : written) text += c == '@' ? std::string("Name: added\n") : std::string(1, c);
  return Crlf(text);
}

// The section is read from the script by the constructor and written back by Write into the same
// FileString, which is then compared whole.
TEST(IssEntrySection, AddedEntriesGoWhereThePreprocessorReadsThemInTheSection) {
  for (const PlaceCase& c : PlaceCases()) {
    SCOPED_TRACE(c.What);
    TAnIniFile script;
    script.ScriptHeaders = true;
    script.TextFil1.FileString = Crlf(c.Script);
    // The section name is given without brackets, as in the case tables.
    TIssEntrySection section(script, c.Section);
    section.Entries.push_back({{"Name", "added"}});
    section.Write(script);
    EXPECT_EQ(script.TextFil1.FileString, WithAdded(c.Written));
  }
}

// The files the script includes, found beside it, tell where the lines
// after each #include are read.
TEST(IssEntrySection, AddedEntriesGoWhereTheyAreReadAfterTheIncludedFiles) {
  // The included files sit beside the script's path; files.iss opens [Files] and icons.iss opens
  // [Icons], so the lines after each #include belong to those sections.
  test::TempFolder root;
  const std::string folder = root / "setup\\";
  test::WriteFile(folder + "files.iss", Crlf("[Files]\nSource: shared.dll\n"));
  test::WriteFile(folder + "icons.iss", Crlf("[Icons]\nName: {group}\\Tool\n"));
  // First case: "Source: b" after the include is read in [Files], not [Components], so the entry
  // goes before the include. Third: only the included file opens [Files], so a new [Files] is
  // appended at the end.
  const std::vector<PlaceCase> cases = {
      {"[Components] with entries of [Files] after an include that opens it", "Components",
       "[Setup]\nX=1\n[Components]\nName: docs\n#include \"files.iss\"\nSource: b\n\n[Code]\n",
       "[Setup]\nX=1\n[Components]\nName: docs\n@#include \"files.iss\"\nSource: b\n\n[Code]\n"},
      {"an include in a branch that opens another section: before it", "Files",
       "[Setup]\nX=1\n[Files]\nSource: a\n#ifdef Shortcuts\n#include \"icons.iss\"\n#endif\nSource: b\n",
       "[Setup]\nX=1\n[Files]\nSource: a\n@#ifdef Shortcuts\n#include \"icons.iss\"\n#endif\nSource: b\n"},
      {"a section that only an included file opens: one added at the end", "Files",
       "[Setup]\nX=1\n#include \"files.iss\"\nSource: b\n\n[Code]\nconst A = 1;\n",
       "[Setup]\nX=1\n#include \"files.iss\"\nSource: b\n\n[Code]\nconst A = 1;\n\n[Files]\n@"},
  };
  // TIssFormat is used here because it carries ScriptContext, whose ScriptPath and SourcePath
  // point the include lookup at the folder.
  for (const PlaceCase& c : cases) {
    SCOPED_TRACE(c.What);
    TIssFormat script;
    script.ScriptContext.ScriptPath = folder + "template.iss";
    script.ScriptContext.SourcePath = folder;
    script.TextFil1.FileString = Crlf(c.Script);
    TIssEntrySection section(script, c.Section);
    section.Entries.push_back({{"Name", "added"}});
    section.Write(script);
    EXPECT_EQ(script.TextFil1.FileString, WithAdded(c.Written));
  }
}

// Two sections read before either is written, inside an include guard whose
// branch ends in the second: the first, added at the end of the branch,
// takes the second's last lines, and the second keeps the rest.
TEST(IssEntrySection, ASectionWhoseLastLinesASectionAddedAmongThemTookKeepsTheRest) {
  // Both sections are built from the same text before either writes. [Dirs] is absent and goes at
  // the end of the guard's branch, in front of #endif and so after "; generated".
  TAnIniFile script;
  script.ScriptHeaders = true;
  script.TextFil1.FileString = Crlf("#ifndef G\n#define G\n[Setup]\nX=1\n[Files]\n; generated\n#endif\n");
  TIssEntrySection dirs(script, "Dirs");
  TIssEntrySection files(script, "Files");
  dirs.Entries.push_back({{"Name", "{app}\\sub"}});
  files.Entries.push_back({{"Source", "a.txt"}});
  // Dirs is written first, and [Dirs] with its entry now stands after "; generated". The Files
  // write then puts its entry after "; generated" and before [Dirs], keeping its last line in
  // place.
  dirs.Write(script);
  files.Write(script);
  EXPECT_EQ(script.TextFil1.FileString,
            Crlf("#ifndef G\n#define G\n[Setup]\nX=1\n[Files]\n; generated\nSource: a.txt\n[Dirs]\nName: {app}\\sub\n"
                 "#endif\n"));
}

// "[FILES]" is the same section in another case. Entries are counted across both occurrences: 0 is
// a from the first and 1 is b from the second.
TEST(IssEntrySection, ASectionNamedTwiceIsReadAsOneAndEachPartStaysInPlace) {
  TAnIniFile script;
  script.TextFil1.FileString = Crlf(
      "[Files]\n; base\nSource: a; DestDir: {app}\n\n[Icons]\nName: x\n\n[FILES]\nSource: b; DestDir: {app}\n");
  TIssEntrySection section(script, "Files");
  ASSERT_EQ(section.Entries.size(), 2u);
  EXPECT_EQ(TAnIniFile::GetIniValueListValue(section.Entries, 1, "Source"), "b");
  // Removing a deletes only its line; the "; base" comment stays in the first occurrence.
  section.Remove(0);
  TAnIniFile::ChangeIniValueListValue(section.Entries, 0, "DestDir", "{app}\\b");
  // After the removal index 0 is b, so the DestDir change rewrites b's line in the second
  // occurrence, and c follows it there.
  section.Add({{"Source", "c"}});
  section.Write(script);
  EXPECT_EQ(script.TextFil1.FileString,
            Crlf("[Files]\n; base\n\n[Icons]\nName: x\n\n[FILES]\nSource: b; DestDir: {app}\\b\nSource: c\n"));
}

// A copy for an update goes where the added entries go: it can stand under
// its original's conditions only when those hold the conditions there.
TEST(IssEntrySection, ACopyCanStandUnderItsConditionsOnlyInsideTheSectionsOwn) {
  // [Registry] opens inside #ifdef WithRegistry with [Setup]. Entries: 0 a, 1 b in the inner
  // #ifdef x64, 2 c in the #else branch, 3 d after the outer #endif.
  TAnIniFile script;
  script.TextFil1.FileString = Crlf(
      "[Icons]\nName: top\n\n"
      "#ifdef WithRegistry\n[Setup]\nX=1\n[Registry]\nRoot: a\n#ifdef x64\nRoot: b\n#endif\n#else\nRoot: c\n#endif\n"
      "Root: d\n[Code]\n");
  TIssEntrySection registry(script, "Registry");
  ASSERT_EQ(registry.Entries.size(), 4u);
  // Added entries go after the inner #endif and before #else, so only copies of a and b can stand
  // under their conditions there.
  EXPECT_TRUE(registry.CopyableWhereAdded(0));
  EXPECT_TRUE(registry.CopyableWhereAdded(1));
  EXPECT_FALSE(registry.CopyableWhereAdded(2)) << "in the other branch";
  EXPECT_FALSE(registry.CopyableWhereAdded(3)) << "after the conditional";
  // EntryFirstLine gives the line without its line end, and EntryOffset its byte offset in the
  // script's text; 7 is the length of "Root: c".
  EXPECT_EQ(registry.EntryFirstLine(2), "Root: c");
  EXPECT_EQ(script.TextFil1.FileString.substr(registry.EntryOffset(2), 7), "Root: c");
  // The copy of b needs only the conditional opened inside the section.
  registry.Entries.push_back({{"Root", "b2"}});
  // Index 4 is the new entry after the four read. Only #ifdef x64 is reproduced, because the place
  // already lies inside WithRegistry.
  registry.KeepConditionsOf(4, 1);
  registry.Write(script);
  EXPECT_EQ(script.TextFil1.FileString,
            Crlf("[Icons]\nName: top\n\n"
                 "#ifdef WithRegistry\n[Setup]\nX=1\n[Registry]\nRoot: a\n#ifdef x64\nRoot: b\n#endif\n"
                 "#ifdef x64\nRoot: b2\n#endif\n#else\nRoot: c\n#endif\nRoot: d\n[Code]\n"));
}

// Where [Setup] is read on every path and the section's header is not, the
// added entries go into a section at the end: a copy keeps all its
// original's conditions there.
TEST(IssEntrySection, ACopyInASectionAddedAtTheEndKeepsAllItsConditions) {
  // [Setup] is read on every path but [Registry]'s header only under WithRegistry, so the entries
  // go into a new section appended at the end.
  TAnIniFile script;
  script.TextFil1.FileString =
      Crlf("[Setup]\nX=1\n#ifdef WithRegistry\n[Registry]\nRoot: a\n#ifdef x64\nRoot: b\n#endif\n#endif\n[Code]\n");
  TIssEntrySection registry(script, "Registry");
  ASSERT_EQ(registry.Entries.size(), 2u);
  EXPECT_TRUE(registry.CopyableWhereAdded(1));
  registry.Entries.push_back({{"Root", "b2"}});
  // At the end both WithRegistry and x64 are reproduced around b2, outer first, as the expected
  // text shows.
  registry.KeepConditionsOf(2, 1);
  registry.Write(script);
  EXPECT_EQ(script.TextFil1.FileString,
            Crlf("[Setup]\nX=1\n#ifdef WithRegistry\n[Registry]\nRoot: a\n#ifdef x64\nRoot: b\n#endif\n#endif\n[Code]\n"
                 "\n[Registry]\n#ifdef WithRegistry\n#ifdef x64\nRoot: b2\n#endif\n#endif\n"));
}

// An earlier version's cached script as the scripts were written before
// entries were read as the compiler reads them: an entry closed with ";"
// came out with an empty element (": "). The update pass still finds the
// template's entries in it, and a quoted value compares with its quotes.
TEST(IssEntrySection, EarlierScriptsWrittenBeforeStillMatchTheirEntries) {
  // main ends every entry. The earlier file closes icon and path with "; : ", while the template
  // closes them with ';' alone; name has a quoted value and no closing.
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
  // The expected sections show the template's entries left as they stand, since each matches its
  // earlier form, and [InstallDelete] reads empty.
  EXPECT_TRUE(doc.UpdateInfoToVerUpdate(earlier, "UpdFrom_1_0_0_0_Main"));
  EXPECT_EQ(doc.ReadRawSection("Icons"), Crlf(icon + ";\n"));
  EXPECT_EQ(doc.ReadRawSection("InstallDelete"), "");
  EXPECT_EQ(doc.ReadRawSection("Registry"), Crlf(path + ";\n" + name + "\n"));
}

}  // namespace
}  // namespace kiln
