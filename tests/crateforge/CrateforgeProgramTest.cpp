// Crateforge as its users run it: the installed suite's program, on a
// temporary project, with the real 7-Zip archiver where the suite has it and a
// stand-in that records its command line everywhere.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "Console.h"
#include "Environment.h"
#include "FileSystem.h"
#include "KilnworksShared.h"
#include "RtlStrings.h"
#include "TestSupport.h"

namespace kiln {
namespace {

using test::ReadFile;
using test::TempFolder;
using test::WriteFile;

// The first line of every run's output, matched exactly.
constexpr char BANNER[] = "Kilnworks v 0.2.0.176a Crateforge utility.";

// Lines uses the console's line ending, for comparing program output; FileLines joins with CR LF,
// for the project files the program reads.
std::string Lines(const std::vector<std::string>& lines) { return test::ConsoleLines(lines); }
std::string FileLines(const std::vector<std::string>& lines) { return test::CrLfLines(lines); }

// ProjectVer decides the archive's name. "Project" takes the version from the .vit file named like
// the project (proj_1_2_0_345b_src), "3.1.4" gives proj_3_1_4_src, and "project" gives
// proj_project_src.
std::string Sconf(const std::string& projectVer, const std::string& archiveFormat = "7z",
                  const std::string& filesDir = ".\\src\\", const std::string& outputDir = ".\\out\\",
                  const std::string& rootDir = ".\\") {
  return FileLines({"[Main]", "FormatName=Sconf", "FormatVersion=2", "ProjectVer=" + projectVer,
                    "ProjectRootDir=" + rootDir, "", "[Crateforge]", "FilesDir=" + filesDir,
                    "OutputDir=" + outputDir, "ArchiveFormat=" + archiveFormat});
}

// Names of the entries of a folder that a tree comparison looks at, in order.
std::vector<std::string> ListTree(const std::string& folder, const std::string& prefix = "") {
  // Each folder's contents follow its own name, with Prefix carrying the relative path down; for
  // example, src gives "sub" and then "sub\b.bin". The order is whatever FindFirst and FindNext
  // yield.
  std::vector<std::string> names;
  TSearchRec rec;
  if (FindFirst(folder + "*", faAnyFile, rec) == 0) {
    do {
      // "." and ".." would recurse without end and are not part of the tree.
      if (rec.Name == "." || rec.Name == "..") continue;
      names.push_back(prefix + rec.Name);
      if (rec.Attr & faDirectory) {
        auto inner = ListTree(folder + rec.Name + "\\", prefix + rec.Name + "\\");
        names.insert(names.end(), inner.begin(), inner.end());
      }
    } while (FindNext(rec) == 0);
    FindClose(rec);
  }
  return names;
}

class CrateforgeRun : public ::testing::Test {
 protected:
  void SetUp() override {
    // The archiver that the suite installed (on POSIX the link to the
    // system's 7zr) is set aside once; each test then puts into ExtTools the
    // archiver it runs with, or none.
    static const bool setAside = !FileExists(Archiver) || RenameFile(Archiver, InstalledArchiver);
    ASSERT_TRUE(setAside);
    // Every test starts with no archiver at all. MissingArchiverLeavesAnEarlierArchiveAlone calls
    // neither Use method and relies on this.
    DeleteFile(Archiver);
    ASSERT_TRUE(ForceDirectories(Temp));
    WriteFile(Project + "src\\a.txt", "alpha\r\n");
    // The length 8 is given explicitly because the NUL bytes would otherwise end the string; the
    // file shows whether binary content survives byte for byte.
    WriteFile(Project + "src\\sub\\b.bin", std::string("\0\1\2bytes", 8));
    // An empty folder, so the copy and the archive must carry folders that hold no files.
    ASSERT_TRUE(ForceDirectories(Project + "src\\empty"));
  }

  void UseStandIn(int exitStatus = 0) {
    ASSERT_TRUE(CopyFile(test::BuiltProgram("tests/crateforge/SevenZipStandIn"), Archiver));
    StandInExit = exitStatus;
  }
  // The archiver the suite installed, where it is one this build can run.
  bool UseRealArchiver() {
    // A non-empty ExeSuffix means the Windows build, which cannot run the installed archiver;
    // callers then skip.
    if (!test::ExeSuffix().empty() || !FileExists(InstalledArchiver)) return false;
    EXPECT_TRUE(CopyFile(InstalledArchiver, Archiver));
    return true;
  }

