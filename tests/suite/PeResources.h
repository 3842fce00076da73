#pragma once
// Reads what a Windows executable carries, straight from its bytes: the
// resources (by type and id, any language), the version resource's numbers and
// texts, whether symbols or debug sections are left in it, and the functions
// it imports from other DLLs and exports itself.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kiln::test {

struct TVersionInfo {
  uint32_t FileVersionMS = 0, FileVersionLS = 0;
  uint32_t ProductVersionMS = 0, ProductVersionLS = 0;
  std::map<std::string, std::string> Strings;  // StringFileInfo: name to text (ASCII)
};

// A function imported by name: the DLL (as the image names it) and the name.
struct TImport {
  std::string Dll;
  std::string Name;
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
  // The functions imported by name, in the order of the import table
  // (functions imported by ordinal only are left out).
  std::vector<TImport> Imports() const;
  // The names of the functions the image exports.
  std::vector<std::string> Exports() const;

 private:
  std::optional<size_t> FileOffset(uint32_t rva) const;
  // The zero-ended ASCII text at an RVA; empty when outside the file.
  std::string TextAt(uint32_t rva) const;
  uint32_t U32(size_t at) const;
  uint16_t U16(size_t at) const;
  bool Fits(size_t at, size_t size) const { return at <= Bytes_.size() && size <= Bytes_.size() - at; }

  std::string Bytes_;
  std::string Error_;
  size_t Sections_ = 0;  // offset of the section table
  uint16_t SectionCount_ = 0;
  uint32_t ResourceRva_ = 0;
  uint32_t ExportRva_ = 0, ImportRva_ = 0;
  uint32_t SymbolTable_ = 0, SymbolCount_ = 0;
};

}  // namespace kiln::test
