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

  // False when the program could not be started, or (Windows) not be put into
  // the job that ends it with its programs: it is then ended before it runs.
  bool Started() const;
  // Why the start failed.
  const std::string& ErrorMessage() const;
  // Ends the process and the programs it started at once (also those still
  // running after the process itself has ended), and waits for the process.
  void Kill();
  // Waits for the end; the exit status.
  int32_t Wait();
  // How many processes of the started one's tree still run: the members of its
  // process group that are not zombies (POSIX), the processes of its job
  // (Windows); -1 when that cannot be told.
  int LeftRunning() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> Impl_;
};

}  // namespace kiln
