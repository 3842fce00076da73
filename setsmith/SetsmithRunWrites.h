#pragma once
// What every script of a run writes into its copy of the template, in the
// order the run writes it: the [Setup] directives (the last one is written
// after the script's kind is known) and the [Code] constants. The template
// is checked against the same list: a directive or constant that the
// template keeps out of the run's reach is refused before anything is
// compiled.
#include <string>
#include <vector>

namespace kiln {

inline const std::vector<std::string>& RunSetupDirectives() {
  static const std::vector<std::string> directives = {
      "OutputDir",  "SourceDir", "VersionInfoVersion", "VersionInfoTextVersion", "VersionInfoDescription",
      "AppVerName", "OutputBaseFilename"};
  return directives;
}

// A constant and a value of its type, which a trial write may give it.
struct RRunCodeConstant {
  std::string Name;
  std::string TrialValue;
};

inline const std::vector<RRunCodeConstant>& RunCodeConstants() {
  static const std::vector<RRunCodeConstant> constants = {
      {"AppName", "''"}, {"AppVer", "''"}, {"NoFullInstall", "false"}, {"NoUpdate", "false"}, {"UpdateFrom", "''"}};
  return constants;
}

}  // namespace kiln
