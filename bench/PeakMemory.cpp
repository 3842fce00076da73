// Peak resident memory of every process of a run, each on its own: loaded
// with LD_PRELOAD, this library appends one line per process to the file
// named by KILN_PEAK_LOG when the process exits:
//   <program path> <peak resident set in kB>
// The parent's figure does not include its children, unlike the rusage that
// time(1) reports, so a tool and the program it starts are told apart.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kiln {
namespace {

// The value of "VmHWM:" in /proc/self/status, in kB, or -1.
long PeakResidentKb() {
  const int fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  char text[8192];
  const ssize_t got = ::read(fd, text, sizeof text - 1);
  ::close(fd);
  if (got <= 0) return -1;
  text[got] = '\0';
  const char* field = std::strstr(text, "VmHWM:");
  return field == nullptr ? -1 : std::strtol(field + 6, nullptr, 10);
}

__attribute__((destructor)) void WritePeakResident() {
  const char* log = std::getenv("KILN_PEAK_LOG");
  if (log == nullptr || *log == '\0') return;
  char program[4096];
  const ssize_t length = ::readlink("/proc/self/exe", program, sizeof program - 1);
  if (length <= 0) return;
  program[length] = '\0';
  char line[4200];
  const int size = std::snprintf(line, sizeof line, "%s %ld\n", program, PeakResidentKb());
  if (size <= 0 || static_cast<size_t>(size) >= sizeof line) return;
  // One write to a file opened for appending: lines of several processes never mix.
  const int fd = ::open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return;
  ssize_t ignored = ::write(fd, line, static_cast<size_t>(size));
  (void)ignored;
  ::close(fd);
}

}  // namespace
}  // namespace kiln
