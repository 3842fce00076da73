#pragma once
// The work of one Setsmith run: finds the Inno Setup 5 compiler, loads the
// project's version and template script, scans the distribution folder into a
// file list kept in the versions cache, and generates, saves and compiles the
// full-install, separate-update and cumulative-update scripts.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FlistFormat.h"
#include "IssFormat.h"
#include "Registry.h"
#include "RtlStrings.h"
#include "SconfFormat.h"
#include "VerInfoTxtFormat.h"

namespace kiln {

// The compiler's program file in its installation folder.
inline constexpr char STSM_COMPILEREXECUTABLENAME[] = "ISCC.exe";
// The compiler's uninstall entry under the local machine hive (32-bit view).
inline constexpr char STSM_COMPILERREGISTRYKEY[] =
    "\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Inno Setup 5_is1";
inline constexpr char STSM_COMPILERLOCATIONVALUE[] = "InstallLocation";

// The compiler option that puts the folder of the template at TemplatePath on
// its include path: "/I" and the folder without a final backslash, which would
// escape the closing quote on the Windows command line ("C:\." for a root).
std::string IncludePathOption(const std::string& templatePath);

// Where the includes of the template at TemplatePath are found: the run
// compiles its scripts in the template's folder, with that folder on the
// include path (IncludePathOption), and the INCLUDE folders.
RIssScriptContext TemplateScriptContext(const std::string& templatePath);

// The SourceDir and OutputDir of a script in the folder ScriptFolder, as the
// compiler reads them: SourceDir relative to the script's folder, OutputDir
// relative to SourceDir; each whole where it lies on another drive, server,
// share or volume than its base.
struct RScriptFolders {
  std::string SourceDir;
  std::string OutputDir;
};
RScriptFolders ScriptFolders(const std::string& scriptFolder, const std::string& sourcePath,
                             const std::string& outputPath);

class TVersionCacheChanges;

// The scripts that take earlier versions' updates.
enum class TUpdateKind { FullInstall, Separate, Cumulative };

// An earlier version (as the cache lists it) and the scripts that could not
// take its update, in the order met.
struct RUnmadeUpdate {
  std::string Version;
  std::vector<TUpdateKind> Kinds;
};

// The progress event: one line of text.
using FPostExternalMessage = std::function<void(const std::string&)>;

class TSetsmithLogic {
 public:
  // Empty texts, NoCacheWrite false, the owned objects created.
  TSetsmithLogic();
  virtual ~TSetsmithLogic();
  TSetsmithLogic(const TSetsmithLogic&) = delete;
  TSetsmithLogic& operator=(const TSetsmithLogic&) = delete;

  // The whole run for one project; true when every configured step succeeded.
  // SconfFilePath, ProjectSconf, NoCacheWrite and PostExternalMessage are set first.
  bool ProcessSconf();

  // Finds the compiler, loads the version file and the template.
  bool LoadConfigs();
  // CurrentIss becomes a fresh copy of the template.
  void NewCurrentIssFromDef();
  // Writes the version and the folders into CurrentIss; false when a [Code]
  // constant could not be written.
  bool AddAppInfo();
  // Runs the compiler on one saved script, in the script's folder; true for
  // exit status 0. A compiler that cannot be started at all raises EProcessError.
  bool BuildIssFile(const std::string& FileName);

  // Generates, saves and compiles the full-install script.
  bool GenFullInstall();
  // Adds the earlier versions that UpdVers selects: all into CurrentIss, or in
  // separate mode each into a script of its own, saved and compiled here.
  bool AddUpdates(const std::string& UpdVers, bool SeparateBuilderMode);
  // Adds one earlier version's component, function, carried-over entries and
  // file changes to CurrentIss.
  bool AddVersionUpdate(const TVerInfoTxtFormat& VitInfo);
  // One script per earlier version selected; true unless the [Code] section
  // refused an edit or a script could not be saved or compiled.
  bool GenSeparateUpdates();
  // One script for every earlier version selected, when at least one is.
  bool GenCumulateUpdate();
  // 1 when item Index1 is the newer version, 0 when both are the same, else -1.
  int32_t CompareVersionStrs(const TStringList& List, int32_t Index1, int32_t Index2) const;

  std::unique_ptr<TRegistry> Registr;
  // The reason of the last failure, without the "Error! " prefix.
  std::string ErrorMessage;
  // Receives every progress and error line.
  FPostExternalMessage PostExternalMessage;
  std::string SconfFilePath;
  std::string ProjectName;
  std::string ProjectLocalRoot;
  std::string ProjectGlobalRoot;
  std::unique_ptr<TSconfFormat> ProjectSconf;
  std::unique_ptr<TVerInfoTxtFormat> ProjectVit;
  // The template as loaded; never edited.
  std::unique_ptr<TIssFormat> DefaultIss;
  // The script being generated.
  std::unique_ptr<TIssFormat> CurrentIss;
  std::unique_ptr<TFlistFormat> CurrentFlist;
  std::string CurrentIssFileName;
  bool NoCacheWrite = false;
  std::string ISCC_Path;
  std::string GlobalCachePath;
  std::string GlobalOutputPath;
  std::string GlobalSourcePath;
  // The scripts' OutputDir: GlobalOutputPath relative to GlobalSourcePath.
  std::string LocalOutputPath;
  // The cache scripts' SourceDir: GlobalSourcePath relative to GlobalCachePath.
  std::string LocalSourcePath;
  // The SourceDir of the script the compiler is given beside the template:
  // GlobalSourcePath relative to the template's folder.
  std::string TemplateLocalSourcePath;
  // File-name form of the oldest version the last AddUpdates call took.
  std::string OldestVerFn;
  // An update asked for could not be made; the run goes on with the others.
  bool UpdatesFailed = false;
  // The earlier versions whose update some script lacks, in the order met.
  std::vector<RUnmadeUpdate> UnmadeUpdates;
  // ProcessSconf went through to its end, but not every update was made: its
  // false result is that alone, and the version is not cached.
  bool FinishedWithoutUpdates = false;

