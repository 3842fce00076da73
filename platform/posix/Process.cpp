// The process runner of the POSIX backend: the argument vector goes to the
// program as it is (no shell, nothing split again), Windows-form paths mapped.
#include "Process.h"

#include <dirent.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <errno.h>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include "FileSystem.h"
#include "StartedProcess.h"

extern char** environ;

namespace kiln {

namespace {

// Everything the child needs, prepared before fork: the child only calls
// async-signal-safe functions.
struct TLaunch {
  std::vector<std::string> Argv;
  std::vector<char*> ArgvPtrs;
  std::vector<std::string> Env;
  std::vector<char*> EnvPtrs;
  std::string WorkDir;  // native, empty: the current folder
  std::string Error;
  bool OwnGroup = false;  // the child leads a process group of its own
};

std::string NameOf(const std::string& item) { return item.substr(0, item.find('=')); }

bool PrepareLaunch(const std::vector<TCommandArg>& args, const std::string& workDir,
                   const std::vector<std::string>& extraEnv, TLaunch& launch) {
  if (args.empty()) {
    launch.Error = "No program to run";
    return false;
  }
  for (size_t i = 0; i < args.size(); ++i) {
    const TCommandArg& arg = args[i];
    std::string text = (i == 0 || arg.IsPath) ? ToNativePath(arg.Text) : arg.Text;
    if (i == 0) {
      if (text.empty()) {
        launch.Error = "Cannot run \"" + arg.Text + "\": no such program";
        return false;
      }
      // A relative program path is found from this process's folder, not the child's.
      if (text.find('/') != std::string::npos && text[0] != '/') text = ToNativePath(GetCurrentDir()) + "/" + text;
    }
    launch.Argv.push_back(text);
  }
  if (!workDir.empty()) {
    launch.WorkDir = ToNativePath(workDir);
    if (launch.WorkDir.empty()) {
      launch.Error = "Cannot run \"" + args[0].Text + "\" in " + workDir + ": no such folder";
      return false;
    }
  }
  for (char** e = environ; *e != nullptr; ++e) {
    std::string item = *e;
    bool replaced = false;
    for (const auto& extra : extraEnv) replaced = replaced || NameOf(extra) == NameOf(item);
    if (!replaced) launch.Env.push_back(item);
  }
  for (const auto& extra : extraEnv) launch.Env.push_back(extra);
  for (auto& a : launch.Argv) launch.ArgvPtrs.push_back(a.data());
  launch.ArgvPtrs.push_back(nullptr);
  for (auto& e : launch.Env) launch.EnvPtrs.push_back(e.data());
  launch.EnvPtrs.push_back(nullptr);
  return true;
}

void CloseFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// Child side: standard handles, folder, program. Never returns.
[[noreturn]] void RunChild(const TLaunch& launch, int stdinFd, int stdoutFd, int stderrFd, int errorFd,
                           const sigset_t& mask) {
  ::signal(SIGPIPE, SIG_DFL);
  ::sigprocmask(SIG_SETMASK, &mask, nullptr);
  if (launch.OwnGroup) ::setpgid(0, 0);
  int fds[3] = {stdinFd, stdoutFd, stderrFd};
  for (int target = 0; target < 3; ++target) {
    if (fds[target] == target) {
      ::fcntl(target, F_SETFD, 0);  // keep it open across exec
    } else if (fds[target] >= 0 && ::dup2(fds[target], target) < 0) {
      break;
    }
  }
  int error = 0;
  if (!launch.WorkDir.empty() && ::chdir(launch.WorkDir.c_str()) != 0) {
    error = errno;
  } else {
    ::execvpe(launch.ArgvPtrs[0], launch.ArgvPtrs.data(), launch.EnvPtrs.data());
    error = errno;
  }
  ssize_t written = ::write(errorFd, &error, sizeof error);
  (void)written;
  ::_exit(127);
}

int32_t WaitForChild(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);  // as shells report it
  return -1;
}

// Starts the child; -1 and Error set when it could not be started.
pid_t Launch(TLaunch& launch, int stdinFd, int stdoutFd, int stderrFd, const std::vector<int>& parentOnly) {
  int errorPipe[2];
  if (::pipe2(errorPipe, O_CLOEXEC) != 0) {
    launch.Error = std::string("Cannot create a pipe: ") + ::strerror(errno);
    return -1;
  }
  sigset_t all, old;
  ::sigfillset(&all);
  ::sigprocmask(SIG_SETMASK, &all, &old);
  pid_t pid = ::fork();
  if (pid == 0) {
    for (int fd : parentOnly) ::close(fd);
    ::close(errorPipe[0]);
    RunChild(launch, stdinFd, stdoutFd, stderrFd, errorPipe[1], old);
  }
  int forkError = errno;
  ::sigprocmask(SIG_SETMASK, &old, nullptr);
  ::close(errorPipe[1]);
  if (pid < 0) {
    ::close(errorPipe[0]);
    launch.Error = std::string("Cannot start a process: ") + ::strerror(forkError);
    return -1;
  }
  int childError = 0;
  ssize_t n;
  do n = ::read(errorPipe[0], &childError, sizeof childError);
  while (n < 0 && errno == EINTR);
  ::close(errorPipe[0]);
  if (n == static_cast<ssize_t>(sizeof childError)) {
    WaitForChild(pid);
    launch.Error = "Cannot run \"" + launch.Argv[0] + "\": " + ::strerror(childError);
    return -1;
  }
  return pid;
}

// Feeds Input to WriteFd and collects ReadFd until both are done. With a time
// limit (0: none), OnLimit is called once it has passed (it ends the writers)
// and the reading goes on a short while for what they wrote last.
void Exchange(int writeFd, const std::string& input, int readFd, std::string& output,
              uint32_t timeLimitMs, const std::function<void()>& onLimit) {
  using Clock = std::chrono::steady_clock;
  Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeLimitMs);
  bool limitPassed = false;
  size_t sent = 0;
  if (input.empty()) CloseFd(writeFd);
  char buffer[65536];
  while (readFd >= 0 || writeFd >= 0) {
    int timeout = -1;
    if (timeLimitMs > 0) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) {
        if (limitPassed) break;  // something outside the ended group holds the pipe
        limitPassed = true;
        onLimit();
        CloseFd(writeFd);
        deadline = Clock::now() + std::chrono::seconds(10);
        continue;
      }
      timeout = static_cast<int>(std::min<long long>(left, 1 << 30));
    }
    pollfd fds[2];
    int count = 0;
    if (readFd >= 0) fds[count++] = {readFd, POLLIN, 0};
    if (writeFd >= 0) fds[count++] = {writeFd, POLLOUT, 0};
    if (::poll(fds, static_cast<nfds_t>(count), timeout) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < count; ++i) {
      if (fds[i].revents == 0) continue;
      if (fds[i].fd == readFd) {
        ssize_t n = ::read(readFd, buffer, sizeof buffer);
        if (n > 0) {
          output.append(buffer, static_cast<size_t>(n));
        } else if (n == 0 || errno != EINTR) {
          CloseFd(readFd);
        }
      } else {
        ssize_t n = ::write(writeFd, input.data() + sent, input.size() - sent);
        if (n > 0) sent += static_cast<size_t>(n);
        // The child may stop reading early; what it did not take is dropped.
        if ((n < 0 && errno != EINTR && errno != EAGAIN) || sent == input.size()) CloseFd(writeFd);
      }
    }
  }
  CloseFd(writeFd);
  CloseFd(readFd);
}

}  // namespace

