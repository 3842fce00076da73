#include "IssFormat.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <unordered_map>
#include <vector>

#include "ExtraFileUtilsLCL.h"
#include "FlistFormat.h"
#include "IssEntrySection.h"
#include "IssScriptLines.h"
#include "IssScriptPaths.h"
#include "IssShortcutFile.h"
#include "PascalCodeModifier.h"
#include "RtlStrings.h"
#include "TranslManager.h"

namespace kiln {

namespace {

constexpr std::string_view kCodeSection = "Code";
constexpr std::string_view kComponentsSection = "Components";
constexpr std::string_view kDirsSection = "Dirs";
constexpr std::string_view kFilesSection = "Files";
constexpr std::string_view kInstallDeleteSection = "InstallDelete";
constexpr std::string_view kIconsSection = "Icons";
constexpr std::string_view kRegistrySection = "Registry";

const size_t kPostCodeLen = std::strlen(ISSF_POSTCODE);

// Whether the [Code] text opens with a "program Name;" heading of its own,
// which makes it a program without ISSF_PRECODE. A main block of its own
// needs nothing: the editor reads nothing behind its "end.", so ISSF_POSTCODE
// can stay behind it.
bool OpensWithProgramHeading(const std::string& body) {
  try {
    const TPascalAtom first = TPascalScanner(body).ReadAtom(1);
    return first.Kind == TPascalAtomKind::Identifier && SameTextAscii(first.Text, "program");
  } catch (const EPascalSyntaxError&) {
    return false;  // the parse of the wrapped text reports it
  }
}

std::string ParsingError(const std::string& reason) {
  return _("TPascalCodeModifier, while parsing error: ") + reason;
}

// The parser's message without the "Syntax error at position P: " that places
// it in the wrapped text, which the script's author never sees.
std::string WithoutWrappedPosition(const std::string& message) {
  constexpr std::string_view kLead = "Syntax error at position ";
  if (message.compare(0, kLead.size(), kLead) != 0) return message;
  size_t at = kLead.size();
  while (at < message.size() && message[at] >= '0' && message[at] <= '9') ++at;
  if (at == kLead.size() || message.compare(at, 2, ": ") != 0) return message;
  return message.substr(at + 2);
}

// Line and column (1-based) of the byte at Offset (0-based) of Text; a line
// ends at CR LF, LF, CR or form feed, as the line reader sees it.
void LineAndColumn(std::string_view text, size_t offset, int32_t& line, int32_t& column) {
  offset = std::min(offset, text.size());
  line = 1;
  size_t lineStart = 0;
  for (size_t i = 0; i < offset;) {
    const char c = text[i];
    size_t next = i + 1;
    if (c == '\r' && next < text.size() && text[next] == '\n') ++next;
    if (c == '\r' || c == '\n' || c == '\f') {
      if (next > offset) break;  // the offset lies on this line's end
      ++line;
      lineStart = next;
    }
    i = next;
  }
  column = static_cast<int32_t>(offset - lineStart + 1);
}

// A file-list path in an entry value that expands constants (DestDir, Name):
// the compiler reads "{" there as the start of a constant, and "{{" as the
// brace itself.
std::string BracesDoubled(std::string_view path) {
  std::string doubled;
  doubled.reserve(path.size() + 2);
  for (const char c : path) {
    doubled.push_back(c);
    if (c == '{') doubled.push_back('{');
  }
  return doubled;
}

// The [Dirs] entry of the folder R (".\" and the path).
AIniValueListElements DirsEntry(const std::string& localPath, const std::string& componentName) {
  AIniValueListElements entry{{"Name", "{app}" + BracesDoubled(DelLastSlash(localPath.substr(1)))},
                              {"Components", componentName}};
  if (ISSF_DIRSADDFLAGS != 0) entry.push_back({"Flags", ISSF_DIRSADDINGFLAGS});
  return entry;
}

// The [Files] entry of the file R: its source below the distribution folder
// and the folder it goes to below {app}. The compiler expands no constants in
// a Source: the name stands there as it is.
AIniValueListElements FilesEntry(const std::string& localPath, const std::string& componentName) {
  const std::string path = localPath.substr(1);  // \bin\app.exe
  const size_t lastSlash = path.rfind('\\');
  const std::string folder = lastSlash == std::string::npos ? std::string() : path.substr(0, lastSlash + 1);
  AIniValueListElements entry;
  entry.reserve(4);
  entry.push_back({"Source", path.size() > 1 ? path.substr(1) : std::string()});
  entry.push_back({"DestDir", "{app}" + AddLastSlash(BracesDoubled(folder))});
  entry.push_back({"Components", componentName});
  if (ISSF_FILESADDFLAGS != 0) entry.push_back({"Flags", ISSF_FILESADDINGFLAGS});
  return entry;
}

// The [InstallDelete] entry of the file or folder R removed since the earlier version.
AIniValueListElements InstallDeleteEntry(const std::string& localPath, const char* deleteType,
                                         const std::string& componentName) {
  return {{"Name", "{app}" + BracesDoubled(DelLastSlash(localPath.substr(1)))},
          {"Type", deleteType},
          {"Components", componentName}};
}

// The removed folders in the order their deletions must run: every folder
// after the folders inside it, since the installer deletes a folder only when
// it is empty; folders that hold none of the others keep their order. Paths
// compare ignoring ASCII case and a final backslash, as in the file list.
std::vector<size_t> ChildrenFirst(const std::vector<std::string>& folders) {
  const size_t none = folders.size();
  std::vector<std::string> keys;
  keys.reserve(folders.size());
  std::unordered_map<std::string_view, size_t> byKey;
  byKey.reserve(folders.size());
  for (const std::string& folder : folders) keys.push_back(LowerCase(DelLastSlash(folder)));
  for (size_t i = 0; i < keys.size(); ++i) byKey.emplace(keys[i], i);

  // Each folder hangs below the nearest removed folder above it; the
  // children of a folder keep the list's order.
  std::vector<size_t> firstChild(folders.size() + 1, none);
  std::vector<size_t> lastChild(folders.size() + 1, none);
  std::vector<size_t> nextSibling(folders.size(), none);
  for (size_t i = 0; i < keys.size(); ++i) {
    size_t parent = none;  // none: the slot of the folders inside no other
    std::string_view above = keys[i];
    for (size_t cut = above.rfind('\\'); cut != std::string_view::npos && parent == none;
         cut = above.rfind('\\')) {
      above = above.substr(0, cut);
      const auto found = byKey.find(above);
      if (found != byKey.end()) parent = found->second;
    }
    if (firstChild[parent] == none)
      firstChild[parent] = i;
    else
      nextSibling[lastChild[parent]] = i;
    lastChild[parent] = i;
  }

  // Each folder after everything below it.
  std::vector<size_t> order;
  order.reserve(folders.size());
  std::vector<size_t> path = {none};
  std::vector<size_t> next = {firstChild[none]};
  while (!path.empty()) {
    const size_t child = next.back();
    if (child == none) {
      if (path.back() != none) order.push_back(path.back());
      path.pop_back();
      next.pop_back();
      continue;
    }
    next.back() = nextSibling[child];
    path.push_back(child);
    next.push_back(firstChild[child]);
  }
  return order;
}

std::string ComponentsOf(const AIniValueList& list, size_t index) {
  return TAnIniFile::GetIniValueListValue(list, static_cast<int32_t>(index), "Components");
}

// An entry of the full install's component, or of the template's always
// installed one.
bool IsWatchedEntry(const AIniValueList& list, size_t index) {
  const std::string components = ComponentsOf(list, index);
  return TIssFormat::ElementListHas(components, ISSF_CURRMAINCOMPONENTNAME) ||
         TIssFormat::ElementListHas(components, ISSF_ALWAYSINSTALLCOMPONENTNAME);
}

// Two shortcuts are one when all their elements agree exactly, except that the
// case of the Filename value does not count.
bool ShortcutsMatch(const AIniValueList& list1, const AIniValueList& list2, size_t index1,
                    size_t index2) {
  const auto i1 = static_cast<int32_t>(index1);
  const auto i2 = static_cast<int32_t>(index2);
  return TAnIniFile::CompareIniValueElements(list1, list2, i1, i2, true, "Filename") &&
         TAnIniFile::CompareIniValueElements(list1, list2, i1, i2, false, "all, Filename");
}

// Two registry entries are one when all their elements agree exactly.
bool RegistryEntriesMatch(const AIniValueList& list1, const AIniValueList& list2, size_t index1,
                          size_t index2) {
  return TAnIniFile::CompareIniValueElements(list1, list2, static_cast<int32_t>(index1),
                                             static_cast<int32_t>(index2), true, "");
}

using EntriesMatch = bool (*)(const AIniValueList&, const AIniValueList&, size_t, size_t);

bool HasMatch(const AIniValueList& list, size_t index, const AIniValueList& others,
              EntriesMatch match) {
  for (size_t k = 0; k < others.size(); ++k)
    if (match(list, others, index, k)) return true;
  return false;
}

// Appends, for the update component, a copy of every full-install entry of
// Current that Earlier lacks, under the preprocessor conditions of its
// original. The copies themselves are not visited.
void CopyNewEntries(TIssEntrySection& section, const AIniValueList& earlier, EntriesMatch match,
                    const std::string& componentName) {
  AIniValueList& current = section.Entries;
  const size_t existing = current.size();
  for (size_t i = 0; i < existing; ++i) {
    if (!TIssFormat::ElementListHas(ComponentsOf(current, i), ISSF_CURRMAINCOMPONENTNAME)) continue;
    if (HasMatch(current, i, earlier, match)) continue;
    current.emplace_back();
    const auto copyIndex = static_cast<int32_t>(current.size() - 1);
    TAnIniFile::CopyIniValueListElement(current, current, static_cast<int32_t>(i), copyIndex);
    TAnIniFile::ChangeIniValueListValue(current, copyIndex, "Components", componentName);
    section.KeepConditionsOf(static_cast<size_t>(copyIndex), i);
  }
}

// A shortcut of the current script that matches one of the earlier script:
// the update does not make it again, so its file stays as the earlier
// installer made it.
struct RKeptShortcut {
  std::string Name;
  TShortcutFileKind Kind;
};

std::vector<RKeptShortcut> KeptShortcuts(const AIniValueList& current, const AIniValueList& earlier) {
  std::vector<RKeptShortcut> kept;
  for (size_t k = 0; k < current.size(); ++k) {
    if (!HasMatch(current, k, earlier, ShortcutsMatch)) continue;
    const auto i = static_cast<int32_t>(k);
    kept.push_back({TAnIniFile::GetIniValueListValue(current, i, "Name"),
                    ShortcutFileKindOf(TAnIniFile::GetIniValueListValue(current, i, "Filename"))});
  }
  return kept;
}

// The deletion entries of a shortcut of the earlier script that is gone: its
// file, the Name with the extension the installer gave it, or both names
// when its target may have been a link or an Internet address; none for a
// file that a kept shortcut of the same name may be.
void AddShortcutDeletion(const AIniValueList& earlier, size_t index, const std::vector<RKeptShortcut>& kept,
                         AIniValueList& installDelete, const std::string& componentName) {
  const auto i = static_cast<int32_t>(index);
  const std::string name = TAnIniFile::GetIniValueListValue(earlier, i, "Name");
  const TShortcutFileKind kind = ShortcutFileKindOf(TAnIniFile::GetIniValueListValue(earlier, i, "Filename"));
  for (const std::string_view extension : {".lnk", ".url"}) {
    if (!MayHaveExtension(kind, extension)) continue;
    const bool stays = std::any_of(kept.begin(), kept.end(), [&](const RKeptShortcut& k) {
      return MayHaveExtension(k.Kind, extension) && SameShortcutName(k.Name, name);
    });
    if (stays) continue;
    installDelete.push_back(
        {{"Name", ShortcutFileName(name, extension)}, {"Type", "files"}, {"Components", componentName}});
  }
}

// A registry entry's key and value as the registry names them: ignoring case,
// the key without a final backslash.
struct RRegistryPlace {
  std::string Key;  // root, a backslash and the subkey, lower case
  std::string ValueName;
  bool WritesValue = false;  // a ValueType other than none
  bool OnlyDeletes = false;  // no value written, and a deletekey or deletevalue flag
};

RRegistryPlace RegistryPlaceOf(const AIniValueList& list, size_t index) {
  const auto i = static_cast<int32_t>(index);
  RRegistryPlace place;
  place.Key = LowerCase(TAnIniFile::GetIniValueListValue(list, i, "Root")) + "\\" +
              LowerCase(DelLastSlash(TAnIniFile::GetIniValueListValue(list, i, "Subkey")));
  place.ValueName = LowerCase(TAnIniFile::GetIniValueListValue(list, i, "ValueName"));
  place.WritesValue = TAnIniFile::IniValueListValueExists(list, i, "ValueType") &&
                      LowerCase(TAnIniFile::GetIniValueListValue(list, i, "ValueType")) != "none";
  const std::string flags = TAnIniFile::GetIniValueListValue(list, i, "Flags");
  place.OnlyDeletes = !place.WritesValue && (TIssFormat::ElementListHas(flags, "deletekey") ||
                                             TIssFormat::ElementListHas(flags, "deletevalue"));
  return place;
}

// Whether an entry of the current script still writes the earlier entry's
// value, or, for a key, anything into that key or below it: a deletion of it
// would undo what the update itself installs, since the installer works
// through [Registry] in order.
bool StillWritten(const AIniValueList& current, const RRegistryPlace& gone, bool wholeKey) {
  for (size_t k = 0; k < current.size(); ++k) {
    const RRegistryPlace place = RegistryPlaceOf(current, k);
    if (place.OnlyDeletes) continue;
    if (wholeKey) {
      if (place.Key == gone.Key ||
          (place.Key.size() > gone.Key.size() && place.Key.compare(0, gone.Key.size(), gone.Key) == 0 &&
           place.Key[gone.Key.size()] == '\\'))
        return true;
    } else if (place.WritesValue && place.Key == gone.Key && place.ValueName == gone.ValueName) {
      return true;
    }
  }
  return false;
}

// The deletion entry of a registry entry of the earlier script that is gone;
// none for an entry that deletes already or writes no value, and none for a
// value or key that the current script still writes.
void AddRegistryDeletion(const AIniValueList& earlier, size_t index, AIniValueList& current,
                         const std::string& componentName) {
  const auto i = static_cast<int32_t>(index);
  const std::string flags = TAnIniFile::GetIniValueListValue(earlier, i, "Flags");
  const std::string root = TAnIniFile::GetIniValueListValue(earlier, i, "Root");
  const std::string subkey = TAnIniFile::GetIniValueListValue(earlier, i, "Subkey");
  const RRegistryPlace gone = RegistryPlaceOf(earlier, index);
  if (TAnIniFile::IniValueListValueExists(earlier, i, "ValueType")) {
    if (LowerCase(TAnIniFile::GetIniValueListValue(earlier, i, "ValueType")) == "none") return;
    if (TIssFormat::ElementListHas(flags, "deletevalue")) return;
    if (StillWritten(current, gone, /*wholeKey=*/false)) return;
    current.push_back({{"Root", root},
                       {"Subkey", subkey},
                       {"ValueType", "none"},
                       {"ValueName", TAnIniFile::GetIniValueListValue(earlier, i, "ValueName")},
                       {"Flags", "deletevalue"},
                       {"Components", componentName}});
  } else {
    if (TIssFormat::ElementListHas(flags, "deletekey")) return;
    if (StillWritten(current, gone, /*wholeKey=*/true)) return;
    current.push_back(
        {{"Root", root}, {"Subkey", subkey}, {"Flags", "deletekey"}, {"Components", componentName}});
  }
}

// The editor's text with every branch of its preprocessor conditionals read
// in turn: each conditional's lines (every line a continued one spans) made
// comments of the same length, so that positions stay those of the text.
std::string EveryBranchRead(std::string text) {
  for (size_t at = 0; at < text.size();) {
    const RIssLogicalLine line = ReadIssLogicalLine(text, at);
    at = line.Next > at ? line.Next : text.size();
    if (line.Kind != TIssLineKind::Preprocessor ||
        !(IssOpensConditional(line.Name) || IssSwitchesBranch(line.Name) || line.Name == "endif"))
      continue;
    for (size_t piece = line.Start, next = 0; piece < line.End; piece = next) {
      const size_t end = IssLineEnd(text, piece, next);
      if (end - piece >= 2)
        text.replace(piece, 2, "//");
      else if (end > piece)
        text[piece] = ' ';
      if (next <= piece) break;
    }
  }
  return text;
}

}  // namespace

const RIssScriptContext& IssScriptContextOf(const TAnIniFile& document) {
  static const RIssScriptContext kNone;
  const auto* script = dynamic_cast<const TIssFormat*>(&document);
  return script == nullptr ? kNone : script->ScriptContext;
}

std::shared_ptr<const TIssScriptPaths> ScriptPathsOf(const TAnIniFile& document) {
  if (const auto* script = dynamic_cast<const TIssFormat*>(&document)) return script->ScriptPaths();
  return std::make_shared<const TIssScriptPaths>(document.TextFil1.FileString);
}

std::shared_ptr<const TIssScriptPaths> TIssFormat::ScriptPaths() const {
  const std::string& text = TextFil1.FileString;
  const size_t hash = std::hash<std::string_view>{}(text);
  if (!PathsRead || PathsReadSize != text.size() || PathsReadHash != hash || !(PathsReadContext == ScriptContext)) {
    // The reading of another text goes first: two large readings are not held at once.
    ForgetScriptPaths();
    PathsRead = std::make_shared<const TIssScriptPaths>(text, ScriptContext);
    PathsReadSize = text.size();
    PathsReadHash = hash;
    PathsReadContext = ScriptContext;
  }
  return PathsRead;
}

void TIssFormat::ForgetScriptPaths() const {
  PathsRead.reset();
}

void ForgetScriptPathsOf(const TAnIniFile& document) {
  if (const auto* script = dynamic_cast<const TIssFormat*>(&document)) script->ForgetScriptPaths();
}

TIssFormat::TIssFormat() : PasModifier(std::make_unique<TPascalCodeModifier>()) {
  ScriptHeaders = true;
  MakNewFile();
}

TIssFormat::~TIssFormat() { MakNewFile(); }

void TIssFormat::MakNewFile() {
  TAnIniFile::MakNewFile();
  PasModifier->MakNewFile();
  PasModifIsActual = false;
  ErrorMessage.clear();
  ErrorLine = 0;
  ErrorColumn = 0;
  ErrorDetail.clear();
  ForgetScriptPaths();
}

void TIssFormat::RemoveSection(std::string_view sectName) {
  TAnIniFile::RemoveSection(sectName);
  if (LowerCase(sectName) == "code") PasModifIsActual = false;
}

void TIssFormat::WriteRawSection(std::string_view sectName, std::string_view sectContent) {
  TAnIniFile::WriteRawSection(sectName, sectContent);
  if (LowerCase(sectName) == "code") PasModifIsActual = false;
}

void TIssFormat::SectionAddedWithin() { PasModifIsActual = false; }

// ---- [Code] ----

bool TIssFormat::UpdatePasModifier() {
  if (PasModifIsActual || !SectionExists(kCodeSection)) return true;
  PasModifier->MakNewFile();
  // A [Code] section named several times is one program text, its parts in
  // the order of the script.
  std::string body;
  CodePartSizes.clear();
  for (const RSectionSpan& span : SectionSpans(kCodeSection)) {
    body.append(TextFil1.FileString, span.BodyStart, span.BodyEnd - span.BodyStart);
    CodePartSizes.push_back(span.BodyEnd - span.BodyStart);
  }
  CodeDocSizes = CodePartSizes;
  const std::string head = OpensWithProgramHeading(body) ? "" : ISSF_PRECODE;
  CodeHeadSize = head.size();
  PasModifier->FileString = head + body + ISSF_POSTCODE;
  try {
    if (PasModifier->ReparseFile()) {
      PasModifIsActual = true;
      return true;
    }
    ErrorMessage = ParsingError(PasModifier->ErrorMessage);
  } catch (const EPascalSyntaxError& error) {
    ErrorMessage = ParsingError(error.what());
    LocateSyntaxError(error.Position);
    ErrorDetail = WithoutWrappedPosition(error.what());
  }
  return false;
}

void TIssFormat::LocateSyntaxError(int32_t wrappedPosition) {
  const std::vector<RSectionSpan> spans = SectionSpans(kCodeSection);
  size_t bodySize = 0;
  for (const size_t size : CodePartSizes) bodySize += size;
  // A position inside a wrapper stands for the nearest end of the section.
  size_t inBody = static_cast<size_t>(std::clamp<int64_t>(
      static_cast<int64_t>(wrappedPosition) - 1 - static_cast<int64_t>(CodeHeadSize), 0,
      static_cast<int64_t>(bodySize)));
  size_t part = 0;
  while (part + 1 < CodePartSizes.size() && inBody >= CodePartSizes[part]) inBody -= CodePartSizes[part++];
  size_t at = part < spans.size() ? spans[part].BodyStart + inBody : 0;
  // The section's end is its last line, not the empty line before the next header.
  const std::string& text = TextFil1.FileString;
  if (part < spans.size() && at == spans[part].BodyEnd && at >= spans[part].BodyStart + 2 && text[at - 1] == '\n') {
    const size_t lineEnd = at >= 2 && text[at - 2] == '\r' ? 2 : 1;
    if (at - lineEnd > spans[part].BodyStart && (text[at - lineEnd - 1] == '\n' || text[at - lineEnd - 1] == '\r'))
      at -= lineEnd;
  }
  LineAndColumn(text, at, ErrorLine, ErrorColumn);
}

// The parts of the [Code] text after the editor's last change: the removed
// bytes leave the parts they stood in, and the part where the change starts
// takes the inserted ones; an insertion at the end of a part stays in it.
void TIssFormat::FollowCodeEdit() {
  const RPascalEdit& edit = PasModifier->LastEdit;
  if (CodePartSizes.empty()) return;
  size_t start = static_cast<size_t>(std::max<int64_t>(
      static_cast<int64_t>(edit.Start) - 1 - static_cast<int64_t>(CodeHeadSize), 0));
  size_t removed = static_cast<size_t>(std::max(edit.Removed, 0));
  size_t part = 0;
  while (part + 1 < CodePartSizes.size() &&
         (start > CodePartSizes[part] || (removed > 0 && start == CodePartSizes[part])))
    start -= CodePartSizes[part++];
  for (size_t k = part, offset = start; k < CodePartSizes.size() && removed > 0; ++k, offset = 0) {
    const size_t taken = std::min(removed, CodePartSizes[k] - std::min(offset, CodePartSizes[k]));
    CodePartSizes[k] -= taken;
    removed -= taken;
  }
  CodePartSizes[part] += static_cast<size_t>(std::max(edit.Inserted, 0));
}

bool TIssFormat::SaveFromPasModifier() {
  if (!PasModifIsActual) return true;
  const std::string& wrapped = PasModifier->FileString;
  // Cut by position: the editor's edits never touch the wrappers. Each part
  // goes back into its own [Code] section, where it stood.
  const std::string_view body =
      std::string_view(wrapped).substr(CodeHeadSize, wrapped.size() - CodeHeadSize - kPostCodeLen);
  const std::vector<RSectionSpan> spans = SectionSpans(kCodeSection);
  ForgetScriptPaths();
  std::vector<size_t> starts(CodePartSizes.size(), 0);
  for (size_t k = 1; k < starts.size(); ++k) starts[k] = starts[k - 1] + CodePartSizes[k - 1];
  for (size_t k = std::min(spans.size(), CodePartSizes.size()); k-- > 0;) {
    const bool lastPart = k + 1 == std::min(spans.size(), CodePartSizes.size());
    const std::string_view piece =
        lastPart ? body.substr(std::min(starts[k], body.size())) : body.substr(starts[k], CodePartSizes[k]);
    std::string& text = TextFil1.FileString;
    const RSectionSpan& span = spans[k];
    std::string written;
    if (!span.HeaderHasLineEnd && !piece.empty()) written.append("\r\n");
    written.append(piece);
    const size_t now = span.BodyEnd - span.BodyStart;
    const size_t replaced = k < CodeDocSizes.size() ? std::min(now, CodeDocSizes[k]) : now;
    text.replace(span.BodyStart, replaced, written);
    if (k < CodeDocSizes.size()) CodeDocSizes[k] = written.size();
  }
  TextFil1.Cursor = 1;
  return true;
}

// Whether a [Code] write can go ahead: the section is there and parses. A
// script without [Code] gets nothing written and false.
bool TIssFormat::CodeReadyForWrite(const std::string& name) {
  CodePathsRefused = false;
  if (!UpdatePasModifier()) return false;
  if (PasModifIsActual) return true;
  ErrorMessage = _("the script has no Code section to write it into: ") + name;
  return false;
}

std::string TIssFormat::ReadCodeConstValue(const std::string& constName) {
  if (!UpdatePasModifier() || !PasModifIsActual) return {};
  return PasModifier->ReadCodeConstValue(constName);
}

size_t TIssFormat::CodeDocumentOffset(const std::vector<RSectionSpan>& spans, int32_t pos) const {
  if (spans.empty() || CodePartSizes.empty()) return 0;
  size_t inBody = static_cast<size_t>(std::max<int64_t>(static_cast<int64_t>(pos) - 1 - static_cast<int64_t>(CodeHeadSize), 0));
  size_t part = 0;
  // A position at the end of a part stays in it, as an insertion there does.
  while (part + 1 < CodePartSizes.size() && part + 1 < spans.size() && inBody > CodePartSizes[part])
    inBody -= CodePartSizes[part++];
  return std::min(spans[part].BodyStart + inBody, spans[part].BodyEnd);
}

bool TIssFormat::PlaceOnEveryPath(const std::vector<int32_t>& declared, const std::vector<int32_t>& places,
                                  std::vector<size_t>& chosen) {
  CodePathsRefused = true;
  const std::string& text = TextFil1.FileString;
  const std::shared_ptr<const TIssScriptPaths> read = ScriptPaths();
  const TIssScriptPaths& paths = *read;
  const uint32_t level = paths.LevelOf("Setup");
  const std::vector<RSectionSpan> spans = SectionSpans(kCodeSection);
  auto lineOf = [&](int32_t pos) {
    int32_t line = 0;
    int32_t column = 0;
    LineAndColumn(text, CodeDocumentOffset(spans, pos), line, column);
    return IntToStr(line);
  };
  std::vector<size_t> marked;
  for (const int32_t pos : declared) marked.push_back(paths.GapAt(CodeDocumentOffset(spans, pos)));
  std::sort(marked.begin(), marked.end());
  size_t fewest = 0;
  size_t most = 0;
  paths.ReadCount(marked, level, fewest, most);
  if (most > 1 || std::adjacent_find(marked.begin(), marked.end()) != marked.end()) {
    std::string lines;
    for (const int32_t pos : declared) lines += (lines.empty() ? "" : ", ") + lineOf(pos);
    ErrorMessage = _("it is declared more than once on one path through the preprocessor's conditionals, at lines ") +
                   lines;
    return false;
  }
  // From the first place on, each that only paths lacking one read.
  for (size_t k = 0; k < places.size() && fewest == 0; ++k) {
    const size_t gap = paths.GapAt(CodeDocumentOffset(spans, places[k]));
    if (!paths.ReadIn(gap, kCodeSection) || std::binary_search(marked.begin(), marked.end(), gap)) continue;
    std::vector<size_t> trial = marked;
    trial.insert(std::upper_bound(trial.begin(), trial.end(), gap), gap);
    size_t trialFewest = 0;
    size_t trialMost = 0;
    paths.ReadCount(trial, level, trialFewest, trialMost);
    if (trialMost > 1) continue;
    marked = std::move(trial);
    fewest = trialFewest;
    chosen.push_back(k);
  }
  // A path that reads no [Code] at all gets nothing there; one that reads
  // [Code] must read the declaration.
  std::vector<size_t> headers;
  for (const RSectionSpan& span : spans) headers.push_back(paths.GapAt(span.HeaderStart));
  if (fewest > 0 || !paths.ReadsWithout(headers, marked, level)) {
    CodePathsRefused = false;
    return true;
  }
  int32_t line = 0;
  int32_t column = 0;
  LineAndColumn(text, spans.empty() ? 0 : spans.back().HeaderStart, line, column);
  ErrorMessage = _("a path through the preprocessor's conditionals that reads the Setup section reads it nowhere, "
                   "and no place of the Code section that this path reads can take it (the last Code section "
                   "starts at line ") +
                 IntToStr(line) + ")";
  return false;
}

// The editor's tables with every branch of the preprocessor's conditionals
// read; the editor's own ones (first branches) where that text does not parse.
void TIssFormat::EveryBranchTables(APascalConsts& consts, APascalFunctions& functions) {
  TPascalCodeModifier every;
  every.FileString = EveryBranchRead(PasModifier->FileString);
  try {
    if (every.ReparseFile()) {
      consts = every.Consts;
      functions = every.Functions;
      return;
    }
  } catch (const EPascalSyntaxError&) {
    // Branches that split a declaration: each read alone.
  }
  consts = PasModifier->Consts;
  functions = PasModifier->Functions;
}

bool TIssFormat::WriteCodeConstValue(const std::string& constName, const std::string& constValue) {
  if (!CodeReadyForWrite(constName)) return false;
  if (PasModifier->Consts.empty()) {
    PasModifier->WriteCodeConstValue(constName, constValue);  // says why it adds none
    ErrorMessage = PasModifier->ErrorMessage;
    return false;
  }
  APascalConsts consts;
  APascalFunctions functions;
  EveryBranchTables(consts, functions);
  const std::string wanted = LowerCase(constName);
  std::vector<const RPascalConst*> found;
  std::vector<int32_t> declared;
  for (const RPascalConst& entry : consts) {
    if (LowerCase(entry.Name) != wanted) continue;
    found.push_back(&entry);
    declared.push_back(entry.NameStart);
  }
  // A new definition goes behind the last constant a path reads.
  std::vector<int32_t> places;
  for (size_t i = consts.size(); i-- > 0;) places.push_back(consts[i].ConstEnd);
  std::vector<size_t> chosen;
  if (!PlaceOnEveryPath(declared, places, chosen)) return false;
  // Every declaration takes the value, and the added ones follow.
  std::vector<RCodeEdit> edits;
  for (const RPascalConst* entry : found)
    edits.push_back({entry->ValueStart, [&, entry] { return PasModifier->WriteConstValueAt(*entry, constValue); }});
  for (const size_t k : chosen)
    edits.push_back(
        {places[k], [&, at = places[k]] { return PasModifier->AddConstAfter(at, constName, constValue); }});
  if (MakeCodeEdits(std::move(edits))) return SaveFromPasModifier();
  ErrorMessage = PasModifier->ErrorMessage;
  return false;
}

bool TIssFormat::MakeCodeEdits(std::vector<RCodeEdit> edits) {
  std::sort(edits.begin(), edits.end(), [](const RCodeEdit& a, const RCodeEdit& b) { return a.Position > b.Position; });
  for (const RCodeEdit& edit : edits) {
    if (!edit.Make()) {
      // The editor's text may hold an edit that does not parse: the document
      // keeps its section, and the next [Code] operation reads it again.
      PasModifIsActual = false;
      return false;
    }
    FollowCodeEdit();
  }
  return true;
}

std::vector<int32_t> TIssFormat::NewRoutinePlaces(const APascalFunctions& functions) {
  std::vector<int32_t> places;
  try {
    places.push_back(PasModifier->NewFunctionPosition());
    const TPascalScanner scanner(PasModifier->FileString);
    for (size_t i = functions.size(); i-- > 0;) {
      const int32_t end = PasModifier->FunctionTextEnd(functions[i]);
      places.push_back(scanner.PositionOutsideConditionals(end));
      places.push_back(end);
    }
  } catch (const EPascalSyntaxError&) {
    // The places found so far are all there are.
  }
  places.erase(std::remove_if(places.begin(), places.end(), [](int32_t pos) { return pos <= 0; }), places.end());
  places.erase(std::unique(places.begin(), places.end()), places.end());
  return places;
}

bool TIssFormat::WriteCodeFunction(const std::string& functionName,
                                   const std::string& functionContent) {
  if (!CodeReadyForWrite(functionName)) return false;
  APascalConsts consts;
  APascalFunctions functions;
  EveryBranchTables(consts, functions);
  const std::string wanted = LowerCase(functionName);
  std::vector<const RPascalFunction*> found;
  std::vector<int32_t> declared;
  for (const RPascalFunction& routine : functions) {
    if (routine.IsDeclaration || LowerCase(routine.Name) != wanted) continue;
    found.push_back(&routine);
    declared.push_back(routine.FunctionStart);
  }
  const std::vector<int32_t> places = NewRoutinePlaces(functions);
  std::vector<size_t> chosen;
  if (!PlaceOnEveryPath(declared, places, chosen)) return false;
  // Every routine of that name is replaced, and the new ones are added.
  std::vector<RCodeEdit> edits;
  for (const RPascalFunction* routine : found)
    edits.push_back(
        {routine->FunctionStart, [&, routine] { return PasModifier->ReplaceFunction(*routine, functionContent); }});
  for (const size_t k : chosen)
    edits.push_back({places[k], [&, at = places[k]] { return PasModifier->InsertFunctionAt(at, functionContent); }});
  if (MakeCodeEdits(std::move(edits))) return SaveFromPasModifier();
  ErrorMessage = _("TPascalCodeModifier - unknown error while trying to write a function ") + functionName;
  if (PasModifier->ErrorMessage != "none") ErrorMessage += ": " + PasModifier->ErrorMessage;
  return false;
}

// ---- [Components] ----

bool TIssFormat::ComponentExists(const std::string& componentName) {
  const TIssEntrySection section(*this, kComponentsSection);
  const AIniValueList& components = section.Entries;
  const std::string wanted = LowerCase(componentName);
  for (size_t i = 0; i < components.size(); ++i)
    if (LowerCase(GetIniValueListValue(components, static_cast<int32_t>(i), "Name")) == wanted)
      return true;
  return false;
}

bool TIssFormat::RemoveComponent(const std::string& componentName) {
  TIssEntrySection section(*this, kComponentsSection);
  const int32_t index = GetIniValueListIndexByValue(section.Entries, "Name", componentName);
  if (index < 0) return false;
  // The section goes only when nothing else of it is left: its comment and
  // preprocessor lines stay.
  if (section.Entries.size() > 1 || section.HasOtherLines()) {
    section.Remove(static_cast<size_t>(index));
    section.Write(*this);
  } else {
    RemoveSection(kComponentsSection);
  }
  return false;
}

void TIssFormat::WriteComponent(const std::string& componentName,
                                const std::string& fullComponentString) {
  // Every entry of that name goes, in every branch of the preprocessor's
  // conditionals, so that each path reads the new one alone; it comes after
  // the section's entries, and the section keeps its place.
  TIssEntrySection section(*this, kComponentsSection);
  for (size_t i = section.Entries.size(); i-- > 0;)
    if (SameTextAscii(GetIniValueListValue(section.Entries, static_cast<int32_t>(i), "Name"), componentName))
      section.Remove(i);
  AIniValueList added;
  StrToIniValueList(fullComponentString, added);
  AddIniValueList(added, section.Entries);
  section.Write(*this);
}

bool TIssFormat::FindUncopyableEntry(RUncopyableEntry& found) {
  for (const std::string_view name : {kIconsSection, kRegistrySection}) {
    const TIssEntrySection section(*this, name);
    for (size_t i = 0; i < section.Entries.size(); ++i) {
      if (!ElementListHas(GetIniValueListValue(section.Entries, static_cast<int32_t>(i), "Components"),
                          ISSF_CURRMAINCOMPONENTNAME) ||
          section.CopyableWhereAdded(i))
        continue;
      found.Section = std::string(name);
      found.Line = section.EntryFirstLine(i);
      int32_t column = 0;
      LineAndColumn(TextFil1.FileString, section.EntryOffset(i), found.LineNumber, column);
      return true;
    }
  }
  return false;
}

bool TIssFormat::FindUnplaceableSection(RUnplaceableSection& found) const {
  const std::string& text = TextFil1.FileString;
  // Read with the includes, as the writes read it: the places found here are theirs.
  const std::shared_ptr<const TIssScriptPaths> reading = ScriptPaths();
  const TIssScriptPaths& paths = *reading;
  const uint32_t level = paths.LevelOf("Setup");
  const RIssAddedSection place = paths.AddedSectionPlace(text, level);
  if (!place.Refused) return false;
  static const std::vector<std::string> kWritten = {"Setup",         "Components", "Dirs",    "Files",
                                                    "InstallDelete", "Icons",      "Registry"};
  for (const std::string& section : kWritten) {
    if ((section == "Icons" || section == "Registry") && !paths.HasHeader(section)) continue;
    // An entry section the script itself does not head is added, whatever
    // an included file opens.
    const bool headed = section == "Setup" || !SectionSpans(section).empty();
    if (headed && paths.PlaceFor(section, level, section != "Setup") != TIssScriptPaths::kNone) continue;
    const RIssLogicalLine& line = paths.Lines()[place.Line];
    size_t next = 0;
    found = {section, place.LineNumber, text.substr(line.Start, IssLineEnd(text, line.Start, next) - line.Start)};
    return true;
  }
  return false;
}

// ---- [Dirs] and [Files] of a full install ----

bool TIssFormat::AddFilesFromFlist(const TFlistFormat& flistFile, const std::string& componentName) {
  TIssEntrySection dirs(*this, kDirsSection);
  TIssEntrySection files(*this, kFilesSection);
  const std::string root = flistFile.GetGlobalRoot();
  const auto count = static_cast<int32_t>(
      std::min<size_t>(static_cast<size_t>(std::max(flistFile.FilesNum, 0)), flistFile.FileList.size()));
  // The entries of a whole distribution go in as text, never held as a
  // list. Each holds its path twice and fixed texts of about a hundred bytes.
  size_t fileBytes = 0;
  for (int32_t i = 0; i < count; ++i)
    fileBytes += 2 * flistFile.FileList[static_cast<size_t>(i)].FilePath.size() + 128 + componentName.size();
  files.ReserveAdded(fileBytes);
  for (int32_t i = 0; i < count; ++i) {
    const uint8_t type = flistFile.FileList[static_cast<size_t>(i)].FileType;
    if (type != FLIST_FILETYPE_DIRECTORY && type != FLIST_FILETYPE_FILE) continue;
    const std::string localPath = GetLocalPath(root, flistFile.GetRealElementName(i));
    if (type == FLIST_FILETYPE_FILE)
      files.Add(FilesEntry(localPath, componentName));
    else if (localPath.size() > 2)
      dirs.Add(DirsEntry(localPath, componentName));
  }
  dirs.Write(*this);
  files.Write(*this);
  return true;
}

// ---- Update entries ----

bool TIssFormat::ElementListHas(std::string_view elementList, std::string_view checkableComponent) {
  const std::string wanted = LowerCase(checkableComponent);
  // Walked as a view: the list is cut at single blanks, and what follows a
  // blank loses its leading blank and control bytes, as a trim would.
  const std::string trimmed = Trim(elementList);
  std::string_view rest = trimmed;
  while (!rest.empty()) {
    const size_t blank = rest.find(' ');
    const std::string_view word = rest.substr(0, blank);
    rest = blank == std::string_view::npos ? std::string_view() : rest.substr(blank + 1);
    while (!rest.empty() && static_cast<unsigned char>(rest.front()) <= 0x20) rest.remove_prefix(1);
    if (LowerCase(word) == wanted) return true;
  }
  return false;
}

bool TIssFormat::AddNewFilesFromFlists(const TFlistFormat& oldFlistFile,
                                       const TFlistFormat& newFlistFile,
                                       const std::string& componentName) {
  AComparedList compared;
  oldFlistFile.CompareWithFlist(newFlistFile, ".\\", compared);
  oldFlistFile.ConvertToSimpleComparedList(compared);

  TIssEntrySection dirsSection(*this, kDirsSection);
  TIssEntrySection filesSection(*this, kFilesSection);
  TIssEntrySection installDeleteSection(*this, kInstallDeleteSection);
  AIniValueList& dirs = dirsSection.Entries;
  AIniValueList& files = filesSection.Entries;
  AIniValueList& installDelete = installDeleteSection.Entries;
  std::vector<std::string> removedFolders;

  for (const RComparedElement& element : compared) {
    const std::string& path = element.FilePath;
    const uint8_t result = element.CheckResult;
    if (result == FLIST_CHECKFILE_IDENTICAL) continue;
    if (element.FileType == FLIST_FILETYPE_FILE) {
      if (result == FLIST_CHECKFILE_NONIDENTICAL || result == FLIST_CHECKFILE_ELEMENTNOTEXISTS)
        files.push_back(FilesEntry(path, componentName));
      else if (result == FLIST_CHECKFILE_FILENOTEXISTS)
        installDelete.push_back(InstallDeleteEntry(path, "files", componentName));
    } else if (element.FileType == FLIST_FILETYPE_DIRECTORY && path.size() > 2) {
      if (result == FLIST_CHECKFILE_ELEMENTNOTEXISTS)
        dirs.push_back(DirsEntry(path, componentName));
      else if (result == FLIST_CHECKFILE_FILENOTEXISTS)
        removedFolders.push_back(path);
    }
  }
  // Removed files go first, then each removed folder after those inside it:
  // the installer deletes a removed folder only when it is empty.
  for (const size_t i : ChildrenFirst(removedFolders))
    installDelete.push_back(InstallDeleteEntry(removedFolders[i], "dirifempty", componentName));

  dirsSection.Write(*this);
  filesSection.Write(*this);
  installDeleteSection.Write(*this);
  return true;
}

bool TIssFormat::UpdateInfoToVerUpdate(const std::string& oldVerIssFile,
                                       const std::string& oldVerCompName) {
  TIssFormat earlierScript;
  if (!earlierScript.Load(oldVerIssFile)) return true;

  TIssEntrySection iconsSection(*this, kIconsSection);
  TIssEntrySection installDeleteSection(*this, kInstallDeleteSection);
  TIssEntrySection registrySection(*this, kRegistrySection);
  const TIssEntrySection earlierIconsSection(earlierScript, kIconsSection);
  const TIssEntrySection earlierRegistrySection(earlierScript, kRegistrySection);
  const AIniValueList& earlierIcons = earlierIconsSection.Entries;
  const AIniValueList& earlierRegistry = earlierRegistrySection.Entries;
  AIniValueList& icons = iconsSection.Entries;
  AIniValueList& installDelete = installDeleteSection.Entries;
  AIniValueList& registry = registrySection.Entries;

  // The earlier version's shortcuts and values that are gone are deleted
  // whatever the current script still has; copies are made only where both
  // scripts have entries of the kind.
  if (!earlierIcons.empty()) {
    const bool copying = !icons.empty();
    const size_t deletionsBefore = installDelete.size();
    if (copying) CopyNewEntries(iconsSection, earlierIcons, ShortcutsMatch, oldVerCompName);
    const std::vector<RKeptShortcut> kept = KeptShortcuts(icons, earlierIcons);
    for (size_t j = 0; j < earlierIcons.size(); ++j) {
      if (!IsWatchedEntry(earlierIcons, j) || HasMatch(earlierIcons, j, icons, ShortcutsMatch)) continue;
      AddShortcutDeletion(earlierIcons, j, kept, installDelete, oldVerCompName);
    }
    if (copying) iconsSection.Write(*this);
    if (copying || installDelete.size() > deletionsBefore) installDeleteSection.Write(*this);
  }

  if (!earlierRegistry.empty()) {
    const bool copying = !registry.empty();
    const size_t entriesBefore = registry.size();
    if (copying) CopyNewEntries(registrySection, earlierRegistry, RegistryEntriesMatch, oldVerCompName);
    for (size_t j = 0; j < earlierRegistry.size(); ++j) {
      if (!IsWatchedEntry(earlierRegistry, j) ||
          HasMatch(earlierRegistry, j, registry, RegistryEntriesMatch))
        continue;
      AddRegistryDeletion(earlierRegistry, j, registry, oldVerCompName);
    }
    if (copying || registry.size() > entriesBefore) registrySection.Write(*this);
  }
  return true;
}

}  // namespace kiln
