// The script read as the preprocessor's tree of conditionals: in which
// sections each place is read, on which paths, and how often a path reads
// given lines, without listing the paths.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "IssScriptPaths.h"
#include "PascalTestTexts.h"
#include "TestSupport.h"

namespace kiln {
namespace {

using test::Crlf;

// The gap before the first line that holds Marker.
size_t GapBefore(const TIssScriptPaths& paths, const std::string& text, const std::string& marker) {
  // The marker's byte offset in the text. If the marker is absent, this is npos, which no line's
  // span holds.
  const size_t at = text.find(marker);
  // Each logical line covers Start up to Next, its line end included, so the first line whose span
  // holds the offset is the marked one. Gap i is the place just before line i.
  for (size_t gap = 0; gap < paths.Lines().size(); ++gap)
    if (paths.Lines()[gap].Start <= at && at < paths.Lines()[gap].Next) return gap;
  // No line holds the offset, as for a missing marker, so this is the gap after the last line. It
  // is the same index that ConditionsAt is asked about for the end of the text.
  return paths.Lines().size();
}

// A script with one marked place, and the section names that OnlyIn and MaybeIn must accept or
// refuse at the gap before the marked line.
struct SectionCase {
  // Shown by SCOPED_TRACE so that a failed expectation names its case.
  const char* What;
  std::string Script;  // "@" marks the line looked at
  // When empty, the place has no single known section, and then no Maybe name may pass OnlyIn
  // either.
  std::vector<std::string> Only;   // the one section it is read in, if any
  std::vector<std::string> Maybe;  // sections it may be read in
  // Sections that no path reads the place in; MaybeIn must refuse each.
  std::vector<std::string> Never;
};

TEST(IssScriptPaths, KnowsTheSectionsAPlaceIsReadIn) {
  // Scripts are written with LF and passed through Crlf before reading. Section names match
  // whatever their case: the #elif chain heads its branches [Files], [FILES] and [files], and the
  // expected lists name Files and files.
  const std::vector<SectionCase> cases = {
      {"a header in a branch without #else", "[Files]\n#ifdef Data\n[Components]\n#endif\n@\n", {},
       {"Files", "Components"}, {"Setup"}},
      {"a branch inside the section", "[Files]\n#ifdef Data\n@\n#endif\n", {"Files"}, {"Files"}, {"Components"}},
      {"every branch of an #elif chain with #else opens it",
       "[Setup]\n#if A\n[Files]\n#elif B\n[FILES]\n#else\n [files] \n#endif\n@\n", {"Files"}, {"files"}, {"Setup"}},
      {"an #elif chain without #else", "[Setup]\n#if A\n[Files]\n#elif B\n[Files]\n#endif\n@\n", {},
       {"Files", "Setup"}, {}},
      {"nested: the inner #else starts where the inner #if opened",
       "[Setup]\n#ifdef A\n[Code]\n#ifdef B\n[Files]\n#else\n@\n#endif\n#endif\n", {"Code"}, {"Code"}, {"Setup", "Files"}},
      {"a header in a #sub body is read nowhere there", "[Files]\n#sub S\n[Code]\n#endsub\n@\n", {"Files"}, {"Files"},
       {"Code"}},
      {"a header continued from a comment is no header", "[Files]\n; note \\\n[Code]\n@\n", {"Files"}, {}, {"Code"}},
      {"before every header", "@\n[Setup]\n", {}, {}, {"Setup"}},
      {"a header after blanks heads its section", "[Setup]\n \t[Icons] \n@\n", {"Icons"}, {"Icons"}, {"Setup"}},
      {"a line that does not end in ] heads nothing", "[Setup]\n[Icons] ; shortcuts\n@\n", {"Setup"}, {"Setup"},
       {"Icons"}},
      {"an #include that lines of the section follow goes on in it",
       "[Files]\n#include \"more.iss\"\n#ifdef A\nSource: a\n#endif\n@\n", {"Files"}, {"Files"}, {"Code"}},
      {"after a closing #include the section is not known", "[Files]\n#include \"more.iss\"\n; @\n[Code]\n", {},
       {"Files", "Code"}, {}},
  };
  for (const SectionCase& c : cases) {
    SCOPED_TRACE(c.What);
    const std::string text = Crlf(c.Script);
    // Built from the text alone, with no context, so no #include is followed. That is why the
    // place after a closing #include may be in Files or in Code.
    const TIssScriptPaths paths(text);
    const size_t gap = GapBefore(paths, text, "@");
    for (const std::string& section : c.Only) EXPECT_TRUE(paths.OnlyIn(gap, section)) << section;
    // For example, in the #elif chain without #else, the paths through A or B read the place in
    // Files and the path through neither reads it in Setup, so each name is possible and none is
    // certain.
    if (c.Only.empty()) {
      for (const std::string& section : c.Maybe) EXPECT_FALSE(paths.OnlyIn(gap, section)) << section;
    }
    for (const std::string& section : c.Maybe) EXPECT_TRUE(paths.MaybeIn(gap, section)) << section;
    for (const std::string& section : c.Never) EXPECT_FALSE(paths.MaybeIn(gap, section)) << section;
  }
}

// One search for every reader: where the preprocessor finds an included file.
TEST(IssScriptPaths, AnIncludedFileIsFoundWhereThePreprocessorFindsIt) {
  test::TempFolder root;
  const std::string main = root / "main\\";
  // A folder below the main script's one, where the first including file lives. The names
  // ".\a.iss" and "..\b.iss" resolve against it.
  const std::string inner = root / "main\\inc\\";
  const std::string source = root / "source\\";
  const std::string include = root / "include\\";
  const std::string pragma = root / "pragma\\";
  const std::string environment = root / "environment\\";
  // Each name stands in the folders that the search may reach, the expected one first.
  const std::vector<std::pair<std::string, std::vector<std::string>>> files = {
      {"a.iss", {inner, main, source, include, pragma, environment}},
      {"b.iss", {main, source, include, pragma, environment}},
      {"c.iss", {source, include, pragma, environment}},
      {"d.iss", {include, pragma, environment}},
      {"e.iss", {pragma, environment}},
      {"f.iss", {environment}},
      {"g.iss", {main, include}},
  };
  // Every file is written into each folder listed for it, with that folder's path as its text, so
  // only the search order decides which copy is returned.
  for (const auto& [name, folders] : files)
    for (const std::string& folder : folders) test::WriteFile(folder + name, folder);
  // The main script lies in main; SourcePath, IncludePath and EnvironmentPath each add one more
  // folder to the search.
  RIssScriptContext context;
  context.ScriptPath = main + "template.iss";
  context.SourcePath = source;
  context.IncludePath = {include};
  context.EnvironmentPath = {environment};
  // The files whose lines are being read, the innermost first. a.iss is found in inner before main
  // because inner holds the first of these.
  const std::vector<std::string> includers = {inner + "common.iss", context.ScriptPath};
  const std::vector<std::string> pragmaFolders = {pragma};
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"#include \"a.iss\"", inner + "a.iss"},
      {"#include \"b.iss\"", main + "b.iss"},
      {"#include \"c.iss\"", source + "c.iss"},
      {"#include \"d.iss\"", include + "d.iss"},
      {"  #  include \"e.iss\" ; a comment", pragma + "e.iss"},
      {"#include \"f.iss\"", environment + "f.iss"},
      {"#include <g.iss>", include + "g.iss"},
      {"#include <a.iss>", include + "a.iss"},
      {"#include <f.iss>", ""},
      {"#include \".\\a.iss\"", inner + "a.iss"},
      {"#include \"..\\b.iss\"", main + "b.iss"},
      {"#include \".\\b.iss\"", ""},
      {"#include \"" + environment + "f.iss\"", environment + "f.iss"},
      {"#include \"missing.iss\"", ""},
      {"#include SourcePath + \"c.iss\"", ""},
      {"#include \"c.iss\" + Suffix", ""},
  };
  for (const auto& [line, found] : cases) {
    SCOPED_TRACE(line);
    EXPECT_EQ(FindIssInclude(line, includers, context, pragmaFolders), found);
  }
  // The quoted list is split at ';' and blanks are trimmed. A relative name is taken from the
  // given folder and an absolute one is kept as written, in the order written.
  EXPECT_EQ(IssPragmaIncludeFolders("#pragma include \"shared; " + pragma + "\"", main),
            (std::vector<std::string>{main + "shared", pragma}));
  EXPECT_TRUE(IssPragmaIncludeFolders("#pragma include __INCLUDE__ + \";shared\"", main).empty());
  EXPECT_TRUE(IssPragmaIncludeFolders("#pragma option -v+", main).empty());
}