TProcessResult RunProcess(const std::vector<TCommandArg>& args, const std::string& workDir) {
  TProcessResult result;
  TLaunch launch;
  if (!PrepareLaunch(args, workDir, {}, launch)) {
    result.ErrorMessage = launch.Error;
    return result;
  }
  // No console: the child's standard handles lead nowhere.
  int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  pid_t pid = Launch(launch, null, null, null, {});
  CloseFd(null);
  if (pid < 0) {
    result.ErrorMessage = launch.Error;
    return result;
  }
  result.Started = true;
  result.ExitStatus = WaitForChild(pid);
  return result;
}

TCapturedRun RunAndCapture(const std::vector<TCommandArg>& args, const std::string& workDir,
                           const std::string& stdinText, const std::vector<std::string>& env,
                           uint32_t timeLimitMs) {
  TCapturedRun result;
  TLaunch launch;
  if (!PrepareLaunch(args, workDir, env, launch)) {
    result.ErrorMessage = launch.Error;
    return result;
  }
  // A bounded run leads a group of its own, so the programs it starts end with it.
  launch.OwnGroup = timeLimitMs > 0;
  int in[2], out[2];
  if (::pipe2(in, O_CLOEXEC) != 0) {
    result.ErrorMessage = std::string("Cannot create a pipe: ") + ::strerror(errno);
    return result;
  }
  if (::pipe2(out, O_CLOEXEC) != 0) {
    result.ErrorMessage = std::string("Cannot create a pipe: ") + ::strerror(errno);
    ::close(in[0]);
    ::close(in[1]);
    return result;
  }
  pid_t pid = Launch(launch, in[0], out[1], STDERR_FILENO, {in[1], out[0]});
  ::close(in[0]);
  ::close(out[1]);
  if (pid < 0) {
    result.ErrorMessage = launch.Error;
    ::close(in[1]);
    ::close(out[0]);
    return result;
  }
  result.Started = true;
  // A child that ends without reading its input must not end this process.
  ::fcntl(in[1], F_SETFL, ::fcntl(in[1], F_GETFL) | O_NONBLOCK);
  sigset_t pipeSignal, old;
  ::sigemptyset(&pipeSignal);
  ::sigaddset(&pipeSignal, SIGPIPE);
  ::pthread_sigmask(SIG_BLOCK, &pipeSignal, &old);
  Exchange(in[1], stdinText, out[0], result.Output, timeLimitMs, [&] {
    ::kill(-pid, SIGKILL);
    result.TimedOut = true;
  });
  timespec zero = {0, 0};
  while (::sigtimedwait(&pipeSignal, nullptr, &zero) > 0) {
  }
  ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
  result.ExitStatus = WaitForChild(pid);
  if (result.TimedOut) result.ErrorMessage = TimedOutMessage(args[0].Text, timeLimitMs);
  return result;
}

