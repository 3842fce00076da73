// Path helpers on the paths of a large distribution: the script of a full
// install resolves and relativises every listed path once, and the file-list
// comparison asks for every element whether it lies in the compared folder.
// Each should cost a small constant per path, whatever the list's length.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "ExtraFileUtilsLCL.h"

namespace kiln {
namespace {

const std::string kRoot = "C:\\Projects\\Tool\\distro\\";

// Count relative paths of a distribution, two to five folders deep.
std::vector<std::string> LocalPaths(int count) {
  std::vector<std::string> paths;
  paths.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    std::string path = ".\\plugins\\module" + std::to_string(i / 50);
    for (int depth = 0; depth < i % 4; ++depth) path += "\\sub" + std::to_string(depth);
    paths.push_back(path + "\\Library" + std::to_string(i) + ".dll");
  }
  return paths;
}

std::vector<std::string> GlobalPaths(int count) {
  std::vector<std::string> paths = LocalPaths(count);
  for (std::string& path : paths) path = ResolveLocalPath(path, kRoot);
  return paths;
}

// Operation applied to every path once per iteration.
template <class TOperation>
void OverPaths(benchmark::State& state, const std::vector<std::string>& paths, TOperation operation) {
  for (auto _ : state)
    for (const std::string& path : paths) benchmark::DoNotOptimize(operation(path));
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(paths.size()));
}

void BM_ResolveLocalPath(benchmark::State& state) {
  OverPaths(state, LocalPaths(static_cast<int>(state.range(0))),
            [](const std::string& path) { return ResolveLocalPath(path, kRoot); });
}
BENCHMARK(BM_ResolveLocalPath)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Relative paths with ".." steps take the slower road of the component walk.
void BM_ResolveLocalPathWithSteps(benchmark::State& state) {
  std::vector<std::string> paths = LocalPaths(static_cast<int>(state.range(0)));
  for (std::string& path : paths) path = ".\\x\\..\\" + path.substr(2) + "\\..\\.\\file.txt";
  OverPaths(state, paths, [](const std::string& path) { return ResolveLocalPath(path, kRoot); });
}
BENCHMARK(BM_ResolveLocalPathWithSteps)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Paths below the root: the prefix road.
void BM_GetLocalPathBelowRoot(benchmark::State& state) {
  OverPaths(state, GlobalPaths(static_cast<int>(state.range(0))),
            [](const std::string& path) { return GetLocalPath(kRoot, path); });
}
BENCHMARK(BM_GetLocalPathBelowRoot)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Paths beside the root: the component walk and its "..\" steps.
void BM_GetLocalPathBesideRoot(benchmark::State& state) {
  const std::string sibling = "C:\\Projects\\Tool\\build\\output\\";
  OverPaths(state, GlobalPaths(static_cast<int>(state.range(0))),
            [&](const std::string& path) { return GetLocalPath(sibling, path); });
}
BENCHMARK(BM_GetLocalPathBesideRoot)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The comparison's test of every element against the folder ".\".
void BM_IsDirsChild(benchmark::State& state) {
  OverPaths(state, LocalPaths(static_cast<int>(state.range(0))),
            [](const std::string& path) { return IsDirsChild(".\\", path); });
}
BENCHMARK(BM_IsDirsChild)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The small helpers every path goes through.
void BM_SlashesAndFileNames(benchmark::State& state) {
  OverPaths(state, GlobalPaths(static_cast<int>(state.range(0))), [](const std::string& path) {
    return DelLastSlash(AddLastSlash(path)).size() + GetFileNameWithoutExtension(path).size();
  });
}
BENCHMARK(BM_SlashesAndFileNames)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kiln
