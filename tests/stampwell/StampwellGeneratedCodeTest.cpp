// The header and the unit that the installed Stampwell writes, read by the
// compilers their users read them with: the C++ compiler of this build and
// Free Pascal. Project names are the users' own (blanks, hyphens, a leading
// digit, letters outside ASCII); a Pascal project whose name cannot name a
// unit is refused with nothing written.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "Environment.h"
#include "FaultSupport.h"
#include "FileSystem.h"
#include "NameFixtures.h"
#include "RtlStrings.h"
#include "StampwellFixtures.h"
#include "TestSupport.h"

namespace kiln {
namespace {

using test::ReadFile;
using test::TempFolder;
using test::WriteFile;
using test::operator+;
using test::StampedSconf;
using test::Strings;
constexpr const char* BANNER = test::STAMPWELL_BANNER;

const Strings NOTICE = {
    "/////////////////////////////////////////////////////////////////////////////",
    "//         This file was generated automatically by Stampwell.             //",
    "//          It includes a version number for this application.             //",
    "//    Please, don't modify it manually - it'll be recreated next build.    //",
    "/////////////////////////////////////////////////////////////////////////////",
};

// A working version; Status is the file's short status ("a", "b", "rc2", "").
struct RVersion {
  int Ver1, Ver2, Ver3, Ver4;
  std::string Status;
  // The numbers the generated files carry for the status and the candidate.
  int StatusNumber, RCNum;
};

std::string DevVit(const RVersion& v) {
  return test::CrLfLines({"VerInfoTxt", "v 1", IntToStr(v.Ver1), IntToStr(v.Ver2), IntToStr(v.Ver3),
                          IntToStr(v.Ver4), v.Status});
}

// The six constants and their values, in the order the files hold them.
std::vector<std::pair<std::string, int>> Constants(const std::string& name, const RVersion& v) {
  return {{name + "_Ver1", v.Ver1},          {name + "_Ver2", v.Ver2}, {name + "_Ver3", v.Ver3},
          {name + "_Ver4", v.Ver4},          {name + "_Status", v.StatusNumber},
          {name + "_RCNum", v.RCNum}};
}

// A compiler of this machine (a Linux program, also when the tests run under
// Wine), run in Folder with file names relative to it. It runs through a
// small shell script that leaves its exit status and output in files, since
// Wine starts a Linux program without waiting for its end or passing on its
// exit status.
struct RCompilerRun {
  bool Finished = false;
  int ExitStatus = -1;
  std::string Output;
};

RCompilerRun RunLinuxProgram(const std::string& folder, const std::string& program, const Strings& args) {
  const std::string status = folder + "run.status", log = folder + "run.log";
  DeleteFile(status);
  WriteFile(folder + "run.sh",
            "PATH=/usr/local/bin:/usr/bin:/bin:$PATH; export PATH\n"
            "\"$@\" >run.log 2>&1\n"
            "echo $? >run.status.new && mv run.status.new run.status\n");
  Strings shellArgs = {"run.sh", program};
  shellArgs.insert(shellArgs.end(), args.begin(), args.end());
  test::RunProgram(FromNativePath("/bin/sh"), shellArgs, folder);
  RCompilerRun run;
  run.Finished = test::WaitUntil([&] { return FileExists(status); });
  if (!run.Finished) return run;
  int32_t exitStatus = -1;
  if (TryStrToInt(Trim(ReadFile(status)), exitStatus)) run.ExitStatus = exitStatus;
  run.Output = ReadFile(log);
  for (const std::string& file : {status, log, folder + "run.sh"}) DeleteFile(file);
  return run;
}

// Why a compiler the build names cannot be run here, or empty when it can.
std::string CompilerMissing(const std::string& nativePath, const std::string& what) {
  if (nativePath.empty() || nativePath[0] != '/' || !FileExists(FromNativePath(nativePath)))
    return "no " + what + " was found when the build was configured (" + nativePath + ")";
  if (!FileExists(FromNativePath("/bin/sh"))) return "no /bin/sh to run the " + what + " with";
  return {};
}

// The C++ compiler this build used; under Wine the cross compiler, a Linux
// program that reads a header as any other C++ compiler does.
std::string CxxCompiler() { return KILN_TEST_CXX_COMPILER; }
std::string PascalCompiler() { return KILN_TEST_FPC; }

// A C++ file that includes every header twice and checks every constant.
struct RHeaderUse {
  std::string Include;     // as written in the #include line
  std::string Identifier;  // the name the constants begin with
  RVersion Version;
};

std::string CppFileUsing(const std::vector<RHeaderUse>& headers) {
  std::string text;
  for (int pass = 0; pass < 2; ++pass)
    for (const RHeaderUse& h : headers) text += "#include \"" + h.Include + "\"\n";
  for (const RHeaderUse& h : headers)
    for (const auto& [constant, value] : Constants(h.Identifier, h.Version))
      text += "static_assert(" + constant + " == " + IntToStr(value) + ", \"" + constant + "\");\n";
  return text + "int main() { return 0; }\n";
}

// A number in a conditional expression, which Free Pascal takes without a
// leading minus sign only.
std::string ConditionalNumber(int value) { return value < 0 ? "0 - " + IntToStr(-value) : IntToStr(value); }

// A Pascal program that uses every unit and checks every constant while it compiles.
std::string PascalProgramUsing(const std::vector<std::pair<std::string, RVersion>>& units) {
  std::string uses, checks;
  for (const auto& [name, version] : units) {
    uses += (uses.empty() ? "uses " : ", ") + name + "_ver";
    for (const auto& [constant, value] : Constants(name, version))
      checks += "{$if " + constant + " <> " + ConditionalNumber(value) + "}{$error " + constant + "}{$endif}\r\n";
  }
  return "program check;\r\n" + uses + ";\r\n" + checks + "begin\r\nend.\r\n";
}

class StampwellGeneratedCode : public testing::Test {
 protected:
  // Writes the project Name (its .sconf and working version) into Folder and stamps it.
  TCapturedRun Stamp(const std::string& folder, const std::string& name, const std::string& type,
                     const RVersion& version) {
    WriteFile(folder + name + ".sconf", StampedSconf(type));
    WriteFile(folder + name + "_dev.vit", DevVit(version));
    TCapturedRun run = test::RunProgram(test::InstalledProgram("Stampwell"),
                                        {"--filepath=" + name + ".sconf"}, folder, "", {"LC_ALL=C", "LANG=C"});
    EXPECT_TRUE(run.Started);
    return run;
  }
  Strings ReadingLines(const std::string& folder, const std::string& name, const std::string& version) const {
    return {BANNER,
            test::CopyrightNotice(),
            "",
            "Reading sconf from " + folder + name + ".sconf",
            "Readed.",
            "Reading version from .\\" + name + "_dev.vit",
            "Readed. Version is " + version};
  }
  // Runs a compiler, failing the test with its output when it does not accept the files.
  void ExpectCompiles(const std::string& compiler, const Strings& args) {
    const RCompilerRun run = RunLinuxProgram(Project.Path(), compiler, args);
    ASSERT_TRUE(run.Finished) << compiler << " did not end within a minute";
    EXPECT_EQ(run.ExitStatus, 0) << compiler << " refused the files:\n" << run.Output;
  }

