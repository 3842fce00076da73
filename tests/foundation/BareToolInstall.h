#pragma once
// The bare test tool installed as the suite is: <root>\bin\BareTool with the
// catalogues in <root>\Languages, in a temporary folder of its own.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Console.h"
#include "FileSystem.h"
#include "TestSupport.h"

namespace kiln::test {

// A catalogue compiled by the build from tests/foundation/catalogues/<Lang>.po.
inline std::string BuiltCatalogue(const std::string& lang) {
  return BuildDir() + "tests\\foundation\\catalogues\\" + lang + ".mo";
}

class TBareToolInstall {
 public:
  TBareToolInstall() : Program(Root / ("bin\\BareTool" + ExeSuffix())) {
    ForceDirectories(Root / "bin");
    EXPECT_TRUE(CopyFile(BuiltProgram("tests/foundation/BareTool"), Program));
  }

  // Copies the built catalogue of Lang into the Languages folder as FileName.
  void AddCatalogue(const std::string& lang, const std::string& fileName) {
    ForceDirectories(Root / "Languages");
    ASSERT_TRUE(CopyFile(BuiltCatalogue(lang), Root / ("Languages\\" + fileName)));
  }

  TCapturedRun Run(const std::vector<std::string>& args, const std::string& stdinText = "",
                   const std::vector<std::string>& env = {}) const {
    TCapturedRun run = RunProgram(Program, args, Root.Path(), stdinText, env);
    EXPECT_TRUE(run.Started) << Program;
    return run;
  }

  TempFolder Root;
  std::string Program;
};

// The console's line end in the tools' output.
inline std::string NL() { return ConsoleLineEnd(); }

// The bare tool's banner (never translated).
inline std::string Banner() {
  return "Kilnworks v 0.2.0.176a BareTool utility." + NL() +
         "Copyright (C) Tolvane Group." + NL() + "All rights reserved." + NL();
}

// The texts of the help screen that a catalogue may translate.
struct THelpTexts {
  std::string Usage = "Usage: ";
  std::string UsageOptions = " [options]";
  std::string Options = "Options:";
  std::string HelpLine = "          -h, --help, -? : shows this help message.";
};

// The bare tool's whole help screen, byte for byte.
inline std::string HelpScreen(const THelpTexts& t = {}) {
  const std::string n = NL();
  return n + Banner() + n + n + t.Usage + "BareTool" + ExeSuffix() + t.UsageOptions + n + n +
         t.Options + n + t.HelpLine + n +
         "          -v, --version : shows utility's version number and copyright." + n +
         "          -s, --silent : works in silent mode (without any questions)." + n +
         "                         By default works in interactive mode and can " + n +
         "                         ask anything." + n +
         "          -p, --pause : waits until User press Enter after finishing all work." + n +
         n;
}

}  // namespace kiln::test
