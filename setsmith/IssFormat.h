#pragma once
// The Inno Setup script document: an in-place ini document whose [Code]
// section (a Pascal-script text) is edited through the code editor, whose
// [Components] entries are added or replaced, and which turns file lists into
// the [Dirs], [Files] and [InstallDelete] entries of a full install or an
// update, and carries an earlier script's shortcuts and registry entries over.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "IssScriptPaths.h"
#include "LCLAnIniFile.h"

namespace kiln {

class TFlistFormat;
class TPascalCodeModifier;
struct RPascalConst;
struct RPascalFunction;

// The wrappers that make the [Code] text a program for the editor.
inline constexpr const char* ISSF_PRECODE = "Program InnoScript;\r\n";  // 21 bytes
inline constexpr const char* ISSF_POSTCODE = "\r\nbegin end.";           // 12 bytes

// The full install's component.
inline constexpr const char* ISSF_CURRMAINCOMPONENTNAME = "CurrVersion_Main";
// A component the template may define; its shortcuts and registry entries are
// watched like the full install's (deleted in updates, never copied).
inline constexpr const char* ISSF_ALWAYSINSTALLCOMPONENTNAME = "AlwaysInstall";

// Build-time switches: [Files] entries written here carry a Flags element,
// [Dirs] entries none.
constexpr int32_t ISSF_FILESADDFLAGS = 1;
inline constexpr const char* ISSF_FILESADDINGFLAGS =
    "overwritereadonly replacesameversion sortfilesbyextension";
constexpr int32_t ISSF_DIRSADDFLAGS = 0;
inline constexpr const char* ISSF_DIRSADDINGFLAGS = "";

// A template entry of [Icons] or [Registry] that an update copies and that
// cannot be copied under its own preprocessor conditions: the update's
// entries go at the section's own level, and this one stands in a branch
// of a conditional opened outside the section, or in another occurrence of
// the section under other conditions.
struct RUncopyableEntry {
  std::string Section;
  int32_t LineNumber = 0;  // of the entry's line in the document, 1-based
  std::string Line;
};

// A section that the run would have to add for [Setup]'s level, and the
// line after the end of that level's branch that would be read in it.
struct RUnplaceableSection {
  std::string Section;
  int32_t LineNumber = 0;  // 1-based
  std::string Line;        // its first line's text
};

class TIssFormat : public TAnIniFile {
 private:
  std::unique_ptr<TPascalCodeModifier> PasModifier;
  // The editor holds ISSF_PRECODE + the [Code] body + ISSF_POSTCODE, parsed.
  // A body that opens with its own program heading gets no ISSF_PRECODE.
  bool PasModifIsActual = false;
  // How many bytes of the editor's text stand in front of the body.
  size_t CodeHeadSize = 0;
  // The sizes of the [Code] sections' bodies that make the editor's text, in
  // the order of the script.
  std::vector<size_t> CodePartSizes;
  // How long each of those bodies was in the document when it was last read
  // or written: what a section added after it gave it since stays.
  std::vector<size_t> CodeDocSizes;

  // UpdatePasModifier, and false with ErrorMessage also for a script without
  // a [Code] section, where nothing can be written.
  bool CodeReadyForWrite(const std::string& name);
  // ErrorLine and ErrorColumn of a syntax error at a position of the wrapped text.
  void LocateSyntaxError(int32_t wrappedPosition);
  // CodePartSizes after the editor's last write.
  void FollowCodeEdit();
  // The document's offset of a position of the editor's text, the document's
  // [Code] sections being Spans.
  size_t CodeDocumentOffset(const std::vector<RSectionSpan>& spans, int32_t pos) const;
  // The places (editor positions, in the order to try them) where a
  // declaration must be added so that every path that reads [Setup] reads
  // one exactly once, given the positions of those there are; the chosen
  // ones' indices. False with ErrorMessage when a path reads one twice or
  // none of the places can give one to a path that lacks it.
  bool PlaceOnEveryPath(const std::vector<int32_t>& declared, const std::vector<int32_t>& places,
                        std::vector<size_t>& chosen);
  // Where a new routine can go: behind the last routine and the conditional
  // holding it (or at the main block), then behind each routine from the
  // last one back.
  std::vector<int32_t> NewRoutinePlaces(const std::vector<RPascalFunction>& functions);
  // An edit of the editor's text at a position.
  struct RCodeEdit {
    int32_t Position = 0;
    std::function<bool()> Make;
  };
  // Makes the edits from the last position back, so that those before stay
  // where they were, each followed in the parts. False at the first that
  // fails (the editor then no longer holds the section).
  bool MakeCodeEdits(std::vector<RCodeEdit> edits);
  // The [Code] constants and routines of every branch of its conditionals.
  void EveryBranchTables(std::vector<RPascalConst>& consts, std::vector<RPascalFunction>& functions);
  // The last reading of the text's paths, and the text (its size and hash:
  // a copy of a large script would double what it holds) and the context it
  // was read from.
  mutable std::shared_ptr<const TIssScriptPaths> PathsRead;
  mutable size_t PathsReadSize = 0;
  mutable size_t PathsReadHash = 0;
  mutable RIssScriptContext PathsReadContext;

