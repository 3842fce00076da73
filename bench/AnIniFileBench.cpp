// Entry-line value lists of a large section: reading a section of N entries
// into a list and writing it back must grow linearly with N.
//
// Each iteration allocates and frees tens of megabytes. Where first touches of
// fresh memory are costly (virtual machines), the figures swing with how much
// of it the C library hands back to the system between iterations; with glibc,
// MALLOC_TRIM_THRESHOLD_=4000000000 MALLOC_MMAP_THRESHOLD_=4000000000 in the
// environment keeps it and shows the code's own cost.
#include <benchmark/benchmark.h>

#include <string>

#include "LCLAnIniFile.h"

namespace {

// A script text whose Files section holds N entry lines of about 80 bytes,
// between two other sections.
std::string ScriptText(int64_t entries) {
  std::string text = "[Setup]\r\nAppName=Bench\r\n\r\n[Files]\r\n";
  text.reserve(static_cast<size_t>(entries) * 82 + 64);
  for (int64_t i = 0; i < entries; ++i) {
    const std::string n = std::to_string(100000 + i);
    text += "Source: \"distro\\dir" + n.substr(0, 3) + "\\file" + n +
            ".dat\"; DestDir: \"{app}\\d\"; Flags: ignoreversion\r\n";
  }
  text += "\r\n[Code]\r\nbegin end.\r\n";
  return text;
}

// Read the section into a list and write it back as the section's body.
void BM_ReadWriteIniValueList(benchmark::State& state) {
  const std::string text = ScriptText(state.range(0));
  for (auto _ : state) {
    kiln::TAnIniFile ini;
    ini.TextFil1.FileString = text;
    kiln::AIniValueList list;
    ini.ReadIniValueList("Files", list);
    ini.WriteIniValueList("Files", list);
    benchmark::DoNotOptimize(ini.TextFil1.FileString.data());
  }
  state.SetComplexityN(state.range(0));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ReadWriteIniValueList)
    ->Arg(100000)
    ->Arg(200000)
    ->Arg(400000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// The text conversions alone.
void BM_StrToIniValueListAndBack(benchmark::State& state) {
  kiln::TAnIniFile source;
  source.TextFil1.FileString = ScriptText(state.range(0));
  const std::string body = source.ReadRawSection("Files");
  for (auto _ : state) {
    kiln::AIniValueList list;
    kiln::TAnIniFile::StrToIniValueList(body, list);
    std::string back = kiln::TAnIniFile::IniValueListToStr(list);
    benchmark::DoNotOptimize(back.data());
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_StrToIniValueListAndBack)
    ->Arg(100000)
    ->Arg(200000)
    ->Arg(400000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// Key lookups and writes in the last section of a large document.
void BM_WriteStringAfterALargeSection(benchmark::State& state) {
  const std::string text = ScriptText(state.range(0));
  for (auto _ : state) {
    kiln::TAnIniFile ini;
    ini.TextFil1.FileString = text;
    ini.WriteString("Code", "x", "1");
    benchmark::DoNotOptimize(ini.ReadString("Code", "x"));
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_WriteStringAfterALargeSection)
    ->Arg(100000)
    ->Arg(200000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace
