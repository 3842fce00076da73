#pragma once
// A program started without waiting for it, for the tests of runs that are
// killed half-way: its standard handles lead to the null device, and it can be
// ended at once from outside, wherever it is, together with the programs it
// has started (SIGKILL to its process group on POSIX, its job terminated on
// Windows), as a machine that goes down ends a run.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Process.h"

namespace kiln {

class TStartedProcess {
 public:
  // Starts Args as RunAndCapture does (Env: NAME=VALUE items added).
  TStartedProcess(const std::vector<TCommandArg>& args, const std::string& workDir,
                  const std::vector<std::string>& env);
  // Kills a process that is still running and waits for it.
  ~TStartedProcess();
  TStartedProcess(const TStartedProcess&) = delete;
  TStartedProcess& operator=(const TStartedProcess&) = delete;

  bool Started() const;
  // Ends the process and the programs it started at once, unless it has
  // ended already, and waits for it.
  void Kill();
  // Waits for the end; the exit status.
  int32_t Wait();

 private:
  struct Impl;
  std::unique_ptr<Impl> Impl_;
};

}  // namespace kiln
