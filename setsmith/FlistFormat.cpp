#include "FlistFormat.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "Console.h"
#include "ExtraFileUtilsLCL.h"
#include "ExtraFunctionsLcl.h"
#include "FileSystem.h"
#include "TranslManager.h"

namespace kiln {

namespace {

constexpr std::string_view MAIN_SECTION = "Main";
constexpr std::string_view FILES_SECTION = "Files";
constexpr std::string_view FORMAT_NAME = "FileList";
constexpr const char* DEFAULT_GROUP = "all";

char FoldAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Eight bytes with their ASCII lower-case letters made upper case.
uint64_t FoldWord(uint64_t w) {
  constexpr uint64_t ones = 0x0101010101010101ull;
  constexpr uint64_t highBits = 0x8080808080808080ull;
  const uint64_t low7 = w & ~highBits;
  const uint64_t fromA = low7 + (0x80 - 'a') * ones;    // high bit: byte >= 'a'
  const uint64_t pastZ = low7 + (0x80 - 'z' - 1) * ones; // high bit: byte > 'z'
  const uint64_t lower = fromA & ~pastZ & ~w & highBits;  // bytes 0x80 and up are no letters
  return w ^ (lower >> 2);                                // clears 0x20 in each letter
}

// Equal after folding the ASCII letters, without building upper-cased copies.
bool SameFolded(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  size_t i = 0;
  for (; i + 8 <= a.size(); i += 8) {
    uint64_t x, y;
    std::memcpy(&x, a.data() + i, 8);
    std::memcpy(&y, b.data() + i, 8);
    if (x != y && FoldWord(x) != FoldWord(y)) return false;
  }
  for (; i < a.size(); ++i)
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  return true;
}

std::string_view WithoutLastSlash(std::string_view path) {
  if (!path.empty() && path.back() == '\\') path.remove_suffix(1);
  return path;
}

bool IsFileMatch(const RFlistFile& element, std::string_view fileName) {
  return element.FileType == FLIST_FILETYPE_FILE && SameFolded(element.FilePath, fileName);
}

bool IsDirMatch(const RFlistFile& element, std::string_view dirName) {
  return element.FileType == FLIST_FILETYPE_DIRECTORY &&
         SameFolded(WithoutLastSlash(element.FilePath), WithoutLastSlash(dirName));
}

// A hash of the path with ASCII case folded, eight bytes at a time.
uint64_t FoldedHash(std::string_view s) {
  uint64_t h = 0x9E3779B97F4A7C15ull ^ s.size();
  size_t i = 0;
  for (; i + 8 <= s.size(); i += 8) {
    uint64_t w;
    std::memcpy(&w, s.data() + i, 8);
    h = (h ^ FoldWord(w)) * 0xff51afd7ed558ccdull;
    h ^= h >> 29;
  }
  if (i < s.size()) {
    uint64_t w = 0;
    std::memcpy(&w, s.data() + i, s.size() - i);
    h = (h ^ FoldWord(w)) * 0xc4ceb9fe1a85ec53ull;
  }
  h ^= h >> 33;  // spread the high bits into the low ones the table masks with
  h *= 0xff51afd7ed558ccdull;
  h ^= h >> 33;
  return h;
}

// Numbers of elements by their paths compared ignoring ASCII case: an
// open-addressing table in one flat array of small slots, so that a lookup
// costs one hash and, as a rule, one comparison of bytes. KeyOf gives the path
// of a stored number; the paths stay unchanged while the table lives.
template <class TKeyOf>
class TFoldedPathMap {
 public:
  TFoldedPathMap(TKeyOf keyOf, size_t expected) : KeyOf_(keyOf) { Rehash(SlotsFor(expected)); }

  // The number stored for the path whose FoldedHash is Hash, or -1.
  int32_t Find(std::string_view key, uint64_t hash) const {
    const uint32_t check = static_cast<uint32_t>(hash >> 32);
    for (size_t i = hash & Mask_;; i = (i + 1) & Mask_) {
      const TSlot& slot = Slots_[i];
      if (slot.Value < 0) return -1;
      if (slot.Check == check && SameFolded(KeyOf_(slot.Value), key)) return slot.Value;
    }
  }
  bool Contains(std::string_view key) const { return Find(key, FoldedHash(key)) >= 0; }

