// The project configuration file: defaults, loading, refusals with their
// messages, the version-1 upgrade in memory and the language packages.
#include "SconfFormat.h"

#include <string>

#include <gtest/gtest.h>

#include "TestSupport.h"

namespace kiln {
namespace {

// The packages as "{en|ru}{de}": one pair of braces per package.
std::string Packages(TSconfFormat& sconf) {
  // Each package in LangPackagesList is a list of names. The names are joined with "|" inside one
  // pair of braces, so "en,ru;de" reads "{en|ru}{de}". An empty list gives "", and a package with
  // no names gives "{}".
  TListOfStringLists& list = sconf.SetsmithSection.LangPackagesList;
  std::string text;
  for (int32_t i = 0; i < list.Count(); ++i) {
    text += "{";
    const TStringList& names = *list.GetList(i);
    // The separator goes before every name except the first, because n is 0 only for the first
    // name.
    for (int n = 0; n < names.Count(); ++n) text += (n ? "|" : "") + names[n];
    text += "}";
  }
  return text;
}

// Each stored line of the locales section is wrapped in angle brackets. A section with no lines
// gives "", and blanks inside a line stay visible, as in "<ru = Russian >".
std::string Locales(const TSconfFormat& sconf) {
  std::string text;
  for (const auto& line : sconf.LocalesSection->Locales().Strings) text += "<" + line + ">";
  return text;
}

// Every field of a configuration, one line per section: texts in brackets,
// Booleans as 0 or 1, the packages, then the locale lines and their message.
std::string Describe(TSconfFormat& sconf) {
  // Brackets around every text keep empty and blank-padded values visible. Booleans become "0" or
  // "1", so one string comparison covers every field.
  auto text = [](const std::string& t) { return "[" + t + "]"; };
  auto flag = [](bool b) { return std::string(b ? "1" : "0"); };
  const RSconfMainSectionInfo& m = sconf.MainSection;
  const RSconfSetsmithSectionInfo& s = sconf.SetsmithSection;
  const RSconfCrateforgeSectionInfo& c = sconf.CrateforgeSection;
  const RLocalisationsSectionInfo& l = sconf.LocalisationsSection;
  // The locale lines are built once so the Locales line can drop its blank when there are none,
  // giving "Locales: [none]" rather than "Locales:  [none]".
  std::string locales = Locales(sconf);
  // The Locales line ends with the locales section's own ErrorMessage, so a missing [Locales]
  // section shows in the same comparison as the fields.
  return "Main: " + std::to_string(m.FormatVersion) + " " + std::to_string(m.ProjectType) + " " +
         text(m.ProjectVer) + " " + flag(m.UseSvn) + " " + text(m.ProjectRootDir) + "\n" +
         "Setsmith: " + text(s.FilesDir) + " " + text(s.DefaultIssName) + " " +
         text(s.OutputDir) + " " + text(s.VersionsCacheDir) + " " + flag(s.SaveToCache) + " " +
         flag(s.CreateFull) + " " + flag(s.CreateFull_AllowUpdate) + " " +
         text(s.CreateFull_UpdVers) + " " + flag(s.CreateSeparateUpds) + " " +
         text(s.CreateSeparateUpds_UpdVers) + " " + flag(s.CreateCumulateUpdate) + " " +
         text(s.CreateCumulateUpdate_UpdVers) + " " + Packages(sconf) + "\n" +
         "Crateforge: " + text(c.FilesDir) + " " + text(c.OutputDir) + " " +
         text(c.ArchiveFormat) + "\n" + "Localisations: " + flag(l.UseLocalisations) + " " +
         flag(l.Exclusive) + " " + flag(l.UseCustomLocaleNames) + "\n" + "Locales: " +
         (locales.empty() ? "" : locales + " ") + text(sconf.LocalesSection->ErrorMessage) + "\n";
}

// This is the smallest header the loader accepts: FormatName Sconf and FormatVersion 2 with CRLF
// ends. Keys appended right after it land in [Main], and later sections follow them.
const char kHeader[] = "[Main]\r\nFormatName=Sconf\r\nFormatVersion=2\r\n";
// This is the locales section's message for a loaded file without [Locales]. It is compared byte
// for byte, spelling included.
const char kLocalesMissing[] = "[Locales] parser: - can't fing [Locales] section!";

class SconfFormatTest : public ::testing::Test {
 protected:
  // The bytes are written unchanged and the full path is returned. Writing the same name again
  // replaces the file, which the loops below rely on when they reuse the default name.
  std::string Write(const std::string& bytes, const std::string& name = "project.sconf") {
    std::string path = Dir / name;
    test::WriteFile(path, bytes);
    return path;
  }
  test::TempFolder Dir;
  TSconfFormat Sconf;
};

// A new object already holds usable defaults: version 2, project type -1, Setsmith paths,
// CreateFull on, a single package "All", and "none" from the locales section.
TEST_F(SconfFormatTest, CreateGivesTheDefaults) {
  EXPECT_EQ(Sconf.ErrorMessage, "none");
  EXPECT_EQ(Describe(Sconf),
            "Main: 2 -1 [0.0.0.0] 0 [.\\]\n"
            "Setsmith: [.\\distro\\] [default.iss] [.\\installers\\] [.\\kiln\\iss_cache\\] "
            "0 1 0 [0] 0 [0] 0 [0] {All}\n"
            "Crateforge: [.\\source\\] [.\\sources\\] [7z]\n"
            "Localisations: 0 0 0\n"
            "Locales: [none]\n");
}

// Every key gets a value other than its default, so a key read into the wrong field would show.
// "cppcode" gives project type 2, Exclusive "01" reads as true, and "en,ru;de" gives two packages.
TEST_F(SconfFormatTest, LoadsEveryKey) {
  std::string path = Write(
      "; a project\r\n"
      "[Main]\r\nFormatName=Sconf\r\nFormatVersion=2\r\nProjectType=cppcode\r\n"
      "ProjectVer=Project\r\nUseSvn=1\r\nProjectRootDir=..\\root\\\r\n\r\n"
      "[Setsmith]\r\nFilesDir=bin\\\r\nDefaultIssName=setup.iss\r\nOutputDir=out\r\n"
      "VersionsCacheDir=cache\r\nSaveToCache=1\r\nCreateFull=1\r\nCreateFull_AllowUpdate=1\r\n"
      "CreateFull_UpdVers=all\r\nCreateSeparateUpds=1\r\nCreateSeparateUpds_UpdVers=2\r\n"
      "CreateCumulateUpdate=1\r\nCreateCumulateUpdate_UpdVers=last:1.0.0.1\r\n"
      "LangPackages=en,ru;de\r\n\r\n"
      "[Crateforge]\r\nFilesDir=src\r\nOutputDir=arc\r\nArchiveFormat=zip\r\n\r\n"
      "[Localisations]\r\nUseLocalisations=1\r\nExclusive=01\r\nUseCustomLocaleNames=1\r\n\r\n"
      "[Locales]\r\nen=English\r\nru=Russian\r\n");
  // The refusal reason is streamed into the failure output, so a refused file explains itself.
  ASSERT_TRUE(Sconf.Load(path)) << Sconf.ErrorMessage;
  EXPECT_EQ(Sconf.ErrorMessage, "none");
  EXPECT_EQ(Describe(Sconf),
            "Main: 2 2 [Project] 1 [..\\root\\]\n"
            "Setsmith: [bin\\] [setup.iss] [out] [cache] 1 1 1 [all] 1 [2] 1 [last:1.0.0.1] "
            "{en|ru}{de}\n"
            "Crateforge: [src] [arc] [zip]\n"
            "Localisations: 1 1 1\n"
            "Locales: <en=English><ru=Russian> [none]\n");
}

// Keys absent from a version-2 file read as empty text or false, not as the defaults of a new
// object, and the package list is empty. ProjectType still reads -1, and the missing [Locales]
// section puts kLocalesMissing in the Locales line.
TEST_F(SconfFormatTest, MissingKeysReadEmptyNotDefault) {
  ASSERT_TRUE(Sconf.Load(Write(kHeader)));
  EXPECT_EQ(Sconf.ErrorMessage, "none");
  EXPECT_EQ(Describe(Sconf),
            "Main: 2 -1 [] 0 []\n"
            "Setsmith: [] [] [] [] 0 0 0 [] 0 [] 0 [] \n"
            "Crateforge: [] [] []\n"
            "Localisations: 0 0 0\n"
            "Locales: [" + std::string(kLocalesMissing) + "]\n");
}

// Section names are matched without regard to case, while values keep the blanks around them. A
// line in [Locales] with no "=" is still stored as a locale line.
TEST_F(SconfFormatTest, SectionNamesIgnoreCaseValuesAreUntrimmed) {
  ASSERT_TRUE(Sconf.Load(Write("[MAIN]\r\nFormatName=Sconf\r\nFormatVersion=2\r\n"
                               "ProjectVer= 1.0 \r\n[locales]\r\nx\r\n")));
  EXPECT_EQ(Sconf.MainSection.ProjectVer, " 1.0 ");
  EXPECT_EQ(Locales(Sconf), "<x>");
}

// Reason is the message after "File " + path. FormatVersion is the version the object holds after
// the refusal.
struct RefusalCase {
  const char* Name;
  std::string Bytes;
  std::string Reason;  // after "File " + path
  int32_t FormatVersion;
};

// Refusals before the version is read leave the object's default 2: the name checks, byte-order
// marks, an empty file and a missing [Main]. A missing or unreadable version reads as 0, and a
// numeric one keeps its value, as with -1 or 3.
TEST_F(SconfFormatTest, RefusedFiles) {
  const std::string newer =
      " has more new version (3) then i know (2). Aborted loading. Try update to a new version "
      "of this software.";
  // Any version below 2 that is not upgraded gets this message. Version 1 is upgraded, as the
  // tests further down show, so only 0 and -1 reach it here.
  auto older = [](const char* n) {
    return std::string(" has an old version (") + n +
           ") but i can't update it to the new version (2) by unknown reason. Aborted loading. "
           "Try to fix the problem in the file manually.";
  };
  const std::string older0 = older("0"), olderMinus1 = older("-1");
  // Versions that are missing, not a number, or beyond the int32_t range all read as 0. They get
  // the message for version 0 plus a sentence saying why.
  const std::string noVersion = older0 + " Its [Main] section has no FormatVersion.";
  const std::string wordVersion = older0 + " Its FormatVersion in [Main] is \"two\", not a number.";
  const std::string hugeVersion = older0 + " Its FormatVersion in [Main] is \"99999999999\", not a number.";
  const std::string notSconf = " is not Sconf file.";
  const std::string noName = notSconf + " Its [Main] section has no FormatName.";
  const std::string utf8 = notSconf + " It begins with the UTF-8 byte-order mark: save it in the ANSI code page, "
                                      "without the mark.";
  const std::string utf16 = notSconf + " It begins with the UTF-16 byte-order mark: save it in the ANSI code page, "
                                       "without the mark.";
  // FormatName is compared with case, and the key must be spelled exactly with no blanks around
  // "=". The cases for blanks, key case and no name therefore share one message.
  const RefusalCase cases[] = {
      {"Lower-case name", "[Main]\r\nFormatName=sconf\r\nFormatVersion=2\r\n",
       (notSconf + " Its FormatName in [Main] is \"sconf\", not \"Sconf\"."), 2},
      {"Another format", "[Main]\r\nFormatName=FileList\r\nFormatVersion=2\r\n",
       (notSconf + " Its FormatName in [Main] is \"FileList\", not \"Sconf\"."), 2},
      {"Blanks around equals", "[Main]\r\nFormatName = Sconf\r\nFormatVersion=2\r\n", noName, 2},
      {"Key name in other case", "[Main]\r\nformatname=Sconf\r\nFormatVersion=2\r\n", noName, 2},
      {"No name", "[Main]\r\nFormatVersion=2\r\n", noName, 2},
      {"Empty file", "", (notSconf + " It is empty."), 2},
      {"No section Main", "; project\r\n[Setsmith]\r\nFormatName=Sconf\r\n",
       (notSconf + " It has no [Main] section; its first line is \"; project\"."), 2},
      // Saved by a text editor as Unicode: refused whatever the text holds,
      // a header that reads well after the mark included.
      {"UTF-8 byte-order mark", "\xEF\xBB\xBF[Main]\r\nFormatName=Sconf\r\nFormatVersion=2\r\n", utf8, 2},
      {"UTF-8 mark before a comment", "\xEF\xBB\xBF; x\r\n[Main]\r\nFormatName=Sconf\r\nFormatVersion=2\r\n",
       utf8, 2},
      {"UTF-16 byte-order mark", std::string("\xFF\xFE[\0M\0a\0i\0n\0]\0", 14), utf16, 2},
      {"No version", "[Main]\r\nFormatName=Sconf\r\n", noVersion, 0},
      {"Version 0", "[Main]\r\nFormatName=Sconf\r\nFormatVersion=0\r\n", older0, 0},
      {"Version -1", "[Main]\r\nFormatName=Sconf\r\nFormatVersion=-1\r\n", olderMinus1,
       -1},
      {"Version word", "[Main]\r\nFormatName=Sconf\r\nFormatVersion=two\r\n", wordVersion, 0},
      {"Version beyond range", "[Main]\r\nFormatName=Sconf\r\nFormatVersion=99999999999\r\n",
       hugeVersion, 0},
      {"Version 3", "[Main]\r\nFormatName=Sconf\r\nFormatVersion=3\r\n", newer, 3},
  };
  // Each case gets a fresh object so no earlier refusal carries over, while the same file name is
  // rewritten.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string path = Write(c.Bytes);
    TSconfFormat sconf;
    EXPECT_FALSE(sconf.Load(path));
    EXPECT_EQ(sconf.ErrorMessage, "File " + path + c.Reason);
    EXPECT_EQ(sconf.MainSection.FormatVersion, c.FormatVersion);
  }
}

// A path with nothing at it is refused with the "is not exists" message.
TEST_F(SconfFormatTest, MissingFile) {
  std::string path = Dir / "none.sconf";
  EXPECT_FALSE(Sconf.Load(path));
  EXPECT_EQ(Sconf.ErrorMessage, "File " + path + " is not exists.");
}

// The first load sets values that differ from a new object's, so anything left behind would show.
// After the refused load every field is back to its construction default except FormatVersion,
// which keeps the refused file's 5. fresh gets 5 too so the rest compares in one check.
TEST_F(SconfFormatTest, FailedLoadLeavesTheDefaults) {
  TSconfFormat fresh;
  ASSERT_TRUE(Sconf.Load(Write(std::string(kHeader) + "ProjectVer=9\r\n[Setsmith]\r\n"
                                                      "LangPackages=de\r\n[Locales]\r\nx\r\n")));
  EXPECT_FALSE(Sconf.Load(Write("[Main]\r\nFormatName=Sconf\r\nFormatVersion=5\r\n")));
  EXPECT_EQ(Sconf.MainSection.FormatVersion, 5);
  fresh.MainSection.FormatVersion = 5;
  EXPECT_EQ(Describe(Sconf), Describe(fresh));
}

// A successful Load leaves ErrorMessage alone, so the earlier refusal's text for the other file
// remains.
TEST_F(SconfFormatTest, GoodLoadAfterFailedOneKeepsTheMessage) {
  std::string bad = Write("[Main]\r\nFormatName=Other\r\n", "bad.sconf");
  EXPECT_FALSE(Sconf.Load(bad));
  EXPECT_TRUE(Sconf.Load(Write(kHeader)));
  EXPECT_EQ(Sconf.ErrorMessage, "File " + bad + " is not Sconf file. Its FormatName in [Main] is \"Other\", not \"Sconf\".");
}

// The version-1 file loads as version 2, gains the package "All" it never named, and reports
// "none" for locales without a [Locales] section. A version-2 file without [Locales] instead gets
// kLocalesMissing.
TEST_F(SconfFormatTest, VersionOneIsUpgradedInMemoryOnly) {
  const std::string bytes =
      "[Main]\r\nFormatName=Sconf\r\nFormatVersion=1\r\nProjectVer=1.0.0.0\r\n\r\n"
      "[Setsmith]\r\nFilesDir=files\r\n";
  std::string path = Write(bytes);
  ASSERT_TRUE(Sconf.Load(path)) << Sconf.ErrorMessage;
  EXPECT_EQ(Describe(Sconf),
            "Main: 2 -1 [1.0.0.0] 0 []\n"
            "Setsmith: [files] [] [] [] 0 0 0 [] 0 [] 0 [] {All}\n"
            "Crateforge: [] [] []\n"
            "Localisations: 0 0 0\n"
            "Locales: [none]\n");
  // The file on disk is unchanged byte for byte, so the upgrade lives only in the loaded object.
  EXPECT_EQ(test::ReadFile(path), bytes);
}

// The keys a version-1 file does hold are read instead of being replaced by the upgrade's values:
// its two packages, Exclusive and its locale line. UseLocalisations, which the file lacks, stays
// false.
TEST_F(SconfFormatTest, VersionOneKeepsTheKeysItHas) {
  std::string path = Write(
      "[Main]\r\nFormatName=Sconf\r\nFormatVersion=1\r\n"
      "[Setsmith]\r\nLangPackages=en;de\r\n"
      "[Localisations]\r\nExclusive=1\r\n"
      "[Locales]\r\nen\r\n");
  ASSERT_TRUE(Sconf.Load(path)) << Sconf.ErrorMessage;
  EXPECT_EQ(Packages(Sconf), "{en}{de}");
  EXPECT_FALSE(Sconf.LocalisationsSection.UseLocalisations);
  EXPECT_TRUE(Sconf.LocalisationsSection.Exclusive);
  EXPECT_EQ(Locales(Sconf), "<en>");
}

// Project type names are matched without regard to case, giving 0, 1 or 2; any blank or other text
// gives -1. A Boolean is true only when the value reads as the number 1, so "01" counts while
// "true", "2", " 1" and an out-of-range number do not.
TEST_F(SconfFormatTest, ProjectTypeAndBooleans) {
  struct Case {
    const char* ProjectType;
    int32_t Expected;
  };
  const Case types[] = {
      {"verinfotxtonly", 0}, {"VerInfoTxtOnly", 0}, {"pascalcode", 1}, {"PascalCode", 1},
      {"CPPCODE", 2},        {" pascalcode", -1},   {"pascalcode ", -1}, {"pascal", -1},
      {"", -1},
  };
  for (const auto& c : types) {
    SCOPED_TRACE(c.ProjectType);
    // Each load replaces the file and the values of the previous one, so every row starts from
    // what its own file says.
    ASSERT_TRUE(Sconf.Load(Write(std::string(kHeader) + "ProjectType=" + c.ProjectType + "\r\n")));
    EXPECT_EQ(Sconf.MainSection.ProjectType, c.Expected);
  }
  struct BoolCase {
    const char* Value;
    bool Expected;
  };
  const BoolCase bools[] = {{"1", true},      {"01", true},  {"true", false},
                            {"yes", false},   {"2", false},  {"-1", false},
                            {" 1", false},    {"0", false},  {"99999999999", false}};
  for (const auto& c : bools) {
    SCOPED_TRACE(c.Value);
    ASSERT_TRUE(Sconf.Load(Write(std::string(kHeader) + "UseSvn=" + c.Value + "\r\n")));
    EXPECT_EQ(Sconf.MainSection.UseSvn, c.Expected);
  }
}

// Parsing directly and loading through the file must give the same packages. ";" separates
// packages and "," separates names within one. Empty packages and empty names are dropped, yet ","
// alone leaves one package with no names. Names keep their blanks and repeated packages are kept.
TEST_F(SconfFormatTest, LanguagePackages) {
  struct Case {
    const char* Value;
    const char* Packages;
  };
  const Case cases[] = {
      {"All", "{All}"},       {"en,ru;de", "{en|ru}{de}"}, {";;en;", "{en}"},
      {"en, ru", "{en| ru}"}, {",", "{}"},                 {"", ""},
      {"en,,ru;;", "{en|ru}"}, {"de;de", "{de}{de}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Value);
    // The same object is parsed every round and the expected text holds only this value's
    // packages, so parsing replaces the list instead of adding to it.
    Sconf.ParseLangPackages(c.Value);
    EXPECT_EQ(Packages(Sconf), c.Packages);
    ASSERT_TRUE(Sconf.Load(Write(std::string(kHeader) + "[Setsmith]\r\nLangPackages=" + c.Value +
                                 "\r\n")));
    EXPECT_EQ(Packages(Sconf), c.Packages);
  }
}

// Blank lines and lines beginning with ";", "#" or "//" are skipped in [Locales]. Other lines are
// kept exactly, trailing blank included.
TEST_F(SconfFormatTest, LocalesSkipComments) {
  ASSERT_TRUE(Sconf.Load(Write(std::string(kHeader) +
                               "[Locales]\r\n; comment\r\nen\r\n\r\n# other\r\n// third\r\n"
                               "ru = Russian \r\n")));
  EXPECT_EQ(Locales(Sconf), "<en><ru = Russian >");
  EXPECT_EQ(Sconf.LocalesSection->ErrorMessage, "none");
}

}  // namespace
}  // namespace kiln

namespace kiln {
namespace {

// A TLocalesInfo that has read no document has no [Locales] section. ReadLocales fails with the
// missing-section message and leaves no lines.
TEST(LocalesInfoTest, WithoutADocumentThereIsNoSection) {
  TLocalesInfo info;
  EXPECT_EQ(info.ErrorMessage, "none");
  EXPECT_FALSE(info.ReadLocales());
  EXPECT_EQ(info.ErrorMessage, "[Locales] parser: - can't fing [Locales] section!");
  EXPECT_EQ(info.Locales().Count(), 0);
}

}  // namespace
}  // namespace kiln
