#pragma once
// The project configuration file (.sconf): ini text with the sections Main,
// Setsmith, Crateforge, Localisations and Locales, loaded into one record of
// fields per section. The suite only reads it.
#include <cstdint>
#include <memory>
#include <string>

#include "ExtraFunctionsLcl.h"
#include "RtlStrings.h"

namespace kiln {

class TAnIniFile;

inline constexpr int32_t SCF_VERSION = 2;

inline constexpr int32_t SCF_PROJECTTYPE_UNKNOWN = -1;
inline constexpr int32_t SCF_PROJECTTYPE_VERINFOTXTONLY = 0;
inline constexpr int32_t SCF_PROJECTTYPE_PASCALCODE = 1;
inline constexpr int32_t SCF_PROJECTTYPE_CPPCODE = 2;

inline constexpr char SCF_ARCHIVETYPE_UNKNOWN[] = "Unknown";
inline constexpr char SCF_ARCHIVETYPE_7Z[] = "7z";

// The values of a cleared configuration.
inline constexpr int32_t SCF_DEF_MAIN_FORMATVERSION = 2;
inline constexpr int32_t SCF_DEF_MAIN_PROJECTTYPE = -1;
inline constexpr char SCF_DEF_MAIN_PROJECTVER[] = "0.0.0.0";
inline constexpr bool SCF_DEF_MAIN_USESVN = false;
inline constexpr char SCF_DEF_MAIN_PROJECTROOTDIR[] = ".\\";
inline constexpr char SCF_DEF_SETSMITH_FILESDIR[] = ".\\distro\\";
inline constexpr char SCF_DEF_SETSMITH_DEFAULTISSNAME[] = "default.iss";
inline constexpr char SCF_DEF_SETSMITH_OUTPUTDIR[] = ".\\installers\\";
inline constexpr char SCF_DEF_SETSMITH_VERSIONSCACHEDIR[] = ".\\kiln\\iss_cache\\";
inline constexpr bool SCF_DEF_SETSMITH_SAVETOCACHE = false;
inline constexpr bool SCF_DEF_SETSMITH_CREATEFULL = true;
inline constexpr bool SCF_DEF_SETSMITH_CREATEFULL_ALLOWUPDATE = false;
inline constexpr char SCF_DEF_SETSMITH_CREATEFULL_UPDVERS[] = "0";
inline constexpr bool SCF_DEF_SETSMITH_CREATESEPARATEUPDS = false;
inline constexpr char SCF_DEF_SETSMITH_CREATESEPARATEUPDS_UPDVERS[] = "0";
inline constexpr bool SCF_DEF_SETSMITH_CREATECUMULATEUPDATE = false;
inline constexpr char SCF_DEF_SETSMITH_CREATECUMULATEUPDATE_UPDVERS[] = "0";
inline constexpr char SCF_DEF_SETSMITH_LANGPACKAGES[] = "All";
inline constexpr char SCF_DEF_CRATEFORGE_FILESDIR[] = ".\\source\\";
inline constexpr char SCF_DEF_CRATEFORGE_OUTPUTDIR[] = ".\\sources\\";
inline constexpr char SCF_DEF_CRATEFORGE_ARCHIVEFORMAT[] = "7z";
inline constexpr bool SCF_DEF_LOCALISATIONS_USELOCALISATIONS = false;
inline constexpr bool SCF_DEF_LOCALISATIONS_EXCLUSIVE = false;
inline constexpr bool SCF_DEF_LOCALISATIONS_USECUSTOMLOCALENAMES = false;

struct RSconfMainSectionInfo {
  int32_t FormatVersion = 0;
  int32_t ProjectType = SCF_PROJECTTYPE_UNKNOWN;
  std::string ProjectVer;
  bool UseSvn = false;
  std::string ProjectRootDir;
};

struct RSconfSetsmithSectionInfo {
  std::string FilesDir;
  std::string DefaultIssName;
  std::string OutputDir;
  std::string VersionsCacheDir;
  bool SaveToCache = false;
  bool CreateFull = false;
  bool CreateFull_AllowUpdate = false;
  std::string CreateFull_UpdVers;
  bool CreateSeparateUpds = false;
  std::string CreateSeparateUpds_UpdVers;
  bool CreateCumulateUpdate = false;
  std::string CreateCumulateUpdate_UpdVers;
  // One string list per language package, its language names in file order.
  TListOfStringLists LangPackagesList;
};

struct RSconfCrateforgeSectionInfo {
  std::string FilesDir;
  std::string OutputDir;
  std::string ArchiveFormat;
};

struct RLocalisationsSectionInfo {
  bool UseLocalisations = false;
  bool Exclusive = false;
  bool UseCustomLocaleNames = false;
};

// The lines of section Locales.
class TLocalesInfo {
 public:
  // An empty list; ErrorMessage "none".
  TLocalesInfo();
  virtual ~TLocalesInfo();

  void Clear();
  // Fills LocalesList from section Locales of IniFileClass (its lines that are
  // not comments, in file order). False, with ErrorMessage set and the list
  // unchanged, when the section is missing (or no document is set).
  bool ReadLocales();
  const TStringList& Locales() const { return LocalesList; }

  // The document ReadLocales reads; not owned.
  TAnIniFile* IniFileClass = nullptr;
  std::string ErrorMessage = "none";

 protected:
  TStringList LocalesList;
};

class TSconfFormat {
 public:
  // Cleared; ErrorMessage "none".
  TSconfFormat();
  virtual ~TSconfFormat();
  TSconfFormat(const TSconfFormat&) = delete;
  TSconfFormat& operator=(const TSconfFormat&) = delete;

  // Every field to its SCF_DEF_ value, one package "All", no locales;
  // ErrorMessage is kept.
  void Clear();
  // Reads FileName (relative to the current folder when relative). A version-1
  // file is upgraded in memory; the file is never written. False with the
  // reason in ErrorMessage; ErrorMessage is kept on success.
  bool Load(const std::string& fileName);
  // MainSection.ProjectType from a keyword ("verinfotxtonly", "pascalcode",
  // "cppcode", ASCII case ignored, not trimmed), else -1.
  void ParseProjectType(const std::string& projectTypeStr);
  // Replaces the packages: ";" separates packages, "," the names in one; empty
  // pieces are dropped, nothing is trimmed.
  void ParseLangPackages(const std::string& langPackagesStr);

  RSconfMainSectionInfo MainSection;
  RSconfSetsmithSectionInfo SetsmithSection;
  RSconfCrateforgeSectionInfo CrateforgeSection;
  RLocalisationsSectionInfo LocalisationsSection;
  // Owned; never null.
  std::unique_ptr<TLocalesInfo> LocalesSection;
  std::string ErrorMessage = "none";

 private:
  // Upgrades a version-1 document in memory to version 2.
  void UpgradeFromVersion1(TAnIniFile& ini);
};

}  // namespace kiln