  // Stores Value (not negative) unless its path is there already: the first stays.
  void Add(int32_t value, uint64_t hash) {
    if ((Count_ + 1) * 2 > Slots_.size()) Rehash(Slots_.size() * 2);
    const std::string_view key = KeyOf_(value);
    const uint32_t check = static_cast<uint32_t>(hash >> 32);
    size_t i = hash & Mask_;
    for (; Slots_[i].Value >= 0; i = (i + 1) & Mask_)
      if (Slots_[i].Check == check && SameFolded(KeyOf_(Slots_[i].Value), key)) return;
    Slots_[i] = {check, value};
    ++Count_;
  }
  void Add(int32_t value) { Add(value, FoldedHash(KeyOf_(value))); }

  // Room for Expected numbers without growing.
  void Reserve(size_t expected) {
    if (SlotsFor(expected) > Slots_.size()) Rehash(SlotsFor(expected));
  }
  // Asks for the slot that a coming Find or Add of the hash will read first.
  void Prefetch(uint64_t hash) const { __builtin_prefetch(&Slots_[hash & Mask_]); }

 private:
  struct TSlot {
    uint32_t Check = 0;  // the high half of the hash
    int32_t Value = -1;  // -1: an empty slot
  };

  static size_t SlotsFor(size_t expected) {
    size_t slots = 16;
    while (slots < expected * 2) slots *= 2;
    return slots;
  }

  void Rehash(size_t slots) {
    std::vector<TSlot> old = std::move(Slots_);
    Slots_.assign(slots, TSlot{});
    Mask_ = slots - 1;
    for (const TSlot& slot : old) {
      if (slot.Value < 0) continue;
      size_t i = FoldedHash(KeyOf_(slot.Value)) & Mask_;
      while (Slots_[i].Value >= 0) i = (i + 1) & Mask_;
      Slots_[i] = slot;
    }
  }

  TKeyOf KeyOf_;
  std::vector<TSlot> Slots_;
  size_t Mask_ = 0;
  size_t Count_ = 0;
};

// The path an element is looked up by: a file's as it stands, a folder's
// without a final backslash.
std::string_view LookupKey(const RFlistFile& element) {
  return element.FileType == FLIST_FILETYPE_DIRECTORY ? WithoutLastSlash(element.FilePath)
                                                      : std::string_view(element.FilePath);
}

struct TLookupKeyOf {
  const std::vector<RFlistFile>* Elements;
  std::string_view operator()(int32_t i) const { return LookupKey((*Elements)[static_cast<size_t>(i)]); }
};

// How many elements ahead a pass asks for the table slot that it will read,
// so that tables larger than the caches are not waited for slot by slot.
constexpr int32_t PREFETCH_AHEAD = 16;

// The valid elements of one list, with the hash of each one's lookup key,
// answering the lookups of the list in constant time: the first file of each
// path, and the folders with a final backslash ignored. Elements of unknown
// kind are in neither.
class TPathIndex {
 public:
  TPathIndex(const std::vector<RFlistFile>& elements, int32_t count)
      : Elements_(elements), Files_({&elements}, 0), Dirs_({&elements}, 0) {
    Keys_.reserve(static_cast<size_t>(count));
    size_t files = 0, dirs = 0;
    for (int32_t i = 0; i < count; ++i) {
      const RFlistFile& e = Element(i);
      Keys_.push_back({FoldedHash(LookupKey(e)), e.FileType});
      files += e.FileType == FLIST_FILETYPE_FILE;
      dirs += e.FileType == FLIST_FILETYPE_DIRECTORY;
    }
    Files_.Reserve(files);
    Dirs_.Reserve(dirs);
    for (int32_t i = 0; i < count; ++i) {
      if (i + PREFETCH_AHEAD < count) PrefetchLookupOf(*this, i + PREFETCH_AHEAD);
      const TKey& key = Keys_[static_cast<size_t>(i)];
      if (key.Type == FLIST_FILETYPE_FILE)
        Files_.Add(i, key.Hash);
      else if (key.Type == FLIST_FILETYPE_DIRECTORY)
        Dirs_.Add(i, key.Hash);
    }
  }

