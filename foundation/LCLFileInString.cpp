#include "LCLFileInString.h"

#include "FileSystem.h"
#include "PlatformErrors.h"
#include "RtlStrings.h"
#include "TranslManager.h"

namespace kiln {

std::string ByteOrderMarkReason(std::string_view text) {
  const auto begins = [text](std::string_view mark) { return text.substr(0, mark.size()) == mark; };
  std::string encoding;
  if (begins("\xEF\xBB\xBF"))
    encoding = "UTF-8";
  else if (begins("\xFF\xFE") || begins("\xFE\xFF"))
    encoding = "UTF-16";
  else
    return {};
  return _(" It begins with the ") + encoding + _(" byte-order mark: save it in the ANSI code page, without the mark.");
}

TFileInString::TFileInString() = default;

TFileInString::~TFileInString() = default;

int32_t TFileInString::Siz() const { return static_cast<int32_t>(FileString.size()); }

bool TFileInString::Load(const std::string& fName) {
  FileString.clear();
  if (!FileExists(fName)) return false;
  try {
    FileString = ReadWholeFile(fName);
  } catch (const EFOpenError&) {
    // A file that exists but cannot be opened (locked, no permission) loads
    // like a missing one: false, empty text, FirstLoaded as it was, so a later
    // Save never replaces a file whose content was never seen.
    FileString.clear();
    return false;
  }
  FirstLoaded = true;
  return true;
}

bool TFileInString::Save(const std::string& fName) {
  if (FileString.empty()) return WriteWholeFile(fName, FileString);
  if (!FirstLoaded) return false;
  const std::string folder = ExtractFilePath(fName);
  if (!folder.empty() && !DirectoryExists(folder)) ForceDirectories(folder);
  const bool written = WriteWholeFile(fName, FileString);
  FirstLoaded = true;
  return written;
}

void TFileInString::MakNewFile() {
  FileString.clear();
  FileString.shrink_to_fit();  // a document started over lets the old text's memory go
  FirstLoaded = true;
}

std::string TFileInString::ReadStr(int32_t firstByte, int32_t bytesRead) const {
  if (bytesRead <= 0 || firstByte < 1) return {};
  const int64_t end = static_cast<int64_t>(firstByte) + bytesRead;
  if (end > static_cast<int64_t>(FileString.size()) + 1) return {};
  return FileString.substr(static_cast<size_t>(firstByte - 1), static_cast<size_t>(bytesRead));
}

}  // namespace kiln
