#pragma once
// Crateforge's service object: its options, its help lines and the packing run.
#include <memory>
#include <string>

#include "KWConsUtilServiceClass.h"

namespace kiln {

class TPackService : public TKWConsUtilServiceClass {
 public:
  // The title "Crateforge"; every field empty.
  TPackService();

  // The generic options, then --filepath.
  void ProcessParameters() override;
  // Copies the source tree into a temporary folder and packs it.
  void DoWork() override;
  void ShowOptions() override;

  // Reads AddDefaultExtension(FileName, ".sconf"); false after printing why.
  bool LoadSconf(const std::string& fileName);
  // --FilesDir, --OutputDir and --ArchiveFormart replace the configured values.
  void ProcessExtraSconfParams();
  // The version part of the archive name; false (after its error line) when
  // the version file is there but is refused.
  bool ResolveProjectVersion();

  std::string SconfFileName;  // --filepath as typed
  std::string FilesDir;
  std::string OutputDir;
  std::string ProjectName;
  std::string ArchiveFormat;
  std::string ProjectVersion;
  std::string ProjectRootDir;  // as written in the .sconf file, not resolved
};

// The one service object of the program.
extern std::unique_ptr<TPackService> CrateforgeServClass;

// The unit's initialisation: creates CrateforgeServClass, points the
// translation manager at the Languages folder beside the program's folder and
// enables the user's language.
TConsUtilServiceClass& InitializeCrateforgeService();
// The unit's finalisation: frees CrateforgeServClass.
void FinalizeCrateforgeService();

}  // namespace kiln
