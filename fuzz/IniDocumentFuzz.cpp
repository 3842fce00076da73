// The ini document on arbitrary text: every lookup and every edit, in an
// order and with names and values the input chooses. The text is the input's
// first piece; the operations follow it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "LCLAnIniFile.h"

using kiln::TAnIniFile;
using kiln::fuzz::TInputPieces;

namespace {

bool IsLineEnd(char c) { return c == '\r' || c == '\n' || c == '\f'; }

// Names and values a document can hold as they are: no line ends, a section
// name without "]", a key that is no comment or header and has no "=".
bool Writable(const std::string& section, const std::string& key, const std::string& value) {
  for (char c : section + key + value)
    if (IsLineEnd(c)) return false;
  if (section.find(']') != std::string::npos || key.empty() || key.find('=') != std::string::npos) return false;
  return TAnIniFile::NotComment(key) && key.front() != '[';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TInputPieces input(data, size);
  TAnIniFile ini;
  ini.MakNewFile();
  ini.TextFil1.FileString = input.Piece();

  for (int step = 0; step < 24 && !input.Empty(); ++step) {
    const uint32_t op = input.Choice(16);
    const std::string section = input.Piece();
    const std::string key = op < 10 ? input.Piece() : std::string();
    switch (op) {
      case 0: ini.SectionExists(section); break;
      case 1: ini.ElementExists(section, key); break;
      case 2: ini.ReadString(section, key); break;
      case 3: ini.ReadInteger(section, key); break;
      case 4: ini.ReadBool(section, key); break;
      case 5: {
        const std::string value = input.Piece();
        ini.WriteString(section, key, value);
        // What was written reads back.
        if (Writable(section, key, value) && ini.ReadString(section, key) != value) __builtin_trap();
        break;
      }
      case 6: ini.WriteInteger(section, key, static_cast<int32_t>(input.Choice(256)) - 128); break;
      case 7: ini.WriteBool(section, key, input.Choice(2) == 1); break;
      case 8: ini.GotoElement(section, key); break;
      case 9: ini.GotoSection(section, static_cast<uint8_t>(input.Choice(5))); break;
      case 10: ini.CreateSection(section); break;
      case 11: ini.RemoveSection(section); break;
      case 12: ini.ReadRawSection(section); break;
      case 13: ini.ReadSectionStrings(section); break;
      case 14: ini.WriteRawSection(section, input.Piece()); break;
      default: {
        kiln::AIniValueList list;
        ini.ReadIniValueList(section, list);
        ini.WriteIniValueList(section, list);
        break;
      }
    }
    // The cursor may stand anywhere after an edit; reading on from it must stay inside the text.
    ini.TextFil1.CurReadLn();
    ini.TextFil1.Eof();
  }
  TAnIniFile::GetElemName(ini.TextFil1.FileString);
  TAnIniFile::GetElemStr(ini.TextFil1.FileString);
  return 0;
}
