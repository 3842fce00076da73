/*
 * Loads a project configuration held as ini text into the per-section records of TSconfFormat.
 * Load first calls Clear so every field starts at its default. It then refuses text with a byte
 * order mark, text whose FormatName in Main is not Sconf, and format versions it cannot handle,
 * and it upgrades a version-1 document in memory before reading the fields. TLocalesInfo reads the
 * Locales section through its IniFileClass pointer, which Load points at its local document only
 * for that one call. On failure, ErrorMessage carries the file name and a reason built by the
 * helpers in the anonymous namespace.
 */
#include "SconfFormat.h"

#include "FileSystem.h"
#include "LCLAnIniFile.h"
#include "LCLTextFileInString.h"
#include "TranslManager.h"

namespace kiln {

TLocalesInfo::TLocalesInfo() {
  Clear();
  ErrorMessage = "none";
}

TLocalesInfo::~TLocalesInfo() = default;

void TLocalesInfo::Clear() { LocalesList.Clear(); }

bool TLocalesInfo::ReadLocales() {
  // The pointer is tested first, so a missing document gets the same message as a missing section,
  // and the list keeps its earlier lines.
  if (IniFileClass == nullptr || !IniFileClass->SectionExists("Locales")) {
    ErrorMessage = _("[Locales] parser: - can't fing [Locales] section!");
    return false;
  }
  LocalesList.SetText(IniFileClass->ReadSectionStrings("Locales"));
  return true;
}

// LocalesSection is built in the initializer list because Clear, called next, dereferences it.
TSconfFormat::TSconfFormat() : LocalesSection(std::make_unique<TLocalesInfo>()) {
  Clear();
  ErrorMessage = "none";
}

TSconfFormat::~TSconfFormat() = default;

void TSconfFormat::Clear() {
  MainSection.FormatVersion = SCF_DEF_MAIN_FORMATVERSION;
  MainSection.ProjectType = SCF_DEF_MAIN_PROJECTTYPE;
  MainSection.ProjectVer = SCF_DEF_MAIN_PROJECTVER;
  MainSection.UseSvn = SCF_DEF_MAIN_USESVN;
  MainSection.ProjectRootDir = SCF_DEF_MAIN_PROJECTROOTDIR;

  RSconfSetsmithSectionInfo& s = SetsmithSection;
  s.FilesDir = SCF_DEF_SETSMITH_FILESDIR;
  s.DefaultIssName = SCF_DEF_SETSMITH_DEFAULTISSNAME;
  s.OutputDir = SCF_DEF_SETSMITH_OUTPUTDIR;
  s.VersionsCacheDir = SCF_DEF_SETSMITH_VERSIONSCACHEDIR;
  s.SaveToCache = SCF_DEF_SETSMITH_SAVETOCACHE;
  s.CreateFull = SCF_DEF_SETSMITH_CREATEFULL;
  s.CreateFull_AllowUpdate = SCF_DEF_SETSMITH_CREATEFULL_ALLOWUPDATE;
  s.CreateFull_UpdVers = SCF_DEF_SETSMITH_CREATEFULL_UPDVERS;
  s.CreateSeparateUpds = SCF_DEF_SETSMITH_CREATESEPARATEUPDS;
  s.CreateSeparateUpds_UpdVers = SCF_DEF_SETSMITH_CREATESEPARATEUPDS_UPDVERS;
  s.CreateCumulateUpdate = SCF_DEF_SETSMITH_CREATECUMULATEUPDATE;
  s.CreateCumulateUpdate_UpdVers = SCF_DEF_SETSMITH_CREATECUMULATEUPDATE_UPDVERS;
  // The default text "All" becomes one package that holds the single name All.
  ParseLangPackages(SCF_DEF_SETSMITH_LANGPACKAGES);

  CrateforgeSection.FilesDir = SCF_DEF_CRATEFORGE_FILESDIR;
  CrateforgeSection.OutputDir = SCF_DEF_CRATEFORGE_OUTPUTDIR;
  CrateforgeSection.ArchiveFormat = SCF_DEF_CRATEFORGE_ARCHIVEFORMAT;

  LocalisationsSection.UseLocalisations = SCF_DEF_LOCALISATIONS_USELOCALISATIONS;
  LocalisationsSection.Exclusive = SCF_DEF_LOCALISATIONS_EXCLUSIVE;
  LocalisationsSection.UseCustomLocaleNames = SCF_DEF_LOCALISATIONS_USECUSTOMLOCALENAMES;

  LocalesSection->Clear();
}

namespace {

// What the file holds instead of FormatName=Sconf in its section Main.
std::string WhyNotSconf(TAnIniFile& ini) {
  // The checks run from most to least specific: a FormatName with another value, then a Main
  // section without the key, then an empty text, and last a quote of the first line.
  if (ini.ElementExists("Main", "FormatName"))
    return _(" Its FormatName in [Main] is \"") + ini.ReadString("Main", "FormatName") + _("\", not \"Sconf\".");
  if (ini.SectionExists("Main")) return _(" Its [Main] section has no FormatName.");
  // TextFil1 holds the raw text, which serves both the empty check and the quoted first line.
  TTextFileInString& text = ini.TextFil1;
  if (text.FileString.empty()) return _(" It is empty.");
  return _(" It has no [Main] section; its first line is \"") + text.ReadStrLn(1) + "\".";
}

// What the file holds instead of a FormatVersion number, when it holds none.
std::string WhyNoFormatVersion(TAnIniFile& ini) {
  if (!ini.ElementExists("Main", "FormatVersion")) return _(" Its [Main] section has no FormatVersion.");
  const std::string text = ini.ReadString("Main", "FormatVersion");
  int32_t value = 0;
  // An empty result means the value is an integer, so the caller adds no further reason after its
  // own message.
  if (CheckStrInt(text) && TryStrToInt(text, value)) return {};
  return _(" Its FormatVersion in [Main] is \"") + text + _("\", not a number.");
}

}  // namespace

// Each key a version-1 file may lack is written only when it is absent, so existing values
// survive. FormatVersion is stamped last, and all writes go to the in-memory document, which Load
// never saves.
void TSconfFormat::UpgradeFromVersion1(TAnIniFile& ini) {
  if (!ini.ElementExists("Setsmith", "LangPackages"))
    ini.WriteString("Setsmith", "LangPackages", SCF_DEF_SETSMITH_LANGPACKAGES);
  for (const char* key : {"UseLocalisations", "Exclusive", "UseCustomLocaleNames"})
    if (!ini.ElementExists("Localisations", key)) ini.WriteBool("Localisations", key, false);
  // An empty Locales section is created so that ReadLocales finds it and sets no error message.
  if (!ini.SectionExists("Locales")) ini.WriteRawSection("Locales", "");
  ini.WriteInteger("Main", "FormatVersion", SCF_VERSION);
}

bool TSconfFormat::Load(const std::string& fileName) {
  TAnIniFile ini;
  // Clear runs before any check, so a failed load leaves the default values rather than those of
  // an earlier file.
  Clear();
  // Every reason is appended after "File <name>", and the lambda returns false so each check can
  // return it directly.
  auto fail = [this, &fileName](const std::string& reason) {
    ErrorMessage = _("File ") + fileName + reason;
    return false;
  };
  if (!FileExists(fileName)) return fail(_(" is not exists."));
  if (!ini.Load(fileName)) {
    ErrorMessage = _("Error, loading file ") + fileName;
    return false;
  }
  // A file saved as Unicode is refused whatever it holds: its names and paths
  // are not in the ANSI code page, so they would be read as other names.
  const std::string unicode = ByteOrderMarkReason(ini.TextFil1.FileString);
  if (!unicode.empty()) return fail(_(" is not Sconf file.") + unicode);
  // The comparison is exact and case-sensitive, so a FormatName of "sconf" is refused.
  if (ini.ReadString("Main", "FormatName") != "Sconf") return fail(_(" is not Sconf file.") + WhyNotSconf(ini));

  int32_t& version = MainSection.FormatVersion;
  version = ini.ReadInteger("Main", "FormatVersion");
  // This test comes before the upgrade, so a file from a newer format, for example FormatVersion 3
  // against SCF_VERSION 2, is refused without being touched.
  if (version > SCF_VERSION)
    return fail(_(" has more new version (") + IntToStr(version) + _(") then i know (") +
                IntToStr(SCF_VERSION) +
                _("). Aborted loading. Try update to a new version of this software."));
  if (version == 1) {
    UpgradeFromVersion1(ini);
    // After the upgrade the field says SCF_VERSION, as the document now does, so the check below
    // passes.
    version = SCF_VERSION;
  }
  // This is reached for any version below SCF_VERSION other than 1, such as 0. WhyNoFormatVersion
  // tells apart a missing key, a value that is not a number, and a number that is merely too old.
  if (version != SCF_VERSION)
    return fail(_(" has an old version (") + IntToStr(version) +
                _(") but i can't update it to the new version (") + IntToStr(SCF_VERSION) +
                _(") by unknown reason. Aborted loading. Try to fix the problem in the file "
                  "manually.") +
                WhyNoFormatVersion(ini));

  ParseProjectType(ini.ReadString("Main", "ProjectType"));
  MainSection.ProjectVer = ini.ReadString("Main", "ProjectVer");
  MainSection.UseSvn = ini.ReadBool("Main", "UseSvn");
  MainSection.ProjectRootDir = ini.ReadString("Main", "ProjectRootDir");

  RSconfSetsmithSectionInfo& s = SetsmithSection;
  s.FilesDir = ini.ReadString("Setsmith", "FilesDir");
  s.DefaultIssName = ini.ReadString("Setsmith", "DefaultIssName");
  s.OutputDir = ini.ReadString("Setsmith", "OutputDir");
  s.VersionsCacheDir = ini.ReadString("Setsmith", "VersionsCacheDir");
  s.SaveToCache = ini.ReadBool("Setsmith", "SaveToCache");
  s.CreateFull = ini.ReadBool("Setsmith", "CreateFull");
  s.CreateFull_AllowUpdate = ini.ReadBool("Setsmith", "CreateFull_AllowUpdate");
  s.CreateFull_UpdVers = ini.ReadString("Setsmith", "CreateFull_UpdVers");
  s.CreateSeparateUpds = ini.ReadBool("Setsmith", "CreateSeparateUpds");
  s.CreateSeparateUpds_UpdVers = ini.ReadString("Setsmith", "CreateSeparateUpds_UpdVers");
  s.CreateCumulateUpdate = ini.ReadBool("Setsmith", "CreateCumulateUpdate");
  s.CreateCumulateUpdate_UpdVers = ini.ReadString("Setsmith", "CreateCumulateUpdate_UpdVers");
  // For a version-1 file, UpgradeFromVersion1 has already made sure this key holds a value.
  ParseLangPackages(ini.ReadString("Setsmith", "LangPackages"));

  CrateforgeSection.FilesDir = ini.ReadString("Crateforge", "FilesDir");
  CrateforgeSection.OutputDir = ini.ReadString("Crateforge", "OutputDir");
  CrateforgeSection.ArchiveFormat = ini.ReadString("Crateforge", "ArchiveFormat");

  LocalisationsSection.UseLocalisations = ini.ReadBool("Localisations", "UseLocalisations");
  LocalisationsSection.Exclusive = ini.ReadBool("Localisations", "Exclusive");
  LocalisationsSection.UseCustomLocaleNames =
      ini.ReadBool("Localisations", "UseCustomLocaleNames");

  // A missing Locales section leaves its message in LocalesSection and is no failure.
  LocalesSection->IniFileClass = &ini;
  LocalesSection->ReadLocales();
  // The pointer is cleared because ini is a local that is destroyed when Load returns.
  LocalesSection->IniFileClass = nullptr;
  return true;
}

void TSconfFormat::ParseProjectType(const std::string& projectTypeStr) {
  // The keyword is lower-cased but not trimmed, so "CppCode" matches while " cppcode" gives
  // SCF_PROJECTTYPE_UNKNOWN.
  const std::string keyword = LowerCase(projectTypeStr);
  if (keyword == "verinfotxtonly")
    MainSection.ProjectType = SCF_PROJECTTYPE_VERINFOTXTONLY;
  else if (keyword == "pascalcode")
    MainSection.ProjectType = SCF_PROJECTTYPE_PASCALCODE;
  else if (keyword == "cppcode")
    MainSection.ProjectType = SCF_PROJECTTYPE_CPPCODE;
  else
    MainSection.ProjectType = SCF_PROJECTTYPE_UNKNOWN;
}

void TSconfFormat::ParseLangPackages(const std::string& langPackagesStr) {
  TListOfStringLists& packages = SetsmithSection.LangPackagesList;
  // The earlier packages are dropped, so each call replaces the whole list.
  packages.SetCount(0);
  std::string_view rest = langPackagesStr;
  while (!rest.empty()) {
    std::string_view piece = ParseView(rest, ";");
    // Empty pieces come from doubled or trailing separators. For example, "en,de;;fr" gives two
    // packages, [en, de] and [fr].
    if (piece.empty()) continue;
    TStringList* names = packages.GetList(packages.AddList());
    while (!piece.empty()) {
      std::string_view name = ParseView(piece, ",");
      // Empty names are skipped, so "en,,de" gives [en, de]. A piece made only of commas still
      // adds a package with no names.
      if (!name.empty()) names->Add(std::string(name));
    }
  }
}

}  // namespace kiln
