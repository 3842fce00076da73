// Test helper: a program that starts a copy of itself and waits, so that a
// test can see a whole tree of processes ended at once. Started with a folder
// (its first argument), it starts itself with the folder and "child" and waits
// for that copy's end; the copy writes the file "child-started" into the
// folder and then waits for ever.
#include <chrono>
#include <string>
#include <thread>

#include "CommandLine.h"
#include "FileSystem.h"
#include "Process.h"
#include "RtlStrings.h"

int main(int argc, char** argv) {
  if (argc < 2) return 100;
  const std::string folder = kiln::AppendPathDelim(kiln::FromNativePath(argv[1]));
  if (argc > 2) {
    if (!kiln::WriteWholeFile(folder + "child-started", "started")) return 101;
    for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
  }
  // Without its final backslash, which would escape the closing quote.
  kiln::TProcessResult child = kiln::RunProcess({{kiln::GetProgramFilePath(), true, true},
                                                 {kiln::ChompPathDelim(folder), true, true},
                                                 {"child", true}},
                                                "");
  return child.Started ? 0 : 102;
}
