// The whole Setsmith run on two releases of a distribution, with a plain
// template and a compiler that exits at once: the first release's full
// install, then the next release's full install and its update from the
// first, from an empty versions cache each time. Beside the runs' times: the
// runs' [Setup] and [Code] writes, each of which reads the script whole as
// its tree of conditionals, made again in the states the runs make them in,
// one such reading of the largest script, and the reading its document keeps
// asked for again in the same state. The runs should grow linearly with the
// distribution, and the reading stay a few percent of them.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "Environment.h"
#include "ExtraFileUtilsLCL.h"
#include "FileSystem.h"
#include "IssFormat.h"
#include "IssScriptPaths.h"
#include "IssSetupSection.h"
#include "PlatformErrors.h"
#include "Registry.h"
#include "SconfFormat.h"
#include "SetsmithLogic.h"

namespace kiln {
namespace {

constexpr int kFilesPerFolder = 50;

std::string CrLfLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// A project "bench" in Root with two releases of a distribution of Count
// files in folders of kFilesPerFolder; in the second one every hundredth file
// changed, another hundredth is gone and as many were added in a new folder.
// The compiler's uninstall entry names a folder whose ISCC.exe exits at once.
// Everything is removed at the end.
class TBenchProject {
 public:
  explicit TBenchProject(int count)
      : Root_(GetTempDir() + "kiln-bench-" + CreateGuidString() + "\\"),
        SavedRegistry_(GetEnvironmentVariable("KILNWORKS_REGISTRY")) {
    ForceDirectories(Root_ + "registry\\");
    SetEnvironmentVariable("KILNWORKS_REGISTRY", Root_ + "registry\\");
    const std::string inno = Root_ + "inno\\";
    ForceDirectories(inno);
    Ready_ = CopyFile(FromNativePath(KILN_NULL_COMPILER), inno + STSM_COMPILEREXECUTABLENAME);
    TRegistry registry(TRegRoot::LocalMachine, true);
    Ready_ = Ready_ && registry.OpenKey(STSM_COMPILERREGISTRYKEY, true) &&
             registry.WriteString(STSM_COMPILERLOCATIONVALUE, ChompPathDelim(inno));
    registry.CloseKey();

    for (int i = 0; i < count; ++i) {
      const std::string folder = "plugins\\module" + std::to_string(i / kFilesPerFolder) + "\\";
      if (i % kFilesPerFolder == 0) {
        ForceDirectories(Root_ + "v1\\" + folder);
        ForceDirectories(Root_ + "v2\\" + folder);
      }
      const std::string name = folder + "Library" + std::to_string(i) + ".dll";
      const std::string content = "MZ library " + std::to_string(i) + std::string(200, 'x');
      Ready_ = Ready_ && WriteWholeFile(Root_ + "v1\\" + name, content);
      if (i % 100 == 7)
        Ready_ = Ready_ && WriteWholeFile(Root_ + "v2\\" + name, content + " changed");
      else if (i % 100 == 57)
        Ready_ = Ready_ && ForceDirectories(Root_ + "v2\\new\\") &&
                 WriteWholeFile(Root_ + "v2\\new\\Added" + std::to_string(i) + ".dll", content);
      else
        Ready_ = Ready_ && WriteWholeFile(Root_ + "v2\\" + name, content);
    }

    const std::string project = Root_ + "proj\\";
    ForceDirectories(project);
    Ready_ = Ready_ &&
             WriteWholeFile(project + "bench.sconf",
                            CrLfLines({"[Main]", "FormatName=Sconf", "FormatVersion=2",
                                       "ProjectType=verinfotxtonly", "ProjectVer=Project", "UseSvn=0",
                                       "ProjectRootDir=.\\", "", "[Setsmith]", "FilesDir=" + Root_ + "v1",
                                       "DefaultIssName=default.iss", "OutputDir=.\\installers\\",
                                       "VersionsCacheDir=.\\cache\\", "SaveToCache=0", "CreateFull=1",
                                       "CreateFull_AllowUpdate=1", "CreateFull_UpdVers=0",
                                       "CreateSeparateUpds=0", "CreateSeparateUpds_UpdVers=1",
                                       "CreateCumulateUpdate=0", "CreateCumulateUpdate_UpdVers=0",
                                       "LangPackages=All", "", "[Locales]"})) &&
             WriteWholeFile(
                 project + "default.iss",
                 CrLfLines({"; Benchmark template", "[Setup]", "AppName=Bench", "AppVerName=Bench",
                            "OutputDir=Output", "SourceDir=.", "OutputBaseFilename=setup",
                            "VersionInfoVersion=0.0.0.0", "VersionInfoTextVersion=0", "VersionInfoDescription=0",
                            "", "[Types]", "Name: StandardInstall; Description: Standard", "", "[Icons]",
                            "Name: {group}\\Bench; Filename: {app}\\bench.exe; Components: CurrVersion_Main", "",
                            "[Registry]",
                            "Root: HKCU; Subkey: Software\\Bench; ValueType: string; ValueName: Path; "
                            "ValueData: {app}; Components: CurrVersion_Main",
                            "", "[Code]", "const", "  AppName = '';", "  AppVer = '';", "  NoFullInstall = false;",
                            "  NoUpdate = true;", "  UpdateFrom = '';", "", "var", "  CurrentVer: String;", "",
                            "function CheckDoNewInstall(): Boolean;", "begin", "  Result := not NoFullInstall;",
                            "end;"}));
  }
  ~TBenchProject() {
    SetEnvironmentVariable("KILNWORKS_REGISTRY", SavedRegistry_);
    DeleteDirectory(Root_, false);
  }
  TBenchProject(const TBenchProject&) = delete;
  TBenchProject& operator=(const TBenchProject&) = delete;

