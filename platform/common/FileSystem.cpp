#include "FileSystem.h"

#include "RtlStrings.h"

namespace kiln {

bool SearchAttrAccepts(int32_t entryAttr, int32_t searchAttr) {
  // Hidden, system, volume-label and directory entries must be asked for; the
  // other bits never keep an entry out.
  constexpr int32_t kMustBeAskedFor = faHidden | faSysFile | faVolumeId | faDirectory;
  return (entryAttr & ~searchAttr & kMustBeAskedFor) == 0;
}

bool NtfsOrderLess(std::string_view a, std::string_view b) {
  std::string ua = UpperCase(a), ub = UpperCase(b);
  if (ua != ub) return ua < ub;  // std::string compares bytes as unsigned char
  return a < b;
}

bool SameFileNameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && FoldFileNameCase(a) == FoldFileNameCase(b);
}

bool MatchesFileMask(std::string_view name, std::string_view mask) {
  if (mask == "*" || mask == "*.*") return true;  // the listing of a whole folder
  // Both folded alike, the mask's own ASCII rule finds nothing more to fold:
  // the folded ASCII letters are the upper-case ones.
  return MatchesMask(FoldFileNameCase(name), FoldFileNameCase(mask));
}

}  // namespace kiln
