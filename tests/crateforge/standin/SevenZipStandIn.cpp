// A stand-in for the 7-Zip console archiver where the real one is not
// available: it appends the command line it received as one line to the file
// named by KILN_STANDIN_LOG and ends with the exit status in KILN_STANDIN_EXIT.
// With KILN_STANDIN_ARCHIVE set it first writes that text as the archive (its
// fifth argument), as a real archiver leaves a whole or a partial one. With
// KILN_STANDIN_BUSY_MS it then stays that long, marked busy by a file beside
// the archive; one that finds the mark of another appends "Overlap" to the log.
// With KILN_STANDIN_WAIT_FOR naming a file it waits (a minute at most) until
// that file is there before it writes the archive.
// With KILN_STANDIN_READONLY set to a wildcard mask it then makes the files
// beside the archive that match it read-only, as a user or a backup tool may
// while the archiver works.
// With KILN_STANDIN_TREE set it writes as the archive what the source folder
// (its sixth argument) holds: a line per file, its path below the folder, ": "
// and its content.
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "CommandLine.h"
#include "Environment.h"
#include "FileSystem.h"
#include "RtlStrings.h"

// The files below Folder (with its final backslash), each as "path: content".
std::string Tree(const std::string& folder, const std::string& prefix = "") {
  std::string lines;
  kiln::TSearchRec rec;
  if (kiln::FindFirst(folder + "*", kiln::faAnyFile, rec) != 0) return rec.Failure;
  do {
    if (rec.Name == "." || rec.Name == "..") continue;
    if (rec.Attr & kiln::faDirectory)
      lines += Tree(folder + rec.Name + "\\", prefix + rec.Name + "\\");
    else
      lines += prefix + rec.Name + ": " + kiln::ReadWholeFile(folder + rec.Name) + "\n";
  } while (kiln::FindNext(rec) == 0);
  kiln::FindClose(rec);
  return lines;
}

int main(int argc, char** argv) {
  const std::string log = kiln::GetEnvironmentVariable("KILN_STANDIN_LOG");
  if (!log.empty()) {
    std::string previous;
    if (kiln::FileExists(log)) previous = kiln::ReadWholeFile(log);
    kiln::WriteWholeFile(log, previous + kiln::GetProcessCommandLine() + "\n");
  }
  const std::string archive = kiln::GetEnvironmentVariable("KILN_STANDIN_ARCHIVE");
  if (!archive.empty() && argc > 4) {
    const std::string path = kiln::FromNativePath(argv[4]);
    int32_t busyMs = 0;
    if (kiln::TryStrToInt(kiln::GetEnvironmentVariable("KILN_STANDIN_BUSY_MS"), busyMs) && busyMs > 0) {
      if (kiln::FileExists(path + ".busy") && !log.empty())
        kiln::WriteWholeFile(log, kiln::ReadWholeFile(log) + "Overlap\n");
      kiln::WriteWholeFile(path + ".busy", "");
      std::this_thread::sleep_for(std::chrono::milliseconds(busyMs));
      kiln::DeleteFile(path + ".busy");
    }
    const std::string waitFor = kiln::GetEnvironmentVariable("KILN_STANDIN_WAIT_FOR");
    for (int i = 0; !waitFor.empty() && !kiln::FileExists(waitFor) && i < 6000; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    kiln::WriteWholeFile(path, archive);
    const std::string readOnly = kiln::GetEnvironmentVariable("KILN_STANDIN_READONLY");
    kiln::TSearchRec rec;
    if (!readOnly.empty() && kiln::FindFirst(kiln::ExtractFilePath(path) + readOnly, kiln::faAnyFile, rec) == 0) {
      do {
        kiln::FileSetAttr(kiln::ExtractFilePath(path) + rec.Name, kiln::faReadOnly);
      } while (kiln::FindNext(rec) == 0);
      kiln::FindClose(rec);
    }
  }
  if (!kiln::GetEnvironmentVariable("KILN_STANDIN_TREE").empty() && argc > 5) {
    // Windows hands the folder over with the quote that its final backslash escapes.
    std::string folder = kiln::FromNativePath(argv[5]);
    if (!folder.empty() && folder.back() == '"') folder.pop_back();
    kiln::WriteWholeFile(kiln::FromNativePath(argv[4]), Tree(kiln::AppendPathDelim(folder)));
  }
  int32_t status = 0;
  kiln::TryStrToInt(kiln::GetEnvironmentVariable("KILN_STANDIN_EXIT"), status);
  return status;
}
