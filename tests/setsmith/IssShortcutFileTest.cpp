// The file the installer makes of a shortcut: a link, or an Internet shortcut
// when the target is a URL, and which of them a constant may give.
#include "IssShortcutFile.h"

#include <gtest/gtest.h>

#include <random>
#include <regex>
#include <string>
#include <vector>

namespace kiln {
namespace {

// Gives each kind a printable name so a failing EXPECT_EQ shows "link" or "either" rather than an
// enum value; "?" is returned for any value outside the three cases.
const char* KindName(TShortcutFileKind kind) {
  switch (kind) {
    case TShortcutFileKind::Link: return "link";
    case TShortcutFileKind::Internet: return "Internet shortcut";
    case TShortcutFileKind::Either: return "either";
  }
  return "?";
}

TEST(IssShortcutFile, KindOfTheTarget) {
  using K = TShortcutFileKind;
  struct Case {
    const char* filename;
    K kind;
  };
  const Case cases[] = {
      {"http://example.com/", K::Internet},
      {"HTTPS://example.com/manual", K::Internet},
      {"mailto:help@example.com", K::Internet},
      {"ms-settings:display", K::Internet},
      {"svn+ssh://host/repo", K::Internet},
      {"a1.b-c+d:x", K::Internet},
      {"\"http://example.com/a;b\"", K::Internet},
      {"\"mailto:\"\"x\"\"@example.com\"", K::Internet},
      {"ab:", K::Internet},
      {"http://{app}/x", K::Internet},
      {"mailto:{code:Address}", K::Internet},
      {"{app}\\tool.exe", K::Link},
      {"{APP}\\tool.exe", K::Link},
      {"{group}\\Manual.pdf", K::Link},
      {"{drive:{src}}\\setup.exe", K::Link},
      {"{sys}\\notepad.exe", K::Link},
      {"C:\\Tools\\tool.exe", K::Link},
      {"c:tool.exe", K::Link},
      {"\\\\server\\share\\tool.exe", K::Link},
      {"tool.exe", K::Link},
      {"", K::Link},
      {"\"\"", K::Link},
      {"1http://x", K::Link},
      {"+ab:x", K::Link},
      {"my_app:open", K::Link},
      {"ht tp://x", K::Link},
      {"{{http}:x", K::Link},
      {"{\\}http://x", K::Link},
      {"\"{app}\\my tool.exe\"", K::Link},
      {"{code:GetTarget}", K::Either},
      {"{code:GetTarget|http://x}", K::Either},
      {"{#AppUrl}", K::Either},
      {"{#AppDir}\\tool.exe", K::Either},
      {"{cm:HomePage}", K::Either},
      {"{reg:HKLM\\Software\\Tool,Url|http://x}", K::Either},
      {"{ini:{app}\\tool.ini,Links,Home|}", K::Either},
      {"{param:Home|}", K::Either},
      {"{%HOME_URL|http://x}", K::Either},
      {"{username}", K::Either},
      {"http{code:Rest}", K::Either},
      {"x{app}\\tool.exe", K::Either},
      {"\"{code:GetTarget}\"", K::Either},
  };
  // Comparing the kind names prints both kinds on failure, and the streamed filename tells which
  // row failed.
  for (const Case& c : cases)
    EXPECT_EQ(KindName(ShortcutFileKindOf(c.filename)), std::string(KindName(c.kind))) << c.filename;
}

// In a quoted name the extension goes in front of the closing quote and doubled quotes inside are
// kept; an empty name yields the bare extension.
TEST(IssShortcutFile, NameOfTheFile) {
  EXPECT_EQ(ShortcutFileName("{group}\\Manual", ".lnk"), "{group}\\Manual.lnk");
  EXPECT_EQ(ShortcutFileName("{group}\\Home page", ".url"), "{group}\\Home page.url");
  EXPECT_EQ(ShortcutFileName("\"{group}\\Kiln Demo\"", ".lnk"), "\"{group}\\Kiln Demo.lnk\"");
  EXPECT_EQ(ShortcutFileName("\"{group}\\\"\"Quoted\"\"\"", ".url"), "\"{group}\\\"\"Quoted\"\".url\"");
  EXPECT_EQ(ShortcutFileName("{userdesktop}\\{#AppName}", ".lnk"), "{userdesktop}\\{#AppName}.lnk");
  EXPECT_EQ(ShortcutFileName("", ".lnk"), ".lnk");
}

TEST(IssShortcutFile, NamesOfOneFile) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  };
  const Case cases[] = {
      {"{group}\\Tool", "{group}\\Tool", true},
      {"{group}\\Tool", "\"{group}\\Tool\"", true},
      {"{GROUP}\\tool", "{group}\\TOOL", true},
      {"\"{group}\\\"\"Q\"\"\"", "{group}\\\"Q\"", true},
      {"{group}\\Tool", "{group}\\Tool2", false},
      {"{group}\\Tool", "{commongroup}\\Tool", false},
      {"{group}\\Tool", "", false},
  };
  // Names match without regard to case or surrounding quotes, and a doubled quote inside quotes
  // matches a single one; another constant or an empty name does not match.
  for (const Case& c : cases) EXPECT_EQ(SameShortcutName(c.a, c.b), c.same) << c.a << " / " << c.b;
  // Either admits both .lnk and .url, while each definite kind admits only its own extension.
  EXPECT_TRUE(MayHaveExtension(TShortcutFileKind::Link, ".lnk"));
  EXPECT_FALSE(MayHaveExtension(TShortcutFileKind::Link, ".url"));
  EXPECT_FALSE(MayHaveExtension(TShortcutFileKind::Internet, ".lnk"));
  EXPECT_TRUE(MayHaveExtension(TShortcutFileKind::Internet, ".url"));
  EXPECT_TRUE(MayHaveExtension(TShortcutFileKind::Either, ".lnk"));
  EXPECT_TRUE(MayHaveExtension(TShortcutFileKind::Either, ".url"));
}

