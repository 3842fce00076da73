#pragma once
// A whole file held in one byte string, read in one piece and written in one piece.
#include <cstdint>
#include <string>
#include <string_view>

namespace kiln {

// Reporting modes of Load and Save. Only FIS_OUTPUT_NONE is ever selected; the
// other two report nothing either.
constexpr int32_t FIS_OUTPUT_NONE = 0;
constexpr int32_t FIS_OUTPUT_GUI = 1;
constexpr int32_t FIS_OUTPUT_CONSOLE = 2;

// Why a text that a text editor saved as Unicode cannot be read as one of the
// suite's files, which are in the ANSI code page: the sentence (translated)
// " It begins with the UTF-8 byte-order mark: save it in the ANSI code page,
// without the mark." (or UTF-16); empty for a text without such a mark.
std::string ByteOrderMarkReason(std::string_view text);

class TFileInString {
 public:
  int32_t OutputMessagesMode = FIS_OUTPUT_NONE;
  // The whole text, byte for byte.
  std::string FileString;
  // The buffer holds a text that may be saved: set by a Load that found the
  // file, by MakNewFile and by a Save of a non-empty text; never cleared.
  bool FirstLoaded = false;

  TFileInString();
  virtual ~TFileInString();

  // The length of the text in bytes.
  int32_t Siz() const;
  // Replaces the text by the file's whole content; false (empty text,
  // FirstLoaded as it was) when there is no such file or it cannot be opened.
  virtual bool Load(const std::string& fName);
  // Writes the text as the file's whole content. An empty text is written
  // whenever the folder exists (no folders are made); a non-empty one only
  // when FirstLoaded, after making the missing folders. True when the file was
  // written; a failed save leaves an earlier file as it was.
  bool Save(const std::string& fName);
  // An empty text that may be saved.
  virtual void MakNewFile();
  // The BytesRead bytes from the 1-based FirstByte; empty when the range runs
  // past the end or BytesRead is 0 or less.
  std::string ReadStr(int32_t firstByte, int32_t bytesRead) const;
};

}  // namespace kiln
