#pragma once
// A whole-file buffer with a 1-based line cursor: line-oriented reading,
// appending, inserting and replacing. A line ends at CR, LF or form feed, or
// at the end of the text; CR LF is one line end.
#include <cstdint>
#include <string>
#include <string_view>

#include "LCLFileInString.h"

namespace kiln {

class TTextFileInString : public TFileInString {
 public:
  // 1-based position of the next byte to read; Siz() + 1 is the end of the text.
  int32_t Cursor = 1;

  TTextFileInString();
  ~TTextFileInString() override;

  // The inherited operations, then Cursor := 1.
  bool Load(const std::string& fName) override;
  void MakNewFile() override;

  // Appends Str and CR LF.
  void AddStr(std::string_view str);
  // The bytes from FirstByte up to the next line end or the end of the text;
  // empty on a line end, at the end or beyond it.
  std::string ReadStrLn(int32_t firstByte) const;
  // The same line as a view into FileString (valid until the text changes).
  std::string_view ReadStrLnView(int32_t firstByte) const;
  // ReadStrLn at the cursor; the cursor moves onto the line end that stopped it.
  std::string CurReadStr();
  // CurReadStr, then the cursor steps over the line end. A CR that is not
  // followed by LF is a line end of its own: the byte after it begins the next line.
  std::string CurReadLn();
  // True when the cursor is at the end or beyond (a cursor beyond is moved back to the end).
  bool Eof();
  // Inserts Str before the byte at Pos; Pos = Siz() + 1 appends.
  void InsertString(int32_t pos, std::string_view str);
  // Replaces the bytes from Pos up to the next line end by Str; the line end stays.
  void ReplaceString(int32_t pos, std::string_view str);

  // 1-based position of the first line end (CR, LF, form feed) at or after
  // FirstByte, or Siz() + 1.
  int32_t LineEndPos(int32_t firstByte) const;
  // Steps a position that stands on a line end over it (CR LF as one), as CurReadLn does.
  int32_t SkipLineEnd(int32_t pos) const;
};

}  // namespace kiln
