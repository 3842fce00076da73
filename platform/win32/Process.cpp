#include "WinApi.h"

#include <tlhelp32.h>

#include <algorithm>
#include <map>
#include <thread>

#include "Process.h"
#include "StartedProcess.h"
#include "RtlStrings.h"
#include "WidePaths.h"

namespace kiln {
namespace {

using win32::THandle;

// One argument as the C runtime's command-line parser reads it back unchanged:
// in double quotes when it is empty or holds a blank, tab or quote; a quote is
// escaped with a backslash, and backslashes are doubled where they come before
// a quote (an escaped one or the closing one).
void AppendCrtArgument(std::string& line, const std::string& arg) {
  if (!arg.empty() && arg.find_first_of(" \t\n\v\"") == std::string::npos) {
    line += arg;
    return;
  }
  line += '"';
  size_t backslashes = 0;
  for (char c : arg) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '"') line.append(backslashes * 2 + 1, '\\');
    else line.append(backslashes, '\\');
    backslashes = 0;
    line += c;
  }
  line.append(backslashes * 2, '\\');
  line += '"';
}

std::string CrtCommandLine(const std::vector<TCommandArg>& args) {
  // The program name is read up to its closing quote, without escapes.
  std::string line = "\"" + args[0].Text + "\"";
  for (size_t i = 1; i < args.size(); ++i) {
    line += ' ';
    AppendCrtArgument(line, args[i].Text);
  }
  return line;
}

// The name of an environment item, upper-cased (ASCII letters) for comparing.
std::wstring NameOf(const std::wstring& item) {
  std::wstring name = item.substr(0, item.find(L'=', item.empty() || item[0] != L'=' ? 0 : 1));
  for (wchar_t& c : name)
    if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
  return name;
}

// The current environment with the NAME=VALUE items of Extra added (replacing
// variables of the same name), as a block for CreateProcessW; false when an
// item is not valid in the ANSI code page.
bool EnvironmentBlock(const std::vector<std::string>& extra, std::wstring& block,
                      std::string& error) {
  std::vector<std::wstring> items;
  if (wchar_t* env = GetEnvironmentStringsW()) {
    for (const wchar_t* p = env; *p; p += std::char_traits<wchar_t>::length(p) + 1)
      items.emplace_back(p);
    FreeEnvironmentStringsW(env);
  }
  for (const auto& text : extra) {
    std::wstring item;
    if (!win32::AnsiToWide(text, item)) {
      error = "The environment item " + text + " is not valid in the ANSI code page (" +
              win32::AnsiCodePageNumber() + ")";
      return false;
    }
    std::wstring name = NameOf(item);
    items.erase(std::remove_if(items.begin(), items.end(),
                               [&](const std::wstring& s) { return s[0] != L'=' && NameOf(s) == name; }),
                items.end());
    items.push_back(item);
  }
  std::stable_sort(items.begin(), items.end(),
                   [](const std::wstring& a, const std::wstring& b) { return NameOf(a) < NameOf(b); });
  block.clear();
  for (const auto& item : items) block += item + L'\0';
  block += L'\0';
  return true;
}

// The child gets no console window. Under Wine a hidden console is a conhost
// process that stays in the child's working folder for a moment after the child
// has ended, so the folder could not be removed right after the run; there the
// child is started without any console instead.
DWORD NoConsoleFlag() {
  static const DWORD flag = [] {
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    bool wine = ntdll && GetProcAddress(ntdll, "wine_get_version");
    return static_cast<DWORD>(wine ? DETACHED_PROCESS : CREATE_NO_WINDOW);
  }();
  return flag;
}

// What a start hands to CreateProcessW: the command line and the working
// folder in UTF-16, exactly as the ANSI code page gives them, and the
// environment block when one is made.
struct TStartTexts {
  std::wstring CommandLine;
  std::wstring WorkDir;
  std::wstring Environment;
  bool HasEnvironment = false;

  bool Make(const std::string& commandLine, const std::string& workDir,
            const std::vector<std::string>& env, std::string& error) {
    if (!win32::AnsiToWide(commandLine, CommandLine) || !win32::AnsiToWide(workDir, WorkDir)) {
      error = "Failed to execute \"" + commandLine + "\": not valid in the ANSI code page (" +
              win32::AnsiCodePageNumber() + ")";
      return false;
    }
    HasEnvironment = !env.empty();
    return !HasEnvironment || EnvironmentBlock(env, Environment, error);
  }

