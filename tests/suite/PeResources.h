#pragma once
// Reads what a Windows executable carries, straight from its bytes: the
// resources (by type and id, any language), the version resource's numbers and
// texts, and whether symbols or debug sections are left in it.
#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace kiln::test {

struct TVersionInfo {
  uint32_t FileVersionMS = 0, FileVersionLS = 0;
  uint32_t ProductVersionMS = 0, ProductVersionLS = 0;
  std::map<std::string, std::string> Strings;  // StringFileInfo: name to text (ASCII)
};

class TPeImage {
 public:
  // The image's bytes; Error() says why they are not a PE32+ image.
  explicit TPeImage(std::string bytes);
  const std::string& Error() const { return Error_; }

  // The data of the resource Type/Id (first language), or nothing.
  std::optional<std::string> Resource(uint32_t type, uint32_t id) const;
  // The RT_VERSION resource 1, parsed; nothing when missing or malformed.
  std::optional<TVersionInfo> Version() const;
  // A COFF symbol table or a debug section (".debug*", or a long section name) is present.
  bool HasDebugInformation() const;

 private:
  std::optional<size_t> FileOffset(uint32_t rva) const;
  uint32_t U32(size_t at) const;
  uint16_t U16(size_t at) const;
  bool Fits(size_t at, size_t size) const { return at <= Bytes_.size() && size <= Bytes_.size() - at; }

  std::string Bytes_;
  std::string Error_;
  size_t Sections_ = 0;  // offset of the section table
  uint16_t SectionCount_ = 0;
  uint32_t ResourceRva_ = 0;
  uint32_t SymbolTable_ = 0, SymbolCount_ = 0;
};

}  // namespace kiln::test
