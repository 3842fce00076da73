// The update entries of the script document: file entries from two file
// lists, shortcuts and registry entries carried over from the earlier
// version's script, and the word lists of Components and Flags values.
#include <gtest/gtest.h>

#include "FlistFormat.h"
#include "IssFormat.h"
#include "PascalTestTexts.h"
#include "TestSupport.h"

namespace kiln {
namespace {

using test::Crlf;
using Strings = std::vector<std::string>;

const std::string kC = "UpdFrom_1_0_0_0_Main";
const std::string kFlags = "; Flags: overwritereadonly replacesameversion sortfilesbyextension";

TEST(IssElementList, WordsAreSeparatedByBlanksOnly) {
  struct Case {
    const char* list;
    const char* word;
    bool has;
  };
  const Case cases[] = {
      {"  main   help  ", "HELP", true},
      {"main,help", "help", false},
      {"main\thelp", "help", false},
      {"main \thelp", "help", true},
      {"CurrVersion_Main AlwaysInstall", "currversion_main", true},
      {"CurrVersion_Main", "CurrVersion", false},
      {"", "", false},
      {"   ", "main", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TIssFormat::ElementListHas(c.list, c.word), c.has) << '"' << c.list << "\" " << c.word;
}

// ---- Files of an update ----

RFlistFile Element(const std::string& path, uint8_t type, int64_t size = 0, uint32_t crc = 0) {
  RFlistFile e;
  e.FilePath = path;
  e.FileType = type;
  e.FileSize = size;
  e.CRC32 = crc;
  return e;
}
RFlistFile Dir(const std::string& path) { return Element(path, FLIST_FILETYPE_DIRECTORY); }
RFlistFile File(const std::string& path, int64_t size, uint32_t crc) {
  return Element(path, FLIST_FILETYPE_FILE, size, crc);
}

void Fill(TFlistFormat& list, const std::vector<RFlistFile>& elements) {
  list.FileList = elements;
  list.FilesNum = static_cast<int32_t>(elements.size());
}

const std::string kTemplate = Crlf(
    "[Setup]\nAppName=Tool\n\n"
    "[InstallDelete]\nType: files; Name: {app}\\junk.tmp\n\n"
    "[Files]\nSource: license.txt; DestDir: {app}\n");

TEST(IssUpdateFiles, AddedChangedAndRemovedElements) {
  TFlistFormat earlier, current;
  Fill(earlier, {Dir(".\\"), Dir(".\\bin"), File(".\\bin\\app.exe", 10, 1), File(".\\bin\\crc.dll", 5, 1),
                 File(".\\same.txt", 3, 3), Dir(".\\old\\"), File(".\\old\\x.txt", 1, 1),
                 File(".\\Gone.txt", 1, 1)});
  Fill(current, {Dir(".\\"), Dir(".\\bin"), File(".\\bin\\app.exe", 11, 1), File(".\\bin\\crc.dll", 5, 2),
                 File(".\\same.txt", 3, 3), Dir(".\\new"), File(".\\new\\n.txt", 1, 1),
                 Dir(".\\bin\\res")});
  TIssFormat doc;
  doc.TextFil1.FileString = kTemplate;
  EXPECT_TRUE(doc.AddNewFilesFromFlists(earlier, current, kC));
  // Each section stays in its place, the missing [Dirs] comes after the last one.
  EXPECT_EQ(doc.TextFil1.FileString,
            Crlf("[Setup]\nAppName=Tool\n\n"
                 "[InstallDelete]\n"
                 "Type: files; Name: {app}\\junk.tmp\n"
                 "Name: {app}\\old\\x.txt; Type: files; Components: UpdFrom_1_0_0_0_Main\n"
                 "Name: {app}\\Gone.txt; Type: files; Components: UpdFrom_1_0_0_0_Main\n"
                 "Name: {app}\\old; Type: dirifempty; Components: UpdFrom_1_0_0_0_Main\n\n"
                 "[Files]\n"
                 "Source: license.txt; DestDir: {app}\n") +
                "Source: bin\\app.exe; DestDir: {app}\\bin\\; Components: " + kC + kFlags + "\r\n" +
                "Source: bin\\crc.dll; DestDir: {app}\\bin\\; Components: " + kC + kFlags + "\r\n" +
                "Source: new\\n.txt; DestDir: {app}\\new\\; Components: " + kC + kFlags + "\r\n\r\n" +
                Crlf("[Dirs]\n"
                     "Name: {app}\\new; Components: UpdFrom_1_0_0_0_Main\n"
                     "Name: {app}\\bin\\res; Components: UpdFrom_1_0_0_0_Main\n"));
}

TEST(IssUpdateFiles, TheRootNeverGivesAnEntry) {
  TFlistFormat earlier, current;
  Fill(earlier, {File(".\\a.txt", 1, 1)});
  Fill(current, {Dir(".\\"), File(".\\a.txt", 1, 1)});
  TIssFormat doc;
  EXPECT_TRUE(doc.AddNewFilesFromFlists(earlier, current, kC));
  EXPECT_EQ(doc.TextFil1.FileString, "[Dirs]\r\n\r\n[Files]\r\n\r\n[InstallDelete]\r\n");
  // The root only in the earlier list: nothing either.
  EXPECT_TRUE(doc.AddNewFilesFromFlists(current, earlier, kC));
  EXPECT_EQ(doc.TextFil1.FileString, "[Dirs]\r\n\r\n[Files]\r\n\r\n[InstallDelete]\r\n");
}

// The [InstallDelete] section that an update between the two lists writes
// into an empty script.
std::string InstallDeleteOf(const std::vector<RFlistFile>& earlierElements,
                            const std::vector<RFlistFile>& currentElements) {
  TFlistFormat earlier, current;
  Fill(earlier, earlierElements);
  Fill(current, currentElements);
  TIssFormat doc;
  EXPECT_TRUE(doc.AddNewFilesFromFlists(earlier, current, kC));
  return doc.ReadRawSection("InstallDelete");
}

std::string Deletion(const std::string& name, const std::string& type) {
  return "Name: {app}\\" + name + "; Type: " + type + "; Components: " + kC + "\r\n";
}

// Each removed folder is deleted after every removed folder inside it, in
// whatever order the earlier list holds them; folders not inside one another
// keep the list's order.
TEST(IssUpdateFiles, RemovedFoldersAreDeletedChildrenFirst) {
  const std::vector<RFlistFile> current = {Dir(".\\"), Dir(".\\kept"), File(".\\kept\\k.txt", 1, 1)};
  EXPECT_EQ(InstallDeleteOf({Dir(".\\"), Dir(".\\esm"), Dir(".\\esm\\addDays"), File(".\\esm\\addDays\\i.js", 1, 1),
                             Dir(".\\esm\\addDays\\fp"), Dir(".\\esm\\fr"), Dir(".\\kept"),
                             File(".\\kept\\k.txt", 1, 1), Dir(".\\kept\\old"), Dir(".\\zz")},
                            current),
            Deletion("esm\\addDays\\i.js", "files") + Deletion("esm\\addDays\\fp", "dirifempty") +
                Deletion("esm\\addDays", "dirifempty") + Deletion("esm\\fr", "dirifempty") +
                Deletion("esm", "dirifempty") + Deletion("kept\\old", "dirifempty") +
                Deletion("zz", "dirifempty"));
  // A list that names a folder before its parent, spelt in other letters and
  // with a final backslash, and a folder between them that is not related.
  EXPECT_EQ(InstallDeleteOf({Dir(".\\"), Dir(".\\A\\B"), Dir(".\\other"), Dir(".\\a\\"), Dir(".\\A\\b\\c")}, current),
            Deletion("other", "dirifempty") + Deletion("A\\b\\c", "dirifempty") + Deletion("A\\B", "dirifempty") +
                Deletion("a", "dirifempty"));
}

// A folder become a file: its content and the folder are deleted and the file
// installed; a file become a folder: the file is deleted and the folder made.
TEST(IssUpdateFiles, ElementsThatChangedTheirKind) {
  TFlistFormat earlier, current;
  Fill(earlier, {Dir(".\\"), Dir(".\\olddir"), File(".\\olddir\\a.txt", 1, 1), File(".\\data", 1, 1)});
  Fill(current, {Dir(".\\"), File(".\\olddir", 2, 2), Dir(".\\data"), Dir(".\\data\\empty")});
  TIssFormat doc;
  EXPECT_TRUE(doc.AddNewFilesFromFlists(earlier, current, kC));
  EXPECT_EQ(doc.TextFil1.FileString,
            "[Dirs]\r\nName: {app}\\data; Components: " + kC + "\r\nName: {app}\\data\\empty; Components: " + kC +
                "\r\n\r\n[Files]\r\nSource: olddir; DestDir: {app}\\; Components: " + kC + kFlags +
                "\r\n\r\n[InstallDelete]\r\n" + Deletion("olddir\\a.txt", "files") + Deletion("data", "files") +
                "Name: {app}\\olddir; Type: dirifempty; Components: " + kC + "\r\n");
}

// A file renamed in letter case with new content is installed from, and
// under, its current name; with the same content it gets no entry.
TEST(IssUpdateFiles, CaseRenamedFileTakesTheCurrentName) {
  TFlistFormat earlier, current;
  Fill(earlier, {Dir(".\\"), Dir(".\\docs"), File(".\\docs\\Guide.md", 5, 1), File(".\\docs\\Same.md", 5, 1)});
  Fill(current, {Dir(".\\"), Dir(".\\Docs"), File(".\\Docs\\GUIDE.md", 5, 2), File(".\\Docs\\same.md", 5, 1)});
  TIssFormat doc;
  EXPECT_TRUE(doc.AddNewFilesFromFlists(earlier, current, kC));
  EXPECT_EQ(doc.ReadRawSection("Files"), "Source: Docs\\GUIDE.md; DestDir: {app}\\Docs\\; Components: " + kC + kFlags + "\r\n");
  EXPECT_EQ(doc.ReadRawSection("Dirs"), "");
  EXPECT_EQ(doc.ReadRawSection("InstallDelete"), "");
}

// ---- Shortcuts and registry entries ----

class IssUpdateEntries : public ::testing::Test {
 protected:
  test::TempFolder Cache;
  TIssFormat Doc;
  std::string EarlierScript() const { return Cache / "Tool_1_0_0_0.iss"; }
  void Earlier(const std::string& lines) { test::WriteFile(EarlierScript(), Crlf(lines)); }
  void Current(const std::string& lines) { Doc.TextFil1.FileString = Crlf(lines); }
  std::string Text() const { return Doc.TextFil1.FileString; }
};

TEST_F(IssUpdateEntries, ShortcutsAndRegistryEntriesOfAnUpdate) {
  Current(
      "[Setup]\nAppName=Tool\n\n"
      "[Icons]\n"
      "Name: {group}\\Tool; Filename: {app}\\tool.exe; Components: CurrVersion_Main\n"
      "Name: {group}\\Help; Filename: {app}\\help.chm; Components: AlwaysInstall\n"
      "Name: {group}\\Same; Filename: {app}\\SAME.exe; Components: CurrVersion_Main AlwaysInstall\n\n"
      "[InstallDelete]\n"
      "Type: files; Name: {app}\\junk.tmp\n\n"
      "[Registry]\n"
      "Root: HKCU; Subkey: Software\\Tool; ValueType: string; ValueName: Path; ValueData: {app}; Components: CurrVersion_Main\n"
      "Root: HKCU; Subkey: Software\\Tool; ValueType: string; ValueName: Ver; ValueData: \"2.0\"; Components: CurrVersion_Main AlwaysInstall\n");
  Earlier(
      "[Icons]\n"
      "Name: {group}\\Old tool; Filename: {app}\\oldtool.exe; Components: CurrVersion_Main\n"
      "Name: {group}\\Help; Filename: {app}\\help.chm; Components: AlwaysInstall\n"
      "Name: {group}\\Same; Filename: {app}\\same.exe; Components: CurrVersion_Main AlwaysInstall\n"
      "Name: {group}\\Gone help; Filename: {app}\\gone.chm; Components: AlwaysInstall\n"
      "Name: {group}\\Extra; Filename: {app}\\extra.exe; Components: Extras\n\n"
      "[Registry]\n"
      "Root: HKCU; Subkey: Software\\Tool; ValueType: string; ValueName: Path; ValueData: {app}; Components: CurrVersion_Main\n"
      "Root: HKCU; Subkey: Software\\Tool; ValueType: string; ValueName: Ver; ValueData: \"1.0\"; Components: CurrVersion_Main\n"
      "Root: HKCU; Subkey: Software\\Tool\\Old; Components: AlwaysInstall\n"
      "Root: HKCU; Subkey: Software\\Tool; ValueType: None; ValueName: X; Components: CurrVersion_Main\n"
      "Root: HKCU; Subkey: Software\\Tool; ValueType: dword; ValueName: Y; Flags: uninsdeletevalue DeleteValue; Components: CurrVersion_Main\n"
      "Root: HKCU; Subkey: Software\\Tool\\Key; Flags: deletekey; Components: AlwaysInstall\n"
      "Root: HKCU; Subkey: Software\\Tool; ValueType: string; ValueData: x; Components: CurrVersion_Main\n"
      "Root: HKCU; Subkey: Software\\Extra; ValueType: string; ValueName: Z; Components: Extras\n");
  EXPECT_TRUE(Doc.UpdateInfoToVerUpdate(EarlierScript(), kC));
  EXPECT_EQ(Text(), Crlf(
      "[Setup]\nAppName=Tool\n\n"
      "[Icons]\n"
      "Name: {group}\\Tool; Filename: {app}\\tool.exe; Components: CurrVersion_Main\n"
      "Name: {group}\\Help; Filename: {app}\\help.chm; Components: AlwaysInstall\n"
      "Name: {group}\\Same; Filename: {app}\\SAME.exe; Components: CurrVersion_Main AlwaysInstall\n"
      "Name: {group}\\Tool; Filename: {app}\\tool.exe; Components: UpdFrom_1_0_0_0_Main\n\n"
      "[InstallDelete]\n"
      "Type: files; Name: {app}\\junk.tmp\n"
      "Name: {group}\\Old tool.lnk; Type: files; Components: UpdFrom_1_0_0_0_Main\n"
      "Name: {group}\\Gone help.lnk; Type: files; Components: UpdFrom_1_0_0_0_Main\n\n"
      "[Registry]\n"
      "Root: HKCU; Subkey: Software\\Tool; ValueType: string; ValueName: Path; ValueData: {app}; Components: CurrVersion_Main\n"
      "Root: HKCU; Subkey: Software\\Tool; ValueType: string; ValueName: Ver; ValueData: \"2.0\"; Components: CurrVersion_Main AlwaysInstall\n"
      "Root: HKCU; Subkey: Software\\Tool; ValueType: string; ValueName: Ver; ValueData: \"2.0\"; Components: UpdFrom_1_0_0_0_Main\n"
      "Root: HKCU; Subkey: Software\\Tool\\Old; Flags: deletekey; Components: UpdFrom_1_0_0_0_Main\n"
      "Root: HKCU; Subkey: Software\\Tool; ValueType: none; ValueName: ; Flags: deletevalue; Components: UpdFrom_1_0_0_0_Main\n"));
}

// One current and one earlier shortcut of the full install, and what the
// update gets: a copy of the current one and a deletion of the earlier one,
// or nothing when they are the same shortcut.
TEST_F(IssUpdateEntries, WhenTwoShortcutsAreTheSame) {
  struct Case {
    const char* current;
    const char* earlier;
    bool same;
  };
  const Case cases[] = {
      {"Name: {group}\\Tool; Filename: {app}\\tool.exe", "Name: {group}\\Tool; Filename: {app}\\tool.exe", true},
      {"Name: {group}\\Tool; Filename: {app}\\TOOL.exe", "Name: {group}\\Tool; Filename: {app}\\tool.exe", true},
      {"Name: {group}\\Tool; filename: {app}\\tool.exe", "name: {group}\\Tool; Filename: {app}\\tool.exe", true},
      {"Filename: {app}\\tool.exe; Name: {group}\\Tool", "Name: {group}\\Tool; Filename: {app}\\tool.exe", true},
      {"Name: {group}\\TOOL; Filename: {app}\\tool.exe", "Name: {group}\\Tool; Filename: {app}\\tool.exe", false},
      {"Name: {group}\\Tool; Filename: {app}\\tool.exe; WorkingDir: {app}",
       "Name: {group}\\Tool; Filename: {app}\\tool.exe", false},
      {"Name: {group}\\Tool; Filename: {app}\\tool.exe", "Name: {group}\\Tool; Filename: {app}\\tool2.exe", false},
  };
  for (const Case& c : cases) {
    const std::string current = std::string(c.current) + "; Components: CurrVersion_Main";
    const std::string earlier = std::string(c.earlier) + "; Components: CurrVersion_Main";
    Earlier("[Icons]\n" + earlier + "\n");
    Doc.MakNewFile();
    Current("[Icons]\n" + current + "\n");
    Doc.UpdateInfoToVerUpdate(EarlierScript(), kC);
    const std::string expected =
        c.same ? "[Icons]\r\n" + current + "\r\n\r\n[InstallDelete]\r\n"
               : "[Icons]\r\n" + current + "\r\n" +
                     Crlf(std::string(c.current) + "; Components: " + kC + "\n\n" +
                          "[InstallDelete]\nName: {group}\\Tool.lnk; Type: files; Components: " + kC + "\n");
    EXPECT_EQ(Text(), expected) << c.current << " / " << c.earlier;
  }
}

// The template's last shortcut and last registry entry dropped: the earlier
// version's are deleted all the same, and nothing is copied.
TEST_F(IssUpdateEntries, EarlierEntriesAreDeletedWhenTheCurrentScriptHasNoneLeft) {
  Earlier(
      "[Icons]\nName: {group}\\Old; Filename: {app}\\old.exe; Components: CurrVersion_Main\n\n"
      "[Registry]\nRoot: HKCU; Subkey: Software\\Tool; Components: CurrVersion_Main\n"
      "Root: HKCU; Subkey: Software\\Tool; ValueType: string; ValueName: Ver; ValueData: 1; Components: AlwaysInstall\n");
  const std::string deletions =
      "[InstallDelete]\nName: {group}\\Old.lnk; Type: files; Components: " + kC + "\n";
  const std::string registry = "[Registry]\n; none yet\nRoot: HKCU; Subkey: Software\\Tool; Flags: deletekey; Components: " +
                               kC + "\nRoot: HKCU; Subkey: Software\\Tool; ValueType: none; ValueName: Ver; Flags: deletevalue; Components: " +
                               kC + "\n";
  // Sections with no entries keep their place and lines.
  Current("[Setup]\nAppName=Tool\n\n[Icons]\n; none yet\n\n[Registry]\n; none yet\n");
  EXPECT_TRUE(Doc.UpdateInfoToVerUpdate(EarlierScript(), kC));
  EXPECT_EQ(Text(), Crlf("[Setup]\nAppName=Tool\n\n[Icons]\n; none yet\n\n" + registry + "\n" + deletions));
  // Sections that are missing: no empty [Icons] is added.
  Doc.MakNewFile();
  Current("[Setup]\nAppName=Tool\n");
  EXPECT_TRUE(Doc.UpdateInfoToVerUpdate(EarlierScript(), kC));
  EXPECT_EQ(Text(), Crlf("[Setup]\nAppName=Tool\n\n" + deletions + "\n" +
                         "[Registry]\nRoot: HKCU; Subkey: Software\\Tool; Flags: deletekey; Components: " + kC +
                         "\nRoot: HKCU; Subkey: Software\\Tool; ValueType: none; ValueName: Ver; Flags: deletevalue; Components: " +
                         kC + "\n"));
}

// A gone shortcut is deleted by the file the installer made of it: a link,
// an Internet shortcut for a URL target, both names where the target is
// known only to the installer; a quoted Name keeps its quotes around the
// whole file name.
TEST_F(IssUpdateEntries, GoneShortcutsAreDeletedByTheirFiles) {
  struct Case {
    std::string earlier;  // Name and Filename
    Strings deleted;      // the Name values of the deletion entries
  };
  const std::vector<Case> cases = {
      {"Name: {group}\\Manual; Filename: {app}\\manual.pdf", {"{group}\\Manual.lnk"}},
      {"Name: {group}\\Home page; Filename: http://example.com/", {"{group}\\Home page.url"}},
      {"Name: {group}\\Write us; Filename: \"mailto:help@example.com\"", {"{group}\\Write us.url"}},
      {"Name: {group}\\Disk; Filename: C:\\tool.exe", {"{group}\\Disk.lnk"}},
      {"Name: {group}\\Target; Filename: {code:GetTarget}", {"{group}\\Target.lnk", "{group}\\Target.url"}},
      {"Name: {group}\\Site; Filename: {#SiteUrl}", {"{group}\\Site.lnk", "{group}\\Site.url"}},
      {"Name: \"{group}\\Kiln Demo\"; Filename: \"{app}\\kiln demo.exe\"", {"\"{group}\\Kiln Demo.lnk\""}},
      {"Filename: {app}\\tool.exe", {".lnk"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.earlier);
    Earlier("[Icons]\n" + c.earlier + "; Components: CurrVersion_Main\n");
    Doc.MakNewFile();
    Current("[Icons]\nName: {group}\\Tool; Filename: {app}\\tool.exe; Components: AlwaysInstall\n");
    Doc.UpdateInfoToVerUpdate(EarlierScript(), kC);
    std::string expected = "[Icons]\nName: {group}\\Tool; Filename: {app}\\tool.exe; Components: AlwaysInstall\n\n[InstallDelete]\n";
    for (const std::string& name : c.deleted) expected += "Name: " + name + "; Type: files; Components: " + kC + "\n";
    EXPECT_EQ(Text(), Crlf(expected));
  }
}

TEST_F(IssUpdateEntries, EntriesOfTheCurrentScriptAreNotCopiedWhenTheEarlierHasNone) {
  const std::string script = Crlf(
      "[Icons]\nName: {group}\\Tool; Filename: {app}\\tool.exe; Components: CurrVersion_Main\n\n"
      "[Registry]\nRoot: HKCU; Subkey: Software\\Tool; Components: CurrVersion_Main\n");
  Doc.TextFil1.FileString = script;
  Earlier("[Setup]\nAppName=Tool\n");
  EXPECT_TRUE(Doc.UpdateInfoToVerUpdate(EarlierScript(), kC));
  EXPECT_EQ(Text(), script);
}

TEST_F(IssUpdateEntries, AMissingEarlierScriptChangesNothing) {
  const std::string script = Crlf(
      "[Icons]\nName: {group}\\Tool; Filename: {app}\\tool.exe; Components: CurrVersion_Main\n");
  Doc.TextFil1.FileString = script;
  EXPECT_TRUE(Doc.UpdateInfoToVerUpdate(Cache / "missing.iss", kC));
  EXPECT_EQ(Text(), script);
}

// An earlier registry entry that is gone gets a deletion entry only when the
// current script no longer writes its value (root, subkey and value name,
// ignoring case) or, for a key, nothing into that key or below it: the
// installer works through [Registry] in order, so a deletion after the copy
// would remove what the update has just written.
TEST_F(IssUpdateEntries, DeletionsSpareWhatTheCurrentScriptStillWrites) {
  const std::string key = "Root: HKCU; Subkey: Software\\Tool";
  const std::string main = "; Components: CurrVersion_Main";
  struct Case {
    std::string name, earlier, current, deletion;  // the deletion entry, or none
  };
  const std::vector<Case> cases = {
      {"value data changed", key + "; ValueType: string; ValueName: Path; ValueData: {app}",
       key + "; ValueType: string; ValueName: Path; ValueData: {app}\\bin", ""},
      {"value data and letter case changed", key + "; ValueType: string; ValueName: Path; ValueData: {app}",
       "Root: hkcu; Subkey: SOFTWARE\\Tool\\; ValueType: expandsz; ValueName: PATH; ValueData: x", ""},
      {"value renamed", key + "; ValueType: string; ValueName: Path; ValueData: {app}",
       key + "; ValueType: string; ValueName: InstallPath; ValueData: {app}",
       key + "; ValueType: none; ValueName: Path; Flags: deletevalue"},
      {"value moved to another root", key + "; ValueType: string; ValueName: Path; ValueData: {app}",
       "Root: HKLM; Subkey: Software\\Tool; ValueType: string; ValueName: Path; ValueData: {app}",
       key + "; ValueType: none; ValueName: Path; Flags: deletevalue"},
      {"value only deleted now", key + "; ValueType: string; ValueName: Path; ValueData: {app}",
       key + "; ValueType: none; ValueName: Path; Flags: deletevalue",
       key + "; ValueType: none; ValueName: Path; Flags: deletevalue"},
      {"key removed", key + "\\Cache; Flags: uninsdeletekey", "Root: HKCU; Subkey: Software\\Other; Flags: uninsdeletekey",
       key + "\\Cache; Flags: deletekey"},
      {"key kept with other flags", key + "; Flags: uninsdeletekey", key + "; Flags: uninsdeletekeyifempty", ""},
      {"key kept through a value in it", key + "; Flags: uninsdeletekey",
       key + "; ValueType: dword; ValueName: A; ValueData: 1", ""},
      {"key kept through a subkey", key + "; Flags: uninsdeletekey", key + "\\Sub; ValueType: dword; ValueName: A; ValueData: 1",
       ""},
      {"a sibling key with a longer name", key + "; Flags: uninsdeletekey",
       key + "Two; ValueType: dword; ValueName: A; ValueData: 1", key + "; Flags: deletekey"},
      {"key deleted now", key + "; Flags: uninsdeletekey", key + "; Flags: deletekey", key + "; Flags: deletekey"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Earlier("[Registry]\n" + c.earlier + main + "\n");
    Doc.MakNewFile();
    Current("[Registry]\n" + c.current + main + "\n");
    Doc.UpdateInfoToVerUpdate(EarlierScript(), kC);
    std::string expected = "[Registry]\n" + c.current + main + "\n" + c.current + "; Components: " + kC;
    if (!c.deletion.empty()) expected += "\n" + c.deletion + "; Components: " + kC;
    EXPECT_EQ(Text(), Crlf(expected + "\n"));
  }
}

// A second update in the same script copies and deletes only what the
// template's own entries call for, not the first update's entries.
TEST_F(IssUpdateEntries, TwoUpdatesInOneScript) {
  Current("[Icons]\nName: {group}\\Tool; Filename: {app}\\tool.exe; Components: CurrVersion_Main\n");
  Earlier("[Icons]\nName: {group}\\Old; Filename: {app}\\old.exe; Components: CurrVersion_Main\n");
  Doc.UpdateInfoToVerUpdate(EarlierScript(), "UpdFrom_1_0_Main");
  Doc.UpdateInfoToVerUpdate(EarlierScript(), "UpdFrom_1_1_Main");
  EXPECT_EQ(Text(), Crlf(
      "[Icons]\n"
      "Name: {group}\\Tool; Filename: {app}\\tool.exe; Components: CurrVersion_Main\n"
      "Name: {group}\\Tool; Filename: {app}\\tool.exe; Components: UpdFrom_1_0_Main\n"
      "Name: {group}\\Tool; Filename: {app}\\tool.exe; Components: UpdFrom_1_1_Main\n\n"
      "[InstallDelete]\n"
      "Name: {group}\\Old.lnk; Type: files; Components: UpdFrom_1_0_Main\n"
      "Name: {group}\\Old.lnk; Type: files; Components: UpdFrom_1_1_Main\n"));
}

}  // namespace
}  // namespace kiln
