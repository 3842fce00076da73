#pragma once
// The files and the folder that one run writes into the versions cache for
// the version it builds. They are saved under names of their own while the run
// goes on, and put in place only when the run has made everything it was
// asked to make: a failed run leaves the cached files of its version as they
// were, and a first run that fails leaves none. The next run of the version
// removes what earlier runs left: in the cache, and the scripts compiled
// beside the template that the compiler refused.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kiln {

class TVersionCacheChanges {
 public:
  using FPost = std::function<void(const std::string&)>;

  // Post receives the progress and warning lines.
  explicit TVersionCacheChanges(FPost post);
  // Whatever is still staged goes.
  ~TVersionCacheChanges();
  TVersionCacheChanges(const TVersionCacheChanges&) = delete;
  TVersionCacheChanges& operator=(const TVersionCacheChanges&) = delete;

  // The name a cache file has until it is put in place: ".new" before its
  // extension (proj_1_0_0_5.new.iss). Read as a cache name, the part after
  // the project is no version, so no run takes it for a cached one.
  static std::string StagedFileName(const std::string& fileName);
  // The name of a cache folder until it is put in place: its own and ".new".
  static std::string StagedFolderName(const std::string& folder);
  // What a script compiled in the cache without cache writes carried before
  // its extension (proj_1_0_0_5.nocachewrite.iss, with a number after the
  // mark when that name was taken), in the releases that compiled there; such
  // a script is still a leftover of its version.
  static constexpr char NOCACHEWRITE_MARK[] = ".nocachewrite";
  // What the script the compiler is given beside the template carries before
  // its extension (proj_1_0_0_5.setsmith-run.iss), with a number after the
  // mark when that name is taken: a name that is the run's own in a folder of
  // the user's.
  static constexpr char COMPILED_SCRIPT_MARK[] = ".setsmith-run";

  // Whether Name (without folder) is one that an earlier run of the version
  // FnVersion of project Project left in the cache: a staged file or folder
  // of the version or of its update scripts, an earlier copy of its folder set
  // aside (".old", ".old2", ...), or a script compiled without cache writes.
  // No such name is read as a version.
  static bool IsLeftoverName(std::string_view name, const std::string& project, const std::string& fnVersion);
  // Removes what earlier runs of the version left in CacheDir, saying so. When
  // the version's folder is missing (a run ended between setting it aside and
  // putting the new copy in its place), the copy set aside last takes its name
  // again, so the version keeps a whole copy.
  void RemoveLeftovers(const std::string& cacheDir, const std::string& project, const std::string& fnVersion);
  // Whether Name (without folder) is that of a script of the version FnVersion
  // of project Project (its full install's or an update's) compiled beside
  // the template: its own name with COMPILED_SCRIPT_MARK and a number or none
  // before ".iss".
  static bool IsCompiledScriptName(std::string_view name, const std::string& project, const std::string& fnVersion);
  // Removes the files of such names from Folder (the template's), saying so:
  // scripts that the compiler refused in an earlier run of the version.
  void RemoveCompiledScripts(const std::string& folder, const std::string& project, const std::string& fnVersion);

  // The file FileName was saved under its staged name; it is put in place by
  // Commit, in the order the files were added.
  void AddFile(const std::string& fileName);
  // The same for the folder, which Commit puts in place before the files.
  void AddFolder(const std::string& folder);

  // Puts every staged entry in place: the folder takes its name (an earlier
  // copy goes aside, and is deleted once the files are in place), then each
  // file's content is saved under its own name (which keeps what the replaced
  // file had). False when one could not be put: what was put already is set
  // back as it was, and ErrorMessage says which failed.
  bool Commit();
  // Removes every staged entry that is still there.
  void Discard();

  std::string ErrorMessage;

 private:
  // A file put in place, with what its name held before.
  struct RReplaced {
    std::string FileName;
    bool Existed = false;
    std::string Before;
  };

  bool CommitFolder(std::string& aside);
  bool CommitFile(const std::string& fileName, std::vector<RReplaced>& replaced);
  void RollBack(const std::vector<RReplaced>& replaced, const std::string& aside);
  // False, said, when something of it stays.
  bool RemoveFolder(const std::string& folder);
  void RemoveLeftover(const std::string& path);

  FPost Post_;
  std::vector<std::string> Files_;
  std::string Folder_;
};

}  // namespace kiln