  bool Start(STARTUPINFOW& startup, DWORD flags, PROCESS_INFORMATION& info, std::string& error,
             const std::string& shownCommandLine) {
    // A start the system failed on its own side (Wine does so now and then
    // under load) started nothing, so it is tried again a few times.
    for (int attempt = 1;; ++attempt) {
      if (CreateProcessW(nullptr, CommandLine.data(), nullptr, nullptr, TRUE,
                         flags | NoConsoleFlag() | CREATE_UNICODE_ENVIRONMENT,
                         HasEnvironment ? Environment.data() : nullptr,
                         WorkDir.empty() ? nullptr : WorkDir.c_str(), &startup, &info))
        return true;
      const DWORD code = GetLastError();
      if (code != ERROR_INTERNAL_ERROR || attempt == 3) {
        error = "Failed to execute \"" + shownCommandLine + "\": " + win32::ErrorText(code);
        return false;
      }
      Sleep(100 * attempt);
    }
  }
};

int32_t WaitForExit(const PROCESS_INFORMATION& info) {
  THandle process(info.hProcess), thread(info.hThread);
  WaitForSingleObject(info.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(info.hProcess, &code);
  return static_cast<int32_t>(code);
}

// An inheritable handle of the null device, for a child's standard handle.
HANDLE InheritableNull(DWORD access) {
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  return CreateFileW(L"NUL", access, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa, OPEN_EXISTING, 0,
                     nullptr);
}

STARTUPINFOW WithStandardHandles(HANDLE input, HANDLE output, HANDLE error) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input;
  startup.hStdOutput = output;
  startup.hStdError = error;
  return startup;
}

// The attribute list of one start, deleted on every way out.
class TAttributeList {
 public:
  explicit TAttributeList(DWORD count) {
    SIZE_T size = 0;
    InitializeProcThreadAttributeList(nullptr, count, 0, &size);
    Buffer_.resize(size / sizeof(uint64_t) + 1);
    Ready_ = size > 0 && InitializeProcThreadAttributeList(List(), count, 0, &size);
  }
  ~TAttributeList() {
    if (Ready_) DeleteProcThreadAttributeList(List());
  }
  TAttributeList(const TAttributeList&) = delete;
  TAttributeList& operator=(const TAttributeList&) = delete;
  bool Ready() const { return Ready_; }
  LPPROC_THREAD_ATTRIBUTE_LIST List() {
    return reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(Buffer_.data());
  }

 private:
  std::vector<uint64_t> Buffer_;  // aligned for the list
  bool Ready_ = false;
};

// A job that ends every process in it when it is terminated or closed.
bool MakeKillingJob(THandle& job, std::string& error) {
  job.Reset(CreateJobObjectW(nullptr, nullptr));
  if (!job.Valid()) {
    error = "Cannot create a job object: " + win32::LastErrorText();
    return false;
  }
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (!SetInformationJobObject(job.Get(), JobObjectExtendedLimitInformation, &limits,
                               sizeof limits)) {
    error = "Cannot set the limits of the job object: " + win32::LastErrorText();
    return false;
  }
  return true;
}

// Starts Args with the standard handles of Startup, which are the only handles
// the child inherits: a start on another thread cannot hand this child's pipe
// ends to its own child, whose holding them would keep the pipe open. With a
// Job, the child is put into it before it runs: a process outside the job
// would outlive the job's end, and so would every program it starts, so such a
// start is ended before it has run.
bool StartCommandLine(const std::string& commandLine, const std::string& workDir,
                      const std::vector<std::string>& env, STARTUPINFOW startup, HANDLE job,
                      PROCESS_INFORMATION& info, std::string& error) {
  STARTUPINFOEXW startupEx{};
  startupEx.StartupInfo = startup;
  startupEx.StartupInfo.cb = sizeof startupEx;
  std::vector<HANDLE> inherited;
  for (HANDLE h : {startup.hStdInput, startup.hStdOutput, startup.hStdError})
    if (std::find(inherited.begin(), inherited.end(), h) == inherited.end()) inherited.push_back(h);
  TAttributeList attributes(1);
  if (!attributes.Ready() ||
      !UpdateProcThreadAttribute(attributes.List(), 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST,
                                 inherited.data(), inherited.size() * sizeof(HANDLE), nullptr,
                                 nullptr)) {
    error = "Cannot make the handle list of the start: " + win32::LastErrorText();
    return false;
  }
  startupEx.lpAttributeList = attributes.List();
  TStartTexts texts;
  const DWORD flags = EXTENDED_STARTUPINFO_PRESENT | (job ? CREATE_SUSPENDED : 0);
  if (!texts.Make(commandLine, workDir, env, error) ||
      !texts.Start(startupEx.StartupInfo, flags, info, error, commandLine))
    return false;
  if (!job) return true;
  if (!AssignProcessToJobObject(job, info.hProcess)) {
    error = "Cannot put \"" + commandLine + "\" into its job object: " + win32::LastErrorText();
    TerminateProcess(info.hProcess, 1);
    WaitForExit(info);
    return false;
  }
  ResumeThread(info.hThread);
  return true;
}

