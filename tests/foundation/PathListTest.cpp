// The version and PATH helpers that Installer relies on.
#include <gtest/gtest.h>

#include <iterator>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "Environment.h"
#include "ExtraFunctionsLcl.h"
#include "RegistrySandbox.h"
#include "TestSupport.h"

namespace kiln {
namespace {

using test::ExpandStringValue;
using test::MachinePath;
using test::SetMachinePath;
using test::SetUserPath;
using test::StringValue;
using test::TRegValue;
using test::UserPath;

// ---- Version texts -----------------------------------------------------------

struct VersionStringCase {
  const char* Text;
  bool Expected;
};
// Lets gtest print a case as its quoted text in failure messages.
std::ostream& operator<<(std::ostream& out, const VersionStringCase& c) {
  return out << '"' << c.Text << '"';
}

class IsVersionStringTest : public ::testing::TestWithParam<VersionStringCase> {};

// Empty components are allowed only first or last ("1.", ".5", even "."), never between two dots
// ("1..2", ".."). Blanks, signs, commas and letters all fail.
TEST_P(IsVersionStringTest, JudgesTheText) {
  EXPECT_EQ(IsVersionString(GetParam().Text), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, IsVersionStringTest,
    ::testing::Values(VersionStringCase{"0.2.0.176", true}, VersionStringCase{"1", true},
                      VersionStringCase{"1.", true}, VersionStringCase{".5", true},
                      VersionStringCase{".", true}, VersionStringCase{"", false},
                      VersionStringCase{"1..2", false}, VersionStringCase{"..", false},
                      VersionStringCase{"0.2.0.176a", false}, VersionStringCase{"1,2", false},
                      VersionStringCase{" 1", false}, VersionStringCase{"1 ", false},
                      VersionStringCase{"-1", false}));

struct OlderCase {
  const char* OldVer;
  const char* NewVer;
  bool Expected;
};
std::ostream& operator<<(std::ostream& out, const OlderCase& c) {
  return out << '"' << c.OldVer << "\" against \"" << c.NewVer << '"';
}

class IsOlderVersionTest : public ::testing::TestWithParam<OlderCase> {};

TEST_P(IsOlderVersionTest, ComparesComponentsAsNumbers) {
  const OlderCase& c = GetParam();
  EXPECT_EQ(IsOlderVersion(c.OldVer, c.NewVer), c.Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, IsOlderVersionTest,
    ::testing::Values(OlderCase{"0.2.0.175", "0.2.0.176", true},
                      OlderCase{"0.2.0.176", "0.2.0.176", false},
                      OlderCase{"0.3.0.10", "0.2.0.176", false}, OlderCase{"1.5", "2.0", true},
                      OlderCase{"2.0", "1.5", false}, OlderCase{"1.2", "1.2.0.1", true},
                      OlderCase{"1.2.0.0", "1.2", false}, OlderCase{"1.2", "1.2.0.0", false},
                      OlderCase{"0.2.0.176a", "0.3", false}, OlderCase{"0.2", "0.3b", false},
                      // numbers, not texts: 9 is below 10, leading zeros count for nothing
                      OlderCase{"1.9", "1.10", true}, OlderCase{"1.10", "1.9", false},
                      OlderCase{"007", "8", true}, OlderCase{"2147483646", "2147483647", true},
                      // an empty or oversized component is no version, wherever it stands
                      OlderCase{"1.", "2", false}, OlderCase{"1", "2.", false},
                      OlderCase{".5", "1.5", false}, OlderCase{"1.2", "1.3.", false},
                      OlderCase{"1", "2147483648", false}, OlderCase{"99999999999", "1", false},
                      OlderCase{"1.5", "2.99999999999", false}));

// ---- Splitting and joining ---------------------------------------------------

struct SplitCase {
  const char* Value;
  std::vector<std::string> Items;
};
std::ostream& operator<<(std::ostream& out, const SplitCase& c) {
  return out << '"' << c.Value << '"';
}

class SplitPathListTest : public ::testing::TestWithParam<SplitCase> {};

// SplitPathList replaces the list's content, so the "left over" entry must be gone afterwards.
// Items split on ";" outside double quotes. Items that are empty or made only of blanks are
// dropped.
TEST_P(SplitPathListTest, GivesTheItems) {
  TStringList list;
  list.Add("left over");
  SplitPathList(GetParam().Value, list);
  EXPECT_EQ(list.Strings, GetParam().Items);
}

INSTANTIATE_TEST_SUITE_P(
    Values, SplitPathListTest,
    ::testing::Values(
        SplitCase{";C:\\a;;  C:\\b ;", {"C:\\a", "C:\\b "}}, SplitCase{"", {}},
        SplitCase{";;", {}}, SplitCase{"  ;  ; ", {}}, SplitCase{"C:\\a", {"C:\\a"}},
        SplitCase{";;;C:\\a;;;", {"C:\\a"}},
        // only blanks are skipped at the start of an item, and nothing at its end
        SplitCase{"   C:\\a;\tC:\\b\t", {"C:\\a", "\tC:\\b\t"}},
        // an apostrophe is a character of its item, however many there are
        SplitCase{"C:\\Users\\O'Brien\\AppData\\Local\\Programs\\Python\\Python311;"
                  "C:\\Kiln\\bin;C:\\Other",
                  {"C:\\Users\\O'Brien\\AppData\\Local\\Programs\\Python\\Python311",
                   "C:\\Kiln\\bin", "C:\\Other"}},
        SplitCase{"'C:\\x;y';C:\\z", {"'C:\\x", "y'", "C:\\z"}},
        SplitCase{"C:\\Bob's;D:\\it's", {"C:\\Bob's", "D:\\it's"}},
        // double quotes hold a ";" and stay in the item, wherever they stand
        SplitCase{"\"C:\\x;y\";C:\\z", {"\"C:\\x;y\"", "C:\\z"}},
        SplitCase{"C:\\a\"b;c\"d;C:\\e", {"C:\\a\"b;c\"d", "C:\\e"}},
        SplitCase{"  \" C:\\a \" ;\"\";x", {"\" C:\\a \" ", "\"\"", "x"}},
        SplitCase{"\"O'Brien;x\";'y", {"\"O'Brien;x\"", "'y"}},
        // a quote that is never closed holds the rest of the value
        SplitCase{"C:\\a;\"C:\\b;C:\\c", {"C:\\a", "\"C:\\b;C:\\c"}},
        // CR and LF are characters of their item, as in Windows
        SplitCase{"C:\\a\r\nC:\\b;C:\\c\n", {"C:\\a\r\nC:\\b", "C:\\c\n"}},
        SplitCase{"%SystemRoot%\\system32;C:/fwd", {"%SystemRoot%\\system32", "C:/fwd"}}));

// ";" goes only between items, so an empty list gives an empty value and a single item gives
// itself.
TEST(JoinPathListTest, SeparatesTheItemsBySemicolons) {
  TStringList list;
  EXPECT_EQ(JoinPathList(list), "");
  list.Add("C:\\a");
  EXPECT_EQ(JoinPathList(list), "C:\\a");
  list.Add("C:\\b");
  EXPECT_EQ(JoinPathList(list), "C:\\a;C:\\b");
}

// ---- The PATH values in the registry -------------------------------------------

const std::string FOLDER = "C:\\Tools\\bin";

// Sandbox holds the PATH values that tests set and read, and its ExpectBroadcasts checks how many
// change broadcasts the calls sent. Error collects the messages the PATH functions report.
class PathRegistryTest : public ::testing::Test {
 protected:
  test::RegistrySandbox Sandbox;
  std::string Error;
};

struct ItemCase {
  const char* Item;
  const char* Folder;
  bool Names;
};
std::ostream& operator<<(std::ostream& out, const ItemCase& c) {
  return out << '"' << c.Item << "\" for \"" << c.Folder << '"';
}

class PathItemTest : public PathRegistryTest, public ::testing::WithParamInterface<ItemCase> {};

// Each item follows an unrelated one in the user PATH, and IsInPath looks in the user place alone.
// A match ignores ASCII case, leading blanks, one final backslash and double quotes around the
// whole item. Two backslashes, trailing blanks, forward slashes, a partial or unclosed quote, a
// blank inside the quotes, a parent folder and an unexpanded variable do not match.
TEST_P(PathItemTest, NamesTheFolderUpToCaseQuotesAndOneBackslash) {
  const ItemCase& c = GetParam();
  SetUserPath(StringValue(std::string("C:\\Other;") + c.Item));
  EXPECT_EQ(IsInPath(c.Folder, true, false, Error), c.Names);
  EXPECT_EQ(Error, "");
}

INSTANTIATE_TEST_SUITE_P(Items, PathItemTest,
                         ::testing::Values(ItemCase{"C:\\Tools\\bin", "C:\\Tools\\bin", true},
                                           ItemCase{"c:\\tools\\bin\\", "C:\\Tools\\bin", true},
                                           ItemCase{"C:\\Tools\\bin", "c:\\TOOLS\\BIN\\", true},
                                           ItemCase{"  C:\\Tools\\bin", "C:\\Tools\\bin", true},
                                           ItemCase{"C:\\Tools\\bin\\\\", "C:\\Tools\\bin", false},
                                           ItemCase{"C:\\Tools\\bin ", "C:\\Tools\\bin", false},
                                           ItemCase{"C:/Tools/bin", "C:\\Tools\\bin", false},
                                           ItemCase{"\"C:\\Tools\\bin\"", "C:\\Tools\\bin", true},
                                           ItemCase{"\"c:\\tools\\BIN\\\"", "C:\\Tools\\bin", true},
                                           ItemCase{"\"C:\\Tools\"\\bin", "C:\\Tools\\bin", false},
                                           ItemCase{"\"C:\\Tools\\bin", "C:\\Tools\\bin", false},
                                           ItemCase{"\" C:\\Tools\\bin\"", "C:\\Tools\\bin", false},
                                           ItemCase{"C:\\Tools", "C:\\Tools\\bin", false},
                                           ItemCase{"%TOOLS%\\bin", "C:\\Tools\\bin", false}));

// Items and folders that differ in the case of letters beyond ASCII, under
// the code page of their bytes: CAFÉ and café (1252), ЖУК and жук (1251),
// full-width Ａ and ａ (932), whose trail bytes are no letters, nor is 表's
// trail byte 0x5C a final backslash. POSIX takes the code page from
// KILNWORKS_ANSI_CODEPAGE; Windows runs only the rows of its own code page.
TEST(PathItemCodePageTest, EveryLetterOfTheCodePageComparesIgnoringCase) {
  struct TRow {
    std::string CodePage;
    std::string Item, Folder;
    bool Names;
  };
  const std::vector<TRow> rows = {
      {"cp1252", "C:\\TOOLS\\KILN CAF\xC9\\BIN", "C:\\Tools\\Kiln caf\xE9\\bin", true},
      {"cp1252", "\"C:\\Tools\\Kiln caf\xE9\\bin\\\"", "C:\\TOOLS\\KILN CAF\xC9\\BIN", true},
      {"cp1252", "C:\\Tools\\Kiln cafe\\bin", "C:\\Tools\\Kiln caf\xE9\\bin", false},
      {"cp1251", "D:\\\xC6\xD3\xCA\\bin\\", "d:\\\xE6\xF3\xEA\\BIN", true},
      {"cp1251", "D:\\\xC6\xD3\xCA\\bin", "D:\\\xC7\xD3\xCA\\bin", false},
      {"cp932", "C:\\\x82\x60\\bin", "c:\\\x82\x81\\BIN", true},
      {"cp932", "C:\\\x83\x41\\bin", "C:\\\x83\x61\\bin", false},
      {"cp932", "C:\\x\x95\x5C", "C:\\x\x95", false},
      {"cp932", "C:\\x\x95\x5C\\", "C:\\X\x95\x5C", true},
  };
  // Counts the rows whose code page could be set. Rows of other code pages are skipped, and when
  // none ran the test skips instead of passing without checking anything.
  int checked = 0;
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.CodePage + ": " + row.Item + " / " + row.Folder);
    test::ScopedAnsiCodePage codePage(row.CodePage);
    if (!codePage.Usable()) continue;
    ++checked;
    EXPECT_EQ(PathItemNames(row.Item, row.Folder), row.Names);
    // SameFolderName compares bare names, so it must agree with PathItemNames except on quoted
    // items, which only PathItemNames unwraps.
    EXPECT_EQ(SameFolderName(row.Item, row.Folder), row.Names && row.Item[0] != '"');
  }
  if (checked == 0) GTEST_SKIP() << "no row is of this system's code page " << GetDefaultTextEncoding();
}

// Only the machine value holds the folder, so only calls that include the machine place find it,
// and asking for neither place finds nothing.
TEST_F(PathRegistryTest, IsInPathLooksOnlyInTheAskedPlaces) {
  SetMachinePath(Sandbox.MachineValue(FOLDER));
  EXPECT_FALSE(IsInPath(FOLDER, true, false, Error));
  EXPECT_TRUE(IsInPath(FOLDER, false, true, Error));
  EXPECT_TRUE(IsInPath(FOLDER, true, true, Error));
  EXPECT_FALSE(IsInPath(FOLDER, false, false, Error));
  EXPECT_EQ(Error, "");
}

// With no user value, lookup and removal both return false without an error, and removal must
// neither create the value nor broadcast.
TEST_F(PathRegistryTest, AMissingValueHoldsNothing) {
  EXPECT_FALSE(IsInPath(FOLDER, true, false, Error));
  EXPECT_EQ(Error, "");
  EXPECT_FALSE(RemoveFromPath(FOLDER, true, false, Error));
  EXPECT_EQ(Error, "");
  EXPECT_FALSE(UserPath().Exists);
  Sandbox.ExpectBroadcasts(0);
}

// Both spellings of the folder go, and the empty item is dropped in the rewrite; one change brings
// one broadcast.
TEST_F(PathRegistryTest, RemoveFromPathDeletesEveryItemNamingTheFolder) {
  SetUserPath(StringValue("C:\\a;C:\\Tools\\bin;;  c:\\tools\\BIN\\;C:\\b"));
  EXPECT_TRUE(RemoveFromPath(FOLDER, true, false, Error));
  EXPECT_EQ(Error, "");
  EXPECT_EQ(UserPath(), StringValue("C:\\a;C:\\b"));
  Sandbox.ExpectBroadcasts(1);
}

// The folder in another letter case: each letter of it (é and É among them)
// in either case, as Random picks.
std::string InRandomCase(const std::string& folder, std::mt19937& random) {
  std::string text = folder;
  for (char& c : text) {
    // One draw per byte decides whether it flips. Bytes other than ASCII letters and the two high
    // bytes handled here stay as they are.
    if (random() % 2 == 0) continue;
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    else if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    else if (c == '\xE9') c = '\xC9';
    else if (c == '\xC9') c = '\xE9';
  }
  return text;
}

TEST_F(PathRegistryTest, RemoveFromPathTakesOutEveryFormOfTheFolderAndNothingElse) {
  // Generated user PATH values: items that name the folder in the forms users
  // write (any letter case, in quotes, one final backslash, blanks before)
  // stand among items that look like it and name another folder. Exactly the
  // first kind goes; the others stay byte for byte and in order.
  test::ScopedAnsiCodePage codePage("cp1252");
  // When cp1252 cannot be set, the folder falls back to an all-ASCII name so the rounds still run.
  const std::string folder = codePage.Usable() ? "C:\\Kiln Caf\xE9\\bin" : "C:\\Kiln Cafe\\bin";
  // None of these may match: a doubled final backslash, a subfolder, a blank inside a component, a
  // blank inside the quotes, a shortened name, and forward slashes.
  const std::string lookAlikes[] = {folder + "\\\\", folder + "\\sub", "C:\\Kiln Cafe \\bin",
                                    "\" " + folder + "\"", "C:\\Kiln Caf\\bin", "C:/Kiln Caf\xE9/bin"};
  // A fixed seed makes all 80 rounds the same on every run, so a failing value can be reproduced
  // from its trace.
  std::mt19937 random(5101);
  for (int round = 0; round < 80; ++round) {
    std::vector<std::string> items, kept;
    bool named = false;
    // Each round builds one to six items. Half are look-alikes, recorded in kept. The other half
    // are forms of the folder, with an optional final backslash, optional quotes and zero to two
    // leading blanks.
    for (size_t count = 1 + random() % 6; items.size() < count;) {
      if (random() % 2 == 0) {
        kept.push_back(InRandomCase(lookAlikes[random() % std::size(lookAlikes)], random));
        items.push_back(kept.back());
        continue;
      }
      std::string item = InRandomCase(folder, random) + (random() % 2 ? "\\" : "");
      if (random() % 2) item = "\"" + item + "\"";
      items.push_back(std::string(random() % 3, ' ') + item);
      named = true;
    }
    std::string value;
    for (const std::string& item : items) value += (value.empty() ? "" : ";") + item;
    SCOPED_TRACE(value);
    SetUserPath(StringValue(value));
    // When no form of the folder was added, removal must return false and leave the value
    // unchanged. Otherwise the value must become exactly the look-alikes, joined in their order.
    EXPECT_EQ(IsInPath(folder, true, false, Error), named);
    EXPECT_EQ(RemoveFromPath(folder, true, false, Error), named);
    EXPECT_EQ(Error, "");
    std::string rest;
    for (const std::string& item : kept) rest += (rest.empty() ? "" : ";") + item;
    EXPECT_EQ(UserPath(), StringValue(named ? rest : value));
  }
}

// The apostrophe in the first item does not quote, so the items after it still split on ";". The
// quoted item holding a ";" stays whole. AddToPath then appends the folder at the end, and each of
// the two writes broadcasts once.
TEST_F(PathRegistryTest, RemoveFromPathFindsTheFolderAfterAnApostropheAndKeepsTheRest) {
  // Items as real users have them; every one but the folder comes back as it was.
  const std::string python = "C:\\Users\\O'Brien\\AppData\\Local\\Programs\\Python\\Python311";
  const std::string quoted = "\"C:\\Program Files\\Tool;s\"";
  SetUserPath(ExpandStringValue(python + ";C:\\Tools\\bin;%USERPROFILE%\\.dotnet\\tools;" +
                                quoted + ";D:\\Jo's bin ;C:\\TOOLS\\BIN\\"));
  EXPECT_TRUE(RemoveFromPath(FOLDER, true, false, Error));
  EXPECT_EQ(Error, "");
  EXPECT_EQ(UserPath(), ExpandStringValue(python + ";%USERPROFILE%\\.dotnet\\tools;" + quoted +
                                          ";D:\\Jo's bin "));
  EXPECT_TRUE(AddToPath(FOLDER, ENVPATHADD_USER, true, false, Error)) << Error;
  EXPECT_EQ(UserPath(), ExpandStringValue(python + ";%USERPROFILE%\\.dotnet\\tools;" + quoted +
                                          ";D:\\Jo's bin ;" + FOLDER));
  Sandbox.ExpectBroadcasts(2);
}

TEST_F(PathRegistryTest, RemoveFromPathOfAnUnlistedFolderWritesNothing) {
  // Rewriting would drop the empty item and the leading blanks.
  const TRegValue before = StringValue(";C:\\a;;  C:\\b");
  SetUserPath(before);
  // Both places are asked and neither names the folder, so the call returns false, writes nothing
  // and sends no broadcast.
  EXPECT_FALSE(RemoveFromPath(FOLDER, true, true, Error));
  EXPECT_EQ(Error, "");
  EXPECT_EQ(UserPath(), before);
  Sandbox.ExpectBroadcasts(0);
}

// Both values are rewritten and the machine one becomes empty, yet one broadcast covers the whole
// call.
TEST_F(PathRegistryTest, RemoveFromPathWithBothPlacesCleansBoth) {
  SetUserPath(StringValue("C:\\a;C:\\Tools\\bin"));
  SetMachinePath(Sandbox.MachineValue("C:\\Tools\\bin\\"));
  EXPECT_TRUE(RemoveFromPath(FOLDER, true, true, Error));
  EXPECT_EQ(Error, "");
  EXPECT_EQ(UserPath(), StringValue("C:\\a"));
  EXPECT_EQ(MachinePath(), Sandbox.MachineValue(""));
  Sandbox.ExpectBroadcasts(1);
}

// With the user flag false, the user value keeps the folder even though it names it.
TEST_F(PathRegistryTest, RemoveFromPathFromTheMachinePlaceOnly) {
  SetUserPath(StringValue(FOLDER));
  SetMachinePath(Sandbox.MachineValue(FOLDER));
  EXPECT_TRUE(RemoveFromPath(FOLDER, false, true, Error));
  EXPECT_EQ(UserPath(), StringValue(FOLDER));
  EXPECT_EQ(MachinePath(), Sandbox.MachineValue(""));
}

// The value's type is kept through add and remove: the expandable value is rewritten as
// expandable, with %USERPROFILE% left unexpanded.
TEST_F(PathRegistryTest, AnExpandableValueStaysExpandable) {
  SetUserPath(ExpandStringValue("%USERPROFILE%\\bin"));
  EXPECT_TRUE(AddToPath(FOLDER, ENVPATHADD_USER, true, false, Error)) << Error;
  EXPECT_EQ(UserPath(), ExpandStringValue("%USERPROFILE%\\bin;C:\\Tools\\bin"));
  EXPECT_TRUE(RemoveFromPath(FOLDER, true, false, Error));
  EXPECT_EQ(UserPath(), ExpandStringValue("%USERPROFILE%\\bin"));
  Sandbox.ExpectBroadcasts(2);
}

// The second call finds the folder already present and writes nothing, so only one broadcast is
// counted.
TEST_F(PathRegistryTest, AddToPathMakesAMissingValueTheFolderAlone) {
  EXPECT_TRUE(AddToPath(FOLDER, ENVPATHADD_USER, true, false, Error)) << Error;
  EXPECT_EQ(UserPath(), StringValue(FOLDER));
  EXPECT_TRUE(AddToPath(FOLDER, ENVPATHADD_USER, true, false, Error)) << Error;
  EXPECT_EQ(UserPath(), StringValue(FOLDER));
  Sandbox.ExpectBroadcasts(1);
}

// An existing empty value gains the folder without a leading ";".
TEST_F(PathRegistryTest, AddToPathMakesAnEmptyValueTheFolderAlone) {
  SetUserPath(StringValue(""));
  EXPECT_TRUE(AddToPath(FOLDER, ENVPATHADD_USER, false, false, Error)) << Error;
  EXPECT_EQ(UserPath(), StringValue(FOLDER));
}

// The folder counts as present in any matching form, so the user value, with its empty item and
// leading blanks, is left byte for byte and nothing is broadcast.
TEST_F(PathRegistryTest, AddToPathWritesNothingWhenTheUserValueHoldsTheFolder) {
  const TRegValue before = StringValue(";C:\\a;  c:\\tools\\BIN\\");
  SetUserPath(before);
  EXPECT_TRUE(AddToPath(FOLDER, ENVPATHADD_USER, true, false, Error)) << Error;
  EXPECT_EQ(UserPath(), before);
  Sandbox.ExpectBroadcasts(0);
}

// With the third argument true, adding for the user also takes the folder out of the machine
// value: two writes, two broadcasts.
TEST_F(PathRegistryTest, AddToPathForTheUserMovesTheFolderOutOfTheMachineValue) {
  SetUserPath(StringValue("C:\\a"));
  SetMachinePath(Sandbox.MachineValue(FOLDER));
  EXPECT_TRUE(AddToPath(FOLDER, ENVPATHADD_USER, true, false, Error)) << Error;
  EXPECT_EQ(MachinePath(), Sandbox.MachineValue(""));
  EXPECT_EQ(UserPath(), StringValue("C:\\a;C:\\Tools\\bin"));
  Sandbox.ExpectBroadcasts(2);
}

// With the fourth argument false, the folder found in the machine value counts as present, and the
// user value is left alone. With it true, the machine value is ignored and the folder is added for
// the user, while the machine value stays as it is.
TEST_F(PathRegistryTest, AddToPathForTheUserRespectsTheMachineValueUnlessToldToIgnoreIt) {
  SetUserPath(StringValue("C:\\a"));
  SetMachinePath(Sandbox.MachineValue(FOLDER));
  EXPECT_TRUE(AddToPath(FOLDER, ENVPATHADD_USER, false, false, Error)) << Error;
  EXPECT_EQ(UserPath(), StringValue("C:\\a"));
  EXPECT_TRUE(AddToPath(FOLDER, ENVPATHADD_USER, false, true, Error)) << Error;
  EXPECT_EQ(UserPath(), StringValue("C:\\a;C:\\Tools\\bin"));
  EXPECT_EQ(MachinePath(), Sandbox.MachineValue(FOLDER));
  Sandbox.ExpectBroadcasts(1);
}

// Adding for the machine takes the matching item out of the user value even with both flags false.
// The repeat call finds the folder already there and writes nothing.
TEST_F(PathRegistryTest, AddToPathForTheMachineMovesTheFolderOutOfTheUserValue) {
  SetUserPath(StringValue("C:\\a;C:\\Tools\\bin\\"));
  EXPECT_TRUE(AddToPath(FOLDER, ENVPATHADD_GLOBAL, false, false, Error)) << Error;
  EXPECT_EQ(UserPath(), StringValue("C:\\a"));
  EXPECT_EQ(MachinePath(), Sandbox.MachineValue(FOLDER));
  EXPECT_TRUE(AddToPath(FOLDER, ENVPATHADD_GLOBAL, false, false, Error)) << Error;
  EXPECT_EQ(MachinePath(), Sandbox.MachineValue(FOLDER));
  Sandbox.ExpectBroadcasts(2);
}

// A mode other than the two constants returns true without creating a value or broadcasting.
TEST_F(PathRegistryTest, AddToPathOfAnotherModeDoesNothing) {
  EXPECT_TRUE(AddToPath(FOLDER, 2, true, false, Error)) << Error;
  EXPECT_TRUE(AddToPath(FOLDER, -1, true, false, Error)) << Error;
  EXPECT_FALSE(UserPath().Exists);
  Sandbox.ExpectBroadcasts(0);
}

// A PATH value of integer type cannot be read as a list. Every call returns false with a message,
// and the value stays as it was, with no broadcast.
TEST_F(PathRegistryTest, APathValueThatIsNoStringIsReportedAndLeftAlone) {
  const TRegValue number{true, TRegDataType::Integer, "7"};
  SetUserPath(number);
  EXPECT_FALSE(IsInPath(FOLDER, true, true, Error));
  EXPECT_NE(Error, "");
  Error.clear();
  EXPECT_FALSE(RemoveFromPath(FOLDER, true, true, Error));
  EXPECT_NE(Error, "");
  Error.clear();
  EXPECT_FALSE(AddToPath(FOLDER, ENVPATHADD_USER, true, false, Error));
  EXPECT_NE(Error, "");
  EXPECT_EQ(UserPath(), number);
  Sandbox.ExpectBroadcasts(0);
}

// PathReadable fails only when an asked value exists but is no string, and then its message names
// PATH. Unasked places and string values, including an empty machine value, pass, and nothing is
// written or broadcast.
TEST_F(PathRegistryTest, PathReadableReadsTheAskedValuesAndChangesNothing) {
  // Missing values read as empty.
  EXPECT_TRUE(PathReadable(true, true, Error));
  EXPECT_EQ(Error, "");
  const TRegValue number{true, TRegDataType::Integer, "7"};
  const TRegValue user = StringValue(";C:\\a;;  C:\\b");
  SetUserPath(user);
  SetMachinePath(number);
  EXPECT_TRUE(PathReadable(true, false, Error));
  EXPECT_EQ(Error, "");
  EXPECT_FALSE(PathReadable(true, true, Error));
  EXPECT_NE(Error.find("PATH"), std::string::npos) << Error;
  EXPECT_FALSE(PathReadable(false, true, Error));
  EXPECT_NE(Error, "");
  SetUserPath(number);
  SetMachinePath(Sandbox.MachineValue(""));
  EXPECT_FALSE(PathReadable(true, false, Error));
  EXPECT_NE(Error, "");
  EXPECT_TRUE(PathReadable(false, true, Error));
  EXPECT_EQ(Error, "");
  EXPECT_EQ(UserPath(), number);
  EXPECT_EQ(MachinePath(), Sandbox.MachineValue(""));
  Sandbox.ExpectBroadcasts(0);
}

}  // namespace
}  // namespace kiln
