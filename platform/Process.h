#pragma once
// Starting external programs. The runner takes an argument vector; nothing in it
// is split again or read by a shell, so no file name can add options.
#include <cstdint>
#include <string>
#include <vector>

namespace kiln {

struct TCommandArg {
  std::string Text;
  bool Quoted = false;  // written in double quotes on the Windows command line
  bool IsPath = false;  // a Windows-form path: given to a POSIX program in native form
};

struct TProcessResult {
  bool Started = false;    // false: the program could not be started (ErrorMessage says why)
  int32_t ExitStatus = 0;  // the child's exit status as a signed 32-bit number
                           // (POSIX: 128 + the signal number for a child ended by one)
  std::string ErrorMessage;
};

// The exact Windows command line of the vector: pieces separated by one blank,
// quoted pieces in double quotes, nothing escaped. False (and Error set) when a
// piece holds a double quote, or an unquoted piece is empty or holds a blank.
bool RenderWindowsCommandLine(const std::vector<TCommandArg>& args, std::string& commandLine,
                              std::string& error);

// Runs Args[0] with the other arguments, in WorkDir (empty: the current folder),
// without a console, its output neither shown nor captured, and waits for it.
TProcessResult RunProcess(const std::vector<TCommandArg>& args, const std::string& workDir);

// For tests and tools of the build: runs the program with StdinText as its standard
// input, captures its standard output, adds Env (NAME=VALUE items) to its
// environment. Every argument reaches the program exactly as it is: on Windows the
// command line is built with the C runtime's quoting rules (Quoted is ignored
// there); IsPath arguments are given to a POSIX program in native form.
//
// TimeLimitMs (0: none) bounds the run: a program still running then is ended
// together with every program it started (its process group on POSIX, its job
// on Windows), and the run is marked TimedOut. A test that meets a program
// that never ends then fails with its name instead of waiting for ever.
struct TCapturedRun {
  bool Started = false;
  int32_t ExitStatus = 0;
  std::string Output;
  bool TimedOut = false;
  std::string ErrorMessage;  // why it was not started, or why it was ended
};
TCapturedRun RunAndCapture(const std::vector<TCommandArg>& args, const std::string& workDir,
                           const std::string& stdinText,
                           const std::vector<std::string>& env = {}, uint32_t timeLimitMs = 0);

// The ErrorMessage of a run ended by its time limit.
std::string TimedOutMessage(const std::string& program, uint32_t timeLimitMs);

}  // namespace kiln