// The same with the C runtime's command line of Args.
bool StartWithOwnHandles(const std::vector<TCommandArg>& args, const std::string& workDir,
                         const std::vector<std::string>& env, STARTUPINFOW startup, HANDLE job,
                         PROCESS_INFORMATION& info, std::string& error) {
  return StartCommandLine(CrtCommandLine(args), workDir, env, startup, job, info, error);
}

}  // namespace

TProcessResult RunProcess(const std::vector<TCommandArg>& args, const std::string& workDir) {
  TProcessResult result;
  std::string commandLine;
  if (!RenderWindowsCommandLine(args, commandLine, result.ErrorMessage)) return result;
  // The child's standard handles are the null device, and they are all it
  // inherits: nothing is shown, a child that reads its input meets the end at
  // once instead of waiting, and no handle of this program (its own output
  // among them) stays open in a child that outlives it.
  THandle nullIn(InheritableNull(GENERIC_READ)), nullOut(InheritableNull(GENERIC_WRITE));
  PROCESS_INFORMATION info{};
  if (!StartCommandLine(commandLine, workDir, {},
                        WithStandardHandles(nullIn.Get(), nullOut.Get(), nullOut.Get()), nullptr,
                        info, result.ErrorMessage))
    return result;
  nullIn.Reset();
  nullOut.Reset();
  result.Started = true;
  result.ExitStatus = WaitForExit(info);
  return result;
}

namespace {

// The ids of the running processes below Root (its children, theirs, ...),
// read from one snapshot, parents before their children. Root's own id
// cannot have been taken by another process while its handle is held.
std::vector<DWORD> ProcessesBelow(DWORD root) {
  std::multimap<DWORD, DWORD> children;
  THandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (snapshot.Valid()) {
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot.Get(), &entry); more;
         more = Process32NextW(snapshot.Get(), &entry))
      if (entry.th32ProcessID != entry.th32ParentProcessID)
        children.emplace(entry.th32ParentProcessID, entry.th32ProcessID);
  }
  std::vector<DWORD> below;
  std::vector<DWORD> pending = {root};
  while (!pending.empty()) {
    const DWORD parent = pending.back();
    pending.pop_back();
    const auto [first, last] = children.equal_range(parent);
    for (auto it = first; it != last; ++it) {
      below.push_back(it->second);
      pending.push_back(it->second);
    }
    children.erase(first, last);  // a process is taken once, whatever its ids say
  }
  return below;
}

// Ends a process and every process below it, from the top, so that no part of
// the tree can start another program meanwhile; for a killed run, also those
// that run outside its job.
void TerminateProcessTree(HANDLE process) {
  const std::vector<DWORD> below = ProcessesBelow(GetProcessId(process));
  TerminateProcess(process, 1);
  for (DWORD id : below) {
    THandle child(OpenProcess(PROCESS_TERMINATE, FALSE, id));
    if (child.Valid()) TerminateProcess(child.Get(), 1);
  }
}

}  // namespace

