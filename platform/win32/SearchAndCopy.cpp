// Windows' listing delivers every detail of an entry at once, so a search for
// names and kinds is the full one; a copy into a new file is CopyFile's, once
// nothing of that name is there.
#include "FileSystem.h"

namespace kiln {

int FindFirstKinds(const std::string& pathAndMask, int32_t attr, TSearchRec& rec) {
  return FindFirst(pathAndMask, attr, rec);
}

bool CopyFileToNew(const std::string& source, const std::string& dest, bool& exists) {
  exists = FileGetAttr(dest) != -1;
  return !exists && CopyFile(source, dest);
}

}  // namespace kiln
