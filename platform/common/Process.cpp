#include "Process.h"

namespace kiln {

bool RenderWindowsCommandLine(const std::vector<TCommandArg>& args, std::string& commandLine,
                              std::string& error) {
  commandLine.clear();
  error.clear();
  if (args.empty()) {
    error = "No program to run";
    return false;
  }
  std::string line;
  for (const TCommandArg& arg : args) {
    // Nothing is escaped, so a piece that the program would split or join
    // differently is refused rather than passed on changed.
    if (arg.Text.find('"') != std::string::npos) {
      error = "The argument " + arg.Text + " holds a double quote";
      return false;
    }
    if (!arg.Quoted && (arg.Text.empty() || arg.Text.find_first_of(" \t") != std::string::npos)) {
      error = "The unquoted argument \"" + arg.Text + "\" is empty or holds a blank";
      return false;
    }
    if (!line.empty()) line += ' ';
    line += arg.Quoted ? "\"" + arg.Text + "\"" : arg.Text;
  }
  commandLine = std::move(line);
  return true;
}

std::string TimedOutMessage(const std::string& program, uint32_t timeLimitMs) {
  return "\"" + program + "\" was still running after " + std::to_string(timeLimitMs / 1000) +
         " s: ended, with the programs it started";
}

}  // namespace kiln
