// The suite as cmake --install lays it out: what lies where, the Windows
// executables' version resources and manifests, and a tool reading a POSIX
// path from its command line.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Console.h"
#include "Environment.h"
#include "FaultSupport.h"
#include "FileSystem.h"
#include "KilnworksShared.h"
#include "Kilnworks_ver.h"
#include "PeResources.h"
#include "RtlStrings.h"
#include "TestSupport.h"

namespace kiln {
namespace {

TEST(InstalledSuiteTest, LayoutIsTheOneInstallerRegisters) {
  const std::string suite = test::InstalledSuite();
  const std::string exe = test::ExeSuffix();
  EXPECT_EQ(test::FolderNames(suite), (std::vector<std::string>{"bin", "Examples", "ExtTools",
                                                                 "Installer" + exe, "Languages", "README.txt"}));
  EXPECT_EQ(test::FolderNames(suite + "bin\\"),
            (std::vector<std::string>{"Crateforge" + exe, "Setsmith" + exe, "Stampwell" + exe}));
  EXPECT_EQ(test::FolderNames(suite + "Languages\\"), (std::vector<std::string>{"ru.mo"}));
  // The archiver: on POSIX the system's 7zr, linked; a Windows user puts 7zr.exe there.
  if (IsPosixBackend()) {
    EXPECT_EQ(test::FolderNames(suite + "ExtTools\\"), (std::vector<std::string>{"7zr.exe"}));
    TCapturedRun run = test::RunProgram(suite + "ExtTools\\7zr.exe", {"i"}, suite);
    EXPECT_EQ(run.ExitStatus, 0) << run.Output;
  } else {
    EXPECT_TRUE(test::FolderNames(suite + "ExtTools\\").empty());
  }
}

// Expects every line of a text file to end with CR LF, the last one too, and
// no CR to stand alone, as Notepad shows a file; returns the number of lines.
size_t ExpectCrLfLines(const std::string& text, const std::string& name) {
  SCOPED_TRACE(name);
  size_t lines = 0;
  for (size_t at = 0; at < text.size(); ++at) {
    if (text[at] == '\n') {
      EXPECT_TRUE(at > 0 && text[at - 1] == '\r') << "a bare LF at byte " << at;
      ++lines;
    } else if (text[at] == '\r') {
      EXPECT_TRUE(at + 1 < text.size() && text[at + 1] == '\n') << "a bare CR at byte " << at;
    }
  }
  EXPECT_TRUE(text.size() >= 2 && text.substr(text.size() - 2) == "\r\n") << "no line end at the end";
  return lines;
}

TEST(InstalledSuiteTest, ReadmeIsTheUsersWithWindowsLineEnds) {
  const std::string readme = ReadWholeFile(test::InstalledSuite() + "README.txt");
  ASSERT_FALSE(readme.empty());
  EXPECT_GT(ExpectCrLfLines(readme, "README.txt"), 20u);
  // The user's README: the suite's version, how to install, each tool.
  const std::string version = IntToStr(KILNWORKS_VER1) + "." + IntToStr(KILNWORKS_VER2) + "." +
                              IntToStr(KILNWORKS_VER3) + "." + IntToStr(KILNWORKS_VER4);
  EXPECT_NE(readme.find("\r\nVersion " + version + "\r\n"), std::string::npos);
  for (const char* piece : {"Installer.exe", "Setsmith", "Stampwell", "Crateforge", "--nocachewrite",
                            "7zr.exe", "Inno Setup 5", "[ FAIL ]"})
    EXPECT_NE(readme.find(piece), std::string::npos) << piece;
  EXPECT_EQ(readme.find("scripts/test.sh"), std::string::npos) << "not the developers' README";
}

TEST(InstalledSuiteTest, ReadmeTellsWhatAProjectHoldsAndHowToBuildTheSample) {
  const std::string readme = ReadWholeFile(test::InstalledSuite() + "README.txt");
  const size_t section = readme.find("\r\nA first project\r\n");
  ASSERT_NE(section, std::string::npos);
  // Each file of the project, and what the template needs and gets.
  for (const char* piece : {"Examples\\kilnsample", "kilnsample.sconf", "[Main]", "[Setsmith]", "[Crateforge]",
                            "FormatName=Sconf", "FormatVersion=2", "ProjectVer=Project", "kilnsample_dev.vit",
                            "kilnsample.vit", "kilnsample_ver.pas", "default.iss", "StandardInstall",
                            "CheckDoNewInstall", "CurrentVer", "CurrVersion_Main", "distro\\", "src\\"})
    EXPECT_NE(readme.find(piece, section), std::string::npos) << piece;
  // The runs in their order: Stampwell, Setsmith, Crateforge.
  size_t at = section;
  for (const char* tool : {"Stampwell", "Setsmith", "Crateforge"}) {
    at = readme.find(std::string("\r\n  ") + tool + " --filepath=kilnsample.sconf\r\n", at);
    EXPECT_NE(at, std::string::npos) << tool;
  }
}

TEST(InstalledSuiteTest, SampleProjectIsTheRepositorysWithWindowsLineEnds) {
  const std::string sample = test::InstalledSuite() + "Examples\\kilnsample\\";
  EXPECT_EQ(test::FolderNames(test::InstalledSuite() + "Examples\\"), std::vector<std::string>{"kilnsample"});
  EXPECT_EQ(test::FolderNames(sample), (std::vector<std::string>{"default.iss", "distro", "kilnsample.sconf",
                                                                 "kilnsample_dev.vit", "src"}));
  const std::string source = test::SourceDir() + "examples\\kilnsample\\";
  for (const char* name : {"kilnsample.sconf", "kilnsample_dev.vit", "default.iss", "distro\\readme.txt",
                           "distro\\docs\\manual.txt", "distro\\bin\\kilnsample.exe", "src\\kilnsample.lpr",
                           "src\\greeting.pas"}) {
    const std::string text = test::ReadFile(sample + name);
    EXPECT_EQ(text, test::ReadFile(source + name)) << name;
    EXPECT_GT(ExpectCrLfLines(text, name), 0u);
  }
}

struct TProgram {
  const char* Name;
  const char* Path;  // in the installed suite, without the suffix
};

const TProgram PROGRAMS[] = {{"Setsmith", "bin\\Setsmith"},
                             {"Stampwell", "bin\\Stampwell"},
                             {"Crateforge", "bin\\Crateforge"},
                             {"Installer", "Installer"}};

class WindowsExecutableTest : public ::testing::TestWithParam<TProgram> {
 protected:
  void SetUp() override {
    if (test::ExeSuffix().empty()) GTEST_SKIP() << "POSIX executables carry no Windows resources";
    Image = std::make_unique<test::TPeImage>(
        test::ReadFile(test::InstalledSuite() + GetParam().Path + ".exe"));
    ASSERT_EQ(Image->Error(), "");
  }
  std::unique_ptr<test::TPeImage> Image;
};

TEST_P(WindowsExecutableTest, VersionResourceNamesTheSuiteAndItsVersion) {
  const std::optional<test::TVersionInfo> info = Image->Version();
  ASSERT_TRUE(info.has_value());
  const uint32_t ms = (uint32_t{KILNWORKS_VER1} << 16) | KILNWORKS_VER2;
  const uint32_t ls = (uint32_t{KILNWORKS_VER3} << 16) | KILNWORKS_VER4;
  EXPECT_EQ(info->FileVersionMS, ms);
  EXPECT_EQ(info->FileVersionLS, ls);
  EXPECT_EQ(info->ProductVersionMS, ms);
  EXPECT_EQ(info->ProductVersionLS, ls);

  // The banner's notice, its two lines joined by a blank.
  std::string copyright = COPYRIGHTSTRING;
  copyright.replace(copyright.find("\r\n"), 2, " ");
  const std::string name = GetParam().Name;
  std::map<std::string, std::string> strings = info->Strings;
  const std::string description = strings["FileDescription"];
  EXPECT_NE(description.find(name), std::string::npos) << description;
  strings.erase("FileDescription");
  EXPECT_EQ(strings, (std::map<std::string, std::string>{{"CompanyName", "Tolvane Group"},
                                                          {"FileVersion", "0.2.0.176"},
                                                          {"InternalName", name},
                                                          {"LegalCopyright", copyright},
                                                          {"OriginalFilename", name + ".exe"},
                                                          {"ProductName", "Kilnworks"},
                                                          {"ProductVersion", "0.2.0.176"}}));
}

TEST_P(WindowsExecutableTest, ManifestRunsAsInvokerOnWindows7AndLater) {
  const std::optional<std::string> manifest = Image->Resource(24, 1);  // RT_MANIFEST
  ASSERT_TRUE(manifest.has_value());
  EXPECT_NE(manifest->find("<requestedExecutionLevel level=\"asInvoker\" uiAccess=\"false\"/>"),
            std::string::npos)
      << *manifest;
  for (const char* os : {"{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",    // Windows 7
                         "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"})  // Windows 10 and 11
    EXPECT_NE(manifest->find(std::string("<supportedOS Id=\"") + os + "\"/>"), std::string::npos) << os;
  // The ANSI code page stays the system's: Inno Setup 5 and the stored files are ANSI.
  EXPECT_EQ(manifest->find("activeCodePage"), std::string::npos);
}

TEST_P(WindowsExecutableTest, InstalledWithoutDebugInformation) {
  EXPECT_FALSE(Image->HasDebugInformation());
}

// ANSI functions that take or give a path, a name, or registry or environment
// text: each converts what the code page lacks to a look-alike or "?" without a
// word, so the programs call the wide twins and convert themselves.
const char* const ANSI_TEXT_FUNCTIONS[] = {
    "CreateFileA", "CreateProcessA", "GetModuleFileNameA", "GetTempPathA",
    "GetEnvironmentVariableA", "SetEnvironmentVariableA", "GetEnvironmentStringsA",
    "GetCurrentDirectoryA", "SetCurrentDirectoryA", "GetFullPathNameA", "GetCommandLineA",
    "FindFirstFileA", "FindFirstFileExA", "FindNextFileA", "MoveFileA", "MoveFileExA",
    "DeleteFileA", "CopyFileA", "CopyFileExA", "ReplaceFileA", "GetFileAttributesA",
    "GetFileAttributesExA", "SetFileAttributesA", "CreateDirectoryA", "RemoveDirectoryA",
    "GetTempFileNameA", "LoadLibraryA", "LoadLibraryExA", "GetModuleHandleA"};

// The ANSI functions that the C and C++ runtimes linked into the programs call
// with texts of their own, none of them a path, a name, or registry or
// environment text; they may stay.
const char* const ALLOWED_ANSI_FUNCTIONS[] = {
    // Thread support makes its events and semaphores without a name.
    "CreateEventA", "CreateSemaphoreA",
    // The start-up code reads how the window is to be shown; the texts of the
    // record are not used.
    "GetStartupInfoA",
    // Messages of the runtimes to a debugger.
    "OutputDebugStringA",
    // std::system_error words a system error code with the system's message.
    "FormatMessageA",
};

bool Listed(const char* const* begin, const char* const* end, const std::string& name) {
  return std::find(begin, end, name) != end;
}

// The names a system DLL exports, read from the system folder; empty when it
// cannot be read there.
std::vector<std::string> SystemExports(const std::string& dll) {
  static std::map<std::string, std::vector<std::string>> known;
  const std::string key = UpperCase(dll);
  auto found = known.find(key);
  if (found != known.end()) return found->second;
  const std::string path = AppendPathDelim(GetEnvironmentVariable("SystemRoot")) + "system32\\" + dll;
  std::vector<std::string> names;
  if (FileExists(path)) names = test::TPeImage(test::ReadFile(path)).Exports();
  known[key] = names;
  return names;
}

TEST_P(WindowsExecutableTest, ImportsNoAnsiFunctionThatConvertsText) {
  const std::vector<test::TImport> imports = Image->Imports();
  ASSERT_FALSE(imports.empty());
  for (const test::TImport& import : imports) {
    const std::string& name = import.Name;
    if (name.size() < 2 || name.back() != 'A') continue;
    if (Listed(std::begin(ALLOWED_ANSI_FUNCTIONS), std::end(ALLOWED_ANSI_FUNCTIONS), name)) continue;
    const std::string twin = name.substr(0, name.size() - 1) + "W";
    const std::vector<std::string> exports = SystemExports(import.Dll);
    const bool hasTwin = std::find(exports.begin(), exports.end(), twin) != exports.end();
    const bool denied =
        Listed(std::begin(ANSI_TEXT_FUNCTIONS), std::end(ANSI_TEXT_FUNCTIONS), name) ||
        (name.rfind("Reg", 0) == 0 && UpperCase(import.Dll) == "ADVAPI32.DLL");
    EXPECT_FALSE(hasTwin || denied) << import.Dll << " " << name << " (wide twin " << twin << ")";
  }
}

INSTANTIATE_TEST_SUITE_P(Programs, WindowsExecutableTest, ::testing::ValuesIn(PROGRAMS),
                         [](const ::testing::TestParamInfo<TProgram>& info) {
                           return std::string(info.param.Name);
                         });

TEST(InstalledSuiteTest, APosixPathOnTheCommandLineIsItsZPath) {
  if (!IsPosixBackend()) GTEST_SKIP() << "a Windows command line holds Windows paths";
  test::TempFolder project;
  const std::string sconf = project / "app.sconf";
  test::WriteFile(sconf, test::CrLfLines({"[Main]", "FormatName=Sconf", "FormatVersion=2",
                                          "ProjectType=verinfotxtonly", "ProjectVer=1.0",
                                          "ProjectRootDir=.\\"}));
  const std::string native = ToNativePath(sconf);
  ASSERT_EQ(native.substr(0, 1), "/");
  // Run from another folder: a path read as relative would not be found.
  test::TempFolder elsewhere;
  TCapturedRun run = test::RunProgram(test::InstalledProgram("Stampwell"), {"--filepath=" + native},
                                      elsewhere.Path(), "", {"LC_ALL=C"});
  EXPECT_EQ(run.Output, test::ConsoleLines({"Kilnworks v 0.2.0.176a  - Stampwell utility.",
                                            test::CopyrightNotice(), "", "Reading sconf from " + sconf,
                                            "Readed.", "Project don't using Stampwelling. Nothing to do.", "Done.",
                                            ""}));
  EXPECT_EQ(run.ExitStatus, 0);
  run = test::RunProgram(test::InstalledProgram("Stampwell"), {"-filepath", native}, elsewhere.Path(), "",
                         {"LC_ALL=C"});
  EXPECT_NE(run.Output.find("Reading sconf from " + sconf + ConsoleLineEnd()), std::string::npos)
      << run.Output;
}

}  // namespace
}  // namespace kiln
