#include "SconfFormat.h"

namespace kiln {

TLocalesInfo::TLocalesInfo() = default;
TLocalesInfo::~TLocalesInfo() = default;
void TLocalesInfo::Clear() { LocalesList.Clear(); }
bool TLocalesInfo::ReadLocales() { return false; }

TSconfFormat::TSconfFormat() : LocalesSection(std::make_unique<TLocalesInfo>()) { Clear(); }
TSconfFormat::~TSconfFormat() = default;
void TSconfFormat::Clear() {}
bool TSconfFormat::Load(const std::string&) { return false; }
void TSconfFormat::ParseProjectType(const std::string&) {}
void TSconfFormat::ParseLangPackages(const std::string&) {}
void TSconfFormat::UpgradeFromVersion1(TAnIniFile&) {}

}  // namespace kiln
