// The copy that Setsmith's SaveToCache makes of a distribution, on its own:
// CopyDirectory of a folder into a new one, as the versions cache gets it.
// bench/run.sh measures it against cp -r of the same tree.
//
// Usage: bench_CopyTree <source folder> <target folder>   (native paths)
#include <cstdio>

#include "ExtraFileUtilsLCL.h"
#include "FileSystem.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <source folder> <target folder>\n", argv[0]);
    return 2;
  }
  const std::string source = kiln::FromNativePath(argv[1]);
  const std::string target = kiln::FromNativePath(argv[2]);
  if (!kiln::CopyDirectory(source, target, true, true)) {
    std::fprintf(stderr, "cannot copy %s to %s\n", argv[1], argv[2]);
    return 1;
  }
  return 0;
}