 public:
  // The reason of the last failed [Code] operation; empty after MakNewFile.
  std::string ErrorMessage;
  // Where the last parse of a freshly read [Code] section met a syntax error:
  // line and column (1-based) in the document's text, and the parser's
  // message without its position in the wrapped text (what was expected and
  // what was found). 0, 0 and empty when there was none.
  int32_t ErrorLine = 0;
  int32_t ErrorColumn = 0;
  std::string ErrorDetail;
  // The last [Code] write failed because no placement reads it once on every
  // path through the script's conditionals.
  bool CodePathsRefused = false;
  // Where the script stands and its includes are found: every reading of
  // its paths follows the includes found there. Empty for a script made in
  // memory; kept by MakNewFile.
  RIssScriptContext ScriptContext;

  TIssFormat();
  ~TIssFormat() override;
  // The reading of the text as it is, with the includes ScriptContext finds:
  // read again only when the text or the context is not the one of the last
  // reading (hashing the text is cheap next to reading it).
  std::shared_ptr<const TIssScriptPaths> ScriptPaths() const;
  // Lets the last reading go: for an edit, after which it no longer serves
  // (a large script's reading is not held on).
  void ForgetScriptPaths() const;
  TIssFormat(const TIssFormat&) = delete;
  TIssFormat& operator=(const TIssFormat&) = delete;

  // An empty text, an empty editor, no error.
  void MakNewFile() override;
  // The inherited operations; a change of [Code] marks the editor stale.
  void RemoveSection(std::string_view sectName) override;
  void WriteRawSection(std::string_view sectName, std::string_view sectContent) override;
  // A section put inside the [Code] body's lines takes some of them: the
  // editor reads the section again.
  void SectionAddedWithin() override;

  // Wraps and parses the [Code] section unless the editor holds it already.
  // True also without a [Code] section (the editor stays empty); false with
  // ErrorMessage when the section does not parse.
  bool UpdatePasModifier();
  // Writes the editor's text, without the wrappers, back into the [Code]
  // sections, each part where it stands. True.
  bool SaveFromPasModifier();

  // The value text of a [Code] constant as written ('text' with its
  // apostrophes); empty when there is none or the section does not parse.
  std::string ReadCodeConstValue(const std::string& constName);
  // Sets a [Code] constant's value text at each of its declarations, in
  // every branch of the conditionals; a path through them that reads [Setup]
  // and [Code] but declares it nowhere gets it below the last top-level
  // constant it reads.
  bool WriteCodeConstValue(const std::string& constName, const std::string& constValue);
  // Replaces each [Code] routine of that name by FunctionContent; a path
  // that reads none gets it behind the last routine (and the conditional
  // holding it) or behind the last routine that path reads.
  bool WriteCodeFunction(const std::string& functionName, const std::string& functionContent);
  // Both writes give false with ErrorMessage and leave the script as it was
  // when there is no [Code] section, when it does not parse, when the editor
  // cannot make the edit or the edited text does not parse, or (with
  // CodePathsRefused) when a path would read the declaration twice or has
  // no place for it.

  // Components are identified by their Name element, ignoring ASCII case.
  bool ComponentExists(const std::string& componentName);
  // Takes the first entry of that name out (the whole section when it is the
  // only entry). False.
  bool RemoveComponent(const std::string& componentName);
  // Removes every entry of the component of that name (in every branch of
  // the preprocessor's conditionals) and adds the entry the text gives after
  // the entries of [Components].
  void WriteComponent(const std::string& componentName, const std::string& fullComponentString);

  // The entry sections are read as the compiler reads them, and each keeps
  // its place, its comment and preprocessor lines and the entries that were
  // not changed when it is written back. True with the first full-install
  // entry of [Icons] or [Registry] that an update could not copy under its
  // conditions.
  bool FindUncopyableEntry(RUncopyableEntry& found);
  // True with the first section the run writes ([Setup], [Components],
  // [Dirs], [Files], [InstallDelete]; [Icons] and [Registry] where the
  // script has them) that no place of the script serves, so that it is added
  // for [Setup]'s level, where that cannot be placed (AddedSectionPlace).
  bool FindUnplaceableSection(RUnplaceableSection& found) const;

  // A [Dirs] entry for every folder below the list's root and a [Files] entry
  // for every file, for the component. True.
  bool AddFilesFromFlist(const TFlistFormat& flistFile, const std::string& componentName);

  // Whether the blank-separated words of ElementList include
  // CheckableComponent, ignoring ASCII case.
  static bool ElementListHas(std::string_view elementList, std::string_view checkableComponent);
  // The update's [Dirs] and [Files] entries for what was added or changed
  // since the earlier list and its [InstallDelete] entries for what was
  // removed (files first, then folders). True.
  bool AddNewFilesFromFlists(const TFlistFormat& oldFlistFile, const TFlistFormat& newFlistFile,
                             const std::string& componentName);
  // Copies the current version's shortcuts and registry entries that the
  // earlier script lacks for the update component (where both scripts have
  // entries of the kind) and adds deletion entries for the earlier script's
  // ones that are gone, also when the current script has none left: a
  // shortcut's by the file the installer made of it, unless a shortcut that
  // both scripts have is that file. True, also when the earlier script cannot
  // be loaded (it then contributes nothing).
  bool UpdateInfoToVerUpdate(const std::string& oldVerIssFile, const std::string& oldVerCompName);
};

// The ScriptContext of a script document, empty for another document.
const RIssScriptContext& IssScriptContextOf(const TAnIniFile& document);
// The reading of a document's text as it is, with the includes its
// IssScriptContextOf finds: a script document's ScriptPaths, another's read
// anew.
std::shared_ptr<const TIssScriptPaths> ScriptPathsOf(const TAnIniFile& document);
// ForgetScriptPaths of a script document; nothing for another one.
void ForgetScriptPathsOf(const TAnIniFile& document);

}  // namespace kiln