  TempFolder Project;
};

TEST_F(StampwellGeneratedCode, CppHeadersOfEveryProjectNameCompile) {
  const std::string missing = CompilerMissing(CxxCompiler(), "C++ compiler");
  struct Case {
    std::string name, identifier, guard;
    RVersion version;
    std::string versionText;
  };
  // Several projects in one folder, each version different, so that a
  // constant of the wrong project or the wrong number does not pass.
  const std::vector<Case> cases = {
      {"my-app", "my_app", "MY_APP_VER_H_INCLUDED", {2, 1, 0, 44, "b", 1, -1}, "2.1.0 Beta, revision: 44"},
      {"Kiln sample", "Kiln_sample", "KILN_SAMPLE_VER_H_INCLUDED", {1, 4, 0, 812, "rc2", 3, 2},
       "1.4.0 Release Candidate N 2, revision: 812"},
      {"7zip-tools", "_7zip_tools", "_7ZIP_TOOLS_VER_H_INCLUDED", {9, 20, 3, 5, "a", 0, -1},
       "9.20.3 Alpha, revision: 5"},
      {"myApp", "myApp", "MYAPP_VER_H_INCLUDED", {3, 0, 1, 77, "", 4, -1}, "3.0.1, revision: 77"},
  };
  std::vector<RHeaderUse> headers;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TCapturedRun run = Stamp(Project.Path(), c.name, "cppcode", c.version);
    EXPECT_EQ(run.Output, test::ConsoleLines(ReadingLines(Project.Path(), c.name, c.versionText) +
                                             Strings{"Updating CppCode project.", "Saved file .\\" + c.name + ".vit",
                                                     "Saved file .\\" + c.name + "_ver.h", "Done.", ""}));
    EXPECT_EQ(run.ExitStatus, 0);
    EXPECT_EQ(ReadFile(Project / (c.name + ".vit")), DevVit(c.version));
    Strings constants;
    for (const auto& [constant, value] : Constants(c.identifier, c.version))
      constants.push_back("const int " + constant + " = " + IntToStr(value) + ";");
    EXPECT_EQ(ReadFile(Project / (c.name + "_ver.h")),
              test::CrLfLines(NOTICE + Strings{"", "#ifndef " + c.guard, "#define " + c.guard, ""} + constants +
                              Strings{"", "#endif // " + c.guard}));
    headers.push_back({c.name + "_ver.h", c.identifier, c.version});
  }
  if (!missing.empty()) GTEST_SKIP() << "the headers are not compiled: " << missing;
  WriteFile(Project / "main.cpp", CppFileUsing(headers));
  ExpectCompiles(CxxCompiler(), {"-fsyntax-only", "-Wall", "-Wextra", "-pedantic-errors", "main.cpp"});
}

// The refusal's text after the project's name.
constexpr char REFUSAL_AFTER_NAME[] = "\": the unit takes its name from the project, and ";

TEST_F(StampwellGeneratedCode, PascalProjectNamedAsNoUnitCanBeIsRefused) {
  std::string accented;
  const bool haveAccented = test::SuiteName("Caf\xC3\xA9", accented);
  struct Case {
    std::string name, reason;
    bool earlierFiles;
  };
  const std::string rule = "(it takes ASCII letters, digits and _).";
  std::vector<Case> cases = {
      {"my-app", "\"-\" cannot stand in a Pascal identifier " + rule, true},
      {"Kiln sample", "\" \" cannot stand in a Pascal identifier " + rule, false},
      {"7zip", "a Pascal identifier cannot begin with a digit " + rule, true},
  };
  if (haveAccented) cases.push_back({accented, "a character outside ASCII cannot stand in a Pascal identifier " + rule, true});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    // A project stamped before under another type keeps its files as they are.
    if (c.earlierFiles) {
      WriteFile(folder / (c.name + ".vit"), DevVit({2, 0, 9, 40, "b", 1, -1}));
      WriteFile(folder / (c.name + "_ver.pas"), "// written by hand\r\n");
    }
    WriteFile(folder / (c.name + ".sconf"), StampedSconf("pascalcode"));
    WriteFile(folder / (c.name + "_dev.vit"), DevVit({2, 1, 0, 44, "b", 1, -1}));
    const auto before = test::FolderContents(folder.Path());
    TCapturedRun run = Stamp(folder.Path(), c.name, "pascalcode", {2, 1, 0, 44, "b", 1, -1});
    const std::string expected =
        test::ConsoleLines(ReadingLines(folder.Path(), c.name, "2.1.0 Beta, revision: 44") +
                           Strings{"Updating PascalCode project.",
                                   "Error! Cant write the Pascal unit of project \"" + c.name +
                                       REFUSAL_AFTER_NAME + c.reason,
                                   ""});
    if (c.name == accented) {
      // Under Wine the name reaches the output in the console's code page:
      // what follows it is the same bytes everywhere.
      const size_t shown = run.Output.find(REFUSAL_AFTER_NAME);
      ASSERT_NE(shown, std::string::npos) << run.Output;
      EXPECT_EQ(run.Output.substr(shown), expected.substr(expected.find(REFUSAL_AFTER_NAME)));
    } else {
      EXPECT_EQ(run.Output, expected);
    }
    EXPECT_EQ(run.ExitStatus, 1);
    EXPECT_EQ(test::FolderContents(folder.Path()), before) << "every file byte for byte as before";
  }
  if (!haveAccented) GTEST_SKIP() << "the ANSI code page cannot hold \"Caf\xC3\xA9\"; the other names were refused";
}