  const RFlistFile& Element(int32_t i) const { return Elements_[static_cast<size_t>(i)]; }
  int32_t Count() const { return static_cast<int32_t>(Keys_.size()); }

  // The first file here with the path of element I of List (a file or an
  // element of unknown kind), or -1.
  int32_t FileNumberOf(const TPathIndex& list, int32_t i) const {
    return Files_.Find(list.Element(i).FilePath, list.Keys_[static_cast<size_t>(i)].Hash);
  }
  // Whether a folder here has the path of the folder I of List.
  bool HasDirOf(const TPathIndex& list, int32_t i) const {
    return Dirs_.Find(LookupKey(list.Element(i)), list.Keys_[static_cast<size_t>(i)].Hash) >= 0;
  }
  // Asks for the slot that the lookup of element I of List will read here.
  void PrefetchLookupOf(const TPathIndex& list, int32_t i) const {
    const TKey& key = list.Keys_[static_cast<size_t>(i)];
    if (key.Type == FLIST_FILETYPE_DIRECTORY)
      Dirs_.Prefetch(key.Hash);
    else
      Files_.Prefetch(key.Hash);
  }

 private:
  struct TKey {
    uint64_t Hash;
    uint8_t Type;
  };

  const std::vector<RFlistFile>& Elements_;
  std::vector<TKey> Keys_;  // per element, so that the passes need not read the elements for them
  TFoldedPathMap<TLookupKeyOf> Files_;
  TFoldedPathMap<TLookupKeyOf> Dirs_;
};

// The paths reported so far, elements of either list: numbers below First's
// count are elements of the first list, the others of the second.
struct TReportedPath {
  const std::vector<RFlistFile>* First;
  const std::vector<RFlistFile>* Second;
  int32_t FirstCount;
  std::string_view operator()(int32_t v) const {
    return v < FirstCount ? (*First)[static_cast<size_t>(v)].FilePath
                          : (*Second)[static_cast<size_t>(v - FirstCount)].FilePath;
  }
};

// Tells whether paths lie at or below a folder (IsDirsChild). A path that
// begins with the folder and a backslash always does; only the others need
// the full path arithmetic.
class TFolderFilter {
 public:
  explicit TFolderFilter(const std::string& dirName)
      : DirName_(dirName), Prefix_(DelLastSlash(dirName) + "\\") {}

  bool Contains(const std::string& path) const {
    if (path.size() >= Prefix_.size() &&
        SameFolded(std::string_view(path).substr(0, Prefix_.size()), Prefix_))
      return true;
    return IsDirsChild(DirName_, path);
  }

 private:
  const std::string& DirName_;
  std::string Prefix_;
};

// A whole decimal number, an optional "-" in front, within 64 bits.
bool ReadDecimal64(std::string_view text, int64_t& value) {
  bool negative = !text.empty() && text.front() == '-';
  if (negative) text.remove_prefix(1);
  if (text.empty()) return false;
  uint64_t magnitude = 0;
  const uint64_t limit = negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    uint64_t digit = static_cast<uint64_t>(c - '0');
    if (magnitude > (limit - digit) / 10) return false;
    magnitude = magnitude * 10 + digit;
  }
  value = negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
  return true;
}

// One to eight hexadecimal digits of either case.
bool ReadHex32(std::string_view text, uint32_t& value) {
  if (text.empty() || text.size() > 8) return false;
  uint32_t v = 0;
  for (char c : text) {
    uint32_t digit;
    if (c >= '0' && c <= '9')
      digit = static_cast<uint32_t>(c - '0');
    else if (c >= 'A' && c <= 'F')
      digit = static_cast<uint32_t>(c - 'A' + 10);
    else if (c >= 'a' && c <= 'f')
      digit = static_cast<uint32_t>(c - 'a' + 10);
    else
      return false;
    v = (v << 4) | digit;
  }
  value = v;
  return true;
}

enum class TMeasureFailure { None, Size, Crc };

// The size and CRC-32 of a listed file, as GetFileSize and FileToCRC32 give
// them, from one opening of the file instead of one for each: a file gone
// since the enumeration measures 0 and 0, one that cannot be opened fails the
// first measurement asked for.
TMeasureFailure MeasureFile(const std::string& path, bool addSize, bool addCrc, bool consoleOutput,
                            RFlistFile& element) {
  if (!addSize && !addCrc) return TMeasureFailure::None;
  const TMeasureFailure openFailure = addSize ? TMeasureFailure::Size : TMeasureFailure::Crc;
  std::unique_ptr<TFileReader> reader;
  try {
    reader = std::make_unique<TFileReader>(path, /*denyShare=*/true);
  } catch (...) {
    return FileExists(path) ? openFailure : TMeasureFailure::None;
  }
  if (addSize) {
    try {
      element.FileSize = reader->Size();
    } catch (...) {
      return TMeasureFailure::Size;
    }
  }
  if (addCrc) {
    try {
      element.CRC32 = ReaderToCRC32(*reader, path, consoleOutput);
    } catch (...) {
      return TMeasureFailure::Crc;
    }
  }
  return TMeasureFailure::None;
}

// Ends a directory search however the walk over it ends.
class TSearchCloser {
 public:
  explicit TSearchCloser(TSearchRec& rec) : Rec_(rec) {}
  ~TSearchCloser() { FindClose(Rec_); }
  TSearchCloser(const TSearchCloser&) = delete;
  TSearchCloser& operator=(const TSearchCloser&) = delete;

