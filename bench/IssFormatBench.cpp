// Script entries for large distributions: the [Dirs] and [Files] entries of a
// full install, and the entries of an update where 1% of the files changed,
// 1% were added and 1% removed. Both should grow linearly with the list.
#include <benchmark/benchmark.h>

#include <string>

#include "FlistFormat.h"
#include "IssFormat.h"

namespace kiln {
namespace {

constexpr int kFilesPerFolder = 50;
const std::string kTemplate =
    "[Setup]\r\nAppName=Tool\r\n\r\n[Files]\r\nSource: license.txt; DestDir: {app}\r\n\r\n"
    "[Code]\r\nconst\r\n  AppName = '';\r\n";

RFlistFile MakeElement(std::string path, uint8_t type, uint32_t crc) {
  RFlistFile e;
  e.FilePath = std::move(path);
  e.FileType = type;
  e.FileSize = 100;
  e.CRC32 = crc;
  return e;
}

// Two versions of a distribution of about Count elements in folders of
// kFilesPerFolder files: in the current one every hundredth file changed,
// another hundredth is gone, and as many files were added in a new folder.
void MakeVersions(TFlistFormat& earlier, TFlistFormat& current, int count) {
  for (TFlistFormat* list : {&earlier, &current}) {
    list->GlobalRoot = "C:\\Projects\\Tool\\distro\\";
    list->FileList.assign(1, MakeElement(".\\", FLIST_FILETYPE_DIRECTORY, 0));
  }
  current.FileList.push_back(MakeElement(".\\new", FLIST_FILETYPE_DIRECTORY, 0));
  std::string folder;
  for (int i = 1; i < count; ++i) {
    if (i % (kFilesPerFolder + 1) == 1) {
      folder = ".\\plugins\\module" + std::to_string(i / (kFilesPerFolder + 1));
      earlier.FileList.push_back(MakeElement(folder, FLIST_FILETYPE_DIRECTORY, 0));
      current.FileList.push_back(earlier.FileList.back());
      continue;
    }
    earlier.FileList.push_back(MakeElement(folder + "\\Library" + std::to_string(i) + ".dll",
                                           FLIST_FILETYPE_FILE, static_cast<uint32_t>(i)));
    switch (i % 100) {
      case 7:  // changed
        current.FileList.push_back(earlier.FileList.back());
        current.FileList.back().CRC32 ^= 1;
        break;
      case 57:  // gone, and another one added
        current.FileList.push_back(MakeElement(".\\new\\Added" + std::to_string(i) + ".dll",
                                               FLIST_FILETYPE_FILE, 5));
        break;
      default:
        current.FileList.push_back(earlier.FileList.back());
    }
  }
  earlier.FilesNum = static_cast<int32_t>(earlier.FileList.size());
  current.FilesNum = static_cast<int32_t>(current.FileList.size());
}

void BM_AddFilesFromFlist(benchmark::State& state) {
  TFlistFormat earlier, list;
  MakeVersions(earlier, list, static_cast<int>(state.range(0)));
  TIssFormat doc;
  for (auto _ : state) {
    doc.TextFil1.FileString = kTemplate;
    doc.AddFilesFromFlist(list, ISSF_CURRMAINCOMPONENTNAME);
    benchmark::DoNotOptimize(doc.TextFil1.FileString.data());
  }
  state.counters["script bytes"] = static_cast<double>(doc.TextFil1.FileString.size());
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AddFilesFromFlist)->Arg(50000)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond);

void BM_AddNewFilesFromFlists(benchmark::State& state) {
  TFlistFormat earlier, current;
  MakeVersions(earlier, current, static_cast<int>(state.range(0)));
  TIssFormat doc;
  for (auto _ : state) {
    doc.TextFil1.FileString = kTemplate;
    doc.AddNewFilesFromFlists(earlier, current, "UpdFrom_1_0_0_0_Main");
    benchmark::DoNotOptimize(doc.TextFil1.FileString.data());
  }
  state.counters["script bytes"] = static_cast<double>(doc.TextFil1.FileString.size());
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AddNewFilesFromFlists)->Arg(50000)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond);

// A script that already holds a full install's entries gets an update's.
void BM_AddNewFilesFromFlistsAfterFullInstall(benchmark::State& state) {
  TFlistFormat earlier, current;
  MakeVersions(earlier, current, static_cast<int>(state.range(0)));
  TIssFormat full;
  full.TextFil1.FileString = kTemplate;
  full.AddFilesFromFlist(current, ISSF_CURRMAINCOMPONENTNAME);
  TIssFormat doc;
  for (auto _ : state) {
    doc.TextFil1.FileString = full.TextFil1.FileString;
    doc.AddNewFilesFromFlists(earlier, current, "UpdFrom_1_0_0_0_Main");
    benchmark::DoNotOptimize(doc.TextFil1.FileString.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AddNewFilesFromFlistsAfterFullInstall)->Arg(50000)->Arg(200000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kiln
