/*
 * Gives fuzz targets a scratch folder and a reader over their input. ScratchFolder makes a
 * uniquely named folder under the temp folder on its first call and deletes it when static objects
 * are destroyed. WriteScratchFile writes input there and aborts on any failure. TInputPieces hands
 * out NUL-separated strings, single bytes as choices, or the remaining bytes, and advances Pos_
 * past what it returns.
 */
#include "FuzzSupport.h"

#include <cstdlib>

#include "Environment.h"
#include "FileSystem.h"
#include "RtlStrings.h"

namespace kiln::fuzz {
namespace {

std::string MakeScratchFolder() {
  std::string folder = GetTempDir() + "kiln-fuzz-" + CreateGuidString() + "\\";
  if (!ForceDirectories(folder)) std::abort();
  return folder;
}

}  // namespace

const std::string& ScratchFolder() {
  static const std::string folder = MakeScratchFolder();
  // The remover is constructed after folder, so it is destroyed first, while folder is still
  // valid.
  static const struct Remover {
    ~Remover() { DeleteDirectory(folder, false); }
  } remover;
  return folder;
}

std::string WriteScratchFile(const std::string& name, std::string_view bytes) {
  std::string path = ScratchFolder() + name;
  if (!ForceDirectories(ExtractFilePath(path)) || !WriteWholeFile(path, bytes)) std::abort();
  return path;
}

std::string TInputPieces::Piece() {
  if (Empty()) return {};
  size_t end = Data_.find('\0', Pos_);
  if (end == std::string_view::npos) end = Data_.size();
  std::string piece(Data_.substr(Pos_, end - Pos_));
  // Pos_ moves past the NUL, so the next piece starts after the separator.
  Pos_ = end + 1;
  return piece;
}

uint32_t TInputPieces::Choice(uint32_t limit) {
  if (Empty() || limit == 0) return 0;
  // One byte is used, reduced modulo limit. For example, byte 200 with limit 3 gives 2.
  return static_cast<uint8_t>(Data_[Pos_++]) % limit;
}

std::string TInputPieces::Rest() {
  if (Empty()) return {};
  std::string rest(Data_.substr(Pos_));
  Pos_ = Data_.size();
  return rest;
}

}  // namespace kiln::fuzz