 private:
  TSearchRec& Rec_;
};

}  // namespace

TFlistFormat::TFlistFormat() {
  Clear();
  ErrorMessage = "none";
  DoConsoleOutput = FLIST_DEF_DOCONSOLEOUTPUT;
}

void TFlistFormat::Clear() {
  PathsAreAbsolute = FLIST_DEF_PATHSAREABSOLUTE;
  AddSize = FLIST_DEF_ADDSIZE;
  AddCRC32 = FLIST_DEF_ADDCRC32;
  FilesNum = 0;
  ReallyUseGroups = FLIST_DEF_USEGROUPS;
  ParseUsedGroups(FLIST_DEF_USEDGROUPS);
  FileList.clear();
  FileLoaded = false;
  LoadedFileName.clear();
  GlobalRoot.clear();
}

int32_t TFlistFormat::ValidCount() const {
  int64_t count = std::clamp<int64_t>(FilesNum, 0, static_cast<int64_t>(FileList.size()));
  return static_cast<int32_t>(count);
}

// ---- The file form ----------------------------------------------------------

bool TFlistFormat::Load(const std::string& FileName) {
  if (DoConsoleOutput) ConsoleWriteLn(_("Loading file ") + FileName + " ... ");
  Clear();
  if (!FileExists(FileName)) {
    ErrorMessage = _("File ") + FileName + _(" is not exists.");
    return false;
  }
  TAnIniFile ini;
  if (!ini.Load(FileName)) {
    ErrorMessage = _("Error, loading file ") + FileName;
    return false;
  }
  if (ini.ReadString(MAIN_SECTION, "FormatName") != FORMAT_NAME) {
    ErrorMessage = _("File ") + FileName + _(" is not FileList file.");
    return false;
  }
  const int32_t version = ini.ReadInteger(MAIN_SECTION, "FormatVersion");
  if (version > FLIST_FORMATVERSION) {
    ErrorMessage = _("File ") + FileName + _(" has more new version (") + IntToStr(version) +
                   _(") then i know (") + IntToStr(FLIST_FORMATVERSION) +
                   _("). Aborted loading. Try update to a new version of this software.");
    return false;
  }
  if (version == 1) {
    // Version 1 had no groups; upgrade the document in memory only.
    ini.WriteString(MAIN_SECTION, "UseGroups", "0");
    ini.WriteString(MAIN_SECTION, "UsedGroups", "");
    ini.WriteString(MAIN_SECTION, "FormatVersion", IntToStr(FLIST_FORMATVERSION));
  }
  PathsAreAbsolute = ini.ReadBool(MAIN_SECTION, "PathsAreAbsolute");
  AddSize = ini.ReadBool(MAIN_SECTION, "AddSize");
  AddCRC32 = ini.ReadBool(MAIN_SECTION, "AddCRC32");
  ReallyUseGroups = ini.ReadBool(MAIN_SECTION, "UseGroups");
  ParseUsedGroups(ini.ReadString(MAIN_SECTION, "UsedGroups"));
  const std::string files = ini.ReadRawSection(FILES_SECTION);
  ini.MakNewFile();  // the rest of the text is not needed any more
  if (!ReadFilesSection(FileName, files)) {
    Clear();
    return false;
  }
  if (DoConsoleOutput) ConsoleWriteLn(_("Loaded file ") + FileName);
  FileLoaded = true;
  LoadedFileName = FileName;
  return true;
}

