// Console output in one code page: a line, translated text and the names in it
// alike, is converted as a whole from the code page of the suite's texts to
// the console's.
#include "Console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kiln {
namespace {

// The console's code pages for a scope; unset again at its end.
class ScopedConsoleCodePages {
 public:
  ScopedConsoleCodePages(const std::string& text, const std::string& console) {
    SetConsoleCodePages(text, console);
  }
  ~ScopedConsoleCodePages() { SetConsoleCodePages("", ""); }
  ScopedConsoleCodePages(const ScopedConsoleCodePages&) = delete;
  ScopedConsoleCodePages& operator=(const ScopedConsoleCodePages&) = delete;
};

// "Чтение sconf из Z:\Проект\app.sconf" in code pages 1251 and 866.
const std::string kLine1251 =
    "\xD7\xF2\xE5\xED\xE8\xE5 sconf \xE8\xE7 Z:\\\xCF\xF0\xEE\xE5\xEA\xF2\\app.sconf";
const std::string kLine866 =
    "\x97\xE2\xA5\xAD\xA8\xA5 sconf \xA8\xA7 Z:\\\x8F\xE0\xAE\xA5\xAA\xE2\\app.sconf";

TEST(ConsoleBytes, ARussianLineIsShownInTheConsolesCodePageNamesIncluded) {
  ScopedConsoleCodePages pages("cp1251", "cp866");
  EXPECT_EQ(ConsoleBytes(kLine1251), kLine866);
  // A path alone on its line, as the tools print some.
  EXPECT_EQ(ConsoleBytes("Z:\\\xCF\xF0\xEE\xE5\xEA\xF2"), "Z:\\\x8F\xE0\xAE\xA5\xAA\xE2");
  EXPECT_EQ(ConsoleBytes("Done."), "Done.");
  EXPECT_EQ(ConsoleBytes(""), "");
}

TEST(ConsoleBytes, ACharacterTheConsoleLacksBecomesAQuestionMarkOnItsOwn) {
  // « and » are in code page 1251, not in 866; the letters around them are in both.
  ScopedConsoleCodePages pages("cp1251", "cp866");
  EXPECT_EQ(ConsoleBytes("\xAB\xC4\xE0\xBB"), "?\x84\xA0?");
}

TEST(ConsoleBytes, EqualOrUnsetCodePagesLeaveTheBytesAsTheyAre) {
  EXPECT_EQ(ConsoleBytes(kLine1251), kLine1251);
  {
    ScopedConsoleCodePages utf8("utf-8", "utf-8");
    EXPECT_EQ(ConsoleBytes("\xD0\x9F\xD1\x80\xD0\xBE\xD0\xB5\xD0\xBA\xD1\x82"),
              "\xD0\x9F\xD1\x80\xD0\xBE\xD0\xB5\xD0\xBA\xD1\x82");
  }
  ScopedConsoleCodePages western("cp1252", "cp1252");
  EXPECT_EQ(ConsoleBytes("caf\xE9"), "caf\xE9");
}

TEST(ConsoleBytes, EveryConsoleCodePageGetsTheWholeLineWithoutLookAlikes) {
  // The line as the ANSI code page holds it and as each console shows it; what
  // a console lacks is "?", never a look-alike (O for \xD8, << for \xAB, EUR).
  struct Case {
    const char* Text;
    const char* Console;
    std::string Line;
    std::string Shown;
  };
  const std::string western = "Projet caf\xE9, \xD8rsted, 5 \x80";
  const std::string greek = "\xB8\xF1\xE3\xEF \xD6\xDC\xEA\xE5\xEB\xEF\xF2 \xAB\xE1\xBB";
  const Case cases[] = {
      {"cp1252", "cp437", western, "Projet caf\x82, ?rsted, 5 ?"},
      {"cp1252", "cp850", western, "Projet caf\x82, \x9Drsted, 5 ?"},
      {"cp1253", "cp737", greek, "\xEB\xA8\x9A\xA6 \x94\xE1\xA1\x9C\xA2\xA6\xAA ?\x98?"},
      {"cp1251", "cp866", kLine1251, kLine866},
      {"cp1252", "utf-8", "caf\xE9", "caf\xC3\xA9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Text) + " on " + c.Console);
    ScopedConsoleCodePages pages(c.Text, c.Console);
    EXPECT_EQ(ConsoleBytes(c.Line), c.Shown);
  }
}

TEST(ConsoleOutputEncoding, AConsoleShowsItsOwnCodePageARedirectionGetsTheOemOne) {
  struct Case {
    const char* Name;
    TConsoleOutputTarget Target;
    const char* Expected;
  };
  const Case cases[] = {
      {"Western console", {true, 437, 437}, "cp437"},
      {"Western European console", {true, 850, 850}, "cp850"},
      {"Greek console", {true, 737, 737}, "cp737"},
      {"Russian console", {true, 866, 866}, "cp866"},
      {"console switched by chcp", {true, 1252, 850}, "cp1252"},
      {"UTF-8 console", {true, 65001, 437}, "cp65001"},
      {"console whose code page is unknown", {true, 0, 850}, "cp850"},
      {"redirected on a Western machine", {false, 65001, 850}, "cp850"},
      {"redirected on a Russian machine", {false, 866, 866}, "cp866"},
      {"redirected without a console", {false, 0, 737}, "cp737"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(ConsoleOutputEncoding(c.Target), c.Expected);
  }
}


// Every write the console makes, as the system would receive it.
std::vector<std::string> Writes;
void RecordWrite(std::string_view bytes) { Writes.emplace_back(bytes); }

class ConsoleWrites : public ::testing::Test {
 protected:
  ConsoleWrites() {
    Writes.clear();
    SetConsoleWriter(RecordWrite);
  }
  ~ConsoleWrites() override {
    SetConsoleWriter(nullptr);
    SetConsoleCodePages("", "");
  }
};

TEST_F(ConsoleWrites, AUtf8ConsoleGetsEachLineWithItsLineEndInOneWrite) {
  // A console set to UTF-8 decodes each write on its own: "é" handed over in
  // two writes would show as two signs.
  SetConsoleCodePages("cp1252", "utf-8");
  const std::string lineEnd = ConsoleLineEnd();
  ConsoleWriteLn("Caf\xE9 cr\xE8me: d\xE9j\xE0 vu");
  ConsoleWrite("R\xE9ponse (y/n) > ");
  ConsoleWriteLn();
  ConsoleWriteLn("Done.");
  EXPECT_EQ(Writes, (std::vector<std::string>{"Caf\xC3\xA9 cr\xC3\xA8me: d\xC3\xA9j\xC3\xA0 vu" + lineEnd,
                                              "R\xC3\xA9ponse (y/n) > ", lineEnd, "Done." + lineEnd}));
}

TEST_F(ConsoleWrites, ALongLineIsStillOneWrite) {
  SetConsoleCodePages("cp1251", "utf-8");
  std::string line;
  for (int i = 0; i < 5000; ++i) line += "\xC6";  // Ж, two bytes in UTF-8
  ConsoleWriteLn(line);
  ASSERT_EQ(Writes.size(), 1u);
  EXPECT_EQ(Writes[0].size(), 10000 + std::string(ConsoleLineEnd()).size());
}

// The text without its CRs: the capture reads back a Windows line end as "\n"
// (the writer's line ends are the writes' tests above).
std::string WithoutCarriageReturns(std::string text) {
  std::erase(text, '\r');
  return text;
}

TEST(ConsoleStandardOutput, TheLineReachesStandardOutputWhole) {
  ::testing::internal::CaptureStdout();
  ConsoleWriteLn("caf\xC3\xA9");
  ConsoleWrite("end");
  EXPECT_EQ(WithoutCarriageReturns(::testing::internal::GetCapturedStdout()), "caf\xC3\xA9\nend");
}

}  // namespace
}  // namespace kiln
