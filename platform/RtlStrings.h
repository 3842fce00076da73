#pragma once
// The Pascal RTL's text routines the suite relies on. Same code on every backend.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kiln {

// Case folding of the ASCII letters only; every other byte is kept.
std::string UpperCase(std::string_view s);
std::string LowerCase(std::string_view s);
bool SameTextAscii(std::string_view a, std::string_view b);  // equal after UpperCase

// Remove the bytes up to and including the blank (0x00..0x20).
std::string Trim(std::string_view s);
std::string TrimLeft(std::string_view s);
std::string TrimRight(std::string_view s);

// RTL StrToInt: optional blanks are not allowed; an optional sign, then decimal
// digits, or "$"/"0x"/"0X" (also after the sign) and hex digits. Range-checked to
// a 32-bit signed integer; anything else raises EConvertError whose message
// reads "\"<text>\" is an invalid integer".
int32_t StrToInt(std::string_view s);
// The same rules without raising: false when StrToInt would raise.
bool TryStrToInt(std::string_view s, int32_t& value);
// The same notations for a 64-bit signed integer (StrToInt64).
bool TryStrToInt64(std::string_view s, int64_t& value);

std::string IntToStr(int64_t value);
// Upper-case hex digits, padded with leading zeros to at least Digits characters.
std::string IntToHex(uint64_t value, int digits);

// File-name parts; "\", "/" and ":" (drive) separate, as on Windows.
std::string ExtractFilePath(std::string_view fileName);  // up to and including the last separator
std::string ExtractFileName(std::string_view fileName);  // after the last separator
std::string ExtractFileExt(std::string_view fileName);   // from the last "." of the name part, or ""
std::string ChangeFileExt(std::string_view fileName, std::string_view ext);
std::string AppendPathDelim(std::string_view path);  // adds "\" unless empty or already ending with one
std::string ChompPathDelim(std::string_view path);   // removes one final "\"

// The string list of the RTL, in the form the suite uses it.
class TStringList {
 public:
  std::vector<std::string> Strings;

  int Count() const { return static_cast<int>(Strings.size()); }
  const std::string& operator[](int i) const { return Strings[static_cast<size_t>(i)]; }
  std::string& operator[](int i) { return Strings[static_cast<size_t>(i)]; }
  void Add(std::string s) { Strings.push_back(std::move(s)); }
  void Insert(int index, std::string s);
  void Delete(int index);
  void Clear() { Strings.clear(); }
  // The first index whose text equals S exactly, or -1.
  int IndexOf(std::string_view s) const;

  // SetText: CR LF, a single CR or a single LF ends a line; no empty line after
  // a final line end; an empty text gives no line.
  void SetText(std::string_view text);
  // Text: every line followed by CR LF (the suite's line end).
  std::string Text() const;
};

// ExtractStrings: Separators and CR and LF separate items; bytes of WhiteSpace at
// the start of an item are skipped; empty items are dropped; a stretch in double
// or single quotes is not split and keeps its quotes. Adds the items to List and
// returns how many were added.
int ExtractStrings(std::string_view separators, std::string_view whiteSpace,
                   std::string_view content, TStringList& list);

// Windows wildcard match of a file name against a mask of "*" and "?",
// ignoring the case of ASCII letters ("*.*" matches names without a dot too).
bool MatchesMask(std::string_view name, std::string_view mask);
// The bytes of a code page that begin a character of two bytes, each marked
// true (code pages 932, 936, 949 and 950 have them).
using TLeadBytes = std::array<bool, 256>;
// The length of the character at Text[At]: two bytes for a lead byte with a
// byte after it, else one.
size_t CharacterLength(std::string_view text, size_t at, const TLeadBytes& leadBytes);
// MatchesMask over characters of one or two bytes, the characters compared
// byte for byte: "?" stands for a whole character, and a trail byte is never
// taken for a letter of its own. The caller folds the case of both first.
bool MatchesMaskByCharacters(std::string_view name, std::string_view mask, const TLeadBytes& leadBytes);

}  // namespace kiln
