/*
 * Tests for TMOFile, which reads a gettext catalogue from a file or from bytes and maps an exact
 * source text to its translation through Translate, with "" when nothing matches. One
 * parameterised suite runs the same lookups on a little-endian and a big-endian fixture. The
 * damage tests start from the little-endian fixture, change or cut its bytes, and expect
 * EMoFileError from FromBytes. A missing file gives EFOpenError instead.
 */
#include "MoFile.h"

#include <gtest/gtest.h>

#include "PlatformErrors.h"
#include "TestSupport.h"

namespace kiln {
namespace {

// Fixture catalogues live under the build folder, joined with backslash separators.
std::string Catalogue(const char* name) { return test::BuildDir() + "tests\\platform\\fixtures\\" + name; }

// Writes value at offset least significant byte first, the order of the little-endian fixture that
// the damage tests change; offset + 4 must not pass the end of bytes.
void PutWord(std::string& bytes, size_t offset, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[offset + static_cast<size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// The parameter is a fixture file name, so each TEST_P runs once per byte order.
class MoFileTest : public ::testing::TestWithParam<const char*> {};

TEST_P(MoFileTest, LooksUpExactKeys) {
  TMOFile mo(Catalogue(GetParam()));
  EXPECT_EQ(mo.Translate("Done."), "\xD0\x93\xD0\xBE\xD1\x82\xD0\xBE\xD0\xB2\xD0\xBE.");  // "Готово."
  EXPECT_EQ(mo.Translate("          -h, --help, -? : shows this help message."),
            "          -h, --help, -? : \xD0\xBF\xD0\xBE\xD0\xBA\xD0\xB0\xD0\xB7\xD1\x8B\xD0\xB2\xD0\xB0\xD0\xB5\xD1\x82 "
            "\xD1\x8D\xD1\x82\xD1\x83 \xD1\x81\xD0\xBF\xD1\x80\xD0\xB0\xD0\xB2\xD0\xBA\xD1\x83.");
  // Exact keys only: leading blanks, case and a final blank count.
  EXPECT_EQ(mo.Translate("-h, --help, -? : shows this help message."), "");
  EXPECT_EQ(mo.Translate("done."), "");
  EXPECT_EQ(mo.Translate("Done. "), "");
  // msgfmt leaves untranslated and fuzzy entries out.
  EXPECT_EQ(mo.Translate("Untranslated"), "");
  EXPECT_EQ(mo.Translate("Fuzzy"), "");
  // A plural entry is found by its singular and gives the first form.
  EXPECT_EQ(mo.Translate("file"), "\xD1\x84\xD0\xB0\xD0\xB9\xD0\xBB");
  // An entry with a context is not found by the bare text.
  EXPECT_EQ(mo.Translate("Open"), "");
  // A key that is not found gives "" rather than an error, which is why every miss above compares
  // against "".
  EXPECT_EQ(mo.Count(), 6u);  // the header entry, four texts and the context entry
}

INSTANTIATE_TEST_SUITE_P(BothByteOrders, MoFileTest, ::testing::Values("ru-le.mo", "ru-be.mo"));

TEST(MoFileDamageTest, EveryTruncationIsRejected) {
  const std::string good = test::ReadFile(Catalogue("ru-le.mo"));
  ASSERT_GT(good.size(), 28u);
  // The whole file must load; otherwise the truncation loop would prove nothing.
  EXPECT_NO_THROW(TMOFile::FromBytes(good));
  // Every prefix is tried, from 0 bytes up to one byte short, and each must throw; no partial
  // catalogue is accepted.
  for (size_t length = 0; length < good.size(); ++length)
    EXPECT_THROW(TMOFile::FromBytes(good.substr(0, length)), EMoFileError) << "length " << length;
}

TEST(MoFileDamageTest, BadHeadersAndTablesAreRejected) {
  const std::string good = test::ReadFile(Catalogue("ru-le.mo"));
  ASSERT_GT(good.size(), 28u);
  // Offset is the byte position in the header where Value is written. The labels name the fields:
  // 8 the string count, 12 and 16 the original and translation tables, 24 the hash table, and 28
  // and 32 the length and position of the first original string.
  struct Damage {
    const char* What;
    size_t Offset;
    uint32_t Value;
  };
  // Several values sit near the top of the 32-bit range, such as 0xFFFFFFF8 and 0xFFFFFFF0, so a
  // bound formed by adding a length to them would wrap past zero.
  const Damage damages[] = {
      {"bad magic number", 0, 0x12345678},
      {"huge string count", 8, 0x7FFFFFFF},
      {"original table outside", 12, static_cast<uint32_t>(good.size())},
      {"translation table outside", 16, 0xFFFFFFF8},
      {"hash table outside", 24, static_cast<uint32_t>(good.size() - 4)},
      {"first original string outside", 32, 0xFFFFFFF0},
      {"first original string too long", 28, static_cast<uint32_t>(good.size())},
  };
  for (const auto& d : damages) {
    // Each damage is applied to a fresh copy, so each case checks exactly one bad field.
    std::string bytes = good;
    PutWord(bytes, d.Offset, d.Value);
    EXPECT_THROW(TMOFile::FromBytes(bytes), EMoFileError) << d.What;
  }
}

TEST(MoFileDamageTest, FilesThatAreNoCatalogue) {
  test::TempFolder dir;
  test::WriteFile(dir / "text.mo", "this is not a catalogue at all, just some text");
  EXPECT_THROW(TMOFile(dir / "text.mo"), EMoFileError);
  EXPECT_THROW(TMOFile(dir / "missing.mo"), EFOpenError);
  EXPECT_THROW(TMOFile::FromBytes(""), EMoFileError);
}

TEST(MoFileDamageTest, AnEmptyCatalogueIsValid) {
  // A 28-byte header with zero strings and both tables starting at 28, right after the header, is
  // the smallest catalogue that loads; its other words stay zero.
  std::string bytes(28, '\0');
  PutWord(bytes, 0, 0x950412DE);
  PutWord(bytes, 12, 28);
  PutWord(bytes, 16, 28);
  TMOFile mo = TMOFile::FromBytes(bytes);
  EXPECT_EQ(mo.Count(), 0u);
  EXPECT_EQ(mo.Translate("x"), "");
}

}  // namespace
}  // namespace kiln
