/*
 * TPeImage reads a PE32+ image held in memory. The constructor checks the MZ header, the PE
 * signature and the PE32+ optional header, keeps the RVAs of the export, import and resource
 * directories and the offset of the section table, and sets Error_ at the first check that fails.
 * Imports, Exports and Resource return nothing once Error_ is set, and Version reads through
 * Resource. Each read goes through U16 and U32, which give 0 outside the file, and FileOffset
 * turns an RVA into a file offset through the section table.
 */
#include "PeResources.h"

#include <utility>

namespace kiln::test {

namespace {

constexpr uint32_t RT_VERSION = 16;
// The high bit of a resource entry's offset marks a subdirectory; without it, the offset leads to
// a data entry.
constexpr uint32_t SUBDIRECTORY = 0x80000000u;

}  // namespace

TPeImage::TPeImage(std::string bytes) : Bytes_(std::move(bytes)) {
  // At least 0x40 bytes are needed so that the PE header offset at 0x3C can be read.
  if (!Fits(0, 0x40) || Bytes_.compare(0, 2, "MZ") != 0) {
    Error_ = "no MZ header";
    return;
  }
  const size_t pe = U32(0x3C);
  // 24 bytes cover the 4-byte signature and the 20-byte COFF file header that the fields below
  // read from.
  if (!Fits(pe, 24) || Bytes_.compare(pe, 4, std::string("PE\0\0", 4)) != 0) {
    Error_ = "no PE signature";
    return;
  }
  SectionCount_ = U16(pe + 6);
  SymbolTable_ = U32(pe + 12);
  SymbolCount_ = U32(pe + 16);
  const size_t optional = pe + 24;
  const uint16_t optionalSize = U16(pe + 20);
  // In a PE32+ optional header the data directories start at 112, with 8 bytes each; three are
  // needed for exports, imports and resources. 0x20B is the PE32+ magic.
  if (!Fits(optional, optionalSize) || optionalSize < 112 + 3 * 8 || U16(optional) != 0x20B) {
    Error_ = "no PE32+ optional header";
    return;
  }
  // Data directories 0 to 2: exports, imports, resources.
  ExportRva_ = U32(optional + 112);
  ImportRva_ = U32(optional + 112 + 8);
  ResourceRva_ = U32(optional + 112 + 2 * 8);
  // The section table follows the optional header, so its place comes from the declared size, not
  // from a fixed length.
  Sections_ = optional + optionalSize;
  // Each section header is 40 bytes.
  if (!Fits(Sections_, size_t{40} * SectionCount_)) Error_ = "section table outside the file";
}

uint32_t TPeImage::U32(size_t at) const {
  if (!Fits(at, 4)) return 0;
  const auto* b = reinterpret_cast<const unsigned char*>(Bytes_.data() + at);
  // The top byte is widened before the shift so that shifting it by 24 cannot overflow a signed
  // int.
  return b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
}

uint16_t TPeImage::U16(size_t at) const {
  if (!Fits(at, 2)) return 0;
  const auto* b = reinterpret_cast<const unsigned char*>(Bytes_.data() + at);
  return static_cast<uint16_t>(b[0] | (b[1] << 8));
}

std::optional<size_t> TPeImage::FileOffset(uint32_t rva) const {
  for (uint16_t i = 0; i < SectionCount_; ++i) {
    const size_t s = Sections_ + size_t{40} * i;
    const uint32_t address = U32(s + 12), rawSize = U32(s + 16), raw = U32(s + 20);
    // Header fields: virtual address at +12, raw size at +16, raw offset at +20. Only raw data
    // maps to the file, and the first matching section wins. For example, address 0x1000, raw
    // offset 0x400 and RVA 0x1010 give 0x410. Writing the test as a subtraction avoids overflow in
    // address + rawSize.
    if (rva >= address && rva - address < rawSize) return size_t{raw} + (rva - address);
  }
  return std::nullopt;
}

std::string TPeImage::TextAt(uint32_t rva) const {
  const std::optional<size_t> at = FileOffset(rva);
  // A text with no zero byte after it in the file comes back empty.
  if (!at || *at >= Bytes_.size()) return {};
  const size_t end = Bytes_.find('\0', *at);
  return end == std::string::npos ? std::string() : Bytes_.substr(*at, end - *at);
}

std::vector<TImport> TPeImage::Imports() const {
  std::vector<TImport> imports;
  if (!Error_.empty() || ImportRva_ == 0) return imports;
  // Import descriptors of 20 bytes up to an empty one; each names its DLL and
  // its lookup table of 64-bit entries (the high bit: by ordinal), which ends
  // with a zero entry.
  for (uint32_t descriptor = ImportRva_;; descriptor += 20) {
    const std::optional<size_t> at = FileOffset(descriptor);
    if (!at || !Fits(*at, 20)) break;
    // The lookup table at +0 is used when set; otherwise the address table at +16 is used.
    const uint32_t lookup = U32(*at) != 0 ? U32(*at) : U32(*at + 16);
    const uint32_t name = U32(*at + 12);
    if (name == 0) break;
    const std::string dll = TextAt(name);
    for (uint32_t entry = lookup;; entry += 8) {
      const std::optional<size_t> e = FileOffset(entry);
      if (!e || !Fits(*e, 8)) break;
      const uint32_t low = U32(*e), high = U32(*e + 4);
      if (low == 0 && high == 0) break;
      // The low half is the RVA of a hint/name entry, and +2 skips its 16-bit hint.
      if ((high & 0x80000000u) == 0) imports.push_back({dll, TextAt(low + 2)});  // after the hint
    }
  }
  return imports;
}

std::vector<std::string> TPeImage::Exports() const {
  std::vector<std::string> names;
  if (!Error_.empty() || ExportRva_ == 0) return names;
  const std::optional<size_t> at = FileOffset(ExportRva_);
  if (!at || !Fits(*at, 40)) return names;
  // The count of names is at +24 and the table of name RVAs at +32, so exports by ordinal alone
  // are not listed.
  const uint32_t count = U32(*at + 24), table = U32(*at + 32);
  for (uint32_t i = 0; i < count; ++i) {
    const std::optional<size_t> entry = FileOffset(table + 4 * i);
    if (!entry || !Fits(*entry, 4)) break;
    names.push_back(TextAt(U32(*entry)));
  }
  return names;
}

std::optional<std::string> TPeImage::Resource(uint32_t type, uint32_t id) const {
  if (!Error_.empty() || ResourceRva_ == 0) return std::nullopt;
  const std::optional<size_t> root = FileOffset(ResourceRva_);
  if (!root) return std::nullopt;
  // Three levels: type, id, language (the first one); then the data entry.
  size_t directory = *root;
  const uint32_t wanted[] = {type, id, 0};
  for (int level = 0; level < 3; ++level) {
    // After the 16-byte directory header, named entries come before id entries, 8 bytes each.
    const size_t named = U16(directory + 12), ids = U16(directory + 14);
    std::optional<uint32_t> next;
    for (size_t e = 0; e < named + ids && !next; ++e) {
      const size_t entry = directory + 16 + 8 * e;
      // At the language level the first entry is taken, whatever its id.
      if (level == 2 || U32(entry) == wanted[level]) next = U32(entry + 4);
    }
    // Levels 0 and 1 must lead to a subdirectory and level 2 to a data entry; any other mix is
    // rejected.
    if (!next || ((*next & SUBDIRECTORY) != 0) != (level < 2)) return std::nullopt;
    // Entry offsets count from the start of the resource directory, not from the file.
    directory = *root + (*next & ~SUBDIRECTORY);
  }
  // A data entry holds the data's RVA at +0 and its size at +4.
  const std::optional<size_t> data = FileOffset(U32(directory));
  const uint32_t size = U32(directory + 4);
  if (!data || !Fits(*data, size)) return std::nullopt;
  return Bytes_.substr(*data, size);
}

namespace {

// One node of a version resource: wLength, wValueLength, wType, the key in
// UTF-16, then the value and the children, each aligned to four bytes.
struct TVersionNode {
  std::string Key;
  std::string Value;  // bytes; a text value without its final zero, still UTF-16
  size_t Children = 0, End = 0;
};

uint16_t Le16(const std::string& b, size_t at) {
  return static_cast<uint16_t>(static_cast<unsigned char>(b[at]) |
                               (static_cast<unsigned char>(b[at + 1]) << 8));
}

size_t Align4(size_t n) { return (n + 3) & ~size_t{3}; }

std::optional<TVersionNode> ReadNode(const std::string& b, size_t at, size_t limit) {
  if (at + 6 > limit) return std::nullopt;
  const size_t length = Le16(b, at), valueLength = Le16(b, at + 2), type = Le16(b, at + 4);
  if (length < 6 || at + length > limit) return std::nullopt;
  TVersionNode node;
  node.End = at + length;
  size_t p = at + 6;
  // Each UTF-16 unit of the key is cut to its low byte.
  for (; p + 1 < node.End && Le16(b, p) != 0; p += 2) node.Key += static_cast<char>(Le16(b, p));
  // The key's zero terminator is skipped, then the value is aligned to four bytes from the start
  // of the resource data.
  p = Align4(p + 2);
  // For text (type 1), wValueLength counts UTF-16 characters. For example, "1.0" with its zero has
  // a length of 4, which gives 8 bytes; removing the zero leaves 6.
  const size_t valueBytes = type == 1 ? 2 * valueLength : valueLength;
  if (p + valueBytes > node.End) return std::nullopt;
  node.Value = b.substr(p, valueBytes);
  if (type == 1 && node.Value.size() >= 2 && Le16(node.Value, node.Value.size() - 2) == 0)
    node.Value.resize(node.Value.size() - 2);
  node.Children = Align4(p + valueBytes);
  return node;
}

// A UTF-16 text of ASCII characters as bytes; "?" for anything else.
std::string Ascii(const std::string& utf16) {
  std::string text;
  for (size_t i = 0; i + 1 < utf16.size(); i += 2) {
    const uint16_t c = Le16(utf16, i);
    text += c < 0x80 ? static_cast<char>(c) : '?';
  }
  return text;
}

uint32_t Le32(const std::string& b, size_t at) {
  return Le16(b, at) | (static_cast<uint32_t>(Le16(b, at + 2)) << 16);
}

}  // namespace

std::optional<TVersionInfo> TPeImage::Version() const {
  const std::optional<std::string> data = Resource(RT_VERSION, 1);
  if (!data) return std::nullopt;
  const std::string& b = *data;
  const std::optional<TVersionNode> root = ReadNode(b, 0, b.size());
  // A fixed-file-info value is 52 bytes and starts with the signature 0xFEEF04BD. The version
  // words sit at 8, 12, 16 and 20.
  if (!root || root->Key != "VS_VERSION_INFO" || root->Value.size() < 52 ||
      Le32(root->Value, 0) != 0xFEEF04BDu)
    return std::nullopt;
  TVersionInfo info;
  info.FileVersionMS = Le32(root->Value, 8);
  info.FileVersionLS = Le32(root->Value, 12);
  info.ProductVersionMS = Le32(root->Value, 16);
  info.ProductVersionLS = Le32(root->Value, 20);
  // StringFileInfo, then its string tables, then their strings.
  for (size_t p = root->Children; p < root->End;) {
    const std::optional<TVersionNode> block = ReadNode(b, p, root->End);
    if (!block) return std::nullopt;
    if (block->Key == "StringFileInfo") {
      for (size_t t = block->Children; t < block->End;) {
        const std::optional<TVersionNode> table = ReadNode(b, t, block->End);
        if (!table) return std::nullopt;
        for (size_t s = table->Children; s < table->End;) {
          const std::optional<TVersionNode> text = ReadNode(b, s, table->End);
          if (!text) return std::nullopt;
          info.Strings[text->Key] = Ascii(text->Value);
          s = Align4(text->End);
        }
        t = Align4(table->End);
      }
    }
    p = Align4(block->End);
  }
  return info;
}

bool TPeImage::HasDebugInformation() const {
  // A nonzero symbol table offset or symbol count in the COFF header is enough.
  if (SymbolTable_ != 0 || SymbolCount_ != 0) return true;
  for (uint16_t i = 0; i < SectionCount_; ++i) {
    const std::string name = Bytes_.substr(Sections_ + size_t{40} * i, 8);
    // Long names ("/4") live in the symbol string table: only debug sections use them.
    if (name.compare(0, 6, ".debug") == 0 || name[0] == '/') return true;
  }
  return false;
}

}  // namespace kiln::test
