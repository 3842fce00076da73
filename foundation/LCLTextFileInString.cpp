/*
 * Adds a 1-based cursor and line handling to the whole-text buffer of TFileInString. LineEndPos
 * finds where a line stops and SkipLineEnd steps over that end, counting CR LF once. The readers
 * build on these two, so CurReadStr leaves the cursor on the line end and CurReadLn then steps
 * past it. Load and MakNewFile reset the cursor to 1. The editing calls clamp their position to
 * 1..Siz()+1 and leave the cursor alone.
 */
#include "LCLTextFileInString.h"

namespace kiln {

namespace {
bool IsLineEndByte(char ch) { return ch == '\r' || ch == '\n' || ch == '\f'; }
}  // namespace

TTextFileInString::TTextFileInString() = default;

TTextFileInString::~TTextFileInString() = default;

bool TTextFileInString::Load(const std::string& fName) {
  const bool loaded = TFileInString::Load(fName);
  Cursor = 1;
  return loaded;
}

void TTextFileInString::MakNewFile() {
  TFileInString::MakNewFile();
  Cursor = 1;
}

void TTextFileInString::AddStr(std::string_view str) {
  FileString.append(str);
  FileString.append("\r\n");
}

int32_t TTextFileInString::LineEndPos(int32_t firstByte) const {
  const int32_t length = Siz();
  if (firstByte < 1) firstByte = 1;
  int32_t i = firstByte;
  while (i <= length && !IsLineEndByte(FileString[static_cast<size_t>(i - 1)])) ++i;
  // A last line without a line end still stops at Siz()+1, e.g. text "ab" from 1 gives 3.
  return i > length ? length + 1 : i;
}

int32_t TTextFileInString::SkipLineEnd(int32_t pos) const {
  const int32_t length = Siz();
  if (pos < 1 || pos > length) return pos;
  const char ch = FileString[static_cast<size_t>(pos - 1)];
  // A CR that is the last byte of the text has no LF to pair with, so it moves only one byte.
  if (ch == '\r' && pos < length && FileString[static_cast<size_t>(pos)] == '\n') return pos + 2;
  if (IsLineEndByte(ch)) return pos + 1;
  return pos;
}

std::string_view TTextFileInString::ReadStrLnView(int32_t firstByte) const {
  // This check comes first so that substr never starts past the text.
  if (firstByte < 1 || firstByte > Siz()) return {};
  const int32_t end = LineEndPos(firstByte);
  return std::string_view(FileString).substr(static_cast<size_t>(firstByte - 1),
                                             static_cast<size_t>(end - firstByte));
}

std::string TTextFileInString::ReadStrLn(int32_t firstByte) const {
  return std::string(ReadStrLnView(firstByte));
}

std::string TTextFileInString::CurReadStr() {
  std::string line = ReadStrLn(Cursor);
  Cursor += static_cast<int32_t>(line.size());
  return line;
}

std::string TTextFileInString::CurReadLn() {
  std::string line = CurReadStr();
  // A lone CR in the middle of a text is a line end of its own; the byte after
  // it begins the next line.
  Cursor = SkipLineEnd(Cursor);
  return line;
}

bool TTextFileInString::Eof() {
  const int32_t end = Siz() + 1;
  if (Cursor > end) Cursor = end;
  return Cursor == end;
}

void TTextFileInString::InsertString(int32_t pos, std::string_view str) {
  if (pos < 1) pos = 1;
  if (pos > Siz() + 1) pos = Siz() + 1;
  FileString.insert(static_cast<size_t>(pos - 1), str);
}

void TTextFileInString::ReplaceString(int32_t pos, std::string_view str) {
  if (pos < 1) pos = 1;
  if (pos > Siz() + 1) pos = Siz() + 1;
  // Only the line's bytes change, e.g. "ab\r\n" with "xyz" at 1 becomes "xyz\r\n".
  const int32_t end = LineEndPos(pos);
  FileString.replace(static_cast<size_t>(pos - 1), static_cast<size_t>(end - pos), str);
}

}  // namespace kiln
