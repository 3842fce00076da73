// A stand-in for the Inno Setup 5 command-line compiler, for the tests and the
// demo where Inno Setup is not installed. Copied as ISCC.exe into a folder that
// the registry names as the compiler's install location, it is started the way
// the real compiler is: with one script path, in the versions cache folder.
//
// It checks that it got exactly one argument, that its working folder is the
// script's folder, and that every [Files] Source of the script is a file under
// the script's SourceDir. Then it writes <OutputBaseFilename>.manifest.txt into
// the script's OutputDir (both relative to the script's folder): for each
// component of [Components], the folders it creates, the files it installs and
// the entries it deletes. A refused script gives exit status 2, like a script
// the real compiler cannot compile, and writes no manifest.
//
// Environment:
//   KILN_ISCC_LOG         a file to which each run appends "Folder: <working
//                         folder>", "Script: <script>" and, when refused,
//                         "Refused: <reason>" (Windows-form paths)
//   KILN_ISCC_EXIT        the exit status of an accepted script (default 0);
//                         a status other than 0 writes no manifest
//   KILN_ISCC_FAIL_MATCH  when set, KILN_ISCC_EXIT applies only to scripts whose
//                         file name contains this text; the others give 0
#include <cstdint>
#include <string>
#include <vector>

#include "Environment.h"
#include "ExtraFileUtilsLCL.h"
#include "ExtraFunctionsLcl.h"
#include "FileSystem.h"
#include "LCLAnIniFile.h"
#include "RtlStrings.h"

namespace {

using namespace kiln;

const std::string CRLF = "\r\n";

void AppendToLog(const std::string& line) {
  const std::string log = GetEnvironmentVariable("KILN_ISCC_LOG");
  if (log.empty()) return;
  std::string previous;
  if (FileExists(log)) previous = ReadWholeFile(log);
  WriteWholeFile(log, previous + line + CRLF);
}

int Refuse(const std::string& reason) {
  AppendToLog("Refused: " + reason);
  return 2;
}

// Whether the blank-separated words of List include Word, ignoring ASCII case.
bool ListHas(const std::string& list, const std::string& word) {
  std::string rest = Trim(list);
  while (!rest.empty()) {
    std::string item = Parse(rest, " ");
    rest = Trim(rest);
    if (SameTextAscii(item, word)) return true;
  }
  return false;
}

// The lines of one component: the entries of a section that name it.
void AddComponentLines(const AIniValueList& entries, const std::string& component,
                       const std::string& kind, std::string& manifest) {
  for (int32_t i = 0; i < static_cast<int32_t>(entries.size()); ++i) {
    if (!ListHas(TAnIniFile::GetIniValueListValue(entries, i, "Components"), component)) continue;
    if (kind == "Files")
      manifest += "  Install: " + TAnIniFile::GetIniValueListValue(entries, i, "Source") + " -> " +
                  TAnIniFile::GetIniValueListValue(entries, i, "DestDir") + CRLF;
    else if (kind == "Dirs")
      manifest += "  Dir: " + TAnIniFile::GetIniValueListValue(entries, i, "Name") + CRLF;
    else
      manifest += "  Delete " + TAnIniFile::GetIniValueListValue(entries, i, "Type") + ": " +
                  TAnIniFile::GetIniValueListValue(entries, i, "Name") + CRLF;
  }
}

int Compile(const std::string& script) {
  const std::string scriptFolder = ExtractFilePath(script);
  if (!SameTextAscii(DelLastSlash(GetCurrentDir()), DelLastSlash(scriptFolder)))
    return Refuse("the working folder is not the script's folder " + scriptFolder);

  TAnIniFile iss;
  if (!iss.Load(script)) return Refuse("cannot read the script " + script);
  const std::string sourceDir =
      AddLastSlash(ResolveLocalPath(iss.ReadString("Setup", "SourceDir"), scriptFolder));
  if (!DirectoryExists(sourceDir)) return Refuse("no SourceDir folder " + sourceDir);

  AIniValueList components, dirs, files, deletes;
  iss.ReadIniValueList("Components", components);
  iss.ReadIniValueList("Dirs", dirs);
  iss.ReadIniValueList("Files", files);
  iss.ReadIniValueList("InstallDelete", deletes);
  for (int32_t i = 0; i < static_cast<int32_t>(files.size()); ++i) {
    const std::string source = TAnIniFile::GetIniValueListValue(files, i, "Source");
    if (!FileExists(ResolveLocalPath(source, sourceDir)))
      return Refuse("no source file " + source + " in " + sourceDir);
  }

  const std::string baseName = iss.ReadString("Setup", "OutputBaseFilename");
  if (baseName.empty()) return Refuse("no OutputBaseFilename");
  const std::string outputDir =
      AddLastSlash(ResolveLocalPath(iss.ReadString("Setup", "OutputDir"), scriptFolder));

  int32_t status = 0;
  const std::string failMatch = GetEnvironmentVariable("KILN_ISCC_FAIL_MATCH");
  if (failMatch.empty() || ExtractFileName(script).find(failMatch) != std::string::npos)
    TryStrToInt(GetEnvironmentVariable("KILN_ISCC_EXIT"), status);
  if (status != 0) return status;

  std::string manifest = "Script: " + ExtractFileName(script) + CRLF;
  for (int32_t i = 0; i < static_cast<int32_t>(components.size()); ++i) {
    const std::string name = TAnIniFile::GetIniValueListValue(components, i, "Name");
    manifest += "Component: " + name + CRLF;
    AddComponentLines(dirs, name, "Dirs", manifest);
    AddComponentLines(files, name, "Files", manifest);
    AddComponentLines(deletes, name, "InstallDelete", manifest);
  }
  if (!ForceDirectories(outputDir) || !WriteWholeFile(outputDir + baseName + ".manifest.txt", manifest))
    return Refuse("cannot write the manifest into " + outputDir);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  AppendToLog("Folder: " + GetCurrentDir());
  if (argc != 2) return Refuse("expected one script path, got " + IntToStr(argc - 1) + " arguments");
  const std::string script = FromNativePath(argv[1]);
  AppendToLog("Script: " + script);
  return Compile(script);
}
