#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <utility>

#include "CommandLine.h"
#include "Console.h"
#include "Environment.h"
#include "FileSystem.h"
#include "PlatformErrors.h"
#include "RtlStrings.h"

namespace kiln::test {

TempFolder::TempFolder() {
  Path_ = GetTempDir() + "kiln-test-" + CreateGuidString() + "\\";
  if (!ForceDirectories(Path_)) ADD_FAILURE() << "cannot create " << Path_;
}

namespace {

// Clears the read-only bit of everything below Folder, which DeleteDirectory
// (like Windows' DeleteFile) does not remove otherwise.
void MakeWritable(const std::string& folder) {
  TSearchRec rec;
  if (FindFirst(folder + "*", faAnyFile, rec) != 0) return;
  do {
    if (rec.Name == "." || rec.Name == "..") continue;
    std::string path = folder + rec.Name;
    if (rec.Attr & faDirectory) {
      MakeWritable(path + "\\");
    } else if (rec.Attr & faReadOnly) {
      FileSetAttr(path, rec.Attr & ~faReadOnly);
    }
  } while (FindNext(rec) == 0);
  FindClose(rec);
}

}  // namespace

TempFolder::~TempFolder() {
  if (DeleteDirectory(Path_, false)) return;
  MakeWritable(Path_);
  DeleteDirectory(Path_, false);
}

ScopedEnvironmentVariable::ScopedEnvironmentVariable(std::string name, const std::string& value)
    : Name_(std::move(name)), Old_(GetEnvironmentVariable(Name_)) {
  SetEnvironmentVariable(Name_, value);
}

ScopedEnvironmentVariable::~ScopedEnvironmentVariable() { SetEnvironmentVariable(Name_, Old_); }

ScopedAnsiCodePage::ScopedAnsiCodePage(const std::string& codePage) {
  if (IsPosixBackend()) {
    Old_ = GetEnvironmentVariable("KILNWORKS_ANSI_CODEPAGE");
    SetEnvironmentVariable("KILNWORKS_ANSI_CODEPAGE", codePage.substr(2));
    Set_ = true;
  }
  Usable_ = GetDefaultTextEncoding() == codePage;
}

ScopedAnsiCodePage::~ScopedAnsiCodePage() {
  if (Set_) SetEnvironmentVariable("KILNWORKS_ANSI_CODEPAGE", Old_);
}

TempRegistry::TempRegistry() : Variable_("KILNWORKS_REGISTRY", Folder_.Path()) {}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::string folder = ExtractFilePath(path);
  if (!folder.empty() && !DirectoryExists(folder)) ForceDirectories(folder);
  if (!WriteWholeFile(path, bytes)) ADD_FAILURE() << "cannot write " << path;
}

std::string ReadFile(const std::string& path) {
  try {
    return ReadWholeFile(path);
  } catch (const EPlatformError& e) {
    ADD_FAILURE() << "cannot read " << path << ": " << e.what();
    return {};
  }
}

bool NamesDifferingInCaseAreOneFile(const std::string& folder) {
  const std::string probe = folder + "case-probe.tmp";
  WriteFile(probe, "x");
  const bool one = FileExists(folder + "CASE-PROBE.TMP");
  DeleteFile(probe);
  return one;
}

std::string ConsoleLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + ConsoleLineEnd();
  return text;
}

std::string CrLfLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\r\n";
  return text;
}

std::string CopyrightNotice() {
  return std::string("Copyright (C) Tolvane Group.") + ConsoleLineEnd() + "All rights reserved.";
}

std::string BuildDir() { return AppendPathDelim(FromNativePath(KILN_BUILD_DIR)); }
std::string SourceDir() { return AppendPathDelim(FromNativePath(KILN_SOURCE_DIR)); }

std::string ExeSuffix() {
  std::string self = GetProgramFilePath();
  return UpperCase(ExtractFileExt(self)) == ".EXE" ? ".exe" : "";
}

std::string BuiltProgram(const std::string& relativeWithoutSuffix) {
  std::string p = BuildDir() + relativeWithoutSuffix + ExeSuffix();
  for (char& c : p)
    if (c == '/') c = '\\';
  return p;
}

std::string InstalledSuite() {
  const std::string self = ExtractFileName(GetProgramFilePath());
  const std::string suite =
      BuildDir() + "installed\\" + self.substr(0, self.size() - ExtractFileExt(self).size()) + "\\";
  if (!DirectoryExists(suite))
    ADD_FAILURE() << "no installed suite at " << suite << ": run the tests through ctest, "
                  << "whose fixture installs the suite first";
  return suite;
}

std::string InstalledProgram(const std::string& name) {
  return InstalledSuite() + (name == "Installer" ? "" : "bin\\") + name + ExeSuffix();
}

TCapturedRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                        const std::string& workDir, const std::string& stdinText,
                        const std::vector<std::string>& env) {
  std::vector<TCommandArg> argv;
  argv.push_back({program, true, true});
  for (const auto& a : args) argv.push_back({a, true, false});
  // Wine now and then leaves a started process hanging in its start (a
  // compiler the tool waits for); a start it failed is tried again by the
  // platform itself. A run ended at the limit is tried once more, which gives
  // what a first run gives: the suite's tools leave nothing half-made when
  // they are ended (their killed-run tests), and a run that hangs for a
  // reason of its own hangs again. The retry is told on the error output.
  TCapturedRun run = RunAndCapture(argv, workDir, stdinText, env, PROGRAM_TIME_LIMIT_MS);
  if (run.TimedOut) {
    std::fprintf(stderr, "note: run again: %s\n", run.ErrorMessage.c_str());
    run = RunAndCapture(argv, workDir, stdinText, env, PROGRAM_TIME_LIMIT_MS);
  }
  if (!run.Started || run.TimedOut) ADD_FAILURE() << run.ErrorMessage;
  return run;
}

bool SymbolicLinks::Make(const std::string& folder, const std::string& name, const std::string& target) {
  const std::string ln = FromNativePath("/bin/ln");
  if (!FileExists(ln)) return false;
  const TCapturedRun run = RunProgram(ln, {"-s", target, name}, folder);
  if (!run.Started || run.ExitStatus != 0) return false;
  Made_.emplace_back(folder, name);
  return true;
}

SymbolicLinks::~SymbolicLinks() {
  // A link whose folder the test has removed already is gone with it.
  for (auto it = Made_.rbegin(); it != Made_.rend(); ++it)
    if (DirectoryExists(it->first))
      RunProgram(FromNativePath("/bin/rm"), {"-f", it->second}, it->first);
}

}  // namespace kiln::test
