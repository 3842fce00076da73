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

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }
bool IsIdentifierChar(char c) { return IsAsciiLetter(c) || IsAsciiDigit(c) || c == '_'; }

// The project name as a C identifier: every byte that cannot stand in one
// becomes "_" (each byte of a character outside ASCII on its own, so the names
// do not depend on the code page of the machine that stamps), and a "_" goes
// before a leading digit.
std::string CIdentifier(const std::string& name) {
  std::string identifier;
  identifier.reserve(name.size() + 1);
  if (!name.empty() && IsAsciiDigit(name[0])) identifier += '_';
  for (char c : name) identifier += IsIdentifierChar(c) ? c : '_';
  return identifier;
}

// Why a Pascal unit cannot be named Name + "_ver" (a Pascal compiler takes a
// unit's name from its file name), or empty when it can.
std::string PascalUnitNameFault(const std::string& name) {
  if (name.empty()) return _("the name is empty.");
  if (IsAsciiDigit(name[0]))
    return _("a Pascal identifier cannot begin with a digit (it takes ASCII letters, digits and _).");
  for (char c : name) {
    if (IsIdentifierChar(c)) continue;
    if (static_cast<unsigned char>(c) >= 0x80)
      return _("a character outside ASCII cannot stand in a Pascal identifier (it takes ASCII letters, digits and _).");
    return "\"" + std::string(1, c) + "\"" +
           _(" cannot stand in a Pascal identifier (it takes ASCII letters, digits and _).");
  }
  return {};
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

void TStampwellLogic::AddVersionConstants(TTextFileInString& text, const std::string& prefix,
                                          const std::string& name) const {
  const std::pair<const char*, int32_t> constants[] = {
      {"_Ver1 = ", ProjectVit->Ver1},   {"_Ver2 = ", ProjectVit->Ver2},
      {"_Ver3 = ", ProjectVit->Ver3},   {"_Ver4 = ", ProjectVit->Ver4},
      {"_Status = ", ProjectVit->Status}, {"_RCNum = ", ProjectVit->RCNum},
  };
  for (const auto& [constant, value] : constants)
    text.AddStr(prefix + name + constant + IntToStr(value) + ";");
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
  // Checked before anything is written: a unit that no compiler reads is no
  // stamp, and the .vit file stays as it was with it.
  const std::string fault = PascalUnitNameFault(ProjectName);
  if (!fault.empty()) {
    ErrorMessage = _("Cant write the Pascal unit of project \"") + ProjectName +
                   _("\": the unit takes its name from the project, and ") + fault;
    return false;
  }
  TTextFileInString text;
  text.MakNewFile();
  AddNotice(text);
  text.AddStr("unit " + ProjectName + "_ver;");
  text.AddStr("");
  text.AddStr("interface");
  text.AddStr("");
  text.AddStr("const");
  AddVersionConstants(text, "  ", ProjectName);
  text.AddStr("");
  text.AddStr("implementation");
  text.AddStr("");
  text.AddStr("end.");
  return SaveWithVit(text, "_ver.pas");
}

bool TStampwellLogic::WriteCppVerHeader() {
  // The file keeps the project's name; the names inside it are C identifiers.
  const std::string identifier = CIdentifier(ProjectName);
  const std::string guard = UpperCase(identifier) + "_VER_H_INCLUDED";
  TTextFileInString text;
  text.MakNewFile();
  AddNotice(text);
  text.AddStr("");
  text.AddStr("#ifndef " + guard);
  text.AddStr("#define " + guard);
  text.AddStr("");
  AddVersionConstants(text, "const int ", identifier);
  text.AddStr("");
  text.AddStr("#endif // " + guard);
  return SaveWithVit(text, "_ver.h");
}

}  // namespace kiln
