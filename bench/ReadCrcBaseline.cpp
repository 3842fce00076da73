// The work that listing a distribution cannot avoid: walk the tree once and
// read every file once, in chunks of the size the suite reads, for its CRC-32.
// bench/run.sh measures the tools against this program.
//
// Usage: bench_ReadCrcBaseline <folder>
// Prints the number of files, their bytes and the XOR of their CRC-32 values.
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

namespace kiln {
namespace {

constexpr size_t kChunk = 500000;  // the suite's read size for CRC-32 values

struct TTotals {
  uint64_t Files = 0;
  uint64_t Bytes = 0;
  uint32_t CrcXor = 0;
};

bool AddFile(const std::filesystem::path& path, unsigned char* buffer, TTotals& totals) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  std::setvbuf(file, nullptr, _IONBF, 0);  // each read goes straight into our buffer
  uLong crc = crc32(0L, Z_NULL, 0);
  size_t got;
  while ((got = std::fread(buffer, 1, kChunk, file)) > 0) {
    crc = crc32(crc, buffer, static_cast<uInt>(got));
    totals.Bytes += got;
  }
  std::fclose(file);
  ++totals.Files;
  totals.CrcXor ^= static_cast<uint32_t>(crc);
  return true;
}

int Run(const char* folder) {
  const auto buffer = std::make_unique<unsigned char[]>(kChunk);
  TTotals totals;
  std::error_code error;
  std::filesystem::recursive_directory_iterator it(folder, error), end;
  if (error) {
    std::fprintf(stderr, "cannot list %s: %s\n", folder, error.message().c_str());
    return 1;
  }
  for (; it != end; it.increment(error)) {
    if (error) break;
    if (!it->is_regular_file(error)) continue;
    if (!AddFile(it->path(), buffer.get(), totals)) {
      std::fprintf(stderr, "cannot read %s\n", it->path().c_str());
      return 1;
    }
  }
  if (error) {
    std::fprintf(stderr, "cannot list %s: %s\n", folder, error.message().c_str());
    return 1;
  }
  std::printf("%llu files, %llu bytes, CRC-32 xor %08X\n", static_cast<unsigned long long>(totals.Files),
              static_cast<unsigned long long>(totals.Bytes), totals.CrcXor);
  return 0;
}

}  // namespace
}  // namespace kiln

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  return kiln::Run(argv[1]);
}
