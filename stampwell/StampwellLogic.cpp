#include "StampwellLogic.h"

#include <utility>
#include <vector>

#include "ExtraFileUtilsLCL.h"
#include "FileSystem.h"
#include "RtlStrings.h"
#include "SvnInfoReader.h"
#include "TranslManager.h"

namespace kiln {
namespace {

// The comment block at the top of every generated file; each line is 77 characters.
constexpr const char* GENERATED_FILE_NOTICE[] = {
    "/////////////////////////////////////////////////////////////////////////////",
    "//         This file was generated automatically by Stampwell.             //",
    "//          It includes a version number for this application.             //",
    "//    Please, don't modify it manually - it'll be recreated next build.    //",
    "/////////////////////////////////////////////////////////////////////////////",
};

void AddNotice(TTextFileInString& text) {
  for (const char* line : GENERATED_FILE_NOTICE) text.AddStr(line);
}

}  // namespace

TStampwellLogic::TStampwellLogic()
    : ProjectSconf(std::make_unique<TSconfFormat>()),
      ProjectVit(std::make_unique<TVerInfoTxtFormat>()) {}

TStampwellLogic::~TStampwellLogic() = default;

void TStampwellLogic::Post(const std::string& msg) {
  if (PostExternalMessage) PostExternalMessage(msg);
}

bool TStampwellLogic::ProcessSconf(const std::string& sconfPath) {
  Post(_("Reading sconf from ") + sconfPath);
  if (!ProjectSconf->Load(sconfPath)) {
    Post(ProjectSconf->ErrorMessage);  // what is wrong with the file
    ErrorMessage = _("Cant load ") + sconfPath;
    return false;
  }
  Post(_("Readed."));

  const RSconfMainSectionInfo& main = ProjectSconf->MainSection;
  if (LowerCase(main.ProjectVer) != "project") {
    Post(_("Project don't using Stampwelling. Nothing to do."));
    return true;
  }

  ProjectName = GetFileNameWithoutExtension(sconfPath);
  ProjectLocalRoot = AddLastSlash(main.ProjectRootDir);
  ProjectGlobalRoot = ResolveLocalPath(ProjectLocalRoot, ExtractFilePath(sconfPath));

  Post(_("Reading version from ") + ProjectLocalRoot + ProjectName + "_dev.vit");
  // A refused working version ends the run with its reason.
  if (!ProjectVit->Load(ProjectGlobalRoot + ProjectName + "_dev.vit")) {
    ErrorMessage = ProjectVit->ErrorMessage;
    return false;
  }
  Post(_("Readed. Version is ") + ProjectVit->GenerateVersionString());

  if (main.UseSvn) StampRevision();

  switch (main.ProjectType) {
    case SCF_PROJECTTYPE_VERINFOTXTONLY:
      Post(_("Updating VerInfoTxtOnly project."));
      return SaveVit();
    case SCF_PROJECTTYPE_PASCALCODE:
      Post(_("Updating PascalCode project."));
      return WritePascalVerUnit();
    case SCF_PROJECTTYPE_CPPCODE:
      Post(_("Updating CppCode project."));
      return WriteCppVerHeader();
    default:
      return true;
  }
}

void TStampwellLogic::StampRevision() {
  Post(_("Reading SVN revision."));
  TSvnInfoReader reader;
  ProjectVit->Ver4 = reader.GetRevision(ProjectGlobalRoot);
  if (ProjectVit->Ver4 == 0) {
    Post(reader.ErrorMessage);
    const std::string oldVitPath = ProjectGlobalRoot + ProjectName + ".vit";
    if (FileExists(oldVitPath)) {
      TVerInfoTxtFormat oldVit;
      if (oldVit.Load(oldVitPath)) {
        ProjectVit->Ver4 = oldVit.Ver4;
        Post(_("Revision restored from old ") + ProjectLocalRoot + ProjectName + _(".vit file."));
      }
    }
  }
  Post(_("Revision is ") + IntToStr(ProjectVit->Ver4) + _(". Version will be ") +
       ProjectVit->GenerateVersionString());
}

void TStampwellLogic::PostSaved(const std::string& fileSuffix) {
  Post(_("Saved file ") + ProjectLocalRoot + ProjectName + fileSuffix);
}

bool TStampwellLogic::SaveVit() {
  if (!SaveTogether({{".vit", ProjectVit->FileText()}})) return false;
  PostSaved(".vit");
  return true;
}

bool TStampwellLogic::SaveTogether(const std::vector<RGeneratedFile>& files) {
  std::vector<REarlierFile> saved;
  for (size_t i = 0; i < files.size(); ++i) {
    const RGeneratedFile& file = files[i];
    const std::string path = ProjectGlobalRoot + ProjectName + file.Suffix;
    REarlierFile earlier{file.Suffix, FileExists(path), {}};
    // Only a file that may have to be put back needs its content kept.
    if (earlier.Existed && i + 1 < files.size()) {
      TFileInString text;
      if (!text.Load(path)) {
        ErrorMessage = _("Cant save file ") + ProjectLocalRoot + ProjectName + file.Suffix +
                       _(": its content cannot be read, so it could not be put back after a failure");
        return false;
      }
      earlier.Text = std::move(text.FileString);
    }
    std::string failure;
    if (!WriteWholeFile(path, file.Text, failure)) {
      ErrorMessage = _("Cant save file ") + ProjectLocalRoot + ProjectName + file.Suffix + ": " + failure;
      PutBack(saved);
      return false;
    }
    saved.push_back(std::move(earlier));
  }
  return true;
}

void TStampwellLogic::PutBack(const std::vector<REarlierFile>& saved) {
  for (auto it = saved.rbegin(); it != saved.rend(); ++it) {
    const std::string path = ProjectGlobalRoot + ProjectName + it->Suffix;
    std::string failure = _("it could not be deleted");
    if (it->Existed ? WriteWholeFile(path, it->Text, failure) : DeleteFile(path)) continue;
    ErrorMessage += _("; the new ") + ProjectLocalRoot + ProjectName + it->Suffix +
                    _(" could not be put back: ") + failure;
  }
}

void TStampwellLogic::AddVersionConstants(TTextFileInString& text,
                                          const std::string& prefix) const {
  const std::pair<const char*, int32_t> constants[] = {
      {"_Ver1 = ", ProjectVit->Ver1},   {"_Ver2 = ", ProjectVit->Ver2},
      {"_Ver3 = ", ProjectVit->Ver3},   {"_Ver4 = ", ProjectVit->Ver4},
      {"_Status = ", ProjectVit->Status}, {"_RCNum = ", ProjectVit->RCNum},
  };
  for (const auto& [name, value] : constants)
    text.AddStr(prefix + ProjectName + name + IntToStr(value) + ";");
}

bool TStampwellLogic::SaveWithVit(const TTextFileInString& text, const std::string& fileSuffix) {
  // The generated file first: when it cannot be saved (an editor or a build
  // holds it), nothing has changed yet; a .vit file that fails after it puts
  // it back.
  if (!SaveTogether({{fileSuffix, text.FileString}, {".vit", ProjectVit->FileText()}})) return false;
  PostSaved(".vit");
  PostSaved(fileSuffix);
  return true;
}

bool TStampwellLogic::WritePascalVerUnit() {
  TTextFileInString text;
  text.MakNewFile();
  AddNotice(text);
  text.AddStr("unit " + ProjectName + "_ver;");
  text.AddStr("");
  text.AddStr("interface");
  text.AddStr("");
  text.AddStr("const");
  AddVersionConstants(text, "  ");
  text.AddStr("");
  text.AddStr("implementation");
  text.AddStr("");
  text.AddStr("end.");
  return SaveWithVit(text, "_ver.pas");
}

bool TStampwellLogic::WriteCppVerHeader() {
  const std::string guard = UpperCase(ProjectName) + "_VER_H_INCLUDED";
  TTextFileInString text;
  text.MakNewFile();
  AddNotice(text);
  text.AddStr("");
  text.AddStr("#ifndef " + guard);
  text.AddStr("#define " + guard);
  text.AddStr("");
  AddVersionConstants(text, "const int ");
  text.AddStr("");
  text.AddStr("#endif // " + guard);
  return SaveWithVit(text, "_ver.h");
}

}  // namespace kiln
