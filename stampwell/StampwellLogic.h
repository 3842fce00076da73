#pragma once
// The work of one Stampwell run: loads the project configuration and the
// working version, puts the working copy's revision into the fourth number,
// and writes the project's .vit file and, by project type, a Pascal version
// unit or a C version header.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "LCLTextFileInString.h"
#include "SconfFormat.h"
#include "VerInfoTxtFormat.h"

namespace kiln {

// The progress event: one line of text.
using FPostExternalMessage = std::function<void(const std::string&)>;

class TStampwellLogic {
 public:
  TStampwellLogic();
  virtual ~TStampwellLogic();
  TStampwellLogic(const TStampwellLogic&) = delete;
  TStampwellLogic& operator=(const TStampwellLogic&) = delete;

  // The whole work for one .sconf file (an absolute path); true on success.
  bool ProcessSconf(const std::string& sconfPath);
  // Writes Root + Name + ".vit"; false (and ErrorMessage with the reason) when
  // it cannot be saved.
  bool SaveVit();
  // Writes Root + Name + "_ver.pas" and the .vit file; a failure leaves both
  // as they were. A project name that is not a Pascal identifier (the unit is
  // named after it) writes neither.
  bool WritePascalVerUnit();
  // Writes Root + Name + "_ver.h" and the .vit file; a failure leaves both as
  // they were. The names inside the header are Name made a C identifier.
  bool WriteCppVerHeader();

  // The .sconf file's name without folder and extension.
  std::string ProjectName;
  // [Main] ProjectRootDir as written, with a final backslash; shown in messages.
  std::string ProjectLocalRoot;
  // ProjectLocalRoot resolved against the .sconf file's folder; every file access uses it.
  std::string ProjectGlobalRoot;
  std::unique_ptr<TSconfFormat> ProjectSconf;
  // The working version and, after the run, the stamped one.
  std::unique_ptr<TVerInfoTxtFormat> ProjectVit;
  std::string ErrorMessage;
  // Receives every progress line.
  FPostExternalMessage PostExternalMessage;

 private:
  void Post(const std::string& msg);
  // Reads the revision into ProjectVit.Ver4, falling back on the old .vit file.
  void StampRevision();
  // The six version constants, each line Prefix + Name + "_Ver1 = " + value + ";".
  void AddVersionConstants(TTextFileInString& text, const std::string& prefix,
                           const std::string& name) const;
  // A file of the project to be written: Root + Name + Suffix.
  struct RGeneratedFile {
    std::string Suffix;
    std::string Text;
  };
  // What such a file held before the run wrote it.
  struct REarlierFile {
    std::string Suffix;
    bool Existed = false;
    std::string Text;
  };
  // Saves the files in the order given. When one cannot be saved, ErrorMessage
  // says which and why, and the ones saved before it get their earlier content
  // back (or go again when they are new): false, and the project's files are
  // as they were.
  bool SaveTogether(const std::vector<RGeneratedFile>& files);
  // Puts back the earlier content of the files saved, the last first; a file
  // that cannot be put back is added to ErrorMessage.
  void PutBack(const std::vector<REarlierFile>& saved);
  // Saves a generated unit or header as Root + Name + FileSuffix together with
  // the .vit file, and posts both.
  bool SaveWithVit(const TTextFileInString& text, const std::string& fileSuffix);
  void PostSaved(const std::string& fileSuffix);
};

}  // namespace kiln
