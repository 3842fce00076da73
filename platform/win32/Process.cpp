#include "WinApi.h"

#include <algorithm>
#include <thread>

#include "Process.h"
#include "StartedProcess.h"
#include "RtlStrings.h"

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

std::string NameOf(const std::string& item) { return UpperCase(item.substr(0, item.find('='))); }

// The current environment with the NAME=VALUE items of Extra added (replacing
// variables of the same name), as a block for CreateProcess.
std::string EnvironmentBlock(const std::vector<std::string>& extra) {
  std::vector<std::string> items;
  if (char* env = GetEnvironmentStringsA()) {
    for (const char* p = env; *p; p += std::char_traits<char>::length(p) + 1) items.push_back(p);
    FreeEnvironmentStringsA(env);
  }
  for (const auto& item : extra) {
    std::string name = NameOf(item);
    items.erase(std::remove_if(items.begin(), items.end(),
                               [&](const std::string& s) { return s[0] != '=' && NameOf(s) == name; }),
                items.end());
    items.push_back(item);
  }
  std::stable_sort(items.begin(), items.end(),
                   [](const std::string& a, const std::string& b) { return NameOf(a) < NameOf(b); });
  std::string block;
  for (const auto& item : items) block += item + '\0';
  block += '\0';
  return block;
}

// The child gets no console window. Under Wine a hidden console is a conhost
// process that stays in the child's working folder for a moment after the child
// has ended, so the folder could not be removed right after the run; there the
// child is started without any console instead.
DWORD NoConsoleFlag() {
  static const DWORD flag = [] {
    HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    bool wine = ntdll && GetProcAddress(ntdll, "wine_get_version");
    return static_cast<DWORD>(wine ? DETACHED_PROCESS : CREATE_NO_WINDOW);
  }();
  return flag;
}

// Starts the command line; false when the program cannot be started.
bool Start(std::string commandLine, const std::string& workDir, STARTUPINFOA& startup,
           bool inheritHandles, const char* environment, PROCESS_INFORMATION& info,
           std::string& error) {
  if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, inheritHandles,
                      NoConsoleFlag(), const_cast<char*>(environment),
                      workDir.empty() ? nullptr : workDir.c_str(), &startup, &info)) {
    error = "Failed to execute \"" + commandLine + "\": " + win32::LastErrorText();
    return false;
  }
  return true;
}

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
  return CreateFileA("NUL", access, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa, OPEN_EXISTING, 0,
                     nullptr);
}

STARTUPINFOA WithStandardHandles(HANDLE input, HANDLE output, HANDLE error) {
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input;
  startup.hStdOutput = output;
  startup.hStdError = error;
  return startup;
}

}  // namespace

TProcessResult RunProcess(const std::vector<TCommandArg>& args, const std::string& workDir) {
  TProcessResult result;
  std::string commandLine;
  if (!RenderWindowsCommandLine(args, commandLine, result.ErrorMessage)) return result;
  // The child's standard handles are the null device: nothing is shown, and a
  // child that reads its input meets the end at once instead of waiting.
  THandle nullIn(InheritableNull(GENERIC_READ)), nullOut(InheritableNull(GENERIC_WRITE));
  STARTUPINFOA startup = WithStandardHandles(nullIn.Get(), nullOut.Get(), nullOut.Get());
  PROCESS_INFORMATION info{};
  if (!Start(commandLine, workDir, startup, TRUE, nullptr, info, result.ErrorMessage))
    return result;
  nullIn.Reset();
  nullOut.Reset();
  result.Started = true;
  result.ExitStatus = WaitForExit(info);
  return result;
}

