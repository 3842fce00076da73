// File lists of large distributions: comparing an earlier list with a current
// one where 1% of the files changed, 1% were added and 1% removed, and loading
// and saving a list file.
#include <benchmark/benchmark.h>

#include <string>

#include "Environment.h"
#include "FileSystem.h"
#include "FlistFormat.h"

namespace kiln {
namespace {

// Each folder takes one directory element followed by kFilesPerFolder file elements, so the
// elements come in groups of 51.
constexpr int kFilesPerFolder = 50;

RFlistFile MakeElement(std::string path, uint8_t type, int64_t size, uint32_t crc) {
  RFlistFile e;
  e.FilePath = std::move(path);
  e.FileType = type;
  e.FileSize = size;
  e.CRC32 = crc;
  return e;
}

// A distribution of Count elements: folders of kFilesPerFolder files each.
void MakeDistribution(TFlistFormat& list, int count) {
  // The root element ".\" comes first, so a count of 0 or 1 still yields that one element.
  list.FileList.clear();
  list.FileList.reserve(static_cast<size_t>(count));
  list.FileList.push_back(MakeElement(".\\", FLIST_FILETYPE_DIRECTORY, 0, 0));
  std::string folder;
  // The loop stops on the list's size rather than on i, so the list ends with exactly count
  // elements. For example, i = 1 and i = 52 (52 % 51 == 1) open module0 and module1, and i = 2..51
  // are module0's files.
  for (int i = 1; static_cast<int>(list.FileList.size()) < count; ++i) {
    if (i % (kFilesPerFolder + 1) == 1) {
      folder = ".\\plugins\\module" + std::to_string(i / (kFilesPerFolder + 1));
      list.FileList.push_back(MakeElement(folder, FLIST_FILETYPE_DIRECTORY, 0, 0));
    } else {
      // The product wraps in uint32_t, so every file gets a CRC value that differs from its
      // neighbours'.
      list.FileList.push_back(MakeElement(folder + "\\Library" + std::to_string(i) + ".dll",
                                          FLIST_FILETYPE_FILE, 1000 + i, static_cast<uint32_t>(i) * 2654435761u));
    }
  }
  // MakeNextVersion walks the earlier list up to FilesNum, so FilesNum must match the vector's
  // size.
  list.FilesNum = static_cast<int32_t>(list.FileList.size());
}

// The current version: every hundredth file changed, another hundredth removed,
// and as many files added at the end.
void MakeNextVersion(const TFlistFormat& earlier, TFlistFormat& current) {
  current.FileList.clear();
  int added = 0;
  for (int32_t i = 0; i < earlier.FilesNum; ++i) {
    RFlistFile e = earlier.FileList[static_cast<size_t>(i)];
    // Flipping the low CRC bit keeps the path and size but makes the file count as changed.
    // Directory elements at these indices stay unchanged, so slightly fewer than 1% of elements
    // change.
    if (e.FileType == FLIST_FILETYPE_FILE && i % 100 == 7) e.CRC32 ^= 1;
    // The skipped file is counted, so the same number of new files is appended below.
    if (e.FileType == FLIST_FILETYPE_FILE && i % 100 == 57) {
      ++added;
      continue;
    }
    current.FileList.push_back(std::move(e));
  }
  for (int i = 0; i < added; ++i)
    current.FileList.push_back(MakeElement(".\\new\\Added" + std::to_string(i) + ".dll",
                                           FLIST_FILETYPE_FILE, 5, 5));
  current.FilesNum = static_cast<int32_t>(current.FileList.size());
}

void BM_CompareWithFlist(benchmark::State& state) {
  TFlistFormat earlier, current;
  MakeDistribution(earlier, static_cast<int>(state.range(0)));
  MakeNextVersion(earlier, current);
  // The same result vector is reused by every iteration, and the counter after the loop reads
  // whatever the last comparison left in it.
  AComparedList compared;
  for (auto _ : state) {
    // Comparing at ".\" puts every element of both lists inside the compared folder.
    earlier.CompareWithFlist(current, ".\\", compared);
    benchmark::DoNotOptimize(compared.data());
  }
  state.counters["differences"] = static_cast<double>(compared.size());
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CompareWithFlist)->Arg(100000)->Arg(200000)->Arg(400000)->Unit(benchmark::kMillisecond);

// A folder for the list files, removed at the end.
class TBenchFolder {
 public:
  TBenchFolder() : Path_(GetTempDir() + "kiln-bench-" + CreateGuidString() + "\\") { ForceDirectories(Path_); }
  ~TBenchFolder() { DeleteDirectory(Path_, false); }
  const std::string& Path() const { return Path_; }

 private:
  std::string Path_;
};

void BM_SaveFlist(benchmark::State& state) {
  TBenchFolder folder;
  TFlistFormat list;
  MakeDistribution(list, static_cast<int>(state.range(0)));
  for (auto _ : state)
    if (!list.Save(folder.Path() + "dist.flist")) state.SkipWithError("cannot save");
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SaveFlist)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond);

void BM_LoadFlist(benchmark::State& state) {
  TBenchFolder folder;
  {
    TFlistFormat list;
    MakeDistribution(list, static_cast<int>(state.range(0)));
    // The result of Save is not checked here. If the file is missing, the first Load inside the
    // loop fails and skips the benchmark with its error message.
    list.Save(folder.Path() + "dist.flist");
  }
  TFlistFormat loaded;
  for (auto _ : state)
    if (!loaded.Load(folder.Path() + "dist.flist")) state.SkipWithError(loaded.ErrorMessage.c_str());
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LoadFlist)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kiln