TEST_F(StampwellGeneratedCode, PascalUnitsCompileWithFreePascal) {
  // A reserved word names a unit too: "<name>_ver" is never one.
  const std::vector<std::pair<std::string, RVersion>> units = {
      {"myApp", {1, 4, 0, 812, "rc2", 3, 2}},
      {"_kiln2", {0, 9, 12, 3, "a", 0, -1}},
      {"begin", {5, 0, 0, 0, "", 4, -1}},
  };
  for (const auto& [name, version] : units) {
    SCOPED_TRACE(name);
    TCapturedRun run = Stamp(Project.Path(), name, "pascalcode", version);
    EXPECT_EQ(run.ExitStatus, 0) << run.Output;
    Strings constants;
    for (const auto& [constant, value] : Constants(name, version))
      constants.push_back("  " + constant + " = " + IntToStr(value) + ";");
    EXPECT_EQ(ReadFile(Project / (name + "_ver.pas")),
              test::CrLfLines(NOTICE + Strings{"unit " + name + "_ver;", "", "interface", "", "const"} + constants +
                              Strings{"", "implementation", "", "end."}));
  }
  const std::string missing = CompilerMissing(PascalCompiler(), "Free Pascal compiler (fpc)");
  if (!missing.empty()) GTEST_SKIP() << "the units are not compiled: " << missing;
  WriteFile(Project / "check.pas", PascalProgramUsing(units));
  ExpectCompiles(PascalCompiler(), {"-vew", "check.pas"});
}

