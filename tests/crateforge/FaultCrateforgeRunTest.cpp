// Crateforge meeting faults as its users do: an archiver that fails half-way,
// an earlier archive that cannot be replaced, folders and files in each
// other's place, a source file that cannot be read, and two runs of one
// project at the same time. Each ends with a clear error line and exit status
// 1, and no earlier archive is lost and no partial one is left.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Console.h"
#include "FaultSupport.h"
#include "FileSystem.h"
#include "KilledRunSupport.h"
#include "KilnworksShared.h"
#include "RtlStrings.h"
#include "TestSupport.h"

namespace kiln {
namespace {

using test::ReadFile;
using test::TempFolder;
using test::WriteFile;

// Matched in every expected output.
constexpr char BANNER[] = "Kilnworks v 0.2.0.176a Crateforge utility.";

// ProjectVer is fixed at 1.0, so every archive here is proj_1_0_src.7z; only the source and output
// folders vary.
std::string Sconf(const std::string& filesDir = ".\\src\\", const std::string& outputDir = ".\\out\\") {
  return test::CrLfLines({"[Main]", "FormatName=Sconf", "FormatVersion=2", "ProjectVer=1.0",
                          "ProjectRootDir=.\\", "", "[Crateforge]", "FilesDir=" + filesDir,
                          "OutputDir=" + outputDir, "ArchiveFormat=7z"});
}

class CrateforgeFaults : public ::testing::Test {
 protected:
  // Each test gets a private suite with bin and ExtTools, so the program's archiver is Archiver
  // and the installed suite is left alone.
  void SetUp() override {
    ASSERT_TRUE(ForceDirectories(Root / "suite\\bin\\"));
    ASSERT_TRUE(ForceDirectories(Root / "suite\\ExtTools\\"));
    ASSERT_TRUE(ForceDirectories(Temp));
    ASSERT_TRUE(CopyFile(test::BuiltProgram("crateforge/Crateforge"), Exe));
    WriteFile(Project + "src\\a.txt", "alpha\r\n");
    WriteFile(Project + "src\\sub\\b.bin", std::string("\0\1\2bytes", 8));
    WriteFile(Project + "proj.sconf", Sconf());
  }
  void UseStandIn(int exitStatus, const std::string& archiveText = "") {
    ASSERT_TRUE(CopyFile(test::BuiltProgram("tests/crateforge/SevenZipStandIn"), Archiver));
    StandInExit = exitStatus;
    StandInArchive = archiveText;
  }
  // The Debian package's archiver, which only the POSIX build can run.
  bool UseRealArchiver() {
    // Only the POSIX build can run the host's archiver; FromNativePath turns the host path into
    // the program's form.
    if (!test::ExeSuffix().empty()) return false;
    const std::string real = FromNativePath("/usr/bin/7zr");
    return FileExists(real) && CopyFile(real, Archiver);
  }

  TCapturedRun Run(const std::vector<std::string>& args = {"--filepath=proj"}) {
    return test::RunProgram(Exe, args, Project, "",
                            {"TEMP=" + ChompPathDelim(Temp), "TMP=" + ChompPathDelim(Temp),
                             "KILN_STANDIN_LOG=" + Log, "KILN_STANDIN_EXIT=" + IntToStr(StandInExit),
                             "KILN_STANDIN_ARCHIVE=" + StandInArchive, "KILN_STANDIN_BUSY_MS=" + StandInBusyMs,
                             "KILN_STANDIN_READONLY=" + StandInReadOnly, "KILN_STANDIN_WAIT_FOR=" + StandInWaitFor});
  }

  // The lines of a run of proj.sconf up to the archive's line, then Rest.
  static std::string RunLines(const std::vector<std::string>& rest) {
    // Every run here loads proj.sconf and reaches the temporary distro line before anything can
    // fail.
    std::vector<std::string> lines = {BANNER, test::CopyrightNotice(), "", "Loading project settings...",
                                      "proj.sconf", "Creating temporary source distro proj_1_0_src"};
    lines.insert(lines.end(), rest.begin(), rest.end());
    return test::ConsoleLines(lines);
  }
  // The line for an archiver that ends with a non-zero status.
  std::string FailedArchiverLine() const { return "External process (" + Archiver + ") execution failed!"; }
  void ExpectTheNewerArchiveStays(const TCapturedRun& first, const std::string& kept, const std::string& reason,
                                  const std::function<void()>& release);

