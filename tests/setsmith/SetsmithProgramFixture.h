#pragma once
// Setsmith as its users run it: the built program in a temporary project with
// its template, distribution and versions cache, and the stand-in compiler
// copied as ISCC.exe into a folder that the registry names as the Inno Setup 5
// install location (a registry of the test's own on POSIX, Wine's registry in
// the Windows build).
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Console.h"
#include "Encoding.h"
#include "Environment.h"
#include "FileSystem.h"
#include "KilnworksShared.h"
#include "Registry.h"
#include "RtlStrings.h"
#include "FaultSupport.h"
#include "TestSupport.h"

namespace kiln::setsmithtest {

using test::ReadFile;
using test::TempFolder;
using test::WriteFile;

inline constexpr char BANNER[] = "Kilnworks v 0.2.0.176a  - Setsmith utility.";
inline constexpr char COMPILER_KEY[] =
    "\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Inno Setup 5_is1";
// The component descriptions, Windows-1251 bytes.
inline constexpr char MAIN_DESCRIPTION[] =
    "\xCE\xF1\xED\xEE\xE2\xED\xFB\xE5 \xF4\xE0\xE9\xEB\xFB \xEF\xEE\xEB\xED\xEE\xE9 "
    "\xE2\xE5\xF0\xF1\xE8\xE8";
inline constexpr char UPDATE_DESCRIPTION[] =
    "\xCE\xE1\xED\xEE\xE2\xEB\xE5\xED\xE8\xE5 \xF1 \xE2\xE5\xF0\xF1\xE8\xE8 ";
inline constexpr char FILE_FLAGS[] = "Flags: overwritereadonly replacesameversion sortfilesbyextension";

using Strings = std::vector<std::string>;

inline Strings operator+(Strings a, const Strings& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

inline std::string Lines(const Strings& lines) { return test::ConsoleLines(lines); }
inline std::string FileLines(const Strings& lines) { return test::CrLfLines(lines); }

// The [Setsmith] keys of a project configuration, as written into the file.
struct SconfSettings {
  std::string FilesDir = ".\\distro\\";
  std::string DefaultIssName = "default.iss";
  std::string OutputDir = ".\\installers\\";
  std::string VersionsCacheDir = ".\\kiln\\iss_cache\\";
  std::string SaveToCache = "0";
  std::string CreateFull = "1";
  std::string CreateFull_AllowUpdate = "0";
  std::string CreateFull_UpdVers = "0";
  std::string CreateSeparateUpds = "0";
  std::string CreateSeparateUpds_UpdVers = "0";
  std::string CreateCumulateUpdate = "0";
  std::string CreateCumulateUpdate_UpdVers = "0";
  std::string ProjectRootDir = ".\\";
};

// Every kind of script, each taking every earlier version of the cache.
inline SconfSettings EveryScriptKind() {
  SconfSettings s;
  s.CreateFull_UpdVers = "all";
  s.CreateSeparateUpds = "1";
  s.CreateSeparateUpds_UpdVers = "all";
  s.CreateCumulateUpdate = "1";
  s.CreateCumulateUpdate_UpdVers = "all";
  return s;
}

inline std::string Sconf(const SconfSettings& s) {
  return FileLines({"[Main]", "FormatName=Sconf", "FormatVersion=2", "ProjectType=verinfotxtonly",
                    "ProjectVer=Project", "UseSvn=0", "ProjectRootDir=" + s.ProjectRootDir, "",
                    "[Setsmith]", "FilesDir=" + s.FilesDir, "DefaultIssName=" + s.DefaultIssName,
                    "OutputDir=" + s.OutputDir, "VersionsCacheDir=" + s.VersionsCacheDir,
                    "SaveToCache=" + s.SaveToCache, "CreateFull=" + s.CreateFull,
                    "CreateFull_AllowUpdate=" + s.CreateFull_AllowUpdate,
                    "CreateFull_UpdVers=" + s.CreateFull_UpdVers,
                    "CreateSeparateUpds=" + s.CreateSeparateUpds,
                    "CreateSeparateUpds_UpdVers=" + s.CreateSeparateUpds_UpdVers,
                    "CreateCumulateUpdate=" + s.CreateCumulateUpdate,
                    "CreateCumulateUpdate_UpdVers=" + s.CreateCumulateUpdate_UpdVers,
                    "LangPackages=All", "", "[Locales]", ""});
}

inline std::string Vit(const std::string& v1, const std::string& v2, const std::string& v3,
                       const std::string& v4, const std::string& status = "") {
  return FileLines({"VerInfoTxt", "v 1", v1, v2, v3, v4, status});
}

// The [Setup] lines of a generated script after the template's comment line.
inline Strings SetupLines(const std::string& dotted, const std::string& outputBase,
                          const std::string& name = "proj") {
  return {"[Setup]",
          "AppName=Demo",
          "AppVerName=" + name + " " + dotted,
          "OutputDir=..\\installers",
          "SourceDir=..\\..\\distro",
          "OutputBaseFilename=" + outputBase,
          "VersionInfoVersion=" + dotted,
          "VersionInfoTextVersion=" + name + " " + dotted,
          "VersionInfoDescription=" + name + " " + dotted};
}

// The first lines of the stand-in compiler's manifest: the [Setup]
// directives it read from the script compiled beside the template, which is
// the cache's script (SetupLines) with SourceDir from the template's folder.
inline Strings ManifestSetupLines(const std::string& dotted, const std::string& outputBase,
                                  const std::string& sourceDir = ".\\distro\\") {
  Strings lines;
  for (const std::string& line : SetupLines(dotted, outputBase))
    if (line != "[Setup]")
      lines.push_back("Setup: " + (line.rfind("SourceDir=", 0) == 0 ? "SourceDir=" + sourceDir : line));
  return lines;
}

// The [Code] body of the template, with the values of its constants.
inline Strings CodeLines(const std::string& appName, const std::string& appVer,
                         const std::string& noFullInstall, const std::string& noUpdate,
                         const std::string& updateFrom) {
  return {"const",
          "  AppName = " + appName + ";",
          "  AppVer = " + appVer + ";",
          "  NoFullInstall = " + noFullInstall + ";",
          "  NoUpdate = " + noUpdate + ";",
          "  UpdateFrom = " + updateFrom + ";",
          "",
          "var",
          "  CurrentVer: String;",
          "",
          "function CheckDoNewInstall(): Boolean;",
          "begin",
          "  Result := not NoFullInstall;",
          "end;"};
}

// The template: one shortcut of the full install and a [Code] section that
// declares every constant the generation writes.
inline std::string Template(const std::string& icon = "Name: {group}\\Tool; Filename: {app}\\tool.exe; "
                                                      "Components: CurrVersion_Main") {
  return FileLines(Strings{"; Test template", "[Setup]", "AppName=Demo", "AppVerName=Demo",
                           "OutputDir=Output", "SourceDir=.", "OutputBaseFilename=setup",
                           "VersionInfoVersion=0.0.0.0", "VersionInfoTextVersion=0",
                           "VersionInfoDescription=0", "", "[Types]",
                           "Name: StandardInstall; Description: Standard", "", "[Icons]", icon, "",
                           "[Code]"} +
                   CodeLines("''", "''", "false", "true", "''"));
}

inline std::string MainComponent() {
  return std::string("Name: CurrVersion_Main; Description: ") + MAIN_DESCRIPTION +
         "; Flags: fixed; Check: CheckDoNewInstall; Types: StandardInstall";
}
// The update component of an earlier version: its file-name form without
// status and its short form.
inline std::string UpdateComponent(const std::string& fn, const std::string& shortForm) {
  return "Name: UpdFrom_" + fn + "_Main; Description: " + UPDATE_DESCRIPTION + shortForm +
         "; Flags: fixed; Check: CheckUpdate_" + fn + "; Types: StandardInstall";
}
inline Strings UpdateFunction(const std::string& fn, const std::string& dotted) {
  return {"Function CheckUpdate_" + fn + "() : boolean;", "begin",
          "  if (CurrentVer = '" + dotted + "') then Result := true;", "end;"};
}
inline std::string FileEntry(const std::string& source, const std::string& destDir,
                             const std::string& component) {
  return "Source: " + source + "; DestDir: " + destDir + "; Components: " + component + "; " +
         FILE_FLAGS;
}

// The compiler's uninstall entry in the registry the programs read. POSIX: a
// registry of the test's own, found by the programs the test starts. Windows:
// Wine's registry; an entry that was there before the test returns afterwards.
class CompilerRegistration {
 public:
  CompilerRegistration() {
    TRegistry reg(TRegRoot::LocalMachine, true);
    HadKey_ = reg.OpenKeyReadOnly(COMPILER_KEY);
    if (HadKey_) {
      HadValue_ = reg.ValueExists("InstallLocation") && reg.ReadString("InstallLocation", Saved_);
      reg.CloseKey();
    }
    Unregister();
  }
  ~CompilerRegistration() {
    Unregister();
    if (HadKey_) {
      TRegistry reg(TRegRoot::LocalMachine, true);
      if (reg.OpenKey(COMPILER_KEY, true) && HadValue_) reg.WriteString("InstallLocation", Saved_);
    }
  }
  CompilerRegistration(const CompilerRegistration&) = delete;
  CompilerRegistration& operator=(const CompilerRegistration&) = delete;

  // The key with InstallLocation, or without a value when Location is absent.
  void Register(const std::string* location) {
    TRegistry reg(TRegRoot::LocalMachine, true);
    ASSERT_TRUE(reg.OpenKey(COMPILER_KEY, true)) << reg.ErrorMessage();
    if (location != nullptr) {
      ASSERT_TRUE(reg.WriteString("InstallLocation", *location));
    }
  }
  void Unregister() {
    TRegistry reg(TRegRoot::LocalMachine, true);
    if (reg.KeyExists(COMPILER_KEY)) reg.DeleteKey(COMPILER_KEY);
  }
  // NAME=VALUE items that make a program read this registry.
  std::vector<std::string> Environment() const {
    if (!IsPosixBackend()) return {};
    return {"KILNWORKS_REGISTRY=" + Registry_.Folder()};
  }

 private:
  test::TempRegistry Registry_;
  bool HadKey_ = false;
  bool HadValue_ = false;
  std::string Saved_;
};

class SetsmithProgram : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(ForceDirectories(Inno));
    ASSERT_TRUE(CopyFile(test::BuiltProgram("tests/setsmith/IsccStandIn"), Iscc));
    // The location is registered without a final backslash, as Inno Setup writes it.
    const std::string location = ChompPathDelim(Inno);
    Registration.Register(&location);
    WriteDistro({{"readme.txt", "Read me\r\n"}, {"sub\\a.bin", std::string("\0\1\2", 3)},
                 {"tool.exe", "MZ tool"}});
  }