bool TFlistFormat::ReadFilesSection(const std::string& FileName, std::string_view Section) {
  // A block of lines at a time: the value list of a long section is never
  // held whole beside the elements made from it. Every CR LF of the text is
  // a place where the value list's reading cuts or skips, so blocks that end
  // at one give together the entries of the whole section.
  constexpr size_t BLOCK_BYTES = 1 << 20;
  FileList.reserve(static_cast<size_t>(std::count(Section.begin(), Section.end(), '\n')) + 1);
  AIniValueList entries;
  std::string_view rest = Section;
  while (!rest.empty()) {
    const size_t cut = rest.size() > BLOCK_BYTES ? rest.find("\r\n", BLOCK_BYTES) : std::string_view::npos;
    TAnIniFile::StrToIniValueList(rest.substr(0, cut), entries);
    rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 2);
    if (!ReadEntries(FileName, entries)) return false;
  }
  return true;
}

bool TFlistFormat::ReadEntries(const std::string& FileName, const AIniValueList& Entries) {
  const size_t first = FileList.size();
  FileList.resize(first + Entries.size());
  FilesNum = static_cast<int32_t>(FileList.size());
  for (size_t k = 0; k < Entries.size(); ++k) {
    RFlistFile& element = FileList[first + k];
    const char* damaged = nullptr;  // the name of the first value that does not read
    for (const RIniValueListElement& item : Entries[k]) {
      if (item.Name == "File") {
        element.FilePath = item.Value;
      } else if (item.Name == "Type") {
        element.FileType = ParseFileType(item.Value);
      } else if (item.Name == "Size") {
        if (!ReadDecimal64(item.Value, element.FileSize) && !damaged) damaged = "Size";
      } else if (item.Name == "CRC32") {
        if (!ReadHex32(item.Value, element.CRC32) && !damaged) damaged = "CRC32";
      } else if (item.Name == "Group") {
        element.Group = item.Value;
      }
    }
    if (damaged) {
      ErrorMessage = _("File ") + FileName + _(" has a bad ") + damaged + _(" value in entry ") +
                     IntToStr(static_cast<int64_t>(first + k) + 1) + " (" + element.FilePath + ")";
      return false;
    }
    if (ReallyUseGroups && element.Group.empty()) GiveDefaultGroup(element);
  }
  return true;
}

bool TFlistFormat::Save(const std::string& FileName) {
  if (DoConsoleOutput) ConsoleWriteLn(_("Saving file ") + FileName + " ... ");
  TAnIniFile ini;
  ini.MakNewFile();
  ini.WriteString(MAIN_SECTION, "FormatName", FORMAT_NAME);
  ini.WriteInteger(MAIN_SECTION, "FormatVersion", FLIST_FORMATVERSION);
  ini.WriteBool(MAIN_SECTION, "PathsAreAbsolute", PathsAreAbsolute);
  ini.WriteBool(MAIN_SECTION, "AddSize", AddSize);
  ini.WriteBool(MAIN_SECTION, "AddCRC32", AddCRC32);
  ini.WriteInteger(MAIN_SECTION, "FilesNum", FilesNum);
  ini.WriteBool(MAIN_SECTION, "UseGroups", ReallyUseGroups);
  ini.WriteString(MAIN_SECTION, "UsedGroups", GenUsedGroups());

  // The value list of the elements as the section's body, written line by
  // line at the end of the text, where the section was just written: one
  // entry is filled in for each element in turn rather than a list of all.
  ini.WriteRawSection(FILES_SECTION, "");
  const int32_t count = ValidCount();
  AIniValueListElements entry;
  entry.push_back({"File", ""});
  entry.push_back({"Type", ""});
  if (AddSize) entry.push_back({"Size", ""});
  if (AddCRC32) entry.push_back({"CRC32", ""});
  if (ReallyUseGroups) entry.push_back({"Group", ""});
  std::string& text = ini.TextFil1.FileString;
  size_t bytes = text.size();
  for (int32_t i = 0; i < count; ++i) {
    const RFlistFile& element = FileList[static_cast<size_t>(i)];
    bytes += element.FilePath.size() + element.Group.size() + 80;
  }
  text.reserve(bytes);
  for (int32_t i = 0; i < count; ++i) {
    const RFlistFile& element = FileList[static_cast<size_t>(i)];
    size_t k = 0;
    entry[k++].Value = element.FilePath;
    entry[k++].Value = ReturnFileTypeStr(element.FileType);
    if (AddSize) entry[k++].Value = IntToStr(element.FileSize);
    if (AddCRC32) entry[k++].Value = IntToHex(element.CRC32, 8);
    if (ReallyUseGroups) entry[k++].Value = element.Group;
    if (i > 0) text.append("\r\n");
    TAnIniFile::AppendIniValueListEntry(text, entry);
  }

  const bool saved = ini.Save(FileName);
  if (saved) {
    // Only a written file is one the list was saved to.
    FileLoaded = true;
    LoadedFileName = FileName;
    if (DoConsoleOutput) ConsoleWriteLn(_("Saved file ") + FileName);
  }
  return saved;
}