TCapturedRun RunAndCapture(const std::vector<TCommandArg>& args, const std::string& workDir,
                           const std::string& stdinText, const std::vector<std::string>& env,
                           uint32_t timeLimitMs) {
  TCapturedRun result;
  if (args.empty()) {
    result.ErrorMessage = "No program to run";
    return result;
  }
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  HANDLE inRead, inWrite, outRead, outWrite;
  if (!CreatePipe(&inRead, &inWrite, &sa, 0)) {
    result.ErrorMessage = "Cannot create a pipe: " + win32::LastErrorText();
    return result;
  }
  THandle childIn(inRead), parentIn(inWrite);
  if (!CreatePipe(&outRead, &outWrite, &sa, 0)) {
    result.ErrorMessage = "Cannot create a pipe: " + win32::LastErrorText();
    return result;
  }
  THandle parentOut(outRead), childOut(outWrite);
  SetHandleInformation(parentIn.Get(), HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(parentOut.Get(), HANDLE_FLAG_INHERIT, 0);
  THandle childErr;
  HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
  HANDLE dup = nullptr;
  if (err && err != INVALID_HANDLE_VALUE &&
      DuplicateHandle(GetCurrentProcess(), err, GetCurrentProcess(), &dup, 0, TRUE,
                      DUPLICATE_SAME_ACCESS))
    childErr.Reset(dup);
  else
    childErr.Reset(InheritableNull(GENERIC_WRITE));

  PROCESS_INFORMATION info{};
  const bool started =
      StartWithOwnHandles(args, workDir, env,
                          WithStandardHandles(childIn.Get(), childOut.Get(), childErr.Get()),
                          nullptr, info, result.ErrorMessage);
  childIn.Reset();
  childOut.Reset();
  childErr.Reset();
  if (!started) return result;
  result.Started = true;

  // Feeding the input on its own thread keeps a child that writes before it has
  // read everything from blocking on a full pipe.
  std::thread feeder([&] {
    const char* p = stdinText.data();
    size_t left = stdinText.size();
    while (left > 0) {
      DWORD written = 0;
      DWORD chunk = static_cast<DWORD>(std::min<size_t>(left, 1 << 16));
      if (!WriteFile(parentIn.Get(), p, chunk, &written, nullptr)) break;
      p += written;
      left -= written;
    }
    parentIn.Reset();
  });
  // The reading below ends when every holder of the output pipe has ended. A
  // program still running at the limit is ended with every program below it.
  THandle readingDone(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  std::thread watchdog;
  if (timeLimitMs > 0)
    watchdog = std::thread([&] {
      if (WaitForSingleObject(readingDone.Get(), timeLimitMs) == WAIT_TIMEOUT) {
        result.TimedOut = true;
        TerminateProcessTree(info.hProcess);
      }
    });
  char buffer[1 << 16];
  DWORD got = 0;
  while (ReadFile(parentOut.Get(), buffer, sizeof buffer, &got, nullptr) && got > 0)
    result.Output.append(buffer, got);
  SetEvent(readingDone.Get());
  if (watchdog.joinable()) watchdog.join();
  feeder.join();
  result.ExitStatus = WaitForExit(info);
  if (result.TimedOut) result.ErrorMessage = TimedOutMessage(args[0].Text, timeLimitMs);
  return result;
}

// ---- A program started for the killed-run tests ----

struct TStartedProcess::Impl {
  THandle Process;
  THandle Job;  // the process and every program it starts
  bool Ended = false;
  int32_t ExitStatus = -1;
  std::string ErrorMessage;

  bool Start(const std::vector<TCommandArg>& args, const std::string& workDir,
             const std::vector<std::string>& env) {
    if (args.empty()) {
      ErrorMessage = "No program to run";
      return false;
    }
    if (!MakeKillingJob(Job, ErrorMessage)) return false;
    // Only the null handles go to the child: a handle of this process that it
    // held would outlive a test that ends while it runs.
    THandle nullIn(InheritableNull(GENERIC_READ)), nullOut(InheritableNull(GENERIC_WRITE));
    PROCESS_INFORMATION info{};
    if (!StartWithOwnHandles(args, workDir, env,
                             WithStandardHandles(nullIn.Get(), nullOut.Get(), nullOut.Get()),
                             Job.Get(), info, ErrorMessage))
      return false;
    CloseHandle(info.hThread);
    Process.Reset(info.hProcess);
    return true;
  }
};

TStartedProcess::TStartedProcess(const std::vector<TCommandArg>& args, const std::string& workDir,
                                 const std::vector<std::string>& env)
    : Impl_(std::make_unique<Impl>()) {
  if (!Impl_->Start(args, workDir, env)) Impl_->Job.Reset();
}

TStartedProcess::~TStartedProcess() { Kill(); }

bool TStartedProcess::Started() const { return Impl_->Process.Valid(); }

const std::string& TStartedProcess::ErrorMessage() const { return Impl_->ErrorMessage; }

void TStartedProcess::Kill() {
  if (!Started()) return;
  // Also after the process has ended: the programs it started may still run.
  TerminateJobObject(Impl_->Job.Get(), 1);
  TerminateProcessTree(Impl_->Process.Get());
  Wait();
}

int32_t TStartedProcess::Wait() {
  if (Started() && !Impl_->Ended) {
    WaitForSingleObject(Impl_->Process.Get(), INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(Impl_->Process.Get(), &code);
    Impl_->ExitStatus = static_cast<int32_t>(code);
    Impl_->Ended = true;
  }
  return Impl_->ExitStatus;
}

int TStartedProcess::LeftRunning() const {
  if (!Started()) return 0;
  JOBOBJECT_BASIC_ACCOUNTING_INFORMATION accounting{};
  if (!QueryInformationJobObject(Impl_->Job.Get(), JobObjectBasicAccountingInformation,
                                 &accounting, sizeof accounting, nullptr))
    return -1;
  int left = static_cast<int>(accounting.ActiveProcesses);
  // The process itself and those below it, should the job have lost them.
  const auto runsOutsideTheJob = [&](HANDLE process) {
    BOOL inJob = FALSE;
    return WaitForSingleObject(process, 0) == WAIT_TIMEOUT &&
           IsProcessInJob(process, Impl_->Job.Get(), &inJob) && !inJob;
  };
  if (runsOutsideTheJob(Impl_->Process.Get())) ++left;
  for (DWORD id : ProcessesBelow(GetProcessId(Impl_->Process.Get()))) {
    THandle below(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, id));
    if (below.Valid() && runsOutsideTheJob(below.Get())) ++left;
  }
  return left;
}

}  // namespace kiln
