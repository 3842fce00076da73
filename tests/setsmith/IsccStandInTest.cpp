// The stand-in compiler as Setsmith starts it: options, one script, in the
// script's folder. What it accepts gives a manifest of the [Setup] directives
// and entries it read; what the real compiler refuses gives "Error on line N
// in <file>: <reason>", exit status 2 and no manifest.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "FileSystem.h"
#include "Process.h"
#include "RtlStrings.h"
#include "TestSupport.h"

namespace kiln::isccstandin {
namespace {

using Strings = std::vector<std::string>;

// Takes the left list by value and appends the right one, so script pieces join in the order
// written (kSetup + kTypes + kCode) while the constants stay unchanged.
Strings operator+(Strings a, const Strings& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// OutputDir is read from SourceDir: the installer goes to proj\out.
const Strings kSetup = {"[Setup]", "AppName=Demo", "OutputDir=..\\out", "SourceDir=distro",
                        "OutputBaseFilename=setup"};
const Strings kTypes = {"[Types]", "Name: full; Description: Full", "[Components]",
                        "Name: Main; Description: Main; Types: full; Check: IsWanted"};
// Defines IsWanted; tests append it last so the [Code] section closes the script.
const Strings kCode = {"[Code]", "function IsWanted(): Boolean;", "begin", "  Result := True;", "end;"};

class IsccStandInTest : public testing::Test {
 protected:
  // kSetup's SourceDir=distro makes each "Source: a.txt" resolve under proj\distro. a{b}.txt
  // exists for the case that keeps braces in a Source as written.
  void SetUp() override {
    test::WriteFile(Project + "distro\\a.txt", "a");
    test::WriteFile(Project + "distro\\b.txt", "b");
    test::WriteFile(Project + "distro\\a{b}.txt", "brace");
  }

  // Deletes the manifest first, so a refused compile cannot pass on one left by an earlier run.
  // Then it writes the script with CRLF line ends and runs the built program in Project with the
  // options followed by the script path. KILN_ISCC_LOG points at Log, followed by any extra
  // environment entries.
  TCapturedRun Compile(const Strings& script, const Strings& options = {}, const Strings& environment = {}) {
    DeleteFile(Manifest);
    test::WriteFile(Script, test::CrLfLines(script));
    TCapturedRun run = test::RunProgram(test::BuiltProgram("tests/setsmith/IsccStandIn"), options + Strings{Script},
                                        Project, "", Strings{"KILN_ISCC_LOG=" + Log} + environment);
    EXPECT_TRUE(run.Started);
    return run;
  }
  // File is the path as the error prints it: the script's full path, or an included file's path
  // when the fault lies there. A refusal must print exactly these two lines, exit with status 2
  // and leave no manifest.
  void ExpectRefused(const TCapturedRun& run, const std::string& file, int line, const std::string& reason) {
    EXPECT_EQ(run.Output, test::ConsoleLines({"Error on line " + IntToStr(line) + " in " + file + ": " + reason,
                                              "Compile aborted."}));
    EXPECT_EQ(run.ExitStatus, 2);
    EXPECT_FALSE(FileExists(Manifest));
  }

  // Members initialize in declaration order: Project is built from Root, and Script and Manifest
  // from Project, so reordering them would read a string not yet built. Manifest follows kSetup:
  // proj\distro plus ..\out gives proj\out, and OutputBaseFilename=setup gives setup.manifest.txt.
  test::TempFolder Root;
  std::string Project = Root / "proj\\";
  std::string Script = Project + "script.iss";
  std::string Manifest = Project + "out\\setup.manifest.txt";
  std::string Log = Root / "iscc.log";

  // The manifest of a script with kSetup, kTypes and kCode, up to its component line.
  Strings ManifestStart() const {
    // The last three lines (Script, Installer, Component) are what
    // ReadsDirectivesAndEntriesAsTheCompiler drops with end() - 3, so each case can put its own
    // Setup lines ahead of them.
    return {"Setup: AppName=Demo", "Setup: OutputDir=..\\out", "Setup: SourceDir=distro",
            "Setup: OutputBaseFilename=setup", "Script: script.iss", Installer(),
            "Component: Main; Check: IsWanted"};
  }
  // The full path of the installer that kSetup places: proj\out\setup.exe.
  std::string Installer() const { return "Installer: " + Project + "out\\setup.exe"; }
};

// Each case's expected manifest is kSetup's four Setup lines followed by the case's Manifest list.
TEST_F(IsccStandInTest, ReadsDirectivesAndEntriesAsTheCompiler) {
  struct Case {
    const char* Name;
    Strings Script;
    Strings Manifest;  // after the Setup lines and the component line
  };
  // The first case lists only AppVerName=Demo x64, because Arch is defined as "x64" and the #else
  // branch is skipped. In the third case the Dir line comes before both Install lines, even though
  // [Dirs] sits between the two [Files] sections. In the #for case only FileEntry runs, for i = 0
  // and 1, giving a.txt then b.txt; Entry is defined but never called.
  const std::vector<Case> cases = {
      {"a directive in both branches of a conditional is given once",
       Strings{"#define Arch \"x64\""} + kSetup + Strings{"#if Arch == \"x64\"", "AppVerName=Demo x64", "#else",
                                                          "AppVerName=Demo x86", "#endif"} +
           kTypes + Strings{"[Files]", "Source: a.txt; DestDir: {app}; Components: Main"} + kCode,
       {"Setup: AppVerName=Demo x64", "Script: script.iss", Installer(), "Component: Main; Check: IsWanted",
        "  Install: a.txt -> {app}"}},
      {"SignTool may repeat",
       kSetup + Strings{"SignTool=one", "signtool=two"} + kTypes + kCode,
       {"Setup: SignTool=one", "Setup: signtool=two", "Script: script.iss", Installer(),
        "Component: Main; Check: IsWanted"}},
      {"two sections of one name are read in turn",
       kSetup + kTypes + Strings{"[Files]", "Source: a.txt; DestDir: {app}; Components: Main", "[Dirs]",
                                 "Name: {app}\\logs; Components: Main", "[files]",
                                 "Source: b.txt; DestDir: {app}\\b; Components: Main; Check: IsLater", "[Code]",
                                 "function IsWanted(): Boolean;", "begin", "end;", "[Code]",
                                 "function IsLater(): Boolean;", "begin", "end;"},
       {"Script: script.iss", Installer(), "Component: Main; Check: IsWanted", "  Dir: {app}\\logs", "  Install: a.txt -> {app}",
        "  Install: b.txt -> {app}\\b"}},
      {"a Source takes its braces as they are",
       kSetup + kTypes + Strings{"[Files]", "Source: \"a{b}.txt\"; DestDir: {app}\\{{x}; Components: Main"} + kCode,
       {"Script: script.iss", Installer(), "Component: Main; Check: IsWanted", "  Install: a{b}.txt -> {app}\\{{x}"}},
      {"entries that a #for emits",
       kSetup + kTypes + Strings{"[Files]", "#sub Entry", "Source: {#Names[i]}", "#endsub", "#define i 0",
                                 "#sub FileEntry", "Source: {#i == 0 ? \"a\" : \"b\"}.txt; DestDir: {app}; Components: Main",
                                 "#endsub", "#for {i = 0; i < 2; i++} FileEntry"} +
           kCode,
       {"Script: script.iss", Installer(), "Component: Main; Check: IsWanted", "  Install: a.txt -> {app}",
        "  Install: b.txt -> {app}"}},
      {"a conditional around whole sections",
       kSetup + kTypes + Strings{"#ifndef NoFiles", "[Files]", "Source: a.txt; DestDir: {app}; Components: Main",
                                 "[Icons]", "Name: {group}\\A; Filename: {app}\\a.txt", "#endif"} +
           kCode,
       {"Script: script.iss", Installer(), "Component: Main; Check: IsWanted", "  Install: a.txt -> {app}"}},
  };
  // All cases share one fixture, so every case writes the same script path and manifest path.
  for (const Case& c : cases) {
    // Labels any failure inside this iteration with the case name.
    SCOPED_TRACE(c.Name);
    TCapturedRun run = Compile(c.Script);
    EXPECT_EQ(run.ExitStatus, 0) << run.Output;
    const Strings start = ManifestStart();
    // For the SignTool case this gives the four kSetup lines, then SignTool=one and signtool=two,
    // then Script, Installer and Component.
    EXPECT_EQ(test::ReadFile(Manifest), test::CrLfLines(Strings(start.begin(), start.end() - 3) + c.Manifest));
  }
}

// Asked for them, the manifest names the shortcut file of each [Icons] entry
// of a component: a link, an Internet shortcut for a URL target, or either
// where the target is the installer's to find.
TEST_F(IsccStandInTest, ListsTheShortcutFilesWhenAsked) {
  // A second [Components] section after [Icons] declares Other without a Check, so its shortcut
  // appears under its own Component line.
  const Strings script =
      Strings{"#define Site \"https://example.com\""} + kSetup + kTypes +
      Strings{"[Icons]", "Name: {group}\\Tool; Filename: {app}\\tool.exe; Components: Main",
              "Name: \"{group}\\Home page\"; Filename: \"{#Site}/home\"; Components: Main",
              "Name: {group}\\Mail; Filename: mailto:help@example.com; Components: Main",
              "Name: {group}\\Disk; Filename: C:\\tool.exe; Components: Main",
              "Name: {group}\\Target; Filename: {code:GetTarget}; Components: Main",
              "Name: {group}\\Other; Filename: {app}\\other.exe; Components: Other"} +
      Strings{"[Components]", "Name: Other; Description: Other; Types: full"} + kCode;
  // A file target, including one with a drive path, gives .lnk. The https and mailto targets give
  // .url. A {code:...} target is known only when the installer runs, so both names are listed.
  // Only Main's entries are here; Other's follows separately.
  const Strings shortcuts = {"  Shortcut: {group}\\Tool.lnk", "  Shortcut: {group}\\Home page.url",
                             "  Shortcut: {group}\\Mail.url", "  Shortcut: {group}\\Disk.lnk",
                             "  Shortcut: {group}\\Target.lnk or {group}\\Target.url"};
  // The shortcut lines appear only when KILN_ISCC_SHORTCUTS=1 is in the environment.
  TCapturedRun run = Compile(script, {}, {"KILN_ISCC_SHORTCUTS=1"});
  EXPECT_EQ(run.ExitStatus, 0) << run.Output;
  EXPECT_EQ(test::ReadFile(Manifest), test::CrLfLines(ManifestStart() + shortcuts +
                                                      Strings{"Component: Other", "  Shortcut: {group}\\Other.lnk"}));
  // Not asked: the manifest as before.
  run = Compile(script);
  // Without that variable, Other's component line still appears, bare because it has no Check, but
  // no Shortcut lines follow either component.
  EXPECT_EQ(test::ReadFile(Manifest), test::CrLfLines(ManifestStart() + Strings{"Component: Other"}));
}

TEST_F(IsccStandInTest, DirectivesAreReadWithoutBlanksCaseAndQuotes) {
  // Blanks around the name, the "=" and the value are dropped, and outer quotes are removed. The
  // name keeps its spelling (outputdir), text after a semicolon stays in the value, and comment
  // and blank lines are skipped. With no [Components] or [Code], the manifest ends at the
  // Installer line.
  TCapturedRun run = Compile({"[Setup]", "  AppName = \"Demo App\"  ", "outputdir = ..\\out", "SourceDir=distro",
                              "OutputBaseFilename=\"setup\"", "DefaultDirName={pf}\\Demo; not a comment",
                              "; a comment", "", "[Types]", "Name: full; Description: Full"});
  EXPECT_EQ(run.ExitStatus, 0) << run.Output;
  // The manifest is read from proj\out, so the lower-case outputdir still placed the installer
  // there.
  EXPECT_EQ(test::ReadFile(Manifest),
            test::CrLfLines({"Setup: AppName=Demo App", "Setup: outputdir=..\\out", "Setup: SourceDir=distro",
                             "Setup: OutputBaseFilename=setup", "Setup: DefaultDirName={pf}\\Demo; not a comment",
                             "Script: script.iss", Installer()}));
}

// SourceDir is read from the script's folder, OutputDir from SourceDir; the
// manifest lies beside the installer it names.
TEST_F(IsccStandInTest, PutsTheInstallerWhereTheCompilerDoes) {
  // Makes Root\elsewhere exist for the case that names it as a whole SourceDir.
  test::WriteFile(Root / "elsewhere\\a.txt", "a");
  struct Case {
    const char* Name;
    Strings Setup;          // the [Setup] directives
    std::string Installer;  // its full path
  };
  // Worked paths: ".\distro\" from proj gives proj\distro, and "..\..\installers\" from there
  // gives Root\installers. A whole SourceDir of Root\elsewhere with "..\out" gives Root\out.
  const std::vector<Case> cases = {
      {"OutputDir relative to SourceDir", {"SourceDir=distro", "OutputDir=out", "OutputBaseFilename=app_1_0"},
       Project + "distro\\out\\app_1_0.exe"},
      {"OutputDir above SourceDir", {"SourceDir=.\\distro\\", "OutputDir=..\\..\\installers\\", "OutputBaseFilename=app"},
       Root / "installers\\app.exe"},
      {"no SourceDir: the script's folder", {"OutputDir=out", "OutputBaseFilename=app"}, Project + "out\\app.exe"},
      {"no OutputDir: Output under SourceDir", {"SourceDir=distro", "OutputBaseFilename=app"},
       Project + "distro\\Output\\app.exe"},
      {"no OutputBaseFilename: setup.exe", {"SourceDir=distro", "OutputDir=..\\out"}, Project + "out\\setup.exe"},
      {"a whole SourceDir", {"SourceDir=" + Root / "elsewhere", "OutputDir=..\\out", "OutputBaseFilename=app"},
       Root / "out\\app.exe"},
      {"a whole OutputDir", {"SourceDir=distro", "OutputDir=" + Root / "out2\\", "OutputBaseFilename=app"},
       Root / "out2\\app.exe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Only the [Setup] lines differ between cases; kTypes and kCode make the script acceptable.
    TCapturedRun run = Compile(Strings{"[Setup]", "AppName=Demo"} + c.Setup + kTypes + kCode);
    EXPECT_EQ(run.ExitStatus, 0) << run.Output;
    // Drops the four characters ".exe" and adds ".manifest.txt", so app_1_0.exe becomes
    // app_1_0.manifest.txt, beside the installer.
    const std::string manifest = c.Installer.substr(0, c.Installer.size() - 4) + ".manifest.txt";
    const std::string text = test::ReadFile(manifest);
    // The CRLFs on both sides require Script and Installer as whole, adjacent lines, with the full
    // installer path matched exactly.
    EXPECT_NE(text.find("\r\nScript: script.iss\r\nInstaller: " + c.Installer + "\r\n"), std::string::npos)
        << manifest << ":\n" << text;
    // Compile only deletes the fixture's Manifest path, so this makes a manifest found by a later
    // case come from that case's own compile.
    DeleteFile(manifest);
  }
}

TEST_F(IsccStandInTest, RefusesWhatTheCompilerRefuses) {
  struct Case {
    const char* Name;
    Strings Script;
    int Line;
    std::string Reason;
  };
  const Strings files = {"[Files]", "Source: a.txt; DestDir: {app}; Components: Main"};
  const std::vector<Case> cases = {
      {"a second [Setup] section with a directive of the first",
       kSetup + kTypes + files + Strings{"[Setup]", "OutputDir=other"} + kCode, 13,
       "[Setup] section directive \"OutputDir\" already specified"},
      {"a directive given twice in other spellings", kSetup + Strings{"outputdir = \\", "  other"}, 6,
       "[Setup] section directive \"outputdir\" already specified"},
      {"a directive without a value", kSetup + Strings{"Compression"}, 6, "Directive \"Compression\" has no value"},
      {"Pascal text in an entry section", kSetup + kTypes + files + Strings{"  Result := True;"} + kCode, 12,
       "Unrecognized parameter name \"Result\""},
      {"a stray value", kSetup + kTypes + Strings{"[Files]", "Source: a.txt; DestDir: {app}; ignoreversion"}, 11,
       "Parameter \"ignoreversion\" has no \":\" and value"},
      {"a quote inside an unquoted value", kSetup + kTypes + Strings{"[Files]", "Source: a\"b.txt; DestDir: {app}"}, 11,
       "Mismatched or misplaced quotes on parameter \"Source\""},
      {"a parameter the section does not know", kSetup + kTypes + Strings{"[Dirs]", "Name: {app}\\x; DestDir: {app}"},
       11, "Unrecognized parameter name \"DestDir\""},
      {"a Source with doubled braces names no file",
       kSetup + kTypes + Strings{"[Files]", "Source: a{{b}.txt; DestDir: {app}; Components: Main"} + kCode, 11,
       "no source file a{{b}.txt in " + Project + "distro\\"},
      {"a define used before it stands",
       kSetup + kTypes + Strings{"[Icons]", "Name: {group}\\A; Filename: {app}\\{#AppExe}", "[Files]",
                                 "#define AppExe \"a.txt\"", "Source: {#AppExe}; DestDir: {app}"},
       11, "Undeclared identifier: \"AppExe\""},
      {"an endif with none open", kSetup + Strings{"#endif"}, 6, "#endif without #if"},
      {"text before the first section", Strings{"; comment", "", "AppName=Demo"} + kSetup, 3,
       "Text is not inside a section"},
      {"a check function behind the bare \"end.\" that ends the code",
       kSetup + kTypes + Strings{"[Code]", "function Other(): Boolean;", "begin", "end;", "end.",
                                 "function IsWanted(): Boolean;", "begin", "end;"},
       9, "Required function or procedure \"IsWanted\" not found"},
      {"a check function that only the Unicode Pascal compiler reads",
       kSetup + kTypes + Strings{"[Code]", "{$IFDEF UNICODE}", "function IsWanted(): Boolean;", "begin", "end;",
                                 "{$ENDIF}"},
       9, "Required function or procedure \"IsWanted\" not found"},
  };
  // Besides the console output, each refusal must be written to Log as "Refused: line N: reason".
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ExpectRefused(Compile(c.Script), Script, c.Line, c.Reason);
    EXPECT_NE(test::ReadFile(Log).find("Refused: line " + IntToStr(c.Line) + ": " + c.Reason), std::string::npos);
  }
}

// The compiler reads the lines after an #include in the section the included
// file opened last; a fault in that file names the file and its line.
TEST_F(IsccStandInTest, IncludedFilesOpenSectionsAndNameTheirFaults) {
  const std::string shared = Root / "template\\";
  // The included file ends by opening [Files], so the Source line that follows the #include in the
  // script is read as a [Files] entry, not as [Code] text.
  test::WriteFile(shared + "uninstall.iss", test::CrLfLines({"; closes the [Code] part", "[Files]"}));
  const Strings script = kSetup + kTypes + kCode + Strings{"#include \"uninstall.iss\"",
                                                           "Source: a.txt; DestDir: {app}; Components: Main"};
  ExpectRefused(Compile(script), Script, 15, "Couldn't open include file \"uninstall.iss\"");

  // /I gives the folder to search, without its trailing delimiter.
  TCapturedRun run = Compile(script, {"/I" + ChompPathDelim(shared)});
  EXPECT_EQ(run.ExitStatus, 0) << run.Output;
  EXPECT_EQ(test::ReadFile(Manifest), test::CrLfLines(ManifestStart() + Strings{"  Install: a.txt -> {app}"}));
  // The log must record the include folder on the line just before the script path.
  EXPECT_NE(test::ReadFile(Log).find("\r\nInclude: " + ChompPathDelim(shared) + "\r\nScript: " + Script + "\r\n"),
            std::string::npos)
      << test::ReadFile(Log);

  test::WriteFile(shared + "uninstall.iss", test::CrLfLines({"[Files]", "Source: a.txt; DestDir: {app}; Stray"}));
  ExpectRefused(Compile(script, {"/I" + ChompPathDelim(shared)}), shared + "uninstall.iss", 2,
                "Parameter \"Stray\" has no \":\" and value");
}

// The stand-in as the compiler of an Inno Setup folder, given a template where
// it stands and a copy of it in another folder (as a versions cache holds
// one): what the preprocessor resolves comes from the folder of the script it
// is given, <file> and CompilerPath from the compiler's own folder.
TEST_F(IsccStandInTest, ResolvesPathsFromTheScriptItIsGiven) {
  const std::string inno = Root / "Inno Setup 5\\";
  // The program copied here is run as the compiler, so CompilerPath resolves to this folder.
  const std::string iscc = inno + "ISCC" + test::ExeSuffix();
  ASSERT_TRUE(ForceDirectories(inno));
  ASSERT_TRUE(CopyFile(test::BuiltProgram("tests/setsmith/IsccStandIn"), iscc));
  // Found through the angle-bracket include by the compiler's folder, giving ToolsVersion 7 in
  // either script location.
  test::WriteFile(inno + "tools.iss", test::CrLfLines({"#define ToolsVersion \"7\""}));
  test::WriteFile(Project + "sign.txt", "");
  test::WriteFile(Project + "setup\\unicode\\idp.dll", test::CrLfLines({"3.2.1.0"}));
  test::WriteFile(Project + "setup\\common.iss",
                  test::CrLfLines({"[Files]", "Source: b.txt; DestDir: {app}; Components: Main"}));
  // SourceDir is a whole path, so both script locations build into proj\out and write the
  // fixture's Manifest. Guarded wraps the common.iss include in #ifexist, so a missing file is
  // skipped instead of refused.
  auto templateLines = [&](bool guarded) {
    return Strings{"#include <tools.iss>", "[Setup]", "AppName=Demo", "#ifexist \"..\\sign.txt\" ; signed builds",
                   "SignTool=kiln", "#endif", "AppVersion={#GetFileVersion(\"unicode\\idp.dll\")}",
                   "AppPublisher={#CompilerPath}", "AppComments=Tools {#ToolsVersion}", "SourceDir=" + Project + "distro",
                   "OutputDir=..\\out", "OutputBaseFilename=setup"} +
           kTypes + Strings{"[Files]", "Source: a.txt; DestDir: {app}; Components: Main"} +
           (guarded ? Strings{"#ifexist \"common.iss\"", "#include \".\\common.iss\"", "#endif"}
                    : Strings{"#include \".\\common.iss\""}) +
           kCode;
  };
  // Runs with only the script as argument, in the script's folder, and with no environment
  // entries, so nothing goes to Log.
  auto compile = [&](const std::string& script, const Strings& lines) {
    DeleteFile(Manifest);
    test::WriteFile(script, test::CrLfLines(lines));
    return test::RunProgram(iscc, {script}, ExtractFilePath(script), "", {});
  };
  // The Script line carries only the file name, x.iss, whichever folder it was compiled in.
  const Strings manifestEnd = {"Script: x.iss", Installer(), "Component: Main; Check: IsWanted",
                               "  Install: a.txt -> {app}"};
  const std::string inPlace = Project + "setup\\x.iss";
  const std::string copy = Root / "cache\\v1\\x.iss";

  // In place, "..\sign.txt" finds proj\sign.txt, so SignTool=kiln is kept. common.iss adds the
  // b.txt entry after a.txt.
  TCapturedRun run = compile(inPlace, templateLines(false));
  EXPECT_EQ(run.ExitStatus, 0) << run.Output;
  EXPECT_EQ(test::ReadFile(Manifest),
            test::CrLfLines(Strings{"Setup: AppName=Demo", "Setup: SignTool=kiln", "Setup: AppVersion=3.2.1.0",
                                    "Setup: AppPublisher=" + inno, "Setup: AppComments=Tools 7",
                                    "Setup: SourceDir=" + Project + "distro", "Setup: OutputDir=..\\out",
                                    "Setup: OutputBaseFilename=setup"} +
                            manifestEnd + Strings{"  Install: b.txt -> {app}"}));

  // The copy finds no sign.txt, no idp.dll and no common.iss beside it.
  run = compile(copy, templateLines(true));
  EXPECT_EQ(run.ExitStatus, 0) << run.Output;
  // No SignTool line, an empty AppVersion, and no b.txt entry.
  EXPECT_EQ(test::ReadFile(Manifest),
            test::CrLfLines(Strings{"Setup: AppName=Demo", "Setup: AppVersion=", "Setup: AppPublisher=" + inno,
                                    "Setup: AppComments=Tools 7", "Setup: SourceDir=" + Project + "distro",
                                    "Setup: OutputDir=..\\out", "Setup: OutputBaseFilename=setup"} +
                            manifestEnd));
  ExpectRefused(compile(copy, templateLines(false)), copy, 19, "Couldn't open include file \".\\common.iss\"");
}

// Argument checks come before any script is read: each refusal prints "Error: " with no line
// number and exits with status 2.
TEST_F(IsccStandInTest, RefusesCallsItDoesNotSupport) {
  const Strings script = kSetup + kTypes + kCode;
  struct Case {
    const char* Name;
    Strings Args;
    std::string Reason;
  };
  const std::vector<Case> cases = {
      {"no script", {}, "expected one script path, got 0 arguments"},
      {"two scripts", {Script, Script}, "expected one script path, got 2 arguments"},
      {"another option", {"/O" + Project, Script}, "the option /O" + Project + " is not supported by this stand-in"},
  };
  // Compile is not used here, so the script is written once for all cases.
  test::WriteFile(Script, test::CrLfLines(script));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const TCapturedRun run =
        test::RunProgram(test::BuiltProgram("tests/setsmith/IsccStandIn"), c.Args, Project, "", {});
    EXPECT_EQ(run.Output, test::ConsoleLines({"Error: " + c.Reason, "Compile aborted."}));
    EXPECT_EQ(run.ExitStatus, 2);
  }
}

}  // namespace
}  // namespace kiln::isccstandin