// ---- Kinds and groups -------------------------------------------------------

uint8_t TFlistFormat::ParseFileType(const std::string& InputStr) {
  if (SameFolded(InputStr, "FILE")) return FLIST_FILETYPE_FILE;
  if (SameFolded(InputStr, "DIR")) return FLIST_FILETYPE_DIRECTORY;
  return FLIST_FILETYPE_UNKNOWN;
}

std::string TFlistFormat::ReturnFileTypeStr(uint8_t InputCode) {
  switch (InputCode) {
    case FLIST_FILETYPE_FILE:
      return "File";
    case FLIST_FILETYPE_DIRECTORY:
      return "Dir";
    default:
      return "Unknown";
  }
}

void TFlistFormat::AddGroup(const std::string& GroupName) {
  if (UsedGroups.IndexOf(GroupName) < 0) UsedGroups.Add(GroupName);
}

void TFlistFormat::GiveDefaultGroup(RFlistFile& Element) {
  Element.Group = DEFAULT_GROUP;
  AddGroup(DEFAULT_GROUP);
}

void TFlistFormat::ParseUsedGroups(const std::string& GroupsStr) {
  UsedGroups.Clear();
  std::string rest = GroupsStr;
  do {
    UsedGroups.Add(Parse(rest, ","));
  } while (!rest.empty());
}

std::string TFlistFormat::GenUsedGroups() const {
  std::string result;
  for (const std::string& name : UsedGroups.Strings) {
    if (!result.empty()) result += ",";
    result += name;
  }
  return result;
}

// ---- Paths and lookups ------------------------------------------------------

std::string TFlistFormat::GetGlobalRoot() const {
  if (!GlobalRoot.empty()) return GlobalRoot;
  if (FileLoaded) return ExtractFilePath(LoadedFileName);
  return GetCurrentDir();
}

std::string TFlistFormat::GetRealElementName(const std::string& ElemName) const {
  if (IsLocalPath(ElemName)) return ResolveLocalPath(ElemName, GetGlobalRoot());
  return ElemName;
}

std::string TFlistFormat::GetRealElementName(int32_t ElemNum) const {
  if (ElemNum < 0 || static_cast<size_t>(ElemNum) >= FileList.size()) return {};
  return GetRealElementName(FileList[static_cast<size_t>(ElemNum)].FilePath);
}

bool TFlistFormat::FileExistsHere(const std::string& FileName) const {
  return GetFileNumberHere(FileName) >= 0;
}

int32_t TFlistFormat::GetFileNumberHere(const std::string& FileName) const {
  const int32_t count = ValidCount();
  for (int32_t i = 0; i < count; ++i)
    if (IsFileMatch(FileList[static_cast<size_t>(i)], FileName)) return i;
  return -1;
}

bool TFlistFormat::DirExistsHere(const std::string& DirName) const {
  const int32_t count = ValidCount();
  for (int32_t i = 0; i < count; ++i)
    if (IsDirMatch(FileList[static_cast<size_t>(i)], DirName)) return true;
  return false;
}

