// Reader of GNU gettext .mo catalogues. Layout: a 28-byte header (magic
// number, revision, string count N, offset of the original-string table,
// offset of the translation table, hash-table size and offset), then the two
// tables of N (length, offset) pairs. Every table and string is checked against
// the file's size before it is read; a string must end with its NUL byte.
#include "MoFile.h"

#include <cstdint>

#include "FileSystem.h"
#include "PlatformErrors.h"

namespace kiln {

namespace {

constexpr uint32_t kMagic = 0x950412DE;
constexpr uint32_t kMagicSwapped = 0xDE120495;
constexpr size_t kHeaderSize = 28;

class TMoBytes {
 public:
  TMoBytes(const std::string& bytes, bool bigEndian) : Bytes_(bytes), BigEndian_(bigEndian) {}

  uint32_t Word(uint64_t offset) const {
    if (offset + 4 > Bytes_.size()) Fail("a table lies outside the file");
    auto b = [&](uint64_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(Bytes_[offset + i])); };
    return BigEndian_ ? (b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3)) : (b(3) << 24 | b(2) << 16 | b(1) << 8 | b(0));
  }

  // Entry Index of the table at TableOffset: the string up to its first NUL.
  std::string String(uint32_t tableOffset, uint32_t index) const {
    uint64_t entry = static_cast<uint64_t>(tableOffset) + static_cast<uint64_t>(index) * 8;
    uint64_t length = Word(entry);
    uint64_t offset = Word(entry + 4);
    // Every string is stored with a final NUL: one that is missing means the
    // file was cut short.
    if (offset + length >= Bytes_.size() || Bytes_[offset + length] != '\0')
      Fail("a string lies outside the file");
    std::string s = Bytes_.substr(static_cast<size_t>(offset), static_cast<size_t>(length));
    size_t nul = s.find('\0');  // plural forms follow the first NUL
    if (nul != std::string::npos) s.resize(nul);
    return s;
  }

  void CheckTable(uint64_t offset, uint64_t count, uint64_t entrySize) const {
    if (offset + count * entrySize > Bytes_.size()) Fail("a table lies outside the file");
  }

  [[noreturn]] static void Fail(const std::string& why) { throw EMoFileError("Invalid .mo catalogue: " + why); }

 private:
  const std::string& Bytes_;
  bool BigEndian_;
};

}  // namespace

TMOFile::TMOFile(const std::string& fileName) {
  std::string bytes = ReadWholeFile(fileName);
  try {
    Parse(bytes);
  } catch (const EMoFileError& e) {
    throw EMoFileError(std::string(e.what()) + " (" + fileName + ")");
  }
}

TMOFile TMOFile::FromBytes(std::string bytes) {
  TMOFile file;
  file.Parse(bytes);
  return file;
}

void TMOFile::Parse(const std::string& bytes) {
  Entries_.clear();
  if (bytes.size() < kHeaderSize) TMoBytes::Fail("the file is too short");
  TMoBytes little(bytes, false);
  uint32_t magic = little.Word(0);
  if (magic != kMagic && magic != kMagicSwapped) TMoBytes::Fail("bad magic number");
  TMoBytes mo(bytes, magic == kMagicSwapped);
  uint32_t count = mo.Word(8);
  uint32_t originals = mo.Word(12);
  uint32_t translations = mo.Word(16);
  uint32_t hashSize = mo.Word(20);
  uint32_t hashOffset = mo.Word(24);
  mo.CheckTable(originals, count, 8);
  mo.CheckTable(translations, count, 8);
  if (hashSize != 0) mo.CheckTable(hashOffset, hashSize, 4);
  Entries_.reserve(count);
  for (uint32_t i = 0; i < count; ++i) Entries_.emplace(mo.String(originals, i), mo.String(translations, i));
}

std::string TMOFile::Translate(std::string_view key) const {
  auto it = Entries_.find(std::string(key));
  return it == Entries_.end() ? std::string() : it->second;
}

}  // namespace kiln