// A piece of a generated target: as written in the script, and the texts the
// installer may make of it.
struct RPiece {
  // The text as it stands in the script, for example "{{", whose only value is a single "{".
  std::string Written;
  // One value for a literal piece, several for a constant: {app} may become a drive path or a UNC
  // path.
  std::vector<std::string> Values;
};

// Targets made of literal text and constants, each read in every way its
// constants may turn out: the kind is a link when no way gives a URL, an
// Internet shortcut when every way does, and either when some do.
TEST(IssShortcutFile, AgreesWithEveryWayTheConstantsMayTurnOut) {
  const std::vector<std::string> anyText = {"", ":", "\\x", "a", "ftp://h", "1"};
  const std::vector<RPiece> pieces = {
      {"http", {"http"}},       {"mailto", {"mailto"}}, {"C", {"C"}},       {"x", {"x"}},
      {"7", {"7"}},             {":", {":"}},           {"//", {"//"}},     {"\\", {"\\"}},
      {".", {"."}},             {"+", {"+"}},           {"-", {"-"}},       {"_", {"_"}},
      {" ", {" "}},             {"\xC3\xA9", {"\xC3\xA9"}}, {"{{", {"{"}},  {"{\\}", {"\\"}},
      {"{app}", {"C:\\Program Files\\Tool", "\\\\server\\share\\Tool"}},
      {"{group}", {"C:\\Users\\me\\Start Menu\\Tool", "\\\\server\\profiles\\me\\Tool"}},
      {"{drive:{src}}", {"D:", "\\\\server\\share"}},
      {"{code:GetTarget}", anyText}, {"{cm:Site}", anyText},   {"{#Url}", anyText},
      {"{param:Home|x}", anyText},   {"{%HOME|http:x}", anyText}};
  // The reference rule: "ab:" matches, "c:" does not, since the class after the first letter needs
  // at least one character.
  const std::regex url("^[A-Za-z][A-Za-z0-9+.-]+:.*");
  // A fixed seed makes the 2000 rounds the same on every run, so a failing target can be
  // reproduced.
  std::mt19937 random(20261216);
  for (int round = 0; round < 2000; ++round) {
    std::string written;
    // ways starts as one empty text and each piece multiplies it by its count of values: {app}
    // then {cm:Site} gives 2 × 6 = 12 ways, and five pieces reach at most 6^5 = 7776.
    std::vector<std::string> ways = {""};
    const int count = 1 + static_cast<int>(random() % 5);
    for (int i = 0; i < count; ++i) {
      const RPiece& piece = pieces[random() % pieces.size()];
      written += piece.Written;
      std::vector<std::string> longer;
      for (const std::string& way : ways)
        for (const std::string& value : piece.Values) longer.push_back(way + value);
      ways = longer;
    }
    size_t urls = 0;
    for (const std::string& way : ways) urls += std::regex_match(way, url) ? 1 : 0;
    // For "x{app}" the ways are "xC:\Program Files\Tool", which the pattern takes as a URL, and
    // "x\\server\share\Tool", which it does not, so the expected kind is either.
    const TShortcutFileKind expected = urls == 0             ? TShortcutFileKind::Link
                                       : urls == ways.size() ? TShortcutFileKind::Internet
                                                             : TShortcutFileKind::Either;
    EXPECT_EQ(KindName(ShortcutFileKindOf(written)), std::string(KindName(expected))) << written;
    // In double quotes the target reads the same.
    EXPECT_EQ(ShortcutFileKindOf("\"" + written + "\""), ShortcutFileKindOf(written)) << written;
  }
}

}  // namespace
}  // namespace kiln