// ---- The scan -----------------------------------------------------------------

RFlistFile& TFlistFormat::SlotAtEnd() {
  if (FilesNum < 0) FilesNum = 0;
  if (static_cast<size_t>(FilesNum) >= FileList.size())
    FileList.resize(static_cast<size_t>(FilesNum) + 1);  // grows by doubling its capacity
  return FileList[static_cast<size_t>(FilesNum)];
}

bool TFlistFormat::AddRealDirectory(const std::string& DirName, bool Recursive) {
  const std::string root = GetGlobalRoot();
  const std::string dir = DelLastSlash(IsLocalPath(DirName) ? ResolveLocalPath(DirName, root) : DirName);

  // One walk: the list grows as the entries come rather than being sized by a
  // walk that counts them first.
  RFlistFile& self = SlotAtEnd();
  self = RFlistFile{};
  self.FilePath = PathsAreAbsolute ? dir : GetLocalPath(root, dir);
  self.FileType = FLIST_FILETYPE_DIRECTORY;
  if (ReallyUseGroups) GiveDefaultGroup(self);
  ++FilesNum;
  TWalkedFolders walked;
  return WalkDirectory(root, dir, Recursive, walked);
}

bool TFlistFormat::WalkDirectory(const std::string& Root, const std::string& Dir, bool Recursive,
                                 TWalkedFolders& Walked) {
  // A link back to a folder above would be listed round and round.
  const TWalkedFolders::TStep step(Walked, Dir, ErrorMessage);
  if (!step.Entered()) return false;
  const std::string listPrefix = AddLastSlash(PathsAreAbsolute ? Dir : GetLocalPath(Root, Dir));
  const std::string diskPrefix = AddLastSlash(Dir);
  TSearchRec rec;
  if (FindFirstKinds(diskPrefix + "*", faDirectory, rec) != 0) {
    // A missing folder lists as empty; one that exists and cannot be listed
    // stops the scan rather than leave its files out.
    if (rec.Failure.empty()) return true;
    ErrorMessage = rec.Failure;
    return false;
  }
  TSearchCloser closer(rec);
  do {
    if (rec.Name == "." || rec.Name == "..") continue;
    const std::string diskPath = diskPrefix + rec.Name;
    // The entry lines of a file list and of a script end a value at ";": such
    // a name would be read back as another one.
    if (rec.Name.find(';') != std::string::npos) {
      ErrorMessage = _("Can't list a name holding \";\": ") + diskPath;
      return false;
    }
    RFlistFile& element = SlotAtEnd();
    element = RFlistFile{};
    element.FilePath = listPrefix + rec.Name;
    if (rec.Attr & faDirectory) {
      element.FileType = FLIST_FILETYPE_DIRECTORY;
      if (ReallyUseGroups) GiveDefaultGroup(element);
      ++FilesNum;
      if (Recursive && !WalkDirectory(Root, diskPath, true, Walked)) return false;
      continue;
    }
    element.FileType = FLIST_FILETYPE_FILE;
    switch (MeasureFile(diskPath, AddSize, AddCRC32, DoConsoleOutput, element)) {
      case TMeasureFailure::Size:
        ErrorMessage = _("Can't calc file size for ") + diskPath;
        return false;
      case TMeasureFailure::Crc:
        ErrorMessage = _("Can't calc CRC32 for ") + diskPath;
        return false;
      case TMeasureFailure::None:
        break;
    }
    if (ReallyUseGroups) GiveDefaultGroup(element);
    ++FilesNum;
  } while (FindNext(rec) == 0);
  if (rec.Failure.empty()) return true;
  ErrorMessage = rec.Failure;
  return false;
}

// ---- Comparison ---------------------------------------------------------------