// The files included are read where the preprocessor finds them: the
// sections they leave open are known after the #include, on the paths that
// read it.
TEST(IssScriptPaths, KnowsTheSectionsAnIncludedFileLeavesOpen) {
  test::TempFolder root;
  const std::string folder = root / "setup\\";
  test::WriteFile(folder + "files.iss", Crlf("; the distribution\n[Files]\nSource: a.txt; DestDir: {app}\n"));
  test::WriteFile(folder + "plain.iss", Crlf("#define Publisher \"K\"\n; nothing opened\n"));
  test::WriteFile(folder + "maybecode.iss", Crlf("#ifdef Extra\n[Code]\nconst X = 1;\n#endif\n"));
  test::WriteFile(folder + "everybranch.iss", Crlf("#ifdef A\n[Icons]\n#elif B\n[Icons]\n#else\n[ICONS]\n#endif\n"));
  test::WriteFile(folder + "chain.iss", Crlf("#include \"inc\\setup.iss\"\n"));
  test::WriteFile(folder + "inc\\setup.iss", Crlf("[Setup]\nAppName=A\n#include \"inner.iss\"\n"));
  test::WriteFile(folder + "inc\\inner.iss", Crlf("; beside setup.iss\n"));
  test::WriteFile(folder + "inner.iss", Crlf("[Run]\n"));
  test::WriteFile(folder + "only.iss", Crlf("[Run]\n"));
  test::WriteFile(folder + "inc\\dotted.iss", Crlf("#include \".\\only.iss\"\n"));
  test::WriteFile(folder + "inc\\searched.iss", Crlf("#include \"only.iss\"\n"));
  // self.iss includes itself, and the inner #include is not read again. After it the section is as
  // unknown as after a file not found, so Dirs and Code both stay possible.
  test::WriteFile(folder + "self.iss", Crlf("[Dirs]\n#include \"self.iss\"\n"));
  test::WriteFile(root / "shared\\types.iss", Crlf("[Types]\n"));
  test::WriteFile(root / "pragma\\tasks.iss", Crlf("[Tasks]\n"));
  const std::vector<SectionCase> cases = {
      {"an include that opens another section", "[Components]\nName: a\n#include \"files.iss\"\n@Source: b\n",
       {"Files"}, {"Files"}, {"Components"}},
      {"an include that opens none leaves the section as it was", "[Files]\n#include \"plain.iss\"\n; @\n[Code]\n",
       {"Files"}, {"Files"}, {"Code"}},
      {"a branch of the included file", "[Files]\n#include \"maybecode.iss\"\n@\n", {}, {"Files", "Code"}, {"Setup"}},
      {"every branch of the included file opens it", "[Files]\n#include \"everybranch.iss\"\n@\n", {"Icons"},
       {"Icons"}, {"Files"}},
      {"an include in a branch counts on its paths", "[Files]\n#ifdef A\n#include \"files.iss\"\n#else\n[Code]\n#endif\n@\n",
       {}, {"Files", "Code"}, {"Setup"}},
      {"a chain of includes", "[Files]\n#include \"chain.iss\"\n@\n", {"Setup"}, {"Setup"}, {"Run", "Files"}},
      {"a dotted name is found from the including file's folder only", "[Files]\n#include \"inc\\dotted.iss\"\n@\n",
       {}, {"Files", "Run"}, {}},
      {"another one also in the main script's folder", "[Files]\n#include \"inc\\searched.iss\"\n; @\n[Code]\n",
       {"Run"}, {"Run"}, {"Files", "Code"}},
      {"a name in angle brackets on the include path", "[Files]\n#include <types.iss>\n@\n", {"Types"}, {"Types"},
       {"Files"}},
      {"a folder that #pragma include names", "#pragma include \"..\\pragma\"\n[Files]\n#include \"tasks.iss\"\n@\n",
       {"Tasks"}, {"Tasks"}, {"Files"}},
      {"a file that includes itself is read once", "[Files]\n#include \"self.iss\"\n; @\n[Code]\n", {},
       {"Dirs", "Code"}, {}},
      {"an include in a #sub body is read nowhere there", "[Files]\n#sub S\n#include \"files.iss\"\n#endsub\n@\n",
       {"Files"}, {"Files"}, {"Code"}},
      {"a file not found: as before", "[Files]\n#include \"missing.iss\"\n; @\n[Code]\n", {}, {"Files", "Code"}, {}},
      {"a name given by an expression is not found", "[Files]\n#include SourcePath + \"files.iss\"\n; @\n[Code]\n", {},
       {"Files", "Code"}, {}},
  };
  RIssScriptContext context;
  context.ScriptPath = folder + "template.iss";
  context.SourcePath = folder;
  context.IncludePath = {root / "shared"};
  for (const SectionCase& c : cases) {
    SCOPED_TRACE(c.What);
    const std::string text = Crlf(c.Script);
    // With the context, #include lines are followed: the sections an included file leaves open
    // carry on after the #include, on the paths that read it.
    const TIssScriptPaths paths(text, context);
    const size_t gap = GapBefore(paths, text, "@");
    for (const std::string& section : c.Only) EXPECT_TRUE(paths.OnlyIn(gap, section)) << section;
    if (c.Only.empty()) {
      for (const std::string& section : c.Maybe) EXPECT_FALSE(paths.OnlyIn(gap, section)) << section;
    }
    for (const std::string& section : c.Maybe) EXPECT_TRUE(paths.MaybeIn(gap, section)) << section;
    for (const std::string& section : c.Never) EXPECT_FALSE(paths.MaybeIn(gap, section)) << section;
  }
  // Without a context no file is read: the section after a closing #include is not known.
  const std::string text = Crlf("[Components]\n#include \"files.iss\"\n@\n");
  const TIssScriptPaths inMemory(text);
  EXPECT_FALSE(inMemory.OnlyIn(GapBefore(inMemory, text, "@"), "Files"));
  EXPECT_TRUE(inMemory.MaybeIn(GapBefore(inMemory, text, "@"), "Components"));
  // IncludedAt takes a line index, and index 1 is the #include. With no context, no reading is
  // attached to it.
  EXPECT_EQ(inMemory.IncludedAt(1), nullptr);
}