  // The project proj: its configuration, version and template.
  void WriteProject(const SconfSettings& settings = {}, const std::string& vit = Vit("1", "0", "0", "5"),
                    const std::string& iss = Template()) {
    WriteFile(SconfPath, Sconf(settings));
    WriteFile(Project + "proj.vit", vit);
    WriteFile(Project + "default.iss", iss);
  }
  void WriteDistro(const std::vector<std::pair<std::string, std::string>>& files) {
    for (const auto& [name, bytes] : files) WriteFile(Distro + name, bytes);
  }

  // Runs the built program in the project folder, or in WorkDir.
  TCapturedRun Run(const Strings& args, const std::string& workDir = "") {
    std::vector<std::string> env = {"LC_ALL=C", "LANG=C", "KILN_ISCC_LOG=" + Log,
                                    "KILN_ISCC_EXIT=" + IntToStr(CompilerExit),
                                    "KILN_ISCC_FAIL_MATCH=" + CompilerFailMatch};
    for (const auto& item : Registration.Environment()) env.push_back(item);
    env.insert(env.end(), CompilerEnvironment.begin(), CompilerEnvironment.end());
    TCapturedRun run =
        test::RunProgram(Program, args, workDir.empty() ? Project : workDir, "", env);
    EXPECT_TRUE(run.Started);
    return run;
  }
  TCapturedRun RunProject(const Strings& extraArgs = {}) {
    return Run(Strings{"--filepath=proj.sconf"} + extraArgs);
  }