TCapturedRun RunAndCapture(const std::vector<TCommandArg>& args, const std::string& workDir,
                           const std::string& stdinText, const std::vector<std::string>& env) {
  TCapturedRun result;
  if (args.empty()) return result;
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  HANDLE inRead, inWrite, outRead, outWrite;
  if (!CreatePipe(&inRead, &inWrite, &sa, 0)) return result;
  THandle childIn(inRead), parentIn(inWrite);
  if (!CreatePipe(&outRead, &outWrite, &sa, 0)) return result;
  THandle parentOut(outRead), childOut(outWrite);
  // Only the child's ends are inherited.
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

  STARTUPINFOA startup = WithStandardHandles(childIn.Get(), childOut.Get(), childErr.Get());
  std::string block = env.empty() ? std::string() : EnvironmentBlock(env);
  PROCESS_INFORMATION info{};
  std::string error;
  bool started = Start(CrtCommandLine(args), workDir, startup, TRUE,
                       env.empty() ? nullptr : block.data(), info, error);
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
  char buffer[1 << 16];
  DWORD got = 0;
  while (ReadFile(parentOut.Get(), buffer, sizeof buffer, &got, nullptr) && got > 0)
    result.Output.append(buffer, got);
  feeder.join();
  result.ExitStatus = WaitForExit(info);
  return result;
}

// ---- A program started for the killed-run tests ----

struct TStartedProcess::Impl {
  PROCESS_INFORMATION Info{};
  THandle Job;  // the process and every program it starts
  bool Started = false;
  bool Ended = false;
  int32_t ExitStatus = -1;
};

TStartedProcess::TStartedProcess(const std::vector<TCommandArg>& args, const std::string& workDir,
                                 const std::vector<std::string>& env)
    : Impl_(std::make_unique<Impl>()) {
  if (args.empty()) return;
  Impl_->Job.Reset(CreateJobObjectA(nullptr, nullptr));
  if (!Impl_->Job.Valid()) return;
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  SetInformationJobObject(Impl_->Job.Get(), JobObjectExtendedLimitInformation, &limits, sizeof limits);
  THandle nullIn(InheritableNull(GENERIC_READ)), nullOut(InheritableNull(GENERIC_WRITE));
  STARTUPINFOA startup = WithStandardHandles(nullIn.Get(), nullOut.Get(), nullOut.Get());
  // Only the null handles go to the child: a handle of this process that it
  // held would outlive a test that ends while it runs.
  STARTUPINFOEXA startupEx{};
  startupEx.StartupInfo = startup;
  startupEx.StartupInfo.cb = sizeof startupEx;
  HANDLE inherited[] = {nullIn.Get(), nullOut.Get()};
  SIZE_T size = 0;
  InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
  std::string attributes(size, '\0');
  auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributes.data());
  if (!InitializeProcThreadAttributeList(list, 1, 0, &size) ||
      !UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited, sizeof inherited, nullptr,
                                 nullptr))
    return;
  startupEx.lpAttributeList = list;
  std::string block = env.empty() ? std::string() : EnvironmentBlock(env);
  std::string commandLine = CrtCommandLine(args);
  Impl_->Started = CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE,
                                  NoConsoleFlag() | CREATE_SUSPENDED | EXTENDED_STARTUPINFO_PRESENT,
                                  env.empty() ? nullptr : block.data(), workDir.empty() ? nullptr : workDir.c_str(),
                                  &startupEx.StartupInfo, &Impl_->Info);
  DeleteProcThreadAttributeList(list);
  if (!Impl_->Started) return;
  AssignProcessToJobObject(Impl_->Job.Get(), Impl_->Info.hProcess);
  ResumeThread(Impl_->Info.hThread);
}

TStartedProcess::~TStartedProcess() { Kill(); }

bool TStartedProcess::Started() const { return Impl_->Started; }

void TStartedProcess::Kill() {
  if (!Impl_->Started || Impl_->Ended) return;
  TerminateJobObject(Impl_->Job.Get(), 1);
  Wait();
}

int32_t TStartedProcess::Wait() {
  if (Impl_->Started && !Impl_->Ended) {
    Impl_->ExitStatus = WaitForExit(Impl_->Info);  // closes the handles
    Impl_->Ended = true;
  }
  return Impl_->ExitStatus;
}

}  // namespace kiln
