// Windows' listing delivers every detail of an entry at once, so a search for
// names and kinds is the full one.
#include "FileSystem.h"

namespace kiln {

int FindFirstKinds(const std::string& pathAndMask, int32_t attr, TSearchRec& rec) {
  return FindFirst(pathAndMask, attr, rec);
}

}  // namespace kiln
