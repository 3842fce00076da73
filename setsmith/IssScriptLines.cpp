#include "IssScriptLines.h"

#include <algorithm>
#include <cstring>

#include "RtlStrings.h"

namespace kiln {

size_t IssLineEnd(std::string_view text, size_t at, size_t& next) {
  const char* const data = text.data();
  const size_t size = text.size();
  size_t end = size;
  // The first CR or LF, found by two memchr passes over stretches of a
  // bounded length: the LF search never runs far past the line, also in a
  // text whose lines end at a CR alone.
  constexpr size_t kStretch = 256;
  for (size_t from = std::min(at, size); from < size; from += kStretch) {
    const size_t length = std::min(kStretch, size - from);
    const void* lf = std::memchr(data + from, '\n', length);
    const size_t stop = lf != nullptr ? static_cast<size_t>(static_cast<const char*>(lf) - data) : from + length;
    if (const void* cr = std::memchr(data + from, '\r', stop - from); cr != nullptr) {
      end = static_cast<size_t>(static_cast<const char*>(cr) - data);
      break;
    }
    if (lf != nullptr) {
      end = stop;
      break;
    }
  }
  next = end;
  if (next < size) next += data[next] == '\r' && next + 1 < size && data[next + 1] == '\n' ? 2 : 1;
  return end;
}

bool IssLineGoesOn(std::string_view line) {
  return line.size() > 2 && line.back() == '\\' && IsIssBlank(line[line.size() - 2]);
}

std::string IssDirectiveKeyword(std::string_view line) {
  while (!line.empty() && IsIssBlank(line.front())) line.remove_prefix(1);
  if (!line.empty() && line.front() == '#') line.remove_prefix(1);
  while (!line.empty() && IsIssBlank(line.front())) line.remove_prefix(1);
  size_t length = 0;
  while (length < line.size() && ((line[length] >= 'a' && line[length] <= 'z') ||
                                  (line[length] >= 'A' && line[length] <= 'Z')))
    ++length;
  return LowerCase(line.substr(0, length));
}

bool IssOpensConditional(std::string_view keyword) {
  return keyword == "if" || keyword == "ifdef" || keyword == "ifndef" || keyword == "ifexist" ||
         keyword == "ifnexist";
}

bool IssSwitchesBranch(std::string_view keyword) { return keyword == "elif" || keyword == "else"; }

}  // namespace kiln