  TCapturedRun Run(const std::vector<std::string>& args) {
    // The program runs with Project as its current folder, so ".\" paths in the configuration
    // resolve there. TEMP and TMP point at Temp so each test can check that no temporary folder is
    // left behind.
    return test::RunProgram(Exe, args, Project, "",
                            {"TEMP=" + DelTrailing(Temp), "TMP=" + DelTrailing(Temp),
                             "KILN_STANDIN_LOG=" + Log, "KILN_STANDIN_EXIT=" + IntToStr(StandInExit)});
  }
  // Temp ends in a delimiter, and the variables get it without one.
  static std::string DelTrailing(const std::string& s) { return ChompPathDelim(s); }

  // The lines of a run that got --filepath: the banner, the configuration
  // shown, then Rest.
  static std::vector<std::string> RunLines(const std::string& sconfShown,
                                           const std::vector<std::string>& rest) {
    // SconfShown is the name the program echoes after loading, with .sconf added when the argument
    // has none; for example, --filepath=proj shows proj.sconf.
    std::vector<std::string> lines = {BANNER, test::CopyrightNotice(), "", "Loading project settings...",
                                      sconfShown};
    lines.insert(lines.end(), rest.begin(), rest.end());
    return lines;
  }

  TempFolder Root;
  std::string Exe = test::InstalledProgram("Crateforge");
  std::string Archiver = test::InstalledSuite() + "ExtTools\\7zr.exe";
  std::string InstalledArchiver = test::InstalledSuite() + "ExtTools\\7zr.exe.installed";
  std::string Project = Root / "proj\\";
  std::string Temp = Root / "temp\\";
  std::string Log = Root / "archiver.log";
  int StandInExit = 0;
};

TEST_F(CrateforgeRun, HelpScreenWhenFilepathIsMissing) {
  // Without --filepath the program prints its help, then the error line, and exits 1.
  TCapturedRun run = Run({});
  ASSERT_TRUE(run.Started);
  EXPECT_EQ(run.ExitStatus, 1);
  EXPECT_EQ(run.Output,
            Lines({"", BANNER, test::CopyrightNotice(), "", "", "Usage: Crateforge" + test::ExeSuffix() + " [options]", "",
                   "Options:",
                   "          -h, --help, -? : shows this help message.",
                   "          -v, --version : shows utility's version number and copyright.",
                   "          -s, --silent : works in silent mode (without any questions).",
                   "                         By default works in interactive mode and can ",
                   "                         ask anything.",
                   "          -p, --pause : waits until User press Enter after finishing all work.",
                   "          --filepath=<value> : sets path to the project configuration file.",
                   "          ",
                   "Options to redeclare [Crateforge] section's elements from project's",
                   "configuration file:",
                   "          ",
                   "          --FilesDir=<value> : path (relative to project's root or absolute)",
                   "            to directory with source's files. All paths may be relative",
                   "            to project's root or they may be absolute.",
                   "          --OutputDir=<value> : directory, where to put archive with a source.",
                   "          --ArchiveFormart=<value> : format of an archive with a source.",
                   "            Variants: 7z.",
                   "", "Error!!! \"--filepath=<value>\" option is required!", ""}));
}

TEST_F(CrateforgeRun, PacksTheSourceTreeWithTheRealArchiver) {
  if (!UseRealArchiver()) GTEST_SKIP() << "the suite installs 7-Zip's archiver only in the POSIX build";
  WriteFile(Project + "proj.sconf", Sconf("Project"));
  // The lines after the header give 1, 2, 0, 345 and the suffix b, joined as 1_2_0_345b in the
  // archive's name.
  WriteFile(Project + "proj.vit", FileLines({"VerInfoTxt", "v 1", "1", "2", "0", "345", "b"}));
  TCapturedRun run = Run({"--filepath=proj"});
  const std::string archive = Project + "out\\proj_1_2_0_345b_src.7z";
  const std::string shown = ".\\out\\proj_1_2_0_345b_src.7z";
  EXPECT_EQ(run.Output, Lines(RunLines("proj.sconf", {
                                  "Creating temporary source distro proj_1_2_0_345b_src", "done.",
                                  "Creating archive " + shown, "done."})));
  EXPECT_EQ(run.ExitStatus, 0);
  ASSERT_TRUE(FileExists(archive));

  // Unpacked, the archive holds one folder named like it, with the source tree.
  const std::string unpacked = Root / "unpacked\\";
  ASSERT_TRUE(ForceDirectories(unpacked));
  // The archiver extracts into the folder named after -o; both paths are passed in native form.
  TCapturedRun x = test::RunProgram(Archiver, {"x", "-o" + ToNativePath(unpacked), ToNativePath(archive)},
                                    Root.Path());
  ASSERT_EQ(x.ExitStatus, 0) << x.Output;
  const std::string top = unpacked + "proj_1_2_0_345b_src\\";
  // The extracted folder must list the same names as src, the empty folder included.
  EXPECT_EQ(ListTree(top), ListTree(Project + "src\\"));
  EXPECT_EQ(ReadFile(top + "a.txt"), "alpha\r\n");
  EXPECT_EQ(ReadFile(top + "sub\\b.bin"), std::string("\0\1\2bytes", 8));
  EXPECT_TRUE(ListTree(Temp).empty()) << "the temporary folder is removed";
}

TEST_F(CrateforgeRun, AnInterruptedRunsArchiveNeverReplacesTheEarlierOne) {
  if (!UseRealArchiver()) GTEST_SKIP() << "the suite installs 7-Zip's archiver only in the POSIX build";
  WriteFile(Project + "proj.sconf", Sconf("1.0"));
  const std::string archive = Project + "out\\proj_1_0_src.7z";
  const std::string shown = ".\\out\\proj_1_0_src.7z";
  // A first clean run makes the good archive whose bytes later checks compare against.
  ASSERT_EQ(Run({"--filepath=proj"}).ExitStatus, 0);
  const std::string good = ReadFile(archive);
  // A run killed while its archiver wrote: the good archive kept aside, the
  // first half of a new one at its name.
  const std::string kept = archive + ".{5B0E2F7A-93C4-4D1E-A8B6-0F3C9D2E7A41}.kept";
  ASSERT_TRUE(RenameFile(archive, kept));
  WriteFile(archive, good.substr(0, good.size() / 2));
  // A new source file shows later whether the final archive was really rebuilt, rather than the
  // kept one just being put back.
  WriteFile(Project + "src\\sub\\c.txt", "gamma\r\n");
  // The lines both later runs share: the kept archive is restored and the half-written one at its
  // name is removed before the archiver starts.
  const std::vector<std::string> mended = {
      "Creating temporary source distro proj_1_0_src", "done.", "Creating archive " + shown,
      "Put back archive " + shown + " left aside by an interrupted run; the archive that run left in its place is removed."};

  // The next run's archiver fails: the good archive is what stays.
  UseStandIn(2);
  std::vector<std::string> failed = mended;
  // A failed run adds the error lines after the put-back notice.
  failed.insert(failed.end(), {"Error, while creating archive:", "External process (" + Archiver + ") execution failed!"});
  TCapturedRun run = Run({"--filepath=proj"});
  EXPECT_EQ(run.Output, Lines(RunLines("proj.sconf", failed)));
  EXPECT_EQ(run.ExitStatus, 1);
  // The put-back archive survives the failing archiver unchanged.
  EXPECT_TRUE(ReadFile(archive) == good) << "the earlier archive, byte for byte";
  // No .kept file and no partial archive remain in out.
  EXPECT_EQ(ListTree(Project + "out\\"), std::vector<std::string>{"proj_1_0_src.7z"});

  // Once more, interrupted the same way, and then the real archiver packs.
  ASSERT_TRUE(RenameFile(archive, kept));
  WriteFile(archive, good.substr(0, good.size() / 2));
  // Switching to the real archiver works because each Use method overwrites Archiver.
  ASSERT_TRUE(UseRealArchiver());
  std::vector<std::string> packed = mended;
  packed.push_back("done.");
  run = Run({"--filepath=proj"});
  EXPECT_EQ(run.Output, Lines(RunLines("proj.sconf", packed)));
  EXPECT_EQ(run.ExitStatus, 0);
  EXPECT_EQ(ListTree(Project + "out\\"), std::vector<std::string>{"proj_1_0_src.7z"});
  TCapturedRun list = test::RunProgram(Archiver, {"l", "-ba", ToNativePath(archive)}, Root.Path());
  EXPECT_EQ(list.ExitStatus, 0) << list.Output;
  // -ba lists bare entries; the new file must lie inside the folder named after the archive.
  EXPECT_NE(list.Output.find("proj_1_0_src/sub/c.txt"), std::string::npos) << list.Output;
}

TEST_F(CrateforgeRun, ArchiverGetsTheExactCommandLine) {
  UseStandIn();
  WriteFile(Project + "proj.sconf", Sconf("3.1.4"));
  TCapturedRun run = Run({"--filepath=proj.sconf"});
  EXPECT_EQ(run.ExitStatus, 0) << run.Output;
  // ProjectRootDir ".\" leaves the archive's path relative to the current folder.
  const std::string archive = ".\\out\\proj_3_1_4_src.7z";
  const std::string log = ReadFile(Log);
  // On POSIX, comparing the two positions requires the archive and the temporary folder to come
  // right after the first occurrence of the switches in the log.
  if (test::ExeSuffix().empty()) {
    // POSIX: the program gets the arguments themselves, paths in native form.
    EXPECT_EQ(log.find(" a -mx=9 -ms=on " + ToNativePath(archive) + " " + ToNativePath(Temp)), 
              log.find(" a -mx=9 -ms=on ")) << log;
    // The temporary copy lies in a folder named after the archive, inside Temp.
    EXPECT_NE(log.find("/proj_3_1_4_src/\n"), std::string::npos) << log;
  } else {
    // On Windows the log holds the quoted archiver path, the switches, the quoted archive and a
    // quoted folder inside Temp whose name starts with "{". The part up to "}" changes per run and
    // is not checked.
    const std::string prefix = "\"" + Archiver + "\" a -mx=9 -ms=on \"" + archive + "\" \"" + Temp + "{";
    EXPECT_EQ(log.substr(0, prefix.size()), prefix) << log;
    EXPECT_EQ(log.substr(log.size() - std::string("}\\proj_3_1_4_src\\\"\n").size()),
              "}\\proj_3_1_4_src\\\"\n") << log;
  }
}

TEST_F(CrateforgeRun, NamesTheArchiveAfterTheVersion) {
  struct Case {
    std::string sconfName, filepath, projectVer, vitName, expected;
  };
  // Case 2 gives a configuration with another extension in full. Case 5 gives a version file whose
  // name does not match the project, which yields 0_0_0_0.
  const std::vector<Case> cases = {
      {"proj.sconf", "proj", "Project", "proj.vit", "proj_1_2_0_345b_src"},
      {"proj.cfg", "proj.cfg", "Project", "proj.vit", "proj_1_2_0_345b_src"},
      {"proj.sconf", "proj", "project", "proj.vit", "proj_project_src"},
      {"proj.sconf", "proj", "3.1.4", "proj.vit", "proj_3_1_4_src"},
      {"proj.sconf", "proj", "Project", "other.vit", "proj_0_0_0_0_src"},
  };
  UseStandIn();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.filepath + " " + c.projectVer + " " + c.vitName);
    // Each case starts without any configuration or version file, so files from the previous case
    // cannot change the name.
    DeleteFile(Project + "proj.sconf");
    DeleteFile(Project + "proj.cfg");
    DeleteFile(Project + "proj.vit");
    DeleteFile(Project + "other.vit");
    WriteFile(Project + c.sconfName, Sconf(c.projectVer));
    WriteFile(Project + c.vitName, FileLines({"VerInfoTxt", "v 1", "1", "2", "0", "345", "b"}));
    TCapturedRun run = Run({"--filepath=" + c.filepath});
    // ConsoleLineEnd right after the name makes sure nothing is appended to it.
    EXPECT_NE(run.Output.find("Creating temporary source distro " + c.expected + ConsoleLineEnd()),
              std::string::npos) << run.Output;
    EXPECT_NE(run.Output.find("Creating archive .\\out\\" + c.expected + ".7z"), std::string::npos);
    EXPECT_EQ(run.ExitStatus, 0);
  }
}