  bool Ready() const { return Ready_; }
  std::string Project() const { return Root_ + "proj\\"; }
  std::string Cache() const { return Root_ + "proj\\cache\\"; }

  // An empty versions cache and no installers.
  void Clear() const {
    DeleteDirectory(Root_ + "proj\\cache\\", false);
    DeleteDirectory(Root_ + "proj\\installers\\", false);
  }

  // The run of release 1.0.0.<Build> on the distribution Tree ("v1", "v2");
  // the error it posted last when it fails.
  bool Release(int build, const std::string& tree, bool updates, std::string& failure) const {
    const std::string project = Root_ + "proj\\";
    if (!WriteWholeFile(project + "bench.vit", CrLfLines({"VerInfoTxt", "v 1", "1", "0", "0",
                                                           std::to_string(build), ""}))) {
      failure = "cannot write the version file";
      return false;
    }
    TSetsmithLogic logic;
    logic.PostExternalMessage = [&](const std::string& line) { failure = line; };
    logic.SconfFilePath = project + "bench.sconf";
    if (!logic.ProjectSconf->Load(logic.SconfFilePath)) {
      failure = logic.ProjectSconf->ErrorMessage;
      return false;
    }
    logic.ProjectSconf->SetsmithSection.FilesDir = Root_ + tree;
    logic.ProjectSconf->SetsmithSection.CreateSeparateUpds = updates;
    return logic.ProcessSconf();
  }