// Project names drawn at random from what users type and file systems take:
// every header written compiles, every unit written compiles, and a Pascal
// project is refused exactly when its name is not a Pascal identifier.
class StampwellGeneratedNames : public StampwellGeneratedCode {
 protected:
  static constexpr int COUNT = 24;

  // A name of 1 to 10 characters and a unique ending, so that no two projects
  // give the same identifiers.
  static std::string RandomName(std::mt19937& random, const Strings& alphabet, int index) {
    std::string name;
    const int length = std::uniform_int_distribution<int>(1, 10)(random);
    for (int i = 0; i < length; ++i)
      name += alphabet[std::uniform_int_distribution<size_t>(0, alphabet.size() - 1)(random)];
    return name + "_" + (index < 10 ? "0" : "") + IntToStr(index);
  }
  // The characters of identifiers, and with them what else names hold.
  static Strings IdentifierAlphabet() {
    Strings alphabet;
    for (const char* c = "abcxyzABCXYZ0123456789_"; *c; ++c) alphabet.emplace_back(1, *c);
    return alphabet;
  }
  static Strings NameAlphabet() {
    Strings alphabet = IdentifierAlphabet();
    for (const char* c = "-. +()#&',=@~!$%[]{}^;`"; *c; ++c) alphabet.emplace_back(1, *c);
    for (const std::string utf8 : {"\xC3\xA9", "\xC3\x9C", "\xC3\x9F", "\xC3\xA5"}) {
      std::string name;
      if (test::SuiteName(utf8, name)) alphabet.push_back(name);
    }
    return alphabet;
  }
  static bool IsLetterOrUnderscore(char c) { return c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
  static bool IsPascalIdentifier(const std::string& name) {
    if (name.empty() || !IsLetterOrUnderscore(name[0])) return false;
    for (char c : name)
      if (!IsLetterOrUnderscore(c) && !(c >= '0' && c <= '9')) return false;
    return true;
  }
  static std::string CIdentifierOf(const std::string& name) {
    std::string id = (name[0] >= '0' && name[0] <= '9') ? "_" : "";
    for (char c : name) id += IsLetterOrUnderscore(c) || (c >= '0' && c <= '9') ? c : '_';
    return id;
  }
};

TEST_F(StampwellGeneratedNames, WrittenFilesCompileAndUnnamableUnitsAreRefused) {
  std::mt19937 random(3501);
  const Strings identifierAlphabet = IdentifierAlphabet(), nameAlphabet = NameAlphabet();
  std::vector<RHeaderUse> headers;
  std::vector<std::pair<std::string, RVersion>> units;
  int refused = 0;
  for (int i = 0; i < COUNT; ++i) {
    // Half of the names of identifier characters alone, which a unit takes
    // unless a digit begins them.
    const std::string name = RandomName(random, i % 2 == 0 ? identifierAlphabet : nameAlphabet, i);
    SCOPED_TRACE(name);
    const RVersion version{i, i + 1, i + 2, 1000 + i, "a", 0, -1};
    // Each project in folders of its own: names that differ only in case are
    // one file on Windows.
    const std::string cppFolder = Project / ("c" + IntToStr(i) + "\\");
    TCapturedRun run = Stamp(cppFolder, name, "cppcode", version);
    EXPECT_EQ(run.ExitStatus, 0) << run.Output;
    // Copied under a plain name, which the Linux compiler finds under Wine too.
    const std::string include = "h" + IntToStr(i) + ".h";
    WriteFile(Project / include, ReadFile(cppFolder + name + "_ver.h"));
    headers.push_back({include, CIdentifierOf(name), version});

    const std::string pascalFolder = Project / ("p" + IntToStr(i) + "\\");
    ASSERT_TRUE(ForceDirectories(pascalFolder));
    run = Stamp(pascalFolder, name, "pascalcode", version);
    if (IsPascalIdentifier(name)) {
      EXPECT_EQ(run.ExitStatus, 0) << run.Output;
      WriteFile(Project / (name + "_ver.pas"), ReadFile(pascalFolder + name + "_ver.pas"));
      units.emplace_back(name, version);
    } else {
      ++refused;
      EXPECT_EQ(run.ExitStatus, 1) << run.Output;
      // (The name itself reaches the output in the console's code page.)
      EXPECT_NE(run.Output.find("Error! Cant write the Pascal unit of project \""), std::string::npos) << run.Output;
      EXPECT_NE(run.Output.find(REFUSAL_AFTER_NAME), std::string::npos) << run.Output;
      Strings files = test::FolderNames(pascalFolder);
      std::sort(files.begin(), files.end());
      EXPECT_EQ(files, (Strings{name + ".sconf", name + "_dev.vit"})) << "nothing written";
    }
  }
  EXPECT_GT(refused, 0) << "the names drawn hold some a unit cannot take";
  EXPECT_FALSE(units.empty()) << "the names drawn hold some a unit can take";

  const std::string cxxMissing = CompilerMissing(CxxCompiler(), "C++ compiler");
  if (cxxMissing.empty()) {
    WriteFile(Project / "main.cpp", CppFileUsing(headers));
    ExpectCompiles(CxxCompiler(), {"-fsyntax-only", "-Wall", "-Wextra", "-pedantic-errors", "main.cpp"});
  }
  const std::string fpcMissing = CompilerMissing(PascalCompiler(), "Free Pascal compiler (fpc)");
  if (fpcMissing.empty()) {
    WriteFile(Project / "check.pas", PascalProgramUsing(units));
    ExpectCompiles(PascalCompiler(), {"-vew", "check.pas"});
  }
  if (!cxxMissing.empty() || !fpcMissing.empty())
    GTEST_SKIP() << "not every file was compiled: " << cxxMissing << " " << fpcMissing;
}

}  // namespace
}  // namespace kiln
