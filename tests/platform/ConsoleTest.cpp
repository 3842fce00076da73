// Console output in one code page: a line, translated text and the names in it
// alike, is converted as a whole from the code page of the suite's texts to
// the console's.
#include "Console.h"

#include <gtest/gtest.h>

#include <string>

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

}  // namespace
}  // namespace kiln
