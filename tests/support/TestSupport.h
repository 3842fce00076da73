#pragma once
// Helpers for the tests: temporary folders in the suite's path form, fixture
// files, and the built tools run as their users run them.
#include <string>
#include <utility>
#include <vector>

#include "Process.h"

namespace kiln::test {

// A new empty folder under the temporary folder, removed with its content when
// the object goes. Path() has a final backslash (Windows form).
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::string& Path() const { return Path_; }
  // Path() + Relative.
  std::string operator/(const std::string& relative) const { return Path_ + relative; }

 private:
  std::string Path_;
};

// Sets an environment variable of this process (and the programs it starts)
// for the object's lifetime; an empty value removes it. The old value returns
// at the end.
class ScopedEnvironmentVariable {
 public:
  ScopedEnvironmentVariable(std::string name, const std::string& value);
  ~ScopedEnvironmentVariable();
  ScopedEnvironmentVariable(const ScopedEnvironmentVariable&) = delete;
  ScopedEnvironmentVariable& operator=(const ScopedEnvironmentVariable&) = delete;

 private:
  std::string Name_;
  std::string Old_;
};

// The ANSI code page CodePage ("cp1251") for the object's lifetime where a
// test can choose it: POSIX sets KILNWORKS_ANSI_CODEPAGE. Windows keeps the
// system's own; Usable() tells whether that is CodePage, so that a table of
// rows for several code pages runs the rows of the system's one there.
class ScopedAnsiCodePage {
 public:
  explicit ScopedAnsiCodePage(const std::string& codePage);
  ~ScopedAnsiCodePage();
  ScopedAnsiCodePage(const ScopedAnsiCodePage&) = delete;
  ScopedAnsiCodePage& operator=(const ScopedAnsiCodePage&) = delete;
  bool Usable() const { return Usable_; }

 private:
  std::string Old_;
  bool Set_ = false;
  bool Usable_ = false;
};

// A registry of its own for a test: on POSIX the hive files go to a new
// temporary folder (KILNWORKS_REGISTRY), so nothing of the user's is touched;
// on Windows the registry is the real one (the Wine prefix of the build tree).
class TempRegistry {
 public:
  TempRegistry();
  // The folder that holds the hive files and broadcasts.log (POSIX), with a
  // final backslash.
  const std::string& Folder() const { return Folder_.Path(); }

 private:
  TempFolder Folder_;
  ScopedEnvironmentVariable Variable_;
};

// Writes the bytes to the file (creating its folders); fails the test on error.
void WriteFile(const std::string& path, const std::string& bytes);
// The file's bytes; fails the test when it cannot be read.
std::string ReadFile(const std::string& path);

// Whether the file system holding Folder (a suite path with a final backslash)
// takes two names that differ only in letter case for one file, as the file
// system itself answers: a probe file written under one name is looked for
// under the other, and removed again.
bool NamesDifferingInCaseAreOneFile(const std::string& folder);

// Console lines, each followed by the platform's console line end.
std::string ConsoleLines(const std::vector<std::string>& lines);
// File lines, each followed by CR LF, as the suite writes its files.
std::string CrLfLines(const std::vector<std::string>& lines);
// The maker's notice under every banner: its two lines, separated by the
// console's line end (one element of ConsoleLines).
std::string CopyrightNotice();

// The build tree and the source tree, in Windows form with a final backslash.
std::string BuildDir();
std::string SourceDir();
// A program built in this tree (Windows form), with the platform's executable
// suffix: BuiltProgram("setsmith/Setsmith").
std::string BuiltProgram(const std::string& relativeWithoutSuffix);
// The platform's executable suffix ("" on POSIX, ".exe" on Windows).
std::string ExeSuffix();

// The suite that the build installed for this test program before it ran
// (cmake --install into <build>\installed\<test program>\, a CTest fixture:
// kiln_use_installed_suite), in Windows form with a final backslash. A test may
// change it: no other test program uses it.
std::string InstalledSuite();
// A program of the installed suite, with the platform's suffix: Installer at
// the root, the tools in bin: InstalledProgram("Setsmith").
std::string InstalledProgram(const std::string& name);

// Runs a program with plain arguments (each reaches it unchanged), in WorkDir,
// feeding StdinText and capturing standard output. A program that cannot be
// started, or is still running after PROGRAM_TIME_LIMIT_MS (ended then),
// fails the test with the reason.
constexpr uint32_t PROGRAM_TIME_LIMIT_MS = 2 * 60 * 1000;
TCapturedRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                        const std::string& workDir, const std::string& stdinText = "",
                        const std::vector<std::string>& env = {});

// Symbolic links made with the host's ln, the way a user makes them, and
// removed with the host's rm when the object goes (before the folders of the
// test, which the Windows build under Wine sees as plain folders and so could
// not remove across a loop).
class SymbolicLinks {
 public:
  SymbolicLinks() = default;
  ~SymbolicLinks();
  SymbolicLinks(const SymbolicLinks&) = delete;
  SymbolicLinks& operator=(const SymbolicLinks&) = delete;
  // Makes the link Name in Folder to Target (relative to Folder, "/"
  // separating). False when no link could be made (no ln, or a system that
  // cannot run it).
  bool Make(const std::string& folder, const std::string& name, const std::string& target);

 private:
  std::vector<std::pair<std::string, std::string>> Made_;  // folder, name
};

}  // namespace kiln::test
