/*
 * Holds the program's arguments and file path in one process-wide object and answers option
 * queries over them. The argc/argv form of Initialize passes to the vector form, which clears
 * UnheldParam_, so the out text of GetProgramArguments is stored only after that call. FindOption
 * walks the arguments from last to first, so a repeated option's final occurrence wins.
 */
#include "CommandLine.h"

#include <utility>

namespace kiln {

void TApplication::Initialize(std::vector<std::string> params, std::string exeName) {
  Params_ = std::move(params);
  ExeName_ = std::move(exeName);
  UnheldParam_.clear();
}

void TApplication::Initialize(int argc, char** argv) {
  std::string unheld;
  std::vector<std::string> params = GetProgramArguments(argc, argv, unheld);
  Initialize(std::move(params), GetProgramFilePath());
  // Set only after Initialize, which has just cleared it.
  UnheldParam_ = std::move(unheld);
}

int TApplication::FindOption(const std::string& name, bool& isLong) const {
  for (size_t i = Params_.size(); i > 0; --i) {
    const std::string& arg = Params_[i - 1];
    if (arg.size() >= 2 && arg[0] == '-' && arg[1] == '-') {
      // Long form: the name runs up to the first "=".
      size_t eq = arg.find('=', 2);
      // With no "=" the whole rest must equal Name: "--out=x" matches "out", "--output" does not.
      if (arg.compare(2, eq == std::string::npos ? std::string::npos : eq - 2, name) == 0) {
        isLong = true;
        return static_cast<int>(i - 1);
      }
    } else if (!arg.empty() && arg[0] == '-') {
      // Short form: the whole rest is the name.
      if (arg.compare(1, std::string::npos, name) == 0) {
        isLong = false;
        return static_cast<int>(i - 1);
      }
    }
  }
  return -1;
}

bool TApplication::HasOption(const std::string& name) const {
  bool isLong = false;
  return FindOption(name, isLong) >= 0;
}

std::string TApplication::GetOptionValue(const std::string& name) const {
  bool isLong = false;
  int index = FindOption(name, isLong);
  if (index < 0) return {};
  const std::string& arg = Params_[static_cast<size_t>(index)];
  if (isLong) {
    size_t eq = arg.find('=', 2);
    return eq == std::string::npos ? std::string() : CommandLineValue(arg.substr(eq + 1));
  }
  size_t next = static_cast<size_t>(index) + 1;
  // A short option's value is the next argument whatever it looks like; as the last argument it
  // has none.
  return next < Params_.size() ? CommandLineValue(Params_[next]) : std::string();
}

TApplication& Application() {
  static TApplication application;
  return application;
}

}  // namespace kiln
