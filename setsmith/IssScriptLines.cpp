#include "IssScriptLines.h"

#include <algorithm>

#include "RtlStrings.h"

namespace kiln {

size_t IssLineEnd(std::string_view text, size_t at, size_t& next) {
  const size_t end = std::min(text.find_first_of("\r\n", at), text.size());
  next = end;
  if (next < text.size()) next += text[next] == '\r' && next + 1 < text.size() && text[next + 1] == '\n' ? 2 : 1;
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