  // The lines up to the loaded configuration.
  Strings StartLines() const {
    return {BANNER, test::CopyrightNotice(), "", "Reading sconf from " + SconfPath, "Readed."};
  }
  // The work object's lines that find the compiler and load the version and template.
  Strings LoadLines(const std::string& name = "proj") const {
    return {"InnoSetup 5 compiler found at path " + Iscc, "Reading file " + Project + name + ".vit",
            "Readed.", "Reading file " + Project + "default.iss", "Readed."};
  }
  // Every file below Folder (paths relative to it) with its bytes.
  static std::map<std::string, std::string> FilesBelow(const std::string& folder) {
    std::map<std::string, std::string> files;
    CollectFiles(folder, "", files);
    return files;
  }
  // Runs the project, whose template the run refuses when it loads it with
  // the line Error: exit status 1, nothing compiled, no installer folder, and
  // the cache (holding a file of its own) byte for byte as it was.
  void ExpectRefusedAtLoad(const std::string& error) {
    ASSERT_TRUE(ForceDirectories(Cache));
    WriteFile(Cache + "keep.txt", "kept");
    const std::map<std::string, std::string> cache = FilesBelow(Cache);
    const TCapturedRun run = RunProject();
    EXPECT_EQ(run.ExitStatus, 1);
    EXPECT_EQ(run.Output, Lines(StartLines() + LoadLines() + Strings{error, "Error. Setsmithing stopped.", ""}));
    EXPECT_FALSE(FileExists(Log)) << ReadFile(Log);
    EXPECT_EQ(FilesBelow(Cache), cache);
    EXPECT_FALSE(DirectoryExists(Output));
  }
  // The cache and output folders of a first run.
  Strings CreatedLines() const {
    return {"Created directory " + Cache, "Created directory " + Output};
  }
  // The name a cache file of the version has while the run goes on: ".new"
  // before its extension.
  static std::string Staged(const std::string& name) {
    const size_t dot = name.rfind('.');
    return name.substr(0, dot) + ".new" + name.substr(dot);
  }
  // The scan of the distribution, saved into the cache under its staged name.
  Strings ScanLines(const std::string& flist = "proj_1_0_0_5.flist") const {
    return {"Creating distributive file list...", "Saved file " + Cache + Staged(flist)};
  }
  // The earlier versions added to one script, each line nine blanks and its
  // file-name form.
  static Strings AddedLines(const Strings& fnVersions) {
    Strings lines = {"Adding updates:"};
    for (const auto& fn : fnVersions) lines.push_back("         " + fn);
    lines.push_back("Updates added.");
    return lines;
  }
  // The script of the cache's name Script (proj_1_0_0_5.iss) as the compiler
  // is given it: beside the template, under the run's own name.
  std::string Compiled(const std::string& script, const std::string& number = "") const {
    return TemplateFolder + script.substr(0, script.rfind('.')) + ".setsmith-run" + number + ".iss";
  }
  // The manifest's line naming the script compiled.
  std::string ManifestScriptLine(const std::string& script) const {
    return "Script: " + Compiled(script).substr(TemplateFolder.size());
  }
  // Saving one script into the cache under its staged name, then compiling
  // it beside the template.
  Strings CompileLines(const std::string& script) const {
    return Strings{"Saved file " + Cache + Staged(script)} + NoCacheCompileLines(script);
  }
  // Compiling it beside the template alone (a -n run): saved, compiled and deleted.
  Strings NoCacheCompileLines(const std::string& script) const {
    return {"Saved file " + Compiled(script), "Compilling file " + Compiled(script), "Compilled succesfully!",
            "Deleted file " + Compiled(script)};
  }
  // The lines up to a compile of Script that the compiler refuses with Status:
  // the script stays beside the template.
  Strings RefusedCompileLines(const std::string& script, const std::string& status = "2",
                              bool noCacheWrite = false) const {
    Strings lines;
    if (!noCacheWrite) lines.push_back("Saved file " + Cache + Staged(script));
    return lines + Strings{"Saved file " + Compiled(script), "Compilling file " + Compiled(script),
                           "Error! Inno Setup compiler returned ExitStatus=" + status +
                               " - seems that it was any error! Try to compile " + Compiled(script) +
                               " manually to check for errors in script."};
  }
  // The names in the template's folder of scripts compiled there that stayed.
  Strings CompiledLeftovers() const {
    Strings names;
    for (const std::string& name : test::FolderNames(TemplateFolder))
      if (name.find(".setsmith-run") != std::string::npos) names.push_back(name);
    return names;
  }
  // The stand-in's log of one compile of Script beside the template.
  Strings CompileLog(const std::string& script) const {
    return {"Folder: " + ChompPathDelim(TemplateFolder), "Include: " + ChompPathDelim(TemplateFolder),
            "Script: " + Compiled(script)};
  }
  // The files of the cache put in place at the end of a run that made
  // everything, in the order given.
  Strings CacheSavedLines(const Strings& names) const {
    Strings lines;
    for (const auto& name : names) lines.push_back("Saved file " + Cache + name);
    return lines;
  }
  // The staged cache files that a failed run deletes on its way out, in the
  // order they were staged, and its staged copy of the files (Folder, when
  // given) after them.
  Strings DiscardedLines(const Strings& names, const std::string& folder = "") const {
    Strings lines;
    for (const auto& name : names) lines.push_back("Deleted file " + Cache + Staged(name));
    if (!folder.empty()) lines.push_back("Deleted folder " + Cache + folder + ".new");
    return lines;
  }
  // Those of a run that made only the file list and the full install of the version Fn.
  Strings FullInstallSavedLines(const std::string& fn = "1_0_0_5") const {
    return CacheSavedLines({"proj_" + fn + ".flist", "proj_" + fn + ".iss"});
  }
  // An ANSI text of the tools' own (the message key with byte F1) as the
  // console shows it: under Wine the captured output is in the OEM code page.
  static std::string AsConsoleShows(const std::string& ansiText) {
    return IsPosixBackend() ? ansiText
                            : ConvertEncodingForConsole(ansiText, GetDefaultTextEncoding(), ConsoleEncoding());
  }
  // Those of the second release 1.1.0.7 with its separate and cumulative updates from 1.0.0.5.
  Strings SecondReleaseSavedLines() const {
    return CacheSavedLines({"proj_1_1_0_7.flist", "proj_1_1_0_7.iss", "proj_1_0_0_5_to_1_1_0_7.iss",
                            "proj_1_0_0_5_to_1_1_0_7_CumulateUpdate.iss"});
  }
  // The manifest's line naming the installer that the compiler writes into the output folder.
  std::string InstallerLine(const std::string& baseName) const { return "Installer: " + Output + baseName + ".exe"; }
  std::string Manifest(const std::string& baseName) const {
    return ReadFile(Output + baseName + ".manifest.txt");
  }