struct TStartedProcess::Impl {
  pid_t Pid = -1;
  bool Ended = false;
  int32_t ExitStatus = -1;
  std::string ErrorMessage;
};

TStartedProcess::TStartedProcess(const std::vector<TCommandArg>& args, const std::string& workDir,
                                 const std::vector<std::string>& env)
    : Impl_(std::make_unique<Impl>()) {
  TLaunch launch;
  if (!PrepareLaunch(args, workDir, env, launch)) {
    Impl_->ErrorMessage = launch.Error;
    return;
  }
  // Its own group, so that the programs it starts go down with it.
  launch.OwnGroup = true;
  int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  Impl_->Pid = Launch(launch, null, null, null, {});
  CloseFd(null);
  if (Impl_->Pid < 0) Impl_->ErrorMessage = launch.Error;
}

TStartedProcess::~TStartedProcess() { Kill(); }

bool TStartedProcess::Started() const { return Impl_->Pid > 0; }

const std::string& TStartedProcess::ErrorMessage() const { return Impl_->ErrorMessage; }

void TStartedProcess::Kill() {
  if (!Started()) return;
  // Also after the process has ended: the programs it started may still run.
  ::kill(-Impl_->Pid, SIGKILL);
  Wait();
}

int32_t TStartedProcess::Wait() {
  if (Started() && !Impl_->Ended) {
    Impl_->ExitStatus = WaitForChild(Impl_->Pid);
    Impl_->Ended = true;
  }
  return Impl_->ExitStatus;
}

namespace {

// Whether /proc/<pid>/stat tells of a live (not zombie) member of the group.
bool LiveMemberOfGroup(const std::string& statFile, pid_t group) {
  std::FILE* f = std::fopen(statFile.c_str(), "r");
  if (f == nullptr) return false;
  char buffer[512];
  size_t got = std::fread(buffer, 1, sizeof buffer - 1, f);
  std::fclose(f);
  buffer[got] = '\0';
  // "pid (name) state ppid pgrp ...": the name may hold blanks and parentheses.
  const char* close = std::strrchr(buffer, ')');
  char state = 0;
  long parent = 0, pgrp = 0;
  if (close == nullptr || std::sscanf(close + 1, " %c %ld %ld", &state, &parent, &pgrp) != 3)
    return false;
  return pgrp == group && state != 'Z' && state != 'X';
}

}  // namespace

int TStartedProcess::LeftRunning() const {
  if (!Started()) return 0;
  DIR* proc = ::opendir("/proc");
  if (proc == nullptr) return ::kill(-Impl_->Pid, 0) == 0 ? 1 : 0;
  int left = 0;
  while (dirent* entry = ::readdir(proc)) {
    if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
    if (LiveMemberOfGroup(std::string("/proc/") + entry->d_name + "/stat", Impl_->Pid)) ++left;
  }
  ::closedir(proc);
  return left;
}

}  // namespace kiln