  TempFolder Root;
  test::ReadOnlyFiles ReadOnly;  // made writable again before Root goes
  std::string Exe = Root / "suite\\bin\\Crateforge" + test::ExeSuffix();
  std::string Archiver = Root / "suite\\ExtTools\\7zr.exe";
  std::string Project = Root / "proj\\";
  std::string Out = Project + "out\\";
  std::string Archive = Out + "proj_1_0_src.7z";
  std::string Shown = ".\\out\\proj_1_0_src.7z";
  std::string Temp = Root / "temp\\";
  std::string Log = Root / "archiver.log";
  int StandInExit = 0;
  std::string StandInArchive;
  std::string StandInBusyMs;
  std::string StandInReadOnly;
  std::string StandInWaitFor;
};

// The names in a folder that end with Suffix.
std::vector<std::string> NamesEndingIn(const std::string& folder, const std::string& suffix) {
  std::vector<std::string> names;
  for (const std::string& name : test::FolderNames(folder))
    if (name.ends_with(suffix)) names.push_back(name);
  return names;
}

TEST_F(CrateforgeFaults, ArchiverFailingHalfWayLeavesTheEarlierArchive) {
  UseStandIn(2, "partial");
  WriteFile(Archive, "earlier");
  TCapturedRun run = Run();
  EXPECT_EQ(run.Output, RunLines({"done.", "Creating archive " + Shown, "Error, while creating archive:",
                                  FailedArchiverLine()}));
  EXPECT_EQ(run.ExitStatus, 1);
  EXPECT_EQ(ReadFile(Archive), "earlier");
  EXPECT_EQ(test::FolderNames(Out), std::vector<std::string>{"proj_1_0_src.7z"}) << "nothing else is left";
  EXPECT_TRUE(test::FolderNames(Temp).empty());
}

TEST_F(CrateforgeFaults, ArchiverFailingHalfWayLeavesNoPartialArchive) {
  UseStandIn(2, "partial");
  TCapturedRun run = Run();
  EXPECT_EQ(run.ExitStatus, 1) << run.Output;
  // With no earlier archive there is nothing to give back, and the partial one must go too.
  EXPECT_TRUE(test::FolderNames(Out).empty());
}

TEST_F(CrateforgeFaults, NewArchiveReplacesTheEarlierOne) {
  UseStandIn(0, "new archive");
  WriteFile(Archive, "earlier");
  TCapturedRun run = Run();
  EXPECT_EQ(run.Output, RunLines({"done.", "Creating archive " + Shown, "done."}));
  EXPECT_EQ(run.ExitStatus, 0);
  // The earlier archive is replaced and its kept copy deleted, leaving one file.
  EXPECT_EQ(ReadFile(Archive), "new archive");
  EXPECT_EQ(test::FolderNames(Out), std::vector<std::string>{"proj_1_0_src.7z"});
}

TEST_F(CrateforgeFaults, ReadOnlyEarlierArchiveIsNotTouched) {
  UseStandIn(0, "new archive");
  WriteFile(Archive, "earlier");
  ReadOnly.Add(Archive);
  TCapturedRun run = Run();
  // The program fails to delete the read-only earlier archive before the archiver runs, so no log
  // is written.
  EXPECT_EQ(run.Output, RunLines({"done.", "Creating archive " + Shown, "Error, while creating archive:",
                                  "Can't delete file " + Shown}));
  EXPECT_EQ(run.ExitStatus, 1);
  EXPECT_EQ(ReadFile(Archive), "earlier");
  EXPECT_FALSE(FileExists(Log)) << "the archiver is not started";
  EXPECT_TRUE(test::FolderNames(Temp).empty());
}

TEST_F(CrateforgeFaults, FoldersAndFilesInEachOthersPlace) {
  UseStandIn(0);
  struct Case {
    std::string name;
    std::string sconf;
    std::vector<std::string> args;
    std::string output;
  };
  WriteFile(Project + "plain.txt", "a file");
  // A folder whose name ends in .sconf, for the case where the configuration path is a folder.
  ASSERT_TRUE(ForceDirectories(Project + "folder.sconf"));
  const std::vector<Case> cases = {
      {"source folder is a file", Sconf(".\\plain.txt\\"), {"--filepath=proj"},
       RunLines({"Error! Source directory .\\plain.txt\\ is not exists."})},
      {"configuration is a folder", Sconf(), {"--filepath=folder.sconf"},
       test::ConsoleLines({BANNER, test::CopyrightNotice(), "", "Loading project settings...", "folder.sconf",
                           "Corrupted .sconf file format, or wrong path to file...",
                           "File folder.sconf is not exists."})},
  };
  // Each case rewrites proj.sconf; in the second case that file is valid, but the run reads
  // folder.sconf instead.
  for (const Case& c : cases) {
    WriteFile(Project + "proj.sconf", c.sconf);
    TCapturedRun run = Run(c.args);
    EXPECT_EQ(run.Output, c.output) << c.name;
    EXPECT_EQ(run.ExitStatus, 1) << c.name;
  }
  // The file standing where the source folder should be is left unchanged.
  EXPECT_EQ(ReadFile(Project + "plain.txt"), "a file");
  EXPECT_FALSE(FileExists(Log)) << "the archiver is never started";
  EXPECT_TRUE(test::FolderNames(Temp).empty());
}

TEST_F(CrateforgeFaults, OutputFolderThatIsAFile) {
  if (!UseRealArchiver()) GTEST_SKIP() << "the 7-Zip archiver runs only in the POSIX build";
  // The real archiver cannot write into out, which is a file. The program reports the archiver's
  // failure and leaves the file's text as it was.
  WriteFile(Project + "out", "a file where the folder should be");
  TCapturedRun run = Run();
  EXPECT_EQ(run.Output, RunLines({"done.", "Creating archive " + Shown, "Error, while creating archive:",
                                  FailedArchiverLine()}));
  EXPECT_EQ(run.ExitStatus, 1);
  EXPECT_EQ(ReadFile(Project + "out"), "a file where the folder should be");
}

TEST_F(CrateforgeFaults, OutputFolderWithoutWritePermission) {
  if (!UseRealArchiver()) GTEST_SKIP() << "the 7-Zip archiver runs only in the POSIX build";
  ASSERT_TRUE(ForceDirectories(Out));
  WriteFile(Archive, "earlier");
  ReadOnly.Add(Out);
  // In a folder this user cannot write, the earlier archive cannot be moved aside, so the run
  // fails before the archiver writes anything.
  if (!test::ReadOnlyFolderKeepsThisUserOut(Out))
    GTEST_SKIP() << "this user may write into a read-only folder (root on POSIX, anyone on Windows)";
  TCapturedRun run = Run();
  EXPECT_EQ(run.Output, RunLines({"done.", "Creating archive " + Shown, "Error, while creating archive:",
                                  "Can't delete file " + Shown}));
  EXPECT_EQ(run.ExitStatus, 1);
  EXPECT_EQ(ReadFile(Archive), "earlier");
}

TEST_F(CrateforgeFaults, SourceFileThatCannotBeRead) {
  UseStandIn(0, "new archive");
  WriteFile(Archive, "earlier");
  const std::string locked = Project + "src\\sub\\b.bin";
  // Opened with sharing denied for the whole test, so the program cannot copy this file.
  TFileReader holder(locked, /*denyShare=*/true);
  if (!test::HeldFileKeepsOthersOut(locked)) GTEST_SKIP() << "this platform has no share modes: a file held open stays readable";
  TCapturedRun run = Run();
  // rfind at position 0 matches only at the start, so this checks that the output begins with
  // these lines; the copy's target path varies and is not checked.
  EXPECT_EQ(run.Output.rfind(RunLines({"Error! Can't copy source directory .\\src\\"}) +
                                 "Can't copy file .\\src\\sub\\b.bin to ",
                             0),
            0)
      << run.Output;
  EXPECT_EQ(run.ExitStatus, 1);
  EXPECT_EQ(ReadFile(Archive), "earlier");
  EXPECT_FALSE(FileExists(Log)) << "the archiver is not started";
  EXPECT_TRUE(test::FolderNames(Temp).empty());
}

TEST_F(CrateforgeFaults, TwoRunsOfOneProjectTakeTurnsAtTheArchive) {
  UseStandIn(0, "new archive");
  // Each archiver stays busy for 400 ms, so the two runs would overlap unless the program makes
  // them take turns.
  StandInBusyMs = "400";
  WriteFile(Archive, "earlier");
  TCapturedRun first, second;
  std::thread a([&] { first = Run(); });
  std::thread b([&] { second = Run(); });
  a.join();
  b.join();
  for (const TCapturedRun* run : {&first, &second}) {
    EXPECT_EQ(run->Output, RunLines({"done.", "Creating archive " + Shown, "done."}));
    EXPECT_EQ(run->ExitStatus, 0);
  }
  // Overlap in the shared log would mean two archivers worked at once.
  EXPECT_EQ(ReadFile(Log).find("Overlap"), std::string::npos) << "one archiver at a time";
  EXPECT_EQ(ReadFile(Archive), "new archive");
  EXPECT_EQ(test::FolderNames(Out), std::vector<std::string>{"proj_1_0_src.7z"}) << "nothing else is left";
}

TEST_F(CrateforgeFaults, TwoRunsOfOneProjectAtTheSameTime) {
  if (!UseRealArchiver()) GTEST_SKIP() << "the 7-Zip archiver runs only in the POSIX build";
  // Ten files of 20000 bytes make packing take long enough for the two runs to collide.
  for (int i = 0; i < 10; ++i) WriteFile(Project + "src\\file" + IntToStr(i) + ".txt", std::string(20000, 'x'));
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE("round " + IntToStr(round));
    TCapturedRun first, second;
    std::thread a([&] { first = Run(); });
    std::thread b([&] { second = Run(); });
    a.join();
    b.join();
    // Each run either packed the tree or said why not.
    for (const TCapturedRun* run : {&first, &second}) {
      // A run may fail while the other holds the archive, but then it must exit 1; a success must
      // show the full output and exit 0.
      const bool done = run->Output == RunLines({"done.", "Creating archive " + Shown, "done."});
      EXPECT_TRUE(done || run->ExitStatus == 1) << run->Output;
      EXPECT_EQ(run->ExitStatus, done ? 0 : 1) << run->Output;
    }
    EXPECT_EQ(test::FolderNames(Out), std::vector<std::string>{"proj_1_0_src.7z"}) << "nothing else is left";
    // The t command tests the archive, which must be whole whichever run wrote it.
    TCapturedRun check = test::RunProgram(Archiver, {"t", ToNativePath(Archive)}, Root.Path());
    EXPECT_EQ(check.ExitStatus, 0) << "a whole archive: " << check.Output;
    EXPECT_TRUE(test::FolderNames(Temp).empty());
  }
}

TEST_F(CrateforgeFaults, SourceTreeWithALinkLoop) {
  UseStandIn(0, "new archive");
  test::SymbolicLinks links;
  // A link named back in src\sub points to "..", which is src itself, so following it would copy
  // without end.
  if (!links.Make(Project + "src\\sub\\", "back", ".."))
    GTEST_SKIP() << "no symbolic link can be made here (the host's ln does not run)";
  TCapturedRun run = Run();
  EXPECT_EQ(run.Output, RunLines({"Error! Can't copy source directory .\\src\\",
                                  "Link loop: folder .\\src\\sub\\back leads back to .\\src\\"}));
  EXPECT_EQ(run.ExitStatus, 1);
  EXPECT_FALSE(FileExists(Log)) << "the archiver is not started";
  EXPECT_TRUE(test::FolderNames(Temp).empty());
}

TEST_F(CrateforgeFaults, ArchiveLeftAsideByAKilledRunIsMended) {
  // The kept name is the archive's name, a braced part and the .kept suffix, as the program names
  // what it puts aside.
  const std::string kept = "proj_1_0_src.7z.{0C4A3D52-7E1B-4F0B-9D6A-2B5E8F1A7C30}.kept";
  const std::string putBack = "Put back archive " + Shown + " left aside by an interrupted run";
  // An archive at the name beside the kept one is what the killed run's
  // archiver left: it may be partial, so the kept one always wins.
  struct Case {
    std::string name;
    bool archiveInPlace;
    int archiverExit;
    std::string notice;
    std::string archiveAfter;
  };
  // Each case gives the archiver's exit status and whether the killed run's archive lies at the
  // name; after each case only one archive may remain.
  const std::vector<Case> cases = {
      {"nothing in its place, the archiver fails", false, 2, putBack + ".", "earlier"},
      {"the killed run's archive in its place, the archiver fails", true, 2,
       putBack + "; the archive that run left in its place is removed.", "earlier"},
      {"the killed run's archive in its place, the archiver packs", true, 0,
       putBack + "; the archive that run left in its place is removed.", "new archive"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A failing archiver writes "partial", so any partial archive left behind would show in
    // archiveAfter.
    UseStandIn(c.archiverExit, c.archiverExit == 0 ? "new archive" : "partial");
    DeleteDirectory(Out, false);
    // The earlier archive lies only under its .kept name, as a killed run would leave it.
    WriteFile(Out + kept, "earlier");
    if (c.archiveInPlace) WriteFile(Archive, "partial, from the killed run");
    TCapturedRun run = Run();
    const std::vector<std::string> ending =
        c.archiverExit == 0 ? std::vector<std::string>{"done."}
                            : std::vector<std::string>{"Error, while creating archive:", FailedArchiverLine()};
    std::vector<std::string> lines = {"done.", "Creating archive " + Shown, c.notice};
    lines.insert(lines.end(), ending.begin(), ending.end());
    EXPECT_EQ(run.Output, RunLines(lines));
    EXPECT_EQ(run.ExitStatus, c.archiverExit == 0 ? 0 : 1);
    EXPECT_EQ(ReadFile(Archive), c.archiveAfter);
    EXPECT_EQ(test::FolderNames(Out), std::vector<std::string>{"proj_1_0_src.7z"}) << "no leftover stays";
  }
}

// A completed run that cannot delete the earlier archive it put aside says so
// and marks it replaced: the next run, whose archiver fails, leaves the newer
// archive in place, and a run that packs once the file may go deletes it.
// First is the run that packed; Kept is the earlier archive's name, which
// Reason kept from being deleted until Release.
void CrateforgeFaults::ExpectTheNewerArchiveStays(const TCapturedRun& first, const std::string& kept,
                                                  const std::string& reason, const std::function<void()>& release) {
  // Reason is the platform's own wording, learned from the probe in each calling test.
  const std::string cannotDelete = "Can't delete earlier archive .\\out\\" + kept + ": " + reason;
  // The last five characters, ".kept", become ".replaced"; the program leaves this marker when it
  // cannot delete the kept archive.
  const std::vector<std::string> leftAside = {"proj_1_0_src.7z", kept,
                                              kept.substr(0, kept.size() - 5) + ".replaced"};
  // The first run packs despite the notice and exits 0.
  EXPECT_EQ(first.Output, RunLines({"done.", "Creating archive " + Shown, cannotDelete, "done."}));
  EXPECT_EQ(first.ExitStatus, 0) << "the archive was made";
  EXPECT_EQ(ReadFile(Archive), "new archive");
  EXPECT_EQ(test::FolderNames(Out), leftAside);

  // The second run's archiver fails; because of the .replaced marker, the kept archive is not put
  // back over the newer one.
  UseStandIn(2, "partial");
  // Cleared so that the later runs neither make files read-only nor wait.
  StandInReadOnly.clear();
  StandInWaitFor.clear();
  TCapturedRun second = Run();
  EXPECT_EQ(second.Output, RunLines({"done.", "Creating archive " + Shown, cannotDelete,
                                     "Error, while creating archive:", FailedArchiverLine()}));
  EXPECT_EQ(second.ExitStatus, 1);
  EXPECT_EQ(ReadFile(Archive), "new archive") << "the newer archive stands";
  EXPECT_EQ(test::FolderNames(Out), leftAside);

  // Once the kept archive may be deleted, a packing run removes it together with its marker.
  release();
  UseStandIn(0, "newest archive");
  TCapturedRun third = Run();
  EXPECT_EQ(third.Output, RunLines({"done.", "Creating archive " + Shown, "done."}));
  EXPECT_EQ(third.ExitStatus, 0);
  EXPECT_EQ(ReadFile(Archive), "newest archive");
  EXPECT_EQ(test::FolderNames(Out), std::vector<std::string>{"proj_1_0_src.7z"}) << "nothing else is left";
}

TEST_F(CrateforgeFaults, EarlierArchiveMadeReadOnlyNeverTakesTheNewOnesPlace) {
  // Why a read-only file cannot be deleted, in this platform's words.
  const std::string probe = Root / "probe.7z";
  // The probe learns the platform's wording for a failed delete of a read-only file.
  WriteFile(probe, "probe");
  ReadOnly.Add(probe);
  std::string reason;
  ASSERT_FALSE(DeleteFile(probe, reason));
  UseStandIn(0, "new archive");
  StandInReadOnly = "*.kept";  // made read-only while the archiver works
  WriteFile(Archive, "earlier");
  TCapturedRun first = Run();
  const std::vector<std::string> kept = NamesEndingIn(Out, ".kept");
  ASSERT_EQ(kept.size(), 1u) << first.Output;
  // Added so that teardown makes the file writable again even if the release never runs.
  ReadOnly.Add(Out + kept[0]);
  EXPECT_EQ(ReadFile(Out + kept[0]), "earlier");
  // The release clears all attributes, which lets the third run delete the kept archive.
  ExpectTheNewerArchiveStays(first, kept[0], reason, [&] { ASSERT_EQ(FileSetAttr(Out + kept[0], 0), 0); });
}

// The earlier archive held by another process (a virus scanner or an indexer
// that opened the file just renamed) until after the next run.
TEST_F(CrateforgeFaults, EarlierArchiveHeldByAScannerNeverTakesTheNewOnesPlace) {
  const std::string probe = Root / "probe.7z";
  WriteFile(probe, "probe");
  std::string reason;
  {
    TFileReader scanner(probe, /*denyShare=*/true);
    // The reader closes at the end of the block, so the probe's hold ends before the real run.
    if (!test::HeldFileKeepsOthersOut(probe)) GTEST_SKIP() << "this platform has no share modes: a file held open may go";
    ASSERT_FALSE(DeleteFile(probe, reason));
  }
  UseStandIn(0, "new archive");
  // The archiver waits for this file to appear, holding the run while the earlier archive is set
  // aside.
  StandInWaitFor = Root / "scanner.holds";
  WriteFile(Archive, "earlier");
  // The scanner opens the earlier archive while the archiver waits for it.
  std::unique_ptr<TFileReader> scanner;
  std::string kept;
  TCapturedRun first;
  std::thread run([&] { first = Run(); });
  // Polls every 10 ms, up to 6000 times (about a minute), until the run has made the .kept file.
  for (int i = 0; i < 6000 && kept.empty(); ++i) {
    const std::vector<std::string> found = NamesEndingIn(Out, ".kept");
    if (found.empty())
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    else
      kept = found[0];
  }
  // Held with sharing denied, so the program cannot delete the kept archive.
  if (!kept.empty()) scanner = std::make_unique<TFileReader>(Out + kept, /*denyShare=*/true);
  // Creating the file lets the archiver go on. It is written even when no .kept file appeared, so
  // the run cannot hang.
  WriteFile(StandInWaitFor, "");
  run.join();
  ASSERT_FALSE(kept.empty()) << first.Output;
  // The release closes the scanner's hold.
  ExpectTheNewerArchiveStays(first, kept, reason, [&] { scanner.reset(); });
}

TEST_F(CrateforgeFaults, KilledRunsLeaveTheArchiveAsItWasOrWhole) {
  UseStandIn(0, "new archive");
  StandInBusyMs = "150";  // the archiver's turn, while the earlier archive is kept aside
  // 300 files of 30000 bytes in ten folders make the copy step long enough to be interrupted.
  for (int i = 0; i < 300; ++i)
    WriteFile(Project + "src\\d" + IntToStr(i % 10) + "\\file" + IntToStr(i) + ".txt", std::string(30000, 'x'));
  const test::Files before = {{"proj_1_0_src.7z", "earlier"}};
  const test::Files after = {{"proj_1_0_src.7z", "new archive"}};
  const test::Clock::time_point start = test::Clock::now();
  // An uninterrupted run measures how long a whole run takes; KillPoints picks the moments to stop
  // the later runs from that length.
  ASSERT_EQ(Run().ExitStatus, 0);
  const test::Clock::duration length = test::Clock::now() - start;
  // The killed runs get Run's temporary folders and archive settings, but no log path.
  const std::vector<std::string> env = {"TEMP=" + ChompPathDelim(Temp), "TMP=" + ChompPathDelim(Temp),
                                        "KILN_STANDIN_ARCHIVE=new archive", "KILN_STANDIN_BUSY_MS=150"};
  for (const test::Clock::duration delay : test::KillPoints(length, 8)) {
    DeleteDirectory(Out, false);
    WriteFile(Archive, "earlier");
    // The program is stopped after Delay, at a different stage each time.
    test::RunKilledAfter(Exe, {"--filepath=proj"}, Project, env, delay);
    // The stand-in writes its files through a temporary name beside them
    // (".<name>.kiln-XXXXXX" on POSIX, "~kw<process>-<n>.tmp" on Windows);
    // killed in the middle of such a write it leaves that name behind. It is
    // the stand-in's own, not Crateforge's, and no run would know it.
    for (const std::string& name : test::FolderNames(Out)) {
      const bool posixTemp = name.starts_with(".") && name.find(".kiln-") != std::string::npos;
      const bool windowsTemp = name.starts_with("~kw") && name.ends_with(".tmp");
      if (posixTemp || windowsTemp) DeleteFile(Out + name);
    }
    test::Files found = test::OutputFiles(Out);
    // What the killed run kept aside is the earlier archive, whole; what
    // stands at the name beside it is the killed archiver's, which the next
    // run removes when it puts the kept one back.
    bool keptAside = false;
    for (auto it = found.begin(); it != found.end();) {
      if (it->first.ends_with(".busy")) {
        it = found.erase(it);  // the stand-in's own mark, left when it was killed with the run
      } else if (it->first.ends_with(".kept")) {
        EXPECT_EQ(it->second, "earlier");
        keptAside = true;
        it = found.erase(it);
      } else {
        ++it;
      }
    }
    // A run stopped while the earlier archive was aside counts as leaving it as it was, since the
    // next run puts the kept copy back.
    if (keptAside) found = before;
    test::ExpectEachFileAsItWasOrWhole(found, before, after);
    // Whatever the stopped run left, the next run must succeed and leave only the new archive.
    TCapturedRun next = Run();
    EXPECT_EQ(next.ExitStatus, 0) << next.Output;
    EXPECT_EQ(test::OutputFiles(Out), after) << next.Output;
    EXPECT_EQ(test::FolderNames(Out), std::vector<std::string>{"proj_1_0_src.7z"}) << next.Output;
  }
}

}  // namespace
}  // namespace kiln
