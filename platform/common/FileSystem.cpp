#include "FileSystem.h"

#include "RtlStrings.h"

namespace kiln {

bool SearchAttrAccepts(int32_t entryAttr, int32_t searchAttr) {
  // Hidden, system, volume-label and directory entries must be asked for; the
  // other bits never keep an entry out.
  constexpr int32_t kMustBeAskedFor = faHidden | faSysFile | faVolumeId | faDirectory;
  return (entryAttr & ~searchAttr & kMustBeAskedFor) == 0;
}

namespace {

constexpr std::string_view kLongPrefix = "\\\\?\\";
constexpr std::string_view kDevicePrefix = "\\\\.\\";
constexpr std::string_view kUncPart = "UNC\\";

bool BeginsWithDoubleBackslash(std::string_view path) {
  return path.size() >= 2 && path[0] == '\\' && path[1] == '\\';
}

bool IsLongOrDeviceForm(std::string_view path) {
  return path.substr(0, kLongPrefix.size()) == kLongPrefix || path.substr(0, kDevicePrefix.size()) == kDevicePrefix;
}

}  // namespace

std::string_view DoubleBackslashRoot(std::string_view path) {
  if (!BeginsWithDoubleBackslash(path)) return {};
  // Where the root's components begin, and how many it has: a server and its
  // share, or the one component (a drive, a volume) after the long prefix.
  size_t end = 2;
  int components = 2;
  if (IsLongOrDeviceForm(path)) {
    end = kLongPrefix.size();
    if (SameTextAscii(path.substr(end, kUncPart.size()), kUncPart))
      end += kUncPart.size();
    else
      components = 1;
  }
  for (int i = 0; i < components; ++i) {
    if (i > 0) ++end;  // over the backslash that ended the component before
    const size_t separator = path.find('\\', end);
    if (separator == std::string_view::npos) return path;
    end = separator;
  }
  return path.substr(0, end);
}

bool IsNetworkPath(std::string_view path) {
  if (!BeginsWithDoubleBackslash(path)) return false;
  if (!IsLongOrDeviceForm(path)) return true;
  return SameTextAscii(path.substr(kLongPrefix.size(), kUncPart.size()), kUncPart);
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
  // Both folded alike, the characters compare byte for byte; a trail byte is
  // never taken for an ASCII letter.
  return MatchesMaskByCharacters(FoldFileNameCase(name), FoldFileNameCase(mask), AnsiLeadBytes());
}

}  // namespace kiln
