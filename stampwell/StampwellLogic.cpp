#include "StampwellLogic.h"

#include <utility>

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
  // A refused working version ends the run; its reason stays in ProjectVit.
  if (!ProjectVit->Load(ProjectGlobalRoot + ProjectName + "_dev.vit")) return false;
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

bool TStampwellLogic::SaveVit() {
  const std::string localPath = ProjectLocalRoot + ProjectName + ".vit";
  const bool saved = ProjectVit->Save(ProjectGlobalRoot + ProjectName + ".vit");
  if (saved) {
    Post(_("Saved file ") + localPath);
  } else {
    ErrorMessage = _("Cant save file ") + localPath;
    Post(ErrorMessage);
  }
  return saved;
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

bool TStampwellLogic::SaveGeneratedFile(TTextFileInString& text, const std::string& fileSuffix) {
  const std::string localPath = ProjectLocalRoot + ProjectName + fileSuffix;
  if (!text.Save(ProjectGlobalRoot + ProjectName + fileSuffix)) {
    ErrorMessage = _("Cant save file ") + localPath;
    Post(ErrorMessage);
    return false;
  }
  Post(_("Saved file ") + localPath);
  return true;
}

bool TStampwellLogic::WritePascalVerUnit() {
  if (!SaveVit()) return false;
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
  return SaveGeneratedFile(text, "_ver.pas");
}

bool TStampwellLogic::WriteCppVerHeader() {
  if (!SaveVit()) return false;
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
  return SaveGeneratedFile(text, "_ver.h");
}

}  // namespace kiln
