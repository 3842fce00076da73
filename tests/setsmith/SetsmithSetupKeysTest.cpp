// The installed Setsmith on two releases of a project named with an
// apostrophe, whose template keeps its [Setup] directives the way projects
// write them: in both branches of "#if Arch", spelled with blanks or in
// another case, continued over lines, in a second [Setup] section that ends
// with an #include, and with a quoted #include of a file beside the template.
// Every script of both releases (full install, separate and cumulative
// update) gets the run's value at every place of each directive the run
// writes, the missing one once, and compiles; the compiler is given the
// template's folder for its includes, and reads the run's values whichever
// branch the template's Arch selects.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "SetsmithProgramFixture.h"

namespace kiln::setsmithtest {
namespace {

constexpr char NAME[] = "Joe's App";

Strings ProjectTemplate(const std::string& arch) {
  return Strings{
      "; Joe's App installer: Setsmith writes the version, the folders and the output names",
      "#include \"common.iss\"",
      "#define Arch \"" + arch + "\"",
      "",
      "[Setup]",
      "AppName=Joe's App",
      "AppPublisher={#AppPublisher}",
      "DefaultDirName={pf}\\Joe's App",
      "DefaultGroupName=Joe's App",
      "  sourcedir=.",
      "#if Arch == \"x64\"",
      "ArchitecturesInstallIn64BitMode=x64",
      "OutputDir = .",
      "OutputBaseFilename=joesapp_x64",
      "AppVerName=Joe's App (64-bit)",
      "#else",
      "outputdir=Output32",
      "outputbasefilename=joesapp_x86",
      "AppVerName = Joe's App",
      "#endif",
      "VersionInfoTextVersion=Joe's App \\",
      "    development build",
      "; the version resource: see the second [Setup] section \\",
      "",
      "[Types]",
      "Name: StandardInstall; Description: Standard installation",
      "",
      "[Icons]",
      "Name: \"{group}\\Joe's App\"; Filename: \"{app}\\tool.exe\"; Components: CurrVersion_Main",
      "",
      "[Setup]",
      "; The version resource of setup.exe",
      "#if Arch == \"x64\"",
      "VersionInfoVersion=0.0.0.0",
      "#else",
      "versioninfoversion = 0.0.0.0",
      "#endif",
      "#include \"lang\\english.iss\"",
      "",
      "[Code]",
  } + CodeLines("''", "''", "false", "true", "''");
}

// The bodies of the [Setup] sections the script of OutputBase holds, for a
// version whose dotted and short forms are Dotted.
Strings ExpectedSetupSections(const std::string& outputBase, const std::string& dotted) {
  const std::string text = std::string(NAME) + " " + dotted;
  return {FileLines({"AppName=Joe's App", "AppPublisher={#AppPublisher}", "DefaultDirName={pf}\\Joe's App",
                     "DefaultGroupName=Joe's App", "SourceDir=..\\..\\distro", "#if Arch == \"x64\"",
                     "ArchitecturesInstallIn64BitMode=x64", "OutputDir=..\\installers",
                     "OutputBaseFilename=" + outputBase, "AppVerName=" + text, "#else",
                     "OutputDir=..\\installers", "OutputBaseFilename=" + outputBase, "AppVerName=" + text,
                     "#endif", "VersionInfoTextVersion=" + text,
                     "; the version resource: see the second [Setup] section \\"}),
          FileLines({"; The version resource of setup.exe", "#if Arch == \"x64\"", "VersionInfoVersion=" + dotted,
                     "#else", "VersionInfoVersion=" + dotted, "#endif", "VersionInfoDescription=" + text,
                     "#include \"lang\\english.iss\""})};
}

// The [Setup] directives the compiler reads in the script of OutputBase, as
// its manifest gives them (SourceDir from the template's folder), and the
// script's name while it is compiled beside the template.
Strings ExpectedManifestSetup(const std::string& outputBase, const std::string& dotted, const std::string& arch) {
  const std::string text = std::string(NAME) + " " + dotted;
  Strings lines = {"Setup: AppName=Joe's App", "Setup: AppPublisher=Joe Smith",
                   "Setup: DefaultDirName={pf}\\Joe's App", "Setup: DefaultGroupName=Joe's App",
                   "Setup: SourceDir=..\\distro"};
  if (arch == "x64") lines.push_back("Setup: ArchitecturesInstallIn64BitMode=x64");
  return lines + Strings{"Setup: OutputDir=..\\installers", "Setup: OutputBaseFilename=" + outputBase,
                         "Setup: AppVerName=" + text, "Setup: VersionInfoTextVersion=" + text,
                         "Setup: VersionInfoVersion=" + dotted, "Setup: VersionInfoDescription=" + text,
                         "Script: " + outputBase + ".setsmith-run.iss"};
}

// The manifest's lines up to its "Script: " line.
Strings ManifestHead(const std::string& manifest) {
  Strings lines;
  for (size_t at = 0; at < manifest.size() && (lines.empty() || lines.back().rfind("Script: ", 0) != 0);) {
    const size_t end = std::min(manifest.find("\r\n", at), manifest.size());
    lines.push_back(manifest.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

// The body of every [Setup] section of a script, up to the next line that
// begins with "[", without its last blank lines.
Strings SetupSections(const std::string& script) {
  Strings bodies;
  bool inSetup = false;
  for (size_t at = 0; at < script.size();) {
    const size_t end = std::min(script.find("\r\n", at), script.size());
    const std::string line = script.substr(at, end - at);
    at = end + 2;
    if (!line.empty() && line.front() == '[') {
      inSetup = line == "[Setup]";
      if (inSetup) bodies.emplace_back();
    } else if (inSetup) {
      bodies.back() += line + "\r\n";
    }
  }
  for (std::string& body : bodies)
    while (body.size() >= 4 && body.compare(body.size() - 4, 4, "\r\n\r\n") == 0) body.resize(body.size() - 2);
  return bodies;
}

class SetsmithSetupKeys : public SetsmithProgram {
 protected:
  void SetUp() override {
    SetsmithProgram::SetUp();
    Program = test::InstalledProgram("Setsmith");
    SconfPath = Project + NAME + ".sconf";
    TemplateFolder = Project + "setup\\";
    WriteFile(Project + "setup\\common.iss",
              FileLines({"; shared by every edition", "#define AppPublisher \"Joe Smith\""}));
    WriteFile(Project + "setup\\lang\\english.iss",
              FileLines({"[CustomMessages]", "Welcome=Welcome to Joe's App"}));
  }

  // The project's first release with the template Lines, nothing built yet.
  void StartOver(const Strings& lines) {
    if (DirectoryExists(Project + "kiln")) {
      ASSERT_TRUE(DeleteDirectory(Project + "kiln", false));
    }
    if (DirectoryExists(Output)) {
      ASSERT_TRUE(DeleteDirectory(Output, false));
    }
    if (FileExists(Log)) {
      ASSERT_TRUE(DeleteFile(Log));
    }
    WriteDistro({{"a{b}.txt", "braces 1"}});
    WriteFile(Template, FileLines(lines));
  }

  TCapturedRun RunRelease(const std::string& v2, const std::string& v4) {
    SconfSettings settings = EveryScriptKind();
    settings.DefaultIssName = "setup\\default.iss";
    WriteFile(SconfPath, Sconf(settings));
    WriteFile(Project + NAME + ".vit", Vit("1", v2, "0", v4));
    return Run({"--filepath=" + std::string(NAME) + ".sconf"});
  }

  Strings ReleaseLoadLines() const {
    return {"InnoSetup 5 compiler found at path " + Iscc, "Reading file " + Project + NAME + ".vit", "Readed.",
            "Reading file " + Template, "Readed."};
  }

  // The script compiled, its [Setup] sections as the run writes them, and
  // the installer's manifest under the script's own name with the directives
  // the compiler read.
  void ExpectScript(const std::string& baseName, const std::string& dotted, const std::string& arch) {
    SCOPED_TRACE(baseName);
    EXPECT_EQ(SetupSections(ReadFile(Cache + baseName + ".iss")), ExpectedSetupSections(baseName, dotted));
    EXPECT_EQ(ManifestHead(Manifest(baseName)), ExpectedManifestSetup(baseName, dotted, arch));
  }

  // What the first release prints, its full install being Full1.
  std::string FirstReleaseOutput(const std::string& full1) const {
    return Lines(StartLines() + ReleaseLoadLines() + CreatedLines() + ScanLines(full1 + ".flist") + AddedLines({}) +
                 CompileLines(full1 + ".iss") + AddedLines({}) +
                 Strings{"Nothing to update - cumulative update is not needable."} +
                 CacheSavedLines({full1 + ".flist", full1 + ".iss"}) + Strings{"Done.", ""});
  }

  // What the second release prints: its full install, the separate update
  // from the first release and the cumulative update.
  std::string SecondReleaseOutput(const std::string& full2, const std::string& separate,
                                  const std::string& cumulative) const {
    return Lines(StartLines() + ReleaseLoadLines() + ScanLines(full2 + ".flist") + AddedLines({"1_0_0_5"}) +
                 CompileLines(full2 + ".iss") + CompileLines(separate + ".iss") + AddedLines({"1_0_0_5"}) +
                 CompileLines(cumulative + ".iss") +
                 CacheSavedLines({full2 + ".flist", full2 + ".iss", separate + ".iss", cumulative + ".iss"}) +
                 Strings{"Done.", ""});
  }

  // The log lines of one compile: beside the template, in its folder, with
  // that folder on the include path.
  Strings CompilerCall(const std::string& script) const { return CompileLog(script); }

  std::string Template = Project + "setup\\default.iss";
};

TEST_F(SetsmithSetupKeys, EveryScriptOfTwoReleasesHoldsTheRunsDirectives) {
  for (const std::string arch : {"x64", "x86"}) {
    SCOPED_TRACE("Arch " + arch);
    StartOver(ProjectTemplate(arch));
    const std::string full1 = std::string(NAME) + "_1_0_0_5";
    TCapturedRun first = RunRelease("0", "5");
    EXPECT_EQ(first.Output, FirstReleaseOutput(full1));
    EXPECT_EQ(first.ExitStatus, 0);
    ExpectScript(full1, "1.0.0.5", arch);
    EXPECT_EQ(ReadFile(Log), FileLines(CompilerCall(full1 + ".iss")));
    const std::string script = ReadFile(Cache + full1 + ".iss");
    EXPECT_NE(script.find("\r\n  AppName = 'Joe''s App';\r\n"), std::string::npos) << script;
    EXPECT_NE(script.find("\r\n" + FileEntry("a{b}.txt", "{app}\\", "CurrVersion_Main") + "\r\n"), std::string::npos)
        << script;

    ASSERT_TRUE(DeleteFile(Log));
    WriteDistro({{"a{b}.txt", "braces 2"}});
    const std::string full2 = std::string(NAME) + "_1_1_0_7";
    const std::string separate = std::string(NAME) + "_1_0_0_5_to_1_1_0_7";
    const std::string cumulative = separate + "_CumulateUpdate";
    TCapturedRun second = RunRelease("1", "7");
    EXPECT_EQ(second.Output, SecondReleaseOutput(full2, separate, cumulative));
    EXPECT_EQ(second.ExitStatus, 0);
    for (const std::string& baseName : {full2, separate, cumulative}) ExpectScript(baseName, "1.1.0.7", arch);
    EXPECT_EQ(CompiledLeftovers(), Strings{});
    EXPECT_EQ(ReadFile(Log), FileLines(CompilerCall(full2 + ".iss") + CompilerCall(separate + ".iss") +
                                       CompilerCall(cumulative + ".iss")));
    // The changed file with a brace in its name is found under its own name.
    const std::string update = ReadFile(Output + separate + ".manifest.txt");
    EXPECT_NE(update.find("Component: UpdFrom_1_0_0_5_Main; Check: CheckUpdate_1_0_0_5\r\n  Install: a{b}.txt -> {app}\\\r\n"),
              std::string::npos)
        << update;
  }
}

// A template that names its installer only for the 64-bit build, defined or
// not at its top.
Strings X64OnlyTemplate(bool x64Build) {
  Strings lines = {"; Joe's App installer: 32-bit unless x64Build is defined"};
  if (x64Build) lines.push_back("#define x64Build");
  return lines + Strings{"#include \"common.iss\"",
                         "",
                         "[Setup]",
                         "AppName=Joe's App",
                         "AppPublisher={#AppPublisher}",
                         "DefaultDirName={pf}\\Joe's App",
                         "OutputDir=Output",
                         "SourceDir=.",
                         "VersionInfoVersion=0.0.0.0",
                         "#ifdef x64Build",
                         "OutputBaseFilename=joesapp_x64",
                         "ArchitecturesInstallIn64BitMode=x64",
                         "ArchitecturesAllowed=x64",
                         "#endif",
                         "AppVerName=Joe's App",
                         "",
                         "[Types]",
                         "Name: StandardInstall; Description: Standard installation",
                         "",
                         "[Icons]",
                         "Name: \"{group}\\Joe's App\"; Filename: \"{app}\\tool.exe\"; Components: CurrVersion_Main",
                         "",
                         "[Code]"} +
         CodeLines("''", "''", "false", "true", "''");
}

// The [Setup] directives the compiler reads in the script of OutputBase made
// from X64OnlyTemplate.
Strings X64OnlyManifestSetup(const std::string& outputBase, const std::string& dotted, bool x64Build) {
  const std::string text = std::string(NAME) + " " + dotted;
  Strings lines = {"Setup: AppName=Joe's App",
                   "Setup: AppPublisher=Joe Smith",
                   "Setup: DefaultDirName={pf}\\Joe's App",
                   "Setup: OutputDir=..\\installers",
                   "Setup: SourceDir=..\\distro",
                   "Setup: VersionInfoVersion=" + dotted};
  if (x64Build)
    lines = lines + Strings{"Setup: ArchitecturesInstallIn64BitMode=x64", "Setup: ArchitecturesAllowed=x64"};
  return lines + Strings{"Setup: AppVerName=" + text, "Setup: VersionInfoTextVersion=" + text,
                         "Setup: VersionInfoDescription=" + text, "Setup: OutputBaseFilename=" + outputBase,
                         "Script: " + outputBase + ".setsmith-run.iss"};
}

// The template names the installer in its #ifdef only: the branch's line
// goes, and the run names it once after the section's last directive, so
// that each script builds an installer of its own with x64Build defined or not.
TEST_F(SetsmithSetupKeys, ADirectiveInOneBranchOnlyNamesEveryInstaller) {
  for (const bool x64Build : {false, true}) {
    SCOPED_TRACE(x64Build ? "x64Build defined" : "x64Build not defined");
    StartOver(X64OnlyTemplate(x64Build));
    const std::string full1 = std::string(NAME) + "_1_0_0_5";
    TCapturedRun first = RunRelease("0", "5");
    EXPECT_EQ(first.Output, FirstReleaseOutput(full1));
    EXPECT_EQ(first.ExitStatus, 0);

    WriteDistro({{"a{b}.txt", "braces 2"}});
    const std::string full2 = std::string(NAME) + "_1_1_0_7";
    const std::string separate = std::string(NAME) + "_1_0_0_5_to_1_1_0_7";
    const std::string cumulative = separate + "_CumulateUpdate";
    TCapturedRun second = RunRelease("1", "7");
    EXPECT_EQ(second.Output, SecondReleaseOutput(full2, separate, cumulative));
    EXPECT_EQ(second.ExitStatus, 0);

    EXPECT_EQ(ManifestHead(Manifest(full1)), X64OnlyManifestSetup(full1, "1.0.0.5", x64Build));
    for (const std::string& baseName : {full2, separate, cumulative}) {
      SCOPED_TRACE(baseName);
      EXPECT_EQ(ManifestHead(Manifest(baseName)), X64OnlyManifestSetup(baseName, "1.1.0.7", x64Build));
      EXPECT_EQ(SetupSections(ReadFile(Cache + baseName + ".iss")),
                Strings{FileLines({"AppName=Joe's App", "AppPublisher={#AppPublisher}",
                                   "DefaultDirName={pf}\\Joe's App", "OutputDir=..\\installers",
                                   "SourceDir=..\\..\\distro", "VersionInfoVersion=1.1.0.7", "#ifdef x64Build",
                                   "ArchitecturesInstallIn64BitMode=x64", "ArchitecturesAllowed=x64", "#endif",
                                   "AppVerName=Joe's App 1.1.0.7", "VersionInfoTextVersion=Joe's App 1.1.0.7",
                                   "VersionInfoDescription=Joe's App 1.1.0.7", "OutputBaseFilename=" + baseName})});
    }
    EXPECT_FALSE(FileExists(Output + "setup.manifest.txt"));
  }
}

}  // namespace
}  // namespace kiln::setsmithtest