  // Cached versions made by hand: each a file list of the distribution's root
  // folder alone and a copy of the template as its full-install script.
  void SeedCache(const Strings& fnVersions) {
    for (const auto& fn : fnVersions) {
      WriteFile(Cache + "proj_" + fn + ".flist", RootOnlyFlist());
      WriteFile(Cache + "proj_" + fn + ".iss", Template());
    }
  }
  static std::string RootOnlyFlist() {
    return FileLines({"[Main]", "FormatName=FileList", "FormatVersion=2", "PathsAreAbsolute=0",
                      "AddSize=1", "AddCRC32=1", "FilesNum=1", "UseGroups=0", "UsedGroups=", "",
                      "[Files]"}) +
           "File: .\\; Type: Dir";
  }

  static void CollectFiles(const std::string& folder, const std::string& prefix,
                           std::map<std::string, std::string>& files) {
    TSearchRec rec;
    if (FindFirst(folder + "*", faAnyFile, rec) != 0) return;
    do {
      if (rec.Name == "." || rec.Name == "..") continue;
      if ((rec.Attr & faDirectory) != 0)
        CollectFiles(folder + rec.Name + "\\", prefix + rec.Name + "\\", files);
      else
        files[prefix + rec.Name] = ReadFile(folder + rec.Name);
    } while (FindNext(rec) == 0);
    FindClose(rec);
  }

  CompilerRegistration Registration;
  // The program that Run starts.
  std::string Program = test::BuiltProgram("setsmith/Setsmith");
  TempFolder Root;
  std::string Inno = Root / "Inno Setup 5\\";
  std::string Iscc = Inno + "ISCC.exe";
  std::string Log = Root / "iscc.log";
  std::string Project = Root / "proj\\";
  std::string SconfPath = Project + "proj.sconf";
  std::string Distro = Project + "distro\\";
  std::string Cache = Project + "kiln\\iss_cache\\";
  std::string Output = Project + "installers\\";
  // The template's folder, where each script is compiled.
  std::string TemplateFolder = Project;
  int32_t CompilerExit = 0;
  std::string CompilerFailMatch;
  // More NAME=VALUE items for the stand-in compiler's runs.
  Strings CompilerEnvironment;
};

}  // namespace kiln::setsmithtest
