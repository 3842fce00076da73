#include "IssFormat.h"

#include "PascalCodeModifier.h"

namespace kiln {

TIssFormat::TIssFormat() : PasModifier(std::make_unique<TPascalCodeModifier>()) { MakNewFile(); }

TIssFormat::~TIssFormat() = default;

void TIssFormat::MakNewFile() {
  TAnIniFile::MakNewFile();
  PasModifier->MakNewFile();
  PasModifIsActual = false;
  ErrorMessage.clear();
}

void TIssFormat::RemoveSection(std::string_view sectName) { TAnIniFile::RemoveSection(sectName); }

void TIssFormat::WriteRawSection(std::string_view sectName, std::string_view sectContent) {
  TAnIniFile::WriteRawSection(sectName, sectContent);
}

bool TIssFormat::UpdatePasModifier() { return true; }
bool TIssFormat::SaveFromPasModifier() { return true; }
std::string TIssFormat::ReadCodeConstValue(const std::string&) { return {}; }
bool TIssFormat::WriteCodeConstValue(const std::string&, const std::string&) { return false; }
bool TIssFormat::WriteCodeFunction(const std::string&, const std::string&) { return false; }
bool TIssFormat::ComponentExists(const std::string&) { return false; }
bool TIssFormat::RemoveComponent(const std::string&) { return false; }
void TIssFormat::WriteComponent(const std::string&, const std::string&) {}
bool TIssFormat::AddFilesFromFlist(const TFlistFormat&, const std::string&) { return true; }
bool TIssFormat::ElementListHas(std::string_view, std::string_view) { return false; }
bool TIssFormat::AddNewFilesFromFlists(const TFlistFormat&, const TFlistFormat&,
                                       const std::string&) {
  return true;
}
bool TIssFormat::UpdateInfoToVerUpdate(const std::string&, const std::string&) { return true; }

}  // namespace kiln
