// Where the script's lines end: at CR LF, at LF or at CR, whatever the
// lengths of the lines and however the line ends are mixed.
#include "IssScriptLines.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace kiln {
namespace {

// The lines of the text as IssLineEnd splits it, each with its line end after a "|".
std::vector<std::string> Split(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < text.size();) {
    size_t next = 0;
    const size_t end = IssLineEnd(text, at, next);
    lines.push_back(text.substr(at, end - at) + "|" + text.substr(end, next - end));
    at = next;
  }
  return lines;
}

TEST(IssLineEnd, EndsALineAtCrLfAtLfOrAtCr) {
  struct Case {
    std::string Text;
    std::vector<std::string> Lines;
  };
  const std::string longLine(300, 'x');
  const std::vector<Case> cases = {
      {"", {}},
      {"a", {"a|"}},
      {"a\r\nb\nc\rd", {"a|\r\n", "b|\n", "c|\r", "d|"}},
      {"\n\r\r\n\n\r", {"|\n", "|\r", "|\r\n", "|\n", "|\r"}},
      {"a\n\rb", {"a|\n", "|\r", "b|"}},
      {"a\r\r\nb\r", {"a|\r", "|\r\n", "b|\r"}},
      // Lines longer than one search stretch, ended by a CR alone, by an LF
      // far from any CR, and by a CR LF split between two stretches.
      {longLine + "\r" + longLine + "\r" + longLine, {longLine + "|\r", longLine + "|\r", longLine + "|"}},
      {longLine + longLine + "\n" + "y", {longLine + longLine + "|\n", "y|"}},
      {std::string(255, 'x') + "\r\n" + "y", {std::string(255, 'x') + "|\r\n", "y|"}},
      {std::string(256, 'x') + "\r\n", {std::string(256, 'x') + "|\r\n"}},
      {std::string(600, 'x'), {std::string(600, 'x') + "|"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Split(c.Text), c.Lines) << c.Text.size() << " bytes";
}

TEST(IssLineEnd, AStartAtOrPastTheEndGivesTheEnd) {
  const std::string text = "ab\r\n";
  for (size_t at : {size_t{4}, size_t{5}, size_t{100}}) {
    size_t next = 0;
    EXPECT_EQ(IssLineEnd(text, at, next), text.size()) << at;
    EXPECT_EQ(next, text.size()) << at;
  }
}

// Texts of plain bytes, CR and LF in any mix and line lengths around the
// search stretch: the lines and their ends give the text back, no line holds
// a CR or an LF, and an end is CR LF, LF or a CR that no LF follows.
TEST(IssLineEnd, GeneratedTextsSplitIntoTheirLinesAndLineEnds) {
  std::mt19937 random(20261216);
  for (int round = 0; round < 400; ++round) {
    std::string text;
    const int lines = static_cast<int>(random() % 12);
    for (int i = 0; i < lines; ++i) {
      const size_t length = random() % 4 == 0 ? 200 + random() % 400 : random() % 6;
      text.append(length, 'a' + static_cast<char>(random() % 3));
      const char* const ends[] = {"\r\n", "\n", "\r", "\r\r\n", "\n\r", ""};
      text += ends[random() % 6];
    }
    std::string joined;
    for (size_t at = 0; at < text.size();) {
      size_t next = 0;
      const size_t end = IssLineEnd(text, at, next);
      ASSERT_GE(end, at);
      ASSERT_GT(next, at);
      const std::string line = text.substr(at, end - at);
      const std::string lineEnd = text.substr(end, next - end);
      EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos);
      if (!lineEnd.empty()) {
        EXPECT_TRUE(lineEnd == "\r\n" || lineEnd == "\n" || (lineEnd == "\r" && text[next] != '\n'))
            << "round " << round << " at " << end;
      }
      joined += line + lineEnd;
      at = next;
    }
    EXPECT_EQ(joined, text) << "round " << round;
  }
}

}  // namespace
}  // namespace kiln
