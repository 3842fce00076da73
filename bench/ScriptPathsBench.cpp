// A full install's script steps on a template whose entries and section
// headers stand in twenty independent #ifdef names (a million paths): the
// [Setup] directives, the main component and a distribution's [Dirs] and
// [Files] entries. Every step reads the script as its tree of conditionals
// once, so the time should grow linearly with the template's conditionals
// and with the distribution, never with the number of paths.
#include <benchmark/benchmark.h>

#include <string>

#include "FlistFormat.h"
#include "IssFormat.h"
#include "IssSetupSection.h"

namespace kiln {
namespace {

// Groups of twenty names, each around entries and, every fifth, a header.
std::string ConditionalTemplate(int conditionals) {
  std::string text = "[Setup]\r\nAppName=Tool\r\nOutputDir=Output\r\n\r\n[Files]\r\nSource: license.txt; DestDir: {app}\r\n";
  for (int i = 0; i < conditionals; ++i) {
    const std::string name = "Edition" + std::to_string(i % 20);
    text += "#ifdef " + name + "\r\n";
    if (i % 5 == 4) text += "[Files]\r\n";
    text += "Source: " + name + "\\extra" + std::to_string(i) + ".dat; DestDir: {app}\\" + name + "\r\n";
    text += "#else\r\nSource: common" + std::to_string(i) + ".dat; DestDir: {app}\r\n#endif\r\n";
  }
  return text + "\r\n[Code]\r\nconst\r\n  AppName = '';\r\n";
}

// Count elements in folders of fifty files.
void MakeDistribution(TFlistFormat& list, int count) {
  list.GlobalRoot = "C:\\Projects\\Tool\\distro\\";
  list.FileList.clear();
  std::string folder = ".\\";
  for (int i = 0; i < count; ++i) {
    RFlistFile element;
    element.FileSize = 100;
    if (i % 51 == 0) {
      folder = ".\\plugins\\module" + std::to_string(i / 51);
      element.FilePath = folder;
      element.FileType = FLIST_FILETYPE_DIRECTORY;
    } else {
      element.FilePath = folder + "\\Library" + std::to_string(i) + ".dll";
      element.FileType = FLIST_FILETYPE_FILE;
      element.CRC32 = static_cast<uint32_t>(i);
    }
    list.FileList.push_back(std::move(element));
  }
  list.FilesNum = static_cast<int32_t>(list.FileList.size());
}

void BM_FullInstallOnConditionalTemplate(benchmark::State& state) {
  TFlistFormat list;
  MakeDistribution(list, static_cast<int>(state.range(0)));
  const std::string text = ConditionalTemplate(static_cast<int>(state.range(1)));
  TIssFormat doc;
  for (auto _ : state) {
    doc.TextFil1.FileString = text;
    for (const char* name : {"OutputDir", "SourceDir", "VersionInfoVersion", "VersionInfoTextVersion",
                             "VersionInfoDescription", "AppVerName", "OutputBaseFilename"})
      WriteSetupDirective(doc, name, "1.2.3.4");
    doc.WriteComponent(ISSF_CURRMAINCOMPONENTNAME, "Name: CurrVersion_Main; Description: Main; Flags: fixed");
    doc.AddFilesFromFlist(list, ISSF_CURRMAINCOMPONENTNAME);
    benchmark::DoNotOptimize(doc.TextFil1.FileString.data());
  }
  state.counters["script bytes"] = static_cast<double>(doc.TextFil1.FileString.size());
  state.SetItemsProcessed(state.iterations() * (state.range(0) + state.range(1)));
}
BENCHMARK(BM_FullInstallOnConditionalTemplate)
    ->Args({50000, 20})
    ->Args({100000, 20})
    ->Args({200000, 20})
    ->Args({100000, 200})
    ->Args({100000, 2000})
    ->Args({100000, 20000})
    ->Args({100000, 40000})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kiln
