// The scan of a distribution folder: the CRC-32 of many small files, the count
// of the tree's entries and the whole listing with sizes and CRC-32 values.
// For small files the cost per file should stay near that of opening and
// reading it, whatever the number of files.
#include <benchmark/benchmark.h>

#include <string>

#include "Environment.h"
#include "ExtraFileUtilsLCL.h"
#include "ExtraFunctionsLcl.h"
#include "FileSystem.h"
#include "FlistFormat.h"

namespace kiln {
namespace {

constexpr int kFilesPerFolder = 100;

// A tree of Count files of Size bytes in folders of kFilesPerFolder files,
// removed at the end.
class TBenchTree {
 public:
  TBenchTree(int count, size_t size) : Path_(GetTempDir() + "kiln-bench-" + CreateGuidString() + "\\") {
    const std::string content(size, 'x');
    for (int i = 0; i < count; ++i) {
      const std::string folder = Path_ + "folder" + std::to_string(i / kFilesPerFolder) + "\\";
      if (i % kFilesPerFolder == 0) ForceDirectories(folder);
      WriteWholeFile(folder + "file" + std::to_string(i) + ".dat", content);
    }
  }
  ~TBenchTree() { DeleteDirectory(Path_, false); }
  const std::string& Path() const { return Path_; }

 private:
  std::string Path_;
};

void BM_FileToCRC32OfSmallFiles(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  TBenchTree tree(count, 1000);
  for (auto _ : state)
    for (int i = 0; i < count; ++i)
      benchmark::DoNotOptimize(FileToCRC32(tree.Path() + "folder" + std::to_string(i / kFilesPerFolder) +
                                               "\\file" + std::to_string(i) + ".dat",
                                           false));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FileToCRC32OfSmallFiles)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_GetFilesNumber(benchmark::State& state) {
  TBenchTree tree(static_cast<int>(state.range(0)), 10);
  for (auto _ : state) benchmark::DoNotOptimize(GetFilesNumber(tree.Path(), true));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_GetFilesNumber)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_AddRealDirectory(benchmark::State& state) {
  TBenchTree tree(static_cast<int>(state.range(0)), 1000);
  for (auto _ : state) {
    TFlistFormat list;
    list.GlobalRoot = tree.Path();
    if (!list.AddRealDirectory(tree.Path(), true)) state.SkipWithError(list.ErrorMessage.c_str());
    benchmark::DoNotOptimize(list.FileList.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AddRealDirectory)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kiln
