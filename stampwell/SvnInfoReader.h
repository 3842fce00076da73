#pragma once
// Reads the revision of a Subversion working copy from its administrative
// files (.svn\format and .svn\entries) without running any Subversion program.
// Working-copy formats 1 to 6 keep the entries as XML, formats 7 to 10 as
// plain text separated by form feeds.
#include <cstdint>
#include <string>

namespace kiln {

class TSvnInfoReader {
 public:
  // ErrorMessage empty, then Clear.
  TSvnInfoReader();
  virtual ~TSvnInfoReader();

  // Revision := 0.
  void Clear();
  // Dir is an existing folder with a .svn folder holding a format or an entries file.
  bool IsSvnDir(const std::string& dir);
  // Line 1 of .svn\format (else of .svn\entries) as a number; 0 when none can be read.
  int32_t GetSvnFormat(const std::string& dir);
  // The revision of Dir's own entry; 0 on every failure, the reason in ErrorMessage.
  int32_t GetRevision(const std::string& dir);
  // Read the entries file in its XML or text form; on success Revision holds
  // the folder's revision. ReadTextEntries does not use Format.
  bool ReadXmlEntries(const std::string& entriesPath, int32_t format);
  bool ReadTextEntries(const std::string& entriesPath, int32_t format);

  // The reason of the last failure; nothing clears it.
  std::string ErrorMessage;
  // The revision found by the last successful entries read.
  int32_t Revision = 0;
};

}  // namespace kiln
