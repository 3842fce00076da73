// Test helper: writes what it was started with to the file named by its first
// argument ("-": standard output), each item followed by a NUL byte:
// "cwd=" and the current folder, "stdin=" and the lines of its standard input
// each followed by LF (only when writing to standard output), then every
// further argument. Exits with the number in KILN_PROBE_EXIT, else 0.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "Console.h"

int main(int argc, char** argv) {
  if (argc < 2) return 100;
  std::string out = "cwd=" + std::filesystem::current_path().string();
  out += '\0';
  bool toStdout = std::string(argv[1]) == "-";
  if (toStdout) {
    std::string input, line;
    while (kiln::ConsoleReadLn(line)) input += line + "\n";
    out += "stdin=" + input;
    out += '\0';
  }
  for (int i = 2; i < argc; ++i) {
    out += argv[i];
    out += '\0';
  }
  if (toStdout) {
    kiln::ConsoleWrite(out);  // the bytes as they are
  } else {
    std::FILE* f = std::fopen(argv[1], "wb");
    if (f == nullptr) return 101;
    std::fwrite(out.data(), 1, out.size(), f);
    std::fclose(f);
  }
  const char* status = std::getenv("KILN_PROBE_EXIT");
  return status != nullptr ? std::atoi(status) : 0;
}