// A context keeps the readings of the files included: read again the same
// way, a file gives what it gave, the #pragma include folders it names too;
// changed on disk, it is read anew.
TEST(IssScriptPaths, AnIncludedFileReadAgainGivesWhatItGaveUntilItChanges) {
  test::TempFolder root;
  const std::string folder = root / "setup\\";
  // Each file of the chain includes several others, so that their readings
  // are made while the one of the file including them is.
  test::WriteFile(folder + "chain.iss",
                  Crlf("#include \"a.iss\"\n#include \"b.iss\"\n#include \"c.iss\"\n#include \"d.iss\"\n"));
  // Each of a to d includes leaf.iss twice, so leaf.iss is asked for eight times within one
  // reading of chain.iss.
  for (const char* name : {"a.iss", "b.iss", "c.iss", "d.iss"})
    test::WriteFile(folder + name, Crlf("#include \"leaf.iss\"\n#include \"leaf.iss\"\n"));
  test::WriteFile(folder + "leaf.iss", Crlf("[Files]\n"));
  test::WriteFile(folder + "pragma.iss", Crlf("#pragma include \"..\\shared\"\n"));
  test::WriteFile(root / "shared\\tasks.iss", Crlf("[Tasks]\n"));
  RIssScriptContext context;
  context.ScriptPath = folder + "template.iss";
  context.SourcePath = folder;
  const std::string text =
      Crlf("[Setup]\n#include \"chain.iss\"\n@files\n#include \"pragma.iss\"\n#include \"tasks.iss\"\n@tasks\n");
  // Two rounds with the same context: the second may use the readings kept by the first, and must
  // give the same sections and the same included path.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    const TIssScriptPaths paths(text, context);
    EXPECT_TRUE(paths.OnlyIn(GapBefore(paths, text, "@files"), "Files"));
    EXPECT_TRUE(paths.OnlyIn(GapBefore(paths, text, "@tasks"), "Tasks"));
    // The reading attached to the script's #include "chain.iss" line; its Path is where that file
    // was found.
    ASSERT_NE(paths.IncludedAt(1), nullptr);
    EXPECT_EQ(paths.IncludedAt(1)->Path, folder + "chain.iss");
  }
  // Rewriting leaf.iss changes it on disk, so a new reading through the same context must see
  // [Dirs], while the unchanged files still give Tasks.
  test::WriteFile(folder + "leaf.iss", Crlf("[Dirs]\n"));
  const TIssScriptPaths changed(text, context);
  EXPECT_TRUE(changed.OnlyIn(GapBefore(changed, text, "@files"), "Dirs"));
  EXPECT_TRUE(changed.OnlyIn(GapBefore(changed, text, "@tasks"), "Tasks"));
}