 private:
  std::string Root_;
  std::string SavedRegistry_;
  bool Ready_ = false;
};

constexpr const char* kUpdateRoutine =
    "Function CheckUpdate_1_0_0_0() : boolean;\r\nbegin\r\n  if (CurrentVer = '1.0.0.0') then Result := true;\r\nend;";

// The template and the scripts the runs wrote, as texts.
struct RScripts {
  std::string Template;
  std::string FirstFull;
  std::string NextFull;
  std::string Update;
};

bool LoadScripts(const std::string& project, const std::string& cache, RScripts& scripts) {
  try {
    scripts = {ReadWholeFile(project + "default.iss"), ReadWholeFile(cache + "bench_1_0_0_0.iss"),
               ReadWholeFile(cache + "bench_1_0_0_1.iss"), ReadWholeFile(cache + "bench_1_0_0_0_to_1_0_0_1.iss")};
  } catch (const EPlatformError&) {
    return false;
  }
  return true;
}

// The [Setup] and [Code] writes of the two runs, each of which reads the
// whole script as its tree of conditionals, made again on the scripts in
// the states the runs make them in: every script's first writes on the
// template, and the later ones on the scripts as written, which by then
// hold the distribution's entries. What they write stands there already, so
// the texts hardly change. False when one cannot be made.
bool ScriptWrites(const RScripts& scripts) {
  bool written = true;
  // The full installs and the update script start as the template.
  for (int script = 0; script < 3; ++script) {
    TIssFormat text;
    text.TextFil1.FileString = scripts.Template;
    for (const char* name : {"OutputDir", "SourceDir", "VersionInfoVersion", "VersionInfoTextVersion",
                             "VersionInfoDescription", "AppVerName", "OutputBaseFilename"})
      WriteSetupDirective(text, name, "bench 1.0.0.1");
    for (const char* name : {"AppName", "AppVer", "NoFullInstall", "NoUpdate", "UpdateFrom"})
      written = text.WriteCodeConstValue(name, "''") && written;
    // The update script takes its routine before its entries.
    if (script == 2) written = text.WriteCodeFunction("CheckUpdate_1_0_0_0", kUpdateRoutine) && written;
  }
  // After the entries: the full install's update routine, the versions
  // updated (none in the first release), the update script's name.
  TIssFormat first;
  first.TextFil1.FileString = scripts.FirstFull;
  written = first.WriteCodeConstValue("UpdateFrom", "''") && written;
  TIssFormat full;
  full.TextFil1.FileString = scripts.NextFull;
  written = full.WriteCodeFunction("CheckUpdate_1_0_0_0", kUpdateRoutine) && written;
  written = full.WriteCodeConstValue("UpdateFrom", "'1.0.0.0'") && written;
  TIssFormat update;
  update.TextFil1.FileString = scripts.Update;
  written = update.WriteCodeConstValue("UpdateFrom", "'1.0.0.0'") && written;
  WriteSetupDirective(update, "OutputBaseFilename", "bench_1_0_0_0_to_1_0_0_1");
  benchmark::DoNotOptimize(update.TextFil1.FileString.data());
  return written;
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_SetsmithTwoReleases(benchmark::State& state) {
  const TBenchProject project(static_cast<int>(state.range(0)));
  if (!project.Ready()) {
    state.SkipWithError("cannot lay out the project");
    return;
  }
  double first = 0;
  double next = 0;
  for (auto _ : state) {
    state.PauseTiming();
    project.Clear();
    state.ResumeTiming();
    std::string failure;
    auto start = std::chrono::steady_clock::now();
    if (!project.Release(0, "v1", false, failure)) {
      state.SkipWithError(("the first release failed: " + failure).c_str());
      return;
    }
    first += SecondsSince(start);
    start = std::chrono::steady_clock::now();
    if (!project.Release(1, "v2", true, failure)) {
      state.SkipWithError(("the next release failed: " + failure).c_str());
      return;
    }
    next += SecondsSince(start);
  }
  const double runs = static_cast<double>(state.iterations());
  // The reading, timed on what the last runs wrote.
  RScripts scripts;
  if (!LoadScripts(project.Project(), project.Cache(), scripts)) {
    state.SkipWithError("the runs' scripts cannot be read");
    return;
  }
  constexpr int kReadingRounds = 3;
  double writes = 0;
  double tree = 0;
  double kept = 0;
  TIssFormat document;
  document.TextFil1.FileString = scripts.NextFull;
  benchmark::DoNotOptimize(ScriptPathsOf(document).get());
  for (int round = 0; round < kReadingRounds; ++round) {
    auto start = std::chrono::steady_clock::now();
    if (!ScriptWrites(scripts)) {
      state.SkipWithError("the script writes failed");
      return;
    }
    writes += SecondsSince(start);
    start = std::chrono::steady_clock::now();
    const TIssScriptPaths paths(scripts.NextFull);
    benchmark::DoNotOptimize(paths.Lines().data());
    tree += SecondsSince(start);
    start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(ScriptPathsOf(document).get());
    kept += SecondsSince(start);
  }
  writes /= kReadingRounds;
  tree /= kReadingRounds;
  kept /= kReadingRounds;
  const double both = (first + next) / runs;
  state.counters["first release ms"] = first / runs * 1000;
  state.counters["next release ms"] = next / runs * 1000;
  // The runs' [Setup] and [Code] writes, and their share of the two runs.
  state.counters["script writes ms"] = writes * 1000;
  state.counters["writes share %"] = writes / both * 100;
  // One reading of the next release's full install as a tree, and its share:
  // what each step that reads the script as a tree pays once the
  // distribution's entries are in.
  state.counters["one tree read ms"] = tree * 1000;
  state.counters["one read share %"] = tree / both * 100;
  // The reading a document keeps, asked for again with its text unchanged:
  // what every step that reads the script in the same state pays after the
  // first.
  state.counters["kept read ms"] = kept * 1000;
  state.SetItemsProcessed(state.iterations() * state.range(0) * 2);
}
BENCHMARK(BM_SetsmithTwoReleases)
    ->Arg(20000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Iterations(3);

}  // namespace
}  // namespace kiln