TEST_F(CrateforgeRun, ArchiveFormatOptionOverridesTheConfiguration) {
  UseStandIn();
  WriteFile(Project + "proj.sconf", Sconf("1.0"));
  // The option is matched with the spelling ArchiveFormart; zip is refused as an archiver type
  // before anything is packed.
  TCapturedRun run = Run({"--filepath=proj", "--ArchiveFormart=zip"});
  EXPECT_EQ(run.Output, Lines(RunLines("proj.sconf", {"Unknown archivator type: zip"})));
  EXPECT_EQ(run.ExitStatus, 1);

  run = Run({"--filepath=proj", "--ArchiveFormat=zip"});
  // With the other spelling the option is ignored and the configuration's 7z stands.
  EXPECT_EQ(run.ExitStatus, 0) << "the option spelled ArchiveFormat is not read";
}

TEST_F(CrateforgeRun, RootDirIsRelativeToTheCurrentFolder) {
  UseStandIn();
  // The .sconf file lies in a subfolder, but ".\" means the folder the tool runs in.
  WriteFile(Project + "conf\\proj.sconf", Sconf("1.0"));
  TCapturedRun run = Run({"--filepath=conf\\proj"});
  EXPECT_EQ(run.ExitStatus, 0) << run.Output;
  EXPECT_NE(run.Output.find("Creating archive .\\out\\proj_1_0_src.7z"), std::string::npos) << run.Output;
}