TEST(IssScriptPaths, TheLevelOfASectionIsTheBranchThatHoldsEveryHeaderOfIt) {
  const std::string twoEditions = Crlf(
      "#ifdef Portable\n[Setup]\nAppName=P\n[Files]\n#else\n[Setup]\nAppName=I\n[Files]\n#endif\n@end\n");
  // Both branches of #ifdef Portable hold a [Setup] header, so the branch that holds every header
  // of it is the root. The name is matched whatever its case.
  const TIssScriptPaths editions(twoEditions);
  const uint32_t level = editions.LevelOf("setup");
  EXPECT_EQ(level, TIssScriptPaths::kRoot);
  const size_t end = GapBefore(editions, twoEditions, "@end");
  // After #endif every path has last opened [Files], so the end serves Files for the root level.
  EXPECT_TRUE(editions.Serves(end, "Files", level));
  EXPECT_FALSE(editions.Serves(GapBefore(editions, twoEditions, "AppName=I"), "Setup", level));

  const std::string oneBranch = Crlf("[Files]\n#ifdef Full\n[Setup]\n@in\n#else\n@other\n#endif\n@out\n");
  const TIssScriptPaths full(oneBranch);
  // Here [Setup] is headed only inside #ifdef Full, so its level is that branch and not the root.
  const uint32_t fullLevel = full.LevelOf("Setup");
  EXPECT_NE(fullLevel, TIssScriptPaths::kRoot);
  // ReadWith holds where the paths through that branch read the place: inside it and after its
  // #endif. It fails in the #else branch, which those paths skip.
  EXPECT_TRUE(full.ReadWith(GapBefore(full, oneBranch, "@in"), fullLevel));
  EXPECT_TRUE(full.ReadWith(GapBefore(full, oneBranch, "@out"), fullLevel));
  EXPECT_FALSE(full.ReadWith(GapBefore(full, oneBranch, "@other"), fullLevel));
  EXPECT_TRUE(full.HasHeader("SETUP"));
  EXPECT_FALSE(full.HasHeader("Code"));
  // The level's conditions are the lines that open its branch, here the single #ifdef.
  ASSERT_EQ(full.ConditionsOf(fullLevel).size(), 1u);
  EXPECT_EQ(full.ConditionsOf(fullLevel)[0].Lines, std::vector<std::string>{"#ifdef Full"});
}

