#pragma once
// Reader of a GNU gettext .mo catalogue (either byte order).
#include <string>
#include <string_view>
#include <unordered_map>

namespace kiln {

class TMOFile {
 public:
  // Loads the whole catalogue. Raises EFOpenError when the file cannot be read and
  // EMoFileError when it is not a catalogue (bad magic number, a table or string
  // outside the file, a short or truncated file). Nothing outside the file's bytes
  // is read.
  explicit TMOFile(const std::string& fileName);
  // Parses catalogue bytes held in memory, with the same rules.
  static TMOFile FromBytes(std::string bytes);
  // The translation of the exact key, or "" when there is none.
  std::string Translate(std::string_view key) const;
  size_t Count() const { return Entries_.size(); }

 private:
  TMOFile() = default;
  void Parse(const std::string& bytes);
  std::unordered_map<std::string, std::string> Entries_;
};

}  // namespace kiln
