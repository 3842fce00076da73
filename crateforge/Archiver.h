#pragma once
// Archivers: an archive of one folder's tree, built by an external program.
#include <string>
#include <vector>

namespace kiln {

class TArchiver {
 public:
  TArchiver() = default;
  virtual ~TArchiver() = default;
  TArchiver(const TArchiver&) = delete;
  TArchiver& operator=(const TArchiver&) = delete;

  // The archive's full path.
  virtual std::string GetArchiveFileName() const = 0;
  // Builds the archive; false with ErrorMessage on failure.
  virtual bool CreateArchive() = 0;

  std::string ArchiveName;  // base name, without folder and extension
  std::string SourceDir;    // the folder whose tree is packed
  std::string OutputDir;    // the folder that receives the archive
  std::string ErrorMessage;
  std::string ArchiverExe;  // the preferred path of the archiver program
  // Lines for the user about what CreateArchive found and mended before it
  // packed (an archive that an interrupted run left aside) and about an
  // earlier archive it could not delete.
  std::vector<std::string> Notices;
};

// The 7-Zip console archiver: "<exe>" a -mx=9 -ms=on "<archive>" "<source>".
class T7ZipArchiver : public TArchiver {
 public:
  // ResolveLocalPath(ArchiveName, OutputDir) + ".7z".
  std::string GetArchiveFileName() const override;
  bool CreateArchive() override;

 private:
  // An archive that a run killed while its archiver worked left aside goes
  // back to its place, replacing what that run's archiver left there; one
  // that a completed run could not delete is deleted.
  bool MendLeftAside(const std::string& archiveFile);
  // Deletes the earlier archive Kept after packing succeeded, or marks it
  // replaced when it cannot; false when it can be neither.
  bool DropReplaced(const std::string& kept);
};

}  // namespace kiln
