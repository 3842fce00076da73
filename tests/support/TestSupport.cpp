#include "TestSupport.h"

#include <gtest/gtest.h>

#include "CommandLine.h"
#include "Environment.h"
#include "FileSystem.h"
#include "PlatformErrors.h"
#include "RtlStrings.h"

namespace kiln::test {

TempFolder::TempFolder() {
  Path_ = GetTempDir() + "kiln-test-" + CreateGuidString() + "\\";
  if (!ForceDirectories(Path_)) ADD_FAILURE() << "cannot create " << Path_;
}

TempFolder::~TempFolder() { DeleteDirectory(Path_, false); }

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

TCapturedRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                        const std::string& workDir, const std::string& stdinText,
                        const std::vector<std::string>& env) {
  std::vector<TCommandArg> argv;
  argv.push_back({program, true, true});
  for (const auto& a : args) argv.push_back({a, true, false});
  return RunAndCapture(argv, workDir, stdinText, env);
}

}  // namespace kiln::test
