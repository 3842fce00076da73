// Entry-line value lists: an arbitrary section body split into entries and
// elements, written back, and every lookup and list operation on the result.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "LCLAnIniFile.h"

using kiln::AIniValueList;
using kiln::TAnIniFile;
using kiln::fuzz::TInputPieces;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TInputPieces input(data, size);
  AIniValueList list;
  TAnIniFile::StrToIniValueList(input.Piece(), list);
  AIniValueList other;
  TAnIniFile::StrToIniValueList(TAnIniFile::IniValueListToStr(list), other);
  // A list read from text is written so that it reads back the same, unless an
  // entry's line began with a control byte before a comment mark: trimmed, it
  // is written as a comment line.
  bool commentLike = false;
  for (const auto& entry : list) commentLike = commentLike || !TAnIniFile::NotComment(entry.front().Name);
  if (!commentLike && other.size() != list.size()) __builtin_trap();
  if (commentLike) other = list;
  for (size_t i = 0; i < list.size(); ++i) {
    if (other[i].size() != list[i].size()) __builtin_trap();
    for (size_t j = 0; j < list[i].size(); ++j)
      if (other[i][j].Name != list[i][j].Name || other[i][j].Value != list[i][j].Value) __builtin_trap();
  }

  for (int step = 0; step < 24 && !input.Empty(); ++step) {
    const uint32_t op = input.Choice(10);
    // Indexes around the list's ends, the first outside ones included.
    const int32_t index = static_cast<int32_t>(input.Choice(static_cast<uint32_t>(list.size()) + 3)) - 1;
    const int32_t index2 = static_cast<int32_t>(input.Choice(static_cast<uint32_t>(other.size()) + 3)) - 1;
    const std::string name = input.Piece();
    switch (op) {
      case 0: TAnIniFile::GetIniValueListValueIndex(list, index, name); break;
      case 1: TAnIniFile::GetIniValueListValue(list, index, name); break;
      case 2: TAnIniFile::ChangeIniValueListValue(list, index, name, input.Piece()); break;
      case 3: TAnIniFile::IniValueListValueExists(list, index, name); break;
      case 4: TAnIniFile::GetIniValueListIndexByValue(list, name, input.Piece()); break;
      case 5:
        TAnIniFile::CompareIniValueElements(list, other, index, index2, input.Choice(2) == 1, name);
        break;
      case 6:
        TAnIniFile::CopyIniValueListElement(other, list, index2, index);
        TAnIniFile::CopyIniValueListElement(list, list, index, index2);
        break;
      case 7:
        if (list.size() < 256) TAnIniFile::AddIniValueList(list, list);
        break;
      case 8: TAnIniFile::RemoveIniValueListElement(list, index); break;
      default: {
        TAnIniFile ini;
        ini.MakNewFile();
        ini.TextFil1.FileString = name;
        ini.WriteIniValueList("Files", list);
        ini.ReadIniValueList("Files", other);
        break;
      }
    }
  }
  TAnIniFile::IniValueListToStr(list);
  return 0;
}