 private:
  void Post(const std::string& msg);
  // ErrorMessage := Msg, posted after "Error! "; false.
  bool Fail(const std::string& msg);
  // Cache + Name + "_" + the version's file-name form.
  std::string CacheBaseName(const std::string& fnVersion) const;
  // The template's [Code] section parses; else its error with the template's
  // line and column, posted.
  bool CheckTemplateCode(const std::string& templatePath);
  // Every full-install entry of the template's [Icons] and [Registry] can be
  // copied for an update under its conditions; else the first that cannot,
  // posted.
  bool CheckTemplateEntrySections(const std::string& templatePath);
  // No [Setup] directive that the run writes is set by a file that the
  // template includes where [Setup] is read, written by a preprocessor line
  // read in [Setup] or set in a #sub body, and no [Code] constant that it
  // writes is declared by an included file: the run cannot change those,
  // and the compiler refuses a directive given twice and an identifier
  // declared twice. Else the first one, posted.
  bool CheckTemplateIncludes(const std::string& templatePath);
  // The [Code] constants and an update's routine can be written so that
  // every path through the template's conditionals reads each once; else
  // why not, posted.
  bool CheckTemplateCodePaths(const std::string& templatePath);
  // Each section the run may add for [Setup]'s level can stand where that
  // level is read: where the template's lines can change the conditionals
  // around it, at the end of their branch, with no line after it read in the
  // added section. Else the section and that line, posted.
  bool CheckTemplateAddedSections(const std::string& templatePath);
  // A [Code] edit of CurrentIss; a refused one is posted, stops the run and
  // keeps the script from being compiled.
  bool WriteCodeConst(const std::string& name, const std::string& value);
  bool WriteCodeFunction(const std::string& name, const std::string& text);
  bool CodeEditRefused(const std::string& what);
  static std::string CodeEditFailure(const std::string& what, const std::string& templatePath,
                                     const std::string& reason);
  // The cache or output folder, created when missing.
  bool EnsureDirectory(const std::string& dir);
  // The name a cache file of the version is written under during the run: its
  // staged one, put in place when the run has made everything.
  std::string StagedCacheFile(const std::string& fileName);
  // The new file list into the cache, and the distribution's copy when asked.
  bool SaveFlistToCache();
  bool SaveFilesToCache();
  // The earlier versions in the cache, oldest first.
  void FindCachedVersions(TStringList& versions);
  // Whether the cache entry ListedName is the file that the version's later
  // lookups open.
  bool LoadableAsListed(const std::string& listedName, const TVerInfoTxtFormat& version) const;
  // CurrentIss as the template with the constants of an update script.
  bool NewUpdateIss();
  // Notes an earlier version whose update could not be made.
  void NoteUnmadeUpdate(const std::string& fnVersion, TUpdateKind kind);
  // How many of the Count newest versions UpdVers selects.
  int32_t SelectedUpdatesNum(const std::string& UpdVers, const TStringList& versions);
  // Saves CurrentIss as CurrentIssFileName into the cache under its staged
  // name (unless NoCacheWrite), then as the script beside the template that
  // the compiler is given, compiles that one and deletes it. A script the
  // compiler refused stays there. CurrentIssFileName names the script compiled.
  bool SaveAndBuildCurrentIss();
  // A name in Folder that no file has for the script FileName: its own name
  // with COMPILED_SCRIPT_MARK (and a number when that is taken) before its
  // extension.
  static std::string UnusedScriptName(const std::string& folder, const std::string& fileName);

  // The template file as found.
  std::string TemplatePath;
  // A [Code] edit was refused: the run stops and nothing more is compiled.
  bool CodeRefused = false;
  // A separate update script could not be saved or compiled: the run stops.
  bool SeparateScriptFailed = false;
  // The script that AddUpdates fills when it adds every version to one.
  TUpdateKind OneScriptKind_ = TUpdateKind::FullInstall;
  // The version's cache files staged during ProcessSconf.
  TVersionCacheChanges* CacheChanges_ = nullptr;

  // Deletes the script the compiler was given when it goes out of scope,
  // posting the outcome, unless cancelled.
  class TScriptRemoval {
   public:
    TScriptRemoval(TSetsmithLogic& logic, const std::string& fileName);
    ~TScriptRemoval();
    // The script stays.
    void Cancel();
    TScriptRemoval(const TScriptRemoval&) = delete;
    TScriptRemoval& operator=(const TScriptRemoval&) = delete;

   private:
    TSetsmithLogic& Logic_;
    std::string FileName_;
  };
};

}  // namespace kiln