TEST(IssScriptPaths, ConditionsHoldTheLinesUpToTheBranch) {
  const std::string text = Crlf("#if A\n#elif B\n  #ifdef C\n#else\n@here\n  #endif\n#endif\n#if D\n#endif\n");
  const TIssScriptPaths paths(text);
  // @here is in the #else of #ifdef C, which is nested in the #elif B branch of #if A. #if D comes
  // later and does not surround it.
  const TIssConditions conditions = paths.ConditionsAt(GapBefore(paths, text, "@here"));
  ASSERT_EQ(conditions.size(), 2u);
  // Conditions go outermost first. Each holds the lines from its opening #if up to the line that
  // starts the branch, leading blanks kept; the Ids here are 1 for #if A and 2 for #ifdef C.
  EXPECT_EQ(conditions[0].Id, 1u);
  EXPECT_EQ(conditions[0].Lines, (std::vector<std::string>{"#if A", "#elif B"}));
  EXPECT_EQ(conditions[1].Id, 2u);
  EXPECT_EQ(conditions[1].Lines, (std::vector<std::string>{"  #ifdef C", "#else"}));
  // The gap after the last line lies outside every conditional.
  EXPECT_TRUE(paths.ConditionsAt(paths.Lines().size()).empty());
}

// How often a path reads the lines that hold "X".
struct CountCase {
  const char* What;
  std::string Script;
  // The fewest and the most reads of the marked lines over the paths of [Setup]'s level.
  size_t Fewest;
  size_t Most;
};

