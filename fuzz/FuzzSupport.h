#pragma once
// Helpers shared by the fuzz targets: a scratch folder of the fuzzing process
// for the readers that take a file name, and the splitting of one input into
// the pieces a target needs.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kiln::fuzz {

// The process's own scratch folder (Windows form, final backslash), made on
// the first call and removed when the process ends.
const std::string& ScratchFolder();
// Writes the bytes as the file Name of the scratch folder; its full path.
std::string WriteScratchFile(const std::string& name, std::string_view bytes);

// Reads an input as a sequence of pieces: each piece runs up to the next
// separator byte (0x00) or the end. Small numbers come from single bytes, so
// a mutated input changes one decision at a time.
class TInputPieces {
 public:
  TInputPieces(const uint8_t* data, size_t size)
      : Data_(reinterpret_cast<const char*>(data), size) {}
  bool Empty() const { return Pos_ >= Data_.size(); }
  // The next piece (empty at the end).
  std::string Piece();
  // One byte as a number below Limit (0 at the end).
  uint32_t Choice(uint32_t limit);
  // All that is left, separators included.
  std::string Rest();

 private:
  std::string_view Data_;
  size_t Pos_ = 0;
};

}  // namespace kiln::fuzz
