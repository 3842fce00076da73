/*
 * Reads a script along one path through its conditionals by preprocessing it with a chosen set of
 * names defined, then filing each kept line under its section header; NameCombinations builds
 * every such set so a test can read each path.
 */
#include "ScriptPathReading.h"

#include "IssPreprocessor.h"
#include "LCLAnIniFile.h"
#include "RtlStrings.h"

namespace kiln::setsmithtest {

bool ReadScriptPath(const std::string& script, const std::vector<std::string>& defined, RPathReading& reading) {
  // Reset first, so a failed run leaves only Fault set.
  reading = {};
  std::vector<isccstandin::RScriptLine> lines;
  isccstandin::RScriptFault fault;
  if (!isccstandin::PreprocessScript(script, {ExtractFilePath(script)}, defined, lines, fault)) {
    reading.Fault = fault.File + ":" + IntToStr(fault.Line) + ": " + fault.Reason;
    return false;
  }
  std::string section;
  for (const isccstandin::RScriptLine& line : lines) {
    const std::string text = Trim(line.Text);
    // Blank and ';' lines are dropped before the header check.
    if (text.empty() || text[0] == ';') continue;
    std::string_view header;
    if (ScriptSectionHeader(text, header)) {
      section = LowerCase(header);
      // Stays true once any [Setup] header has been read.
      reading.HasSetup = reading.HasSetup || section == "setup";
      continue;
    }
    reading.Lines.push_back({section, text});
  }
  return true;
}

std::vector<std::vector<std::string>> NameCombinations(const std::vector<std::string>& names) {
  std::vector<std::vector<std::string>> all;
  // Bit k of the mask selects names[k], so three names give masks 0 to 7, which makes eight lists
  // running from empty to all three names.
  for (size_t mask = 0; mask < (size_t{1} << names.size()); ++mask) {
    std::vector<std::string> defined;
    for (size_t k = 0; k < names.size(); ++k)
      if ((mask >> k) & 1) defined.push_back(names[k]);
    all.push_back(defined);
  }
  return all;
}

}  // namespace kiln::setsmithtest
