#include "LCLAnIniFile.h"

namespace kiln {

TAnIniFile::TAnIniFile() = default;
TAnIniFile::~TAnIniFile() = default;

bool TAnIniFile::Load(const std::string& fileName) { return TextFil1.Load(fileName); }
bool TAnIniFile::Save(const std::string& fileName) { return TextFil1.Save(fileName); }
void TAnIniFile::MakNewFile() { TextFil1.MakNewFile(); }

bool TAnIniFile::SectionExists(std::string_view) { return false; }
bool TAnIniFile::ElementExists(std::string_view, std::string_view) { return false; }
std::string TAnIniFile::ReadString(std::string_view, std::string_view) { return {}; }
int32_t TAnIniFile::ReadInteger(std::string_view, std::string_view) { return 0; }
bool TAnIniFile::ReadBool(std::string_view, std::string_view) { return false; }
void TAnIniFile::WriteString(std::string_view, std::string_view, std::string_view) {}
void TAnIniFile::WriteInteger(std::string_view, std::string_view, int32_t) {}
void TAnIniFile::WriteBool(std::string_view, std::string_view, bool) {}
void TAnIniFile::CreateSection(std::string_view) {}
void TAnIniFile::RemoveSection(std::string_view) {}
std::string TAnIniFile::ReadRawSection(std::string_view) { return {}; }
std::string TAnIniFile::ReadSectionStrings(std::string_view) { return {}; }
void TAnIniFile::WriteRawSection(std::string_view, std::string_view) {}
bool TAnIniFile::GotoSection(std::string_view, uint8_t) { return false; }
bool TAnIniFile::GotoElement(std::string_view, std::string_view) { return false; }
bool TAnIniFile::NotComment(std::string_view) { return false; }
std::string TAnIniFile::GetElemName(std::string_view) { return {}; }
std::string TAnIniFile::GetElemStr(std::string_view) { return {}; }
void TAnIniFile::StrToIniValueList(std::string_view, AIniValueList& list) { list.clear(); }
std::string TAnIniFile::IniValueListToStr(const AIniValueList&) { return {}; }
void TAnIniFile::ReadIniValueList(std::string_view, AIniValueList& list) { list.clear(); }
void TAnIniFile::WriteIniValueList(std::string_view, const AIniValueList&) {}
bool TAnIniFile::CompareIniValueElements(const AIniValueList&, const AIniValueList&, int32_t,
                                         int32_t, bool, std::string_view) {
  return false;
}
int32_t TAnIniFile::GetIniValueListValueIndex(const AIniValueList&, int32_t, std::string_view) {
  return -1;
}
std::string TAnIniFile::GetIniValueListValue(const AIniValueList&, int32_t, std::string_view) {
  return {};
}
bool TAnIniFile::ChangeIniValueListValue(AIniValueList&, int32_t, std::string_view,
                                         std::string_view) {
  return false;
}
bool TAnIniFile::IniValueListValueExists(const AIniValueList&, int32_t, std::string_view) {
  return false;
}
int32_t TAnIniFile::GetIniValueListIndexByValue(const AIniValueList&, std::string_view,
                                                std::string_view) {
  return -1;
}
bool TAnIniFile::CopyIniValueListElement(const AIniValueList&, AIniValueList&, int32_t, int32_t) {
  return true;
}
bool TAnIniFile::AddIniValueList(const AIniValueList&, AIniValueList&) { return true; }
bool TAnIniFile::RemoveIniValueListElement(AIniValueList&, int32_t) { return false; }
void TAnIniFile::AppendSection(std::string_view) {}
bool TAnIniFile::IsHeaderOf(std::string_view, std::string_view) { return false; }

}  // namespace kiln
