// Files that open but cannot be read: the failure reaches the caller instead
// of passing for the end of the file.
#include <gtest/gtest.h>

#include <string>

#include "Environment.h"
#include "ExtraFunctionsLcl.h"
#include "FileSystem.h"
#include "PlatformErrors.h"

namespace kiln {
namespace {

// A file whose first read fails after it was opened: the memory of the
// process seen through /proc, read at address 0.
std::string FileThatFailsItsReads() {
  if (!IsPosixBackend()) return {};
  const std::string path = FromNativePath("/proc/self/mem");
  return FileExists(path) ? path : std::string();
}

TEST(FaultReadTest, CrcOfAFileWhoseReadFailsRaises) {
  const std::string path = FileThatFailsItsReads();
  if (path.empty()) GTEST_SKIP() << "no file here opens and then fails its reads";
  EXPECT_THROW(FileToCRC32(path, false), EReadError);
  TFileReader reader(path, false);
  EXPECT_THROW(ReaderToCRC32(reader, path, false), EReadError);
}

}  // namespace
}  // namespace kiln