TEST_F(CrateforgeRun, MissingSconfFile) {
  UseStandIn();
  TCapturedRun run = Run({"--filepath=nothing"});
  // "nothing" is shown with .sconf added, and the missing file is reported after the general load
  // error.
  EXPECT_EQ(run.Output, Lines(RunLines("nothing.sconf", {"Corrupted .sconf file format, or wrong path to file...",
                                                         "File nothing.sconf is not exists."})));
  EXPECT_EQ(run.ExitStatus, 1);
}

// A configuration or version file that is not one says what is wrong with
// it, and nothing is packed.
TEST_F(CrateforgeRun, BadProjectFilesSayWhy) {
  UseStandIn();
  const std::string sconf = Sconf("Project");
  // The text added to both byte-order-mark messages, for the configuration and for the version
  // file.
  const std::string utf8Mark = " It begins with the UTF-8 byte-order mark: save it in the ANSI code page, without the mark.";
  struct Case {
    std::string name, sconf, vit;
    std::vector<std::string> lines;
  };
  // A case with an empty vit has no proj.vit. The first three cases fail on the configuration, and
  // their output holds only its errors.
  const std::vector<Case> cases = {
      {"sconf with a byte-order mark", "\xEF\xBB\xBF" + sconf, "",
       {"Corrupted .sconf file format, or wrong path to file...", "File proj.sconf is not Sconf file." + utf8Mark}},
      {"another format", FileLines({"[Main]", "FormatName=FileList", "FormatVersion=2"}), "",
       {"Corrupted .sconf file format, or wrong path to file...",
        "File proj.sconf is not Sconf file. Its FormatName in [Main] is \"FileList\", not \"Sconf\"."}},
      {"no format version", FileLines({"[Main]", "FormatName=Sconf", "ProjectVer=Project"}), "",
       {"Corrupted .sconf file format, or wrong path to file...",
        "File proj.sconf has an old version (0) but i can't update it to the new version (2) by unknown reason. "
        "Aborted loading. Try to fix the problem in the file manually. Its [Main] section has no FormatVersion."}},
      {"vit with a byte-order mark", sconf, "\xEF\xBB\xBF" + FileLines({"VerInfoTxt", "v 1", "1", "2", "0", "345", "b"}),
       {"Error! File proj.vit is not VerInfoTxt file." + utf8Mark}},
      {"vit of another format", sconf, FileLines({"[Main]", "FormatName=Sconf"}),
       {"Error! File proj.vit is not VerInfoTxt file. Its first line is \"[Main]\"."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(Project + "proj.sconf", c.sconf);
    DeleteFile(Project + "proj.vit");
    if (!c.vit.empty()) WriteFile(Project + "proj.vit", c.vit);
    TCapturedRun run = Run({"--filepath=proj"});
    EXPECT_EQ(run.Output, Lines(RunLines("proj.sconf", c.lines)));
    EXPECT_EQ(run.ExitStatus, 1);
    // Log is never deleted between cases, so its absence shows that no case started the archiver.
    EXPECT_FALSE(FileExists(Log)) << "the archiver is not started";
    // No out folder is made for a project that fails to load.
    EXPECT_FALSE(DirectoryExists(Project + "out"));
    EXPECT_TRUE(ListTree(Temp).empty());
  }
}

// A network output folder is a folder on the network: one that is not there
// is a failure naming it, never a folder inside the project.
TEST_F(CrateforgeRun, NetworkOutputFolderThatIsNotThere) {
  UseStandIn();
  // A server name the test expects not to resolve.
  const std::string share = "\\\\kiln-no-such-server\\releases";
  struct Case {
    std::string sconfOutputDir;
    std::vector<std::string> args;
  };
  const std::vector<Case> cases = {
      {share + "\\proj\\", {"--filepath=proj"}},
      {".\\out\\", {"--filepath=proj", "--OutputDir=" + share + "\\proj\\"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sconfOutputDir);
    WriteFile(Project + "proj.sconf", Sconf("1.0", "7z", ".\\src\\", c.sconfOutputDir));
    TCapturedRun run = Run(c.args);
    const std::string folder = share + "\\proj\\";
    const std::vector<std::string> lines =
        RunLines("proj.sconf", {"Creating temporary source distro proj_1_0_src", "done.",
                                "Creating archive " + folder + "proj_1_0_src.7z", "Error, while creating archive:"});
    // Only the start is compared, because after the share's own root comes a reason in the
    // platform's wording.
    const std::string shown = Lines(lines) + "Can't create folder " + folder + ": " + share + ": ";
    ASSERT_EQ(run.Output.substr(0, shown.size()), shown) << run.Output;
    // POSIX has no network; under Wine the reason is the system's.
    if (IsPosixBackend()) {
      EXPECT_EQ(run.Output.substr(shown.size()), std::string("the network path is not available") + ConsoleLineEnd());
    }
    EXPECT_EQ(run.ExitStatus, 1);
    EXPECT_FALSE(FileExists(Log)) << "the archiver is not started";
    // The project holds only what SetUp and this test wrote, so the share path was not created as
    // a relative folder inside the project.
    EXPECT_EQ(ListTree(Project), (std::vector<std::string>{"proj.sconf", "src", "src\\a.txt", "src\\empty",
                                                          "src\\sub", "src\\sub\\b.bin"}));
    EXPECT_TRUE(ListTree(Temp).empty());
  }
}

// The long form of a folder's path names that folder.
TEST_F(CrateforgeRun, LongFormOutputFolder) {
  UseStandIn();
  const std::string folder = "\\\\?\\" + Project + "out\\";
  WriteFile(Project + "proj.sconf", Sconf("1.0", "7z", ".\\src\\", folder));
  TCapturedRun run = Run({"--filepath=proj"});
  EXPECT_EQ(run.Output, Lines(RunLines("proj.sconf", {"Creating temporary source distro proj_1_0_src", "done.",
                                                      "Creating archive " + folder + "proj_1_0_src.7z", "done."})));
  EXPECT_EQ(run.ExitStatus, 0);
  EXPECT_TRUE(DirectoryExists(Project + "out"));
  EXPECT_FALSE(DirectoryExists(Project + "?"));
  const std::string archive = folder + "proj_1_0_src.7z";
  const std::string log = ReadFile(Log);
  // The log must name the archive: in native form on the POSIX backend, otherwise quoted as given.
  EXPECT_NE(log.find(IsPosixBackend() ? ToNativePath(archive) : "\"" + archive + "\""), std::string::npos) << log;
}

TEST_F(CrateforgeRun, MissingArchiverLeavesAnEarlierArchiveAlone) {
  // No Use method is called, so the archiver is missing, and the earlier archive at the output
  // name must stay as it is.
  WriteFile(Project + "proj.sconf", Sconf("1.0"));
  WriteFile(Project + "out\\proj_1_0_src.7z", "earlier");
  TCapturedRun run = Run({"--filepath=proj"});
  const std::string archive = Project + "out\\proj_1_0_src.7z";
  const std::string shown = ".\\out\\proj_1_0_src.7z";
  EXPECT_EQ(run.Output,
            Lines(RunLines("proj.sconf", {
                      "Creating temporary source distro proj_1_0_src", "done.", "Creating archive " + shown,
                      "Error, while creating archive:",
                      "Can't find 7zr utility! File " + Archiver + " is not exists."})));
  EXPECT_EQ(run.ExitStatus, 1);
  EXPECT_EQ(ReadFile(archive), "earlier");
  EXPECT_TRUE(ListTree(Temp).empty());
}

TEST_F(CrateforgeRun, FailingArchiver) {
  // Exit status 2 makes the archiver fail after the earlier archive was set aside.
  UseStandIn(2);
  WriteFile(Project + "proj.sconf", Sconf("1.0"));
  WriteFile(Project + "out\\proj_1_0_src.7z", "earlier");
  TCapturedRun run = Run({"--filepath=proj"});
  const std::string archive = Project + "out\\proj_1_0_src.7z";
  const std::string shown = ".\\out\\proj_1_0_src.7z";
  EXPECT_EQ(run.Output,
            Lines(RunLines("proj.sconf", {
                      "Creating temporary source distro proj_1_0_src", "done.", "Creating archive " + shown,
                      "Error, while creating archive:", "External process (" + Archiver + ") execution failed!"})));
  EXPECT_EQ(run.ExitStatus, 1);
  EXPECT_EQ(ReadFile(archive), "earlier") << "a failed run gives the earlier archive back";
  EXPECT_TRUE(ListTree(Temp).empty());
}

TEST_F(CrateforgeRun, MissingSourceFolderWritesNoArchive) {
  UseStandIn();
  // A missing source folder stops the run after the temporary distro line, without a "done.".
  WriteFile(Project + "proj.sconf", Sconf("1.0", "7z", ".\\nosuch\\"));
  WriteFile(Project + "out\\proj_1_0_src.7z", "earlier");
  TCapturedRun run = Run({"--filepath=proj"});
  EXPECT_EQ(run.Output, Lines(RunLines("proj.sconf", {
                                  "Creating temporary source distro proj_1_0_src",
                                  "Error! Source directory .\\nosuch\\ is not exists."})));
  EXPECT_EQ(run.ExitStatus, 1);
  EXPECT_EQ(ReadFile(Project + "out\\proj_1_0_src.7z"), "earlier");
  EXPECT_FALSE(FileExists(Log)) << "the archiver is not started";
  EXPECT_TRUE(ListTree(Temp).empty());
}

TEST_F(CrateforgeRun, FolderAndArchiveOverrides) {
  UseStandIn();
  WriteFile(Project + "proj.sconf", Sconf("1.0"));
  WriteFile(Project + "other\\c.txt", "c");
  // Both overrides replace their configuration values; other\c.txt gives the new source folder
  // something to pack.
  TCapturedRun run = Run({"--filepath=proj", "--FilesDir=.\\other\\", "--OutputDir=.\\elsewhere\\"});
  EXPECT_EQ(run.ExitStatus, 0) << run.Output;
  EXPECT_NE(run.Output.find("Creating archive .\\elsewhere\\proj_1_0_src.7z"), std::string::npos) << run.Output;
}

TEST_F(CrateforgeRun, ProjectNameWithBlanksAndSemicolonsIsOneArgument) {
  if (!UseRealArchiver()) GTEST_SKIP() << "the suite installs 7-Zip's archiver only in the POSIX build";
  // The name holds a blank, a semicolon and "-t zip". If the command line split it, the archiver
  // could take -t zip as a switch and write a zip archive.
  WriteFile(Project + "my proj;-t zip.sconf", Sconf("1.0"));
  TCapturedRun run = Run({"--filepath=my proj;-t zip"});
  EXPECT_EQ(run.ExitStatus, 0) << run.Output;
  const std::string archive = Project + "out\\my proj;-t zip_1_0_src.7z";
  ASSERT_TRUE(FileExists(archive));
  // A 7z archive begins with the bytes "7z".
  EXPECT_EQ(ReadFile(archive).substr(0, 2), "7z") << "still a 7z archive";
}

TEST_F(CrateforgeRun, TwoRunsAtTheSameTimeUseTheirOwnTemporaryFolders) {
  if (!UseRealArchiver()) GTEST_SKIP() << "the suite installs 7-Zip's archiver only in the POSIX build";
  WriteFile(Project + "one.sconf", Sconf("1.0"));
  WriteFile(Project + "two.sconf", Sconf("2.0"));
  TCapturedRun first, second;
  // Both runs share Project and Temp; only their own temporary folders keep them apart, and Temp
  // must be empty afterwards.
  std::thread a([&] { first = Run({"--filepath=one"}); });
  std::thread b([&] { second = Run({"--filepath=two"}); });
  a.join();
  b.join();
  EXPECT_EQ(first.ExitStatus, 0) << first.Output;
  EXPECT_EQ(second.ExitStatus, 0) << second.Output;
  EXPECT_TRUE(FileExists(Project + "out\\one_1_0_src.7z"));
  EXPECT_TRUE(FileExists(Project + "out\\two_2_0_src.7z"));
  EXPECT_TRUE(ListTree(Temp).empty());
}

}  // namespace
}  // namespace kiln