// The piece joined the given number of times; used to stack conditionals whose paths are too many
// to list.
std::string Repeated(const std::string& piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

TEST(IssScriptPaths, CountsTheReadsOfEveryPathWithoutListingThem) {
  // Twenty blocks give 2^20 paths. With #else, each path reads X once per block, so fewest and
  // most are both 20. In the last case the level is #ifdef Full, so the #else path with two X
  // lines does not count.
  const std::vector<CountCase> cases = {
      {"once outside every conditional", "[Setup]\nX\n", 1, 1},
      {"in a branch without #else", "[Setup]\n#ifdef A\nX\n#endif\n", 0, 1},
      {"in every branch", "[Setup]\n#if A\nX\n#elif B\nX\n#else\nX\n#endif\n", 1, 1},
      {"outside and in a branch", "[Setup]\nX\n#ifdef A\nX\n#endif\n", 1, 2},
      {"nested, the inner without #else", "[Setup]\n#ifdef A\n#ifdef B\nX\n#endif\n#else\nX\n#endif\n", 0, 1},
      {"twenty independent names", Repeated("#ifdef N\nX\n#endif\n", 20), 0, 20},
      {"twenty names with #else", Repeated("#ifdef N\nX\n#else\nX\n#endif\n", 20), 20, 20},
      {"only the branch of [Setup] counts", "#ifdef Full\n[Setup]\nX\n#else\nX\nX\n#endif\n", 1, 1},
  };
  for (const CountCase& c : cases) {
    SCOPED_TRACE(c.What);
    const std::string text = Crlf(c.Script);
    const TIssScriptPaths paths(text);
    std::vector<size_t> marked;
    // The marked lines are the logical lines whose Name is X; ReadCount takes their indices.
    for (size_t i = 0; i < paths.Lines().size(); ++i)
      if (paths.Lines()[i].Name == "X") marked.push_back(i);
    // Started at 99, so a result that ReadCount left unset cannot pass.
    size_t fewest = 99;
    size_t most = 99;
    // For example, "outside and in a branch" reads X once on the path that skips #ifdef A and
    // twice on the path that takes it, giving 1 and 2.
    paths.ReadCount(marked, paths.LevelOf("Setup"), fewest, most);
    EXPECT_EQ(fewest, c.Fewest);
    EXPECT_EQ(most, c.Most);
  }
}

// Whether some path reads a line "W" and no line "X"; a mark at the end of
// the text stands for a line put there.
struct WithoutCase {
  const char* What;
  std::string Script;
  bool MarkEnd;  // the end of the text is an "X"
  bool Expected;
};

TEST(IssScriptPaths, FindsAPathThatReadsOneMarkAndNotTheOther) {
  // In "each branch has both", the #ifdef A path reads W and then X, and the #else path reads W
  // and then the X after #endif, so no path avoids X. In "X in a later conditional", the path that
  // skips #ifdef B reads W and no X.
  const std::vector<WithoutCase> cases = {
      {"both outside every conditional", "[Setup]\nW\nX\n", false, false},
      {"W alone in a branch", "[Setup]\n#ifdef A\nW\n#else\nX\n#endif\n", false, true},
      {"each branch has both", "[Setup]\n#ifdef A\nW\nX\n#else\nW\n#endif\nX\n", false, false},
      {"X in a later conditional that a path skips", "[Setup]\nW\n#ifdef B\nX\n#endif\n", false, true},
      {"an #elif chain, one branch without X", "[Setup]\n#if A\nW\nX\n#elif B\nW\n#else\nX\n#endif\n", false, true},
      {"X at the end of the text", "[Setup]\n#ifdef A\nW\n#endif\n", true, false},
      {"only the branch of [Setup] counts", "#ifdef Full\n[Setup]\nW\nX\n#else\nW\n#endif\n", false, false},
      {"no W anywhere", "[Setup]\n#ifdef A\nX\n#endif\n", false, false},
  };
  for (const WithoutCase& c : cases) {
    SCOPED_TRACE(c.What);
    const std::string text = Crlf(c.Script);
    const TIssScriptPaths paths(text);
    std::vector<size_t> with;
    std::vector<size_t> without;
    for (size_t i = 0; i < paths.Lines().size(); ++i) {
      if (paths.Lines()[i].Name == "W") with.push_back(i);
      if (paths.Lines()[i].Name == "X") without.push_back(i);
    }
    // The index Lines().size(), the gap after the last line, stands for an X put at the end. Every
    // path reaches it, so no W can then go without an X.
    if (c.MarkEnd) without.push_back(paths.Lines().size());
    // Only the paths of [Setup]'s level count: in the #ifdef Full case, the #else path reads W
    // without X but lies outside that level.
    EXPECT_EQ(paths.ReadsWithout(with, without, paths.LevelOf("Setup")), c.Expected);
  }
}

TEST(IssScriptPaths, APlaceIsTheLastOneThatServesAfterItsLastLine) {
  const std::string text = Crlf("[Setup]\nA=1\n; c\n\n[Files]\nSource: a\n#ifdef X\nSource: b\n#endif\n; end\n\n[Code]\n");
  const TIssScriptPaths paths(text);
  const std::vector<RIssLogicalLine>& lines = paths.Lines();
  // PlaceFor returns a gap, so lines[setup - 1] is the section's last line before the place. With
  // false, [Setup]'s place follows A=1, before the comment and the blank line after it.
  const size_t setup = paths.PlaceFor("Setup", TIssScriptPaths::kRoot, false);
  ASSERT_NE(setup, TIssScriptPaths::kNone);
  EXPECT_EQ(text.substr(lines[setup - 1].Start, 3), "A=1");
  // With true, the place for [Files] follows the comment "; end", past the #ifdef X block, but
  // still comes before the blank line and [Code].
  const size_t files = paths.PlaceFor("Files", TIssScriptPaths::kRoot, true);
  ASSERT_NE(files, TIssScriptPaths::kNone);
  EXPECT_EQ(text.substr(lines[files - 1].Start, 5), "; end");
  // There is no [Icons] header, so there is no place.
  EXPECT_EQ(paths.PlaceFor("Icons", TIssScriptPaths::kRoot, true), TIssScriptPaths::kNone);
}

struct AddedSectionCase {
  const char* What;
  std::string Script;
  std::string Expected;  // the script with [Files] added for [Setup]'s level; empty: refused
  // The number, counting from 1, of the line that causes the refusal, such as 5 for the #include
  // that follows #endif.
  int32_t RefusedLine = 0;
};

// A section added for [Setup]'s level repeats the conditionals around it at
// the end only where no later line can change what they test; else it
// stands at the end of their branch, or is refused where a line after that
// end would be read in it.
TEST(IssScriptPaths, ASectionAddedForSetupsLevelIsReadWhereThatLevelIs) {
  // In these cases, #define G changes what #ifndef G tests, #undef B changes what #elif B tests,
  // and {#N = 2} changes what #if N == 1 tests. An #include inside the branch may define the name
  // as well. Each of these keeps [Files] inside the branch. A [Dirs] header after #endif means
  // nothing later would be read in the added section.
  const std::vector<AddedSectionCase> cases = {
      {"outside every conditional: at the end", "[Setup]\nA=1\n", "[Setup]\nA=1\n\n[Files]\nSource: x\n"},
      {"nothing changes the condition: repeated at the end", "#ifdef Full\n[Setup]\n#define Other 1\nA={#Other}\n#endif\n",
       "#ifdef Full\n[Setup]\n#define Other 1\nA={#Other}\n#endif\n\n#ifdef Full\n[Files]\nSource: x\n#endif\n"},
      {"an include guard: at the end of its branch", "#ifndef G\n#define G\n[Setup]\nA=1\n[Code]\nconst X = 1;\n#endif\n",
       "#ifndef G\n#define G\n[Setup]\nA=1\n[Code]\nconst X = 1;\n[Files]\nSource: x\n#endif\n"},
      {"a guard written with blanks and public",
       "  #  ifndef  G\n#define public G\n[Setup]\nA=1\n#endif\n",
       "  #  ifndef  G\n#define public G\n[Setup]\nA=1\n[Files]\nSource: x\n#endif\n"},
      {"an #undef in the branch of an #elif", "#if A\n#elif B\n[Setup]\n#undef B\n#else\n[Code]\n#endif\n",
       "#if A\n#elif B\n[Setup]\n#undef B\n[Files]\nSource: x\n#else\n[Code]\n#endif\n"},
      {"an #include after the opening may define the name", "#ifdef Full\n#include \"x.iss\"\n[Setup]\nA=1\n#endif\n",
       "#ifdef Full\n#include \"x.iss\"\n[Setup]\nA=1\n[Files]\nSource: x\n#endif\n"},
      {"an #include after the branch may define it and be read in it",
       "#ifdef Full\n[Setup]\nA=1\n#endif\n#include \"x.iss\"\n", "", 5},
      {"an inline expression that assigns", "#if N == 1\n[Setup]\nA={#N = 2}\n#endif\n",
       "#if N == 1\n[Setup]\nA={#N = 2}\n[Files]\nSource: x\n#endif\n"},
      {"an inner level: the end of the inner branch",
       "#ifdef Pro\n#ifndef G\n#define G\n[Setup]\nA=1\n#else\n[Code]\n#endif\n#endif\n",
       "#ifdef Pro\n#ifndef G\n#define G\n[Setup]\nA=1\n[Files]\nSource: x\n#else\n[Code]\n#endif\n#endif\n"},
      {"an unclosed branch: at the end of the text", "#ifndef G\n#define G\n[Setup]\nA=1",
       "#ifndef G\n#define G\n[Setup]\nA=1\n\n[Files]\nSource: x\n"},
      {"entries after the branch would be read in it",
       "[Dirs]\n#ifndef G\n#define G\n[Setup]\nA=1\n#endif\nName: {app}\\x\n", "", 7},
      {"an #include after the branch would be read in it",
       "#ifndef G\n#define G\n[Setup]\nA=1\n#endif\n; shared entries\n#include \"dirs.iss\"\n", "", 7},
      {"a header after the branch: nothing is read in it",
       "#ifndef G\n#define G\n[Setup]\nA=1\n#endif\n[Dirs]\nName: {app}\\x\n",
       "#ifndef G\n#define G\n[Setup]\nA=1\n[Files]\nSource: x\n#endif\n[Dirs]\nName: {app}\\x\n"},
  };
  for (const AddedSectionCase& c : cases) {
    SCOPED_TRACE(c.What);
    // The section is added to a document whose text is TextFil1.FileString, with ScriptHeaders
    // set. The paths are built from that same text before it is changed.
    TAnIniFile document;
    document.ScriptHeaders = true;
    document.TextFil1.FileString = Crlf(c.Script);
    const TIssScriptPaths paths(document.TextFil1.FileString);
    const uint32_t level = paths.LevelOf("Setup");
    // AddedSectionPlace only decides where the section would go or why it cannot. A refused place
    // is checked for its line and not appended to.
    const RIssAddedSection place = paths.AddedSectionPlace(document.TextFil1.FileString, level);
    EXPECT_EQ(place.Refused, c.Expected.empty());
    if (place.Refused) {
      EXPECT_EQ(place.LineNumber, c.RefusedLine);
      continue;
    }
    // AppendIssSection edits the document's text in place. The whole result is compared, including
    // the blank line put before a section added at the end of the text.
    AppendIssSection(document, paths, level, "Files", Crlf("Source: x\n"));
    EXPECT_EQ(document.TextFil1.FileString, Crlf(c.Expected));
  }
}

}  // namespace
}  // namespace kiln