bool TFlistFormat::CompareWithFlist(const TFlistFormat& OtherFlist, const std::string& ListDirName,
                                    AComparedList& ComparedList) const {
  ComparedList.clear();
  ComparedList.reserve(FileList.size() + 50);

  const int32_t thisCount = ValidCount();
  const int32_t otherCount = OtherFlist.ValidCount();
  const TPathIndex thisIndex(FileList, thisCount);
  const TPathIndex otherIndex(OtherFlist.FileList, otherCount);
  // Element I of this list is reported as I, element I of the other as thisCount + I.
  // Folders and files are kept apart: a folder that became a file (or the
  // reverse) is removed in its earlier kind and added in its current one.
  const TReportedPath reportedPath{&FileList, &OtherFlist.FileList, thisCount};
  TFoldedPathMap<TReportedPath> reportedDirs(reportedPath, 16);
  TFoldedPathMap<TReportedPath> reportedFiles(reportedPath, 16);
  auto report = [&](const RFlistFile& element, int32_t reportedAs, uint8_t type, uint8_t result) {
    ComparedList.push_back({element.FilePath, type, result});
    (type == FLIST_FILETYPE_DIRECTORY ? reportedDirs : reportedFiles).Add(reportedAs);
  };
  const bool compareSizes = AddSize && OtherFlist.AddSize;
  const bool compareCrcs = AddCRC32 && OtherFlist.AddCRC32;
  const TFolderFilter takesPart(ListDirName);

  // Removed and changed elements, in this list's order.
  for (int32_t i = 0; i < thisCount; ++i) {
    if (i + PREFETCH_AHEAD < thisCount) otherIndex.PrefetchLookupOf(thisIndex, i + PREFETCH_AHEAD);
    const RFlistFile& e = thisIndex.Element(i);
    if (!takesPart.Contains(e.FilePath)) continue;
    if (e.FileType == FLIST_FILETYPE_DIRECTORY) {
      if (!otherIndex.HasDirOf(thisIndex, i))
        report(e, i, FLIST_FILETYPE_DIRECTORY, FLIST_CHECKFILE_FILENOTEXISTS);
      continue;
    }
    const int32_t n = otherIndex.FileNumberOf(thisIndex, i);
    if (n < 0) {
      report(e, i, FLIST_FILETYPE_FILE, FLIST_CHECKFILE_FILENOTEXISTS);
      continue;
    }
    // A changed file is named as the current list names it: the update
    // installs it under that name, from the source of that name. Earlier
    // files that differ only in case are that one file, reported once.
    const RFlistFile& match = otherIndex.Element(n);
    if (reportedFiles.Contains(match.FilePath)) continue;
    if (compareSizes && e.FileSize != match.FileSize)
      report(match, thisCount + n, FLIST_FILETYPE_FILE, FLIST_CHECKFILE_MISMATCHEDSIZE);
    else if (compareCrcs && e.CRC32 != match.CRC32)
      report(match, thisCount + n, FLIST_FILETYPE_FILE, FLIST_CHECKFILE_MISMATCHEDCRC32);
  }

  // Added elements, in the other list's order; a path already reported in the
  // same kind is not again.
  for (int32_t i = 0; i < otherCount; ++i) {
    if (i + PREFETCH_AHEAD < otherCount) thisIndex.PrefetchLookupOf(otherIndex, i + PREFETCH_AHEAD);
    const RFlistFile& f = otherIndex.Element(i);
    if (!takesPart.Contains(f.FilePath)) continue;
    if ((f.FileType == FLIST_FILETYPE_DIRECTORY ? reportedDirs : reportedFiles).Contains(f.FilePath)) continue;
    if (f.FileType == FLIST_FILETYPE_DIRECTORY) {
      if (!thisIndex.HasDirOf(otherIndex, i))
        report(f, thisCount + i, FLIST_FILETYPE_DIRECTORY, FLIST_CHECKFILE_ELEMENTNOTEXISTS);
    } else if (thisIndex.FileNumberOf(otherIndex, i) < 0) {
      report(f, thisCount + i, FLIST_FILETYPE_FILE, FLIST_CHECKFILE_ELEMENTNOTEXISTS);
    }
  }
  return true;
}

bool TFlistFormat::ConvertToSimpleComparedList(AComparedList& ComparedList) const {
  for (RComparedElement& element : ComparedList)
    if (element.CheckResult == FLIST_CHECKFILE_MISMATCHEDCRC32 ||
        element.CheckResult == FLIST_CHECKFILE_MISMATCHEDSIZE)
      element.CheckResult = FLIST_CHECKFILE_NONIDENTICAL;
  return true;
}

}  // namespace kiln
