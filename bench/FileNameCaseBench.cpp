// Names compared ignoring case, as a search matches every listed entry against
// its mask: in a single-byte code page (1252) and a double-byte one (932),
// whose characters of two bytes are folded as whole characters. Each name
// should cost a small constant, whatever the code page.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "Environment.h"
#include "FileSystem.h"

namespace kiln {
namespace {

// Count names of a distribution; under 932 with katakana, full-width and
// Cyrillic letters among the ASCII ones.
std::vector<std::string> Names(int count, bool doubleByte) {
  const std::vector<std::string> letters =
      doubleByte ? std::vector<std::string>{"\x83\x41", "\x82\x81", "\x84\x70", "\x95\x5C", "b"}
                 : std::vector<std::string>{"caf\xE9", "\xC9t\xE9", "Lib", "x"};
  std::vector<std::string> names;
  names.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    std::string name = "Module" + std::to_string(i);
    for (int k = 0; k < 4; ++k) name += letters[static_cast<size_t>(i + k) % letters.size()];
    names.push_back(name + ".dll");
  }
  return names;
}

// The code page for the benchmark's run (POSIX: KILNWORKS_ANSI_CODEPAGE).
void UseCodePage(const char* number) {
  if (IsPosixBackend()) SetEnvironmentVariable("KILNWORKS_ANSI_CODEPAGE", number);
}

void MatchEveryName(benchmark::State& state, bool doubleByte) {
  UseCodePage(doubleByte ? "932" : "1252");
  const std::vector<std::string> names = Names(static_cast<int>(state.range(0)), doubleByte);
  for (auto _ : state)
    for (const std::string& name : names) benchmark::DoNotOptimize(MatchesFileMask(name, "module*.DLL"));
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(names.size()));
}

void BM_MatchesFileMaskSingleByte(benchmark::State& state) { MatchEveryName(state, false); }
BENCHMARK(BM_MatchesFileMaskSingleByte)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_MatchesFileMaskDoubleByte(benchmark::State& state) { MatchEveryName(state, true); }
BENCHMARK(BM_MatchesFileMaskDoubleByte)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kiln
