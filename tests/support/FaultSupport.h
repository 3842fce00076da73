#pragma once
// Helpers of the fault tests: files made read-only for a test's length, the
// probe whether a file held open keeps other readers out, and folder listings.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "FileSystem.h"
#include "PlatformErrors.h"

namespace kiln::test {

// Files made read-only through the platform's attribute (POSIX: no write
// permission, which holds even for root); writable again at the end, so the
// temporary folders can go.
class ReadOnlyFiles {
 public:
  ReadOnlyFiles() = default;
  ~ReadOnlyFiles() {
    for (const std::string& path : Paths_) FileSetAttr(path, 0);
  }
  ReadOnlyFiles(const ReadOnlyFiles&) = delete;
  ReadOnlyFiles& operator=(const ReadOnlyFiles&) = delete;
  void Add(const std::string& path) {
    ASSERT_EQ(FileSetAttr(path, faReadOnly), 0) << path;
    Paths_.push_back(path);
  }

 private:
  std::vector<std::string> Paths_;
};

// Whether a file held open by a reader that denies sharing keeps every other
// opener out, as on Windows (POSIX has no share modes).
inline bool HeldFileKeepsOthersOut(const std::string& path) {
  try {
    TFileReader other(path, false);
  } catch (const EFOpenError&) {
    return true;
  }
  return false;
}

// Whether this user is kept from making files in a folder whose read-only
// attribute is set: an unprivileged POSIX user is; root and, on Windows,
// everyone may (the attribute means nothing to a folder there).
inline bool ReadOnlyFolderKeepsThisUserOut(const std::string& folder) {
  const std::string probe = folder + "probe.tmp";
  const bool written = WriteWholeFile(probe, "x");
  if (written) DeleteFile(probe);
  return !written;
}

// The names in a folder in their listing order, "." and ".." left out.
inline std::vector<std::string> FolderNames(const std::string& folder) {
  std::vector<std::string> names;
  TSearchRec rec;
  if (FindFirst(folder + "*", faAnyFile, rec) == 0) {
    do {
      if (rec.Name != "." && rec.Name != "..") names.push_back(rec.Name);
    } while (FindNext(rec) == 0);
    FindClose(rec);
  }
  return names;
}

// Every file below a folder with its bytes, by its path below the folder.
inline std::map<std::string, std::string> FolderContents(const std::string& folder,
                                                         const std::string& prefix = "") {
  std::map<std::string, std::string> files;
  for (const std::string& name : FolderNames(folder)) {
    const std::string path = folder + name;
    if (DirectoryExists(path)) {
      files.merge(FolderContents(path + "\\", prefix + name + "\\"));
    } else {
      files[prefix + name] = ReadWholeFile(path);
    }
  }
  return files;
}

}  // namespace kiln::test
