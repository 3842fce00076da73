/*
 * Splits and tests texts, keeps a list of owned string lists, computes file CRC-32 values with
 * zlib, compares version texts and reads or changes the PATH value in the user's and the machine's
 * registry environment. The PATH helpers form a chain: TPathValue opens one registry place and
 * reads its value as items through SplitPathList, and writes it back through JoinPathList.
 * FolderListedIn, RemoveFromPlace and AppendToPlace use it for one place, and IsInPath,
 * RemoveFromPath and AddToPath combine the two places. Every public PATH function clears
 * ErrorMessage first and reports a registry failure in it.
 */
#include "ExtraFunctionsLcl.h"

#include <zlib.h>

#include <cstring>

#include "Console.h"
#include "FileSystem.h"
#include "PlatformErrors.h"

namespace kiln {

// Cuts at the first occurrence of the whole Separators text, not at any one of its characters. For
// S = "a\\b\\c" and "\\" it returns "a" and leaves S = "b\\c"; with no occurrence it returns all
// of S and empties it.
std::string_view ParseView(std::string_view& s, std::string_view separators) {
  // An empty separator is taken as never occurring.
  const size_t p = separators.empty() ? std::string_view::npos : s.find(separators);
  if (p == std::string_view::npos) {
    std::string_view piece = s;
    s = {};
    return piece;
  }
  std::string_view piece = s.substr(0, p);
  s.remove_prefix(p + separators.size());
  return piece;
}

std::string Parse(std::string& s, std::string_view separators) {
  const size_t p = separators.empty() ? std::string::npos : s.find(separators);
  if (p == std::string::npos) {
    std::string piece = std::move(s);
    s.clear();
    return piece;
  }
  std::string piece = s.substr(0, p);
  s.erase(0, p + separators.size());
  return piece;
}

// Cuts at the last occurrence: for "C:\\x\\y" it returns "y" and leaves "C:\\x". A text without
// the separator is returned whole and S is emptied, which ResolveLocalPath relies on when ".."
// meets a result without a backslash.
std::string ParseTail(std::string& s, std::string_view separators) {
  const size_t p = separators.empty() ? std::string::npos : s.rfind(separators);
  if (p == std::string::npos) {
    std::string piece = std::move(s);
    s.clear();
    return piece;
  }
  std::string piece = s.substr(p + separators.size());
  s.erase(p);
  return piece;
}

// Each search restarts one character after the previous hit, so overlapping hits count: "aaa"
// searched for "aa" gives the hit at offset 1. A null pointer or an empty Str2 gives nullptr.
const char* StrRPos(const char* str1, const char* str2) {
  if (str1 == nullptr || str2 == nullptr || *str2 == '\0') return nullptr;
  const char* last = nullptr;
  for (const char* hit = std::strstr(str1, str2); hit != nullptr; hit = std::strstr(hit + 1, str2))
    last = hit;
  return last;
}

// Takes the leading ASCII digits off S: "12ab" gives "12" and leaves "ab"; a text that does not
// start with a digit gives "" and stays unchanged.
std::string ParseNumericHead(std::string& s) {
  size_t n = 0;
  while (n < s.size() && CheckCharNum(s[n])) ++n;
  std::string head = s.substr(0, n);
  s.erase(0, n);
  return head;
}

bool CheckCharNum(char ch) { return ch >= '0' && ch <= '9'; }

// Signs, spaces and the empty text are not numeric.
bool IsNumericStr(std::string_view str) {
  if (str.empty()) return false;
  for (char ch : str)
    if (!CheckCharNum(ch)) return false;
  return true;
}

// Allows one leading minus; "-" alone fails because nothing is left to check.
bool CheckStrInt(std::string_view st) {
  if (!st.empty() && st.front() == '-') st.remove_prefix(1);
  return IsNumericStr(st);
}

// Only 1 is true; 2 and -1 are false.
bool IntToBool(int32_t inputInt) { return inputInt == 1; }

// Text that is not an optionally signed digit string is false before any conversion, so "abc" and
// " 1" give false.
bool StrToBool(std::string_view inputStr) {
  if (!CheckStrInt(inputStr)) return false;
  int32_t value = 0;
  // A digit text beyond the 32-bit range is not numeric: false.
  return TryStrToInt(inputStr, value) && value == 1;
}

int32_t BoolToInt(bool inputBool) { return inputBool ? 1 : 0; }

std::string BoolToStr(bool inputBool) { return IntToStr(BoolToInt(inputBool)); }

// TrimChars is a set of characters; a text made only of them gives the empty view.
std::string_view TrimExLeftView(std::string_view inputStr, std::string_view trimChars) {
  const size_t first = inputStr.find_first_not_of(trimChars);
  return first == std::string_view::npos ? std::string_view() : inputStr.substr(first);
}

std::string_view TrimExRightView(std::string_view inputStr, std::string_view trimChars) {
  const size_t last = inputStr.find_last_not_of(trimChars);
  return last == std::string_view::npos ? std::string_view() : inputStr.substr(0, last + 1);
}

std::string TrimExLeft(std::string_view inputStr, std::string_view trimChars) {
  return std::string(TrimExLeftView(inputStr, trimChars));
}

std::string TrimExRight(std::string_view inputStr, std::string_view trimChars) {
  return std::string(TrimExRightView(inputStr, trimChars));
}

// Trims the right side first, then the left, on the same view without copying in between.
std::string TrimEx(std::string_view inputStr, std::string_view trimChars) {
  return std::string(TrimExLeftView(TrimExRightView(inputStr, trimChars), trimChars));
}

// ---- TListOfStringLists ----

TListOfStringLists::TListOfStringLists() = default;

// Frees every owned list through SetCount.
TListOfStringLists::~TListOfStringLists() { SetCount(0); }

// A negative count is taken as 0. Shrinking frees the lists at index Wanted and above; growing
// appends new empty lists.
void TListOfStringLists::SetCount(int32_t newCount) {
  const size_t wanted = newCount < 0 ? 0 : static_cast<size_t>(newCount);
  // Free from the lowest index up, as the lists were made.
  for (size_t i = wanted; i < StringLists.size(); ++i) StringLists[i].reset();
  if (StringLists.size() > wanted) StringLists.resize(wanted);
  while (StringLists.size() < wanted) StringLists.push_back(std::make_unique<TStringList>());
}

int32_t TListOfStringLists::AddList() {
  StringLists.push_back(std::make_unique<TStringList>());
  // The index of the appended list, that is, the old Count.
  return Count() - 1;
}

// The pointer stays owned here and is valid until its list is removed or the count is cut below
// it.
TStringList* TListOfStringLists::GetList(int32_t index) {
  if (index < 0 || index >= Count()) return nullptr;
  return StringLists[static_cast<size_t>(index)].get();
}

// The index is clamped to 0..Count, so -5 inserts at the front and 99 appends; the return value is
// the index actually used.
int32_t TListOfStringLists::InsertList(int32_t index) {
  if (index < 0) index = 0;
  if (index > Count()) index = Count();
  StringLists.insert(StringLists.begin() + index, std::make_unique<TStringList>());
  return index;
}

// An index out of range is ignored; erasing the unique_ptr frees the list.
void TListOfStringLists::RemoveList(int32_t index) {
  if (index < 0 || index >= Count()) return;
  StringLists.erase(StringLists.begin() + index);
}

int32_t TListOfStringLists::Count() const { return static_cast<int32_t>(StringLists.size()); }

// ---- CRC-32 ----

namespace {

// One read buffer per thread for every call: allocating and clearing half a
// megabyte for each file costs more than reading a small file.
unsigned char* CrcReadBuffer() {
  // Allocated on each thread's first call and freed when that thread ends.
  thread_local const std::unique_ptr<unsigned char[]> buffer(new unsigned char[READBUFFSIZE]);
  return buffer.get();
}

}  // namespace

// A missing file gives 0, the same value as an empty file. The reader is opened with denyShare.
uint32_t FileToCRC32(const std::string& fileName, bool consoleOutput) {
  if (!FileExists(fileName)) return 0;
  TFileReader reader(fileName, /*denyShare=*/true);
  return ReaderToCRC32(reader, fileName, consoleOutput);
}

uint32_t ReaderToCRC32(TFileReader& reader, const std::string& fileName, bool consoleOutput) {
  // crc32 with Z_NULL returns zlib's starting value; feeding the chunks in order yields the CRC of
  // the whole stream.
  uLong crc = crc32(0L, Z_NULL, 0);
  unsigned char* buffer = CrcReadBuffer();
  // The name is printed before reading and the eight hex digits after it, so a read error leaves
  // the line unfinished.
  if (consoleOutput) ConsoleWrite("CRC32: " + fileName + " -> ");
  for (;;) {
    // A read that fails raises: the CRC-32 of the part read so far would be
    // recorded as the file's and hide a changed file from the updates.
    const size_t got = reader.Read(buffer, READBUFFSIZE);
    if (got == 0) break;
    crc = crc32(crc, buffer, static_cast<uInt>(got));
  }
  if (consoleOutput) ConsoleWriteLn(IntToHex(static_cast<uint32_t>(crc), 8));
  return static_cast<uint32_t>(crc);
}

}  // namespace kiln

// ---- Version texts and the PATH values (Installer) ---------------------------

#include <algorithm>

#include "Environment.h"
#include "ExtraFileUtilsLCL.h"
#include "FileSystem.h"
#include "Registry.h"
#include "TranslManager.h"

namespace kiln {

// Accepts digits and dots with no two dots in a row. A leading or trailing dot (".1", "1.") passes
// here and is rejected later by VersionNumbers as an empty component.
bool IsVersionString(std::string_view s) {
  if (s.empty()) return false;
  char previous = 0;
  for (char c : s) {
    if (c == '.' ? previous == '.' : !CheckCharNum(c)) return false;
    previous = c;
  }
  return true;
}

namespace {

// The components of a version text as numbers, padded with zeros to Count;
// false when a component is empty or beyond the 32-bit signed range.
bool VersionNumbers(std::string_view text, size_t count, std::vector<int32_t>& numbers) {
  // Count is never below Components, because IsOlderVersion takes the larger dot count of the two
  // texts.
  const size_t components = static_cast<size_t>(std::count(text.begin(), text.end(), '.')) + 1;
  numbers.assign(count, 0);
  for (size_t i = 0; i < components; ++i)
    if (!TryStrToInt(ParseView(text, "."), numbers[i])) return false;
  return true;
}

}  // namespace

// The shorter version is padded with zeros, so "1.2" against "1.2.0" is equal (false) and "1.2"
// against "1.10" compares [1,2] < [1,10] (true). Text that is not a version, or a component out of
// range, gives false.
bool IsOlderVersion(std::string_view oldVer, std::string_view newVer) {
  if (!IsVersionString(oldVer) || !IsVersionString(newVer)) return false;
  const size_t count = static_cast<size_t>(
      std::max(std::count(oldVer.begin(), oldVer.end(), '.'),
               std::count(newVer.begin(), newVer.end(), '.'))) + 1;
  std::vector<int32_t> oldNumbers, newNumbers;
  if (!VersionNumbers(oldVer, count, oldNumbers) || !VersionNumbers(newVer, count, newNumbers))
    return false;
  return std::lexicographical_compare(oldNumbers.begin(), oldNumbers.end(), newNumbers.begin(),
                                      newNumbers.end());
}

// Skips leading spaces of each item but keeps trailing ones, and drops empty items.
// `C:\a;"D:\b;c";;E` gives `C:\a`, `"D:\b;c"` and `E`.
void SplitPathList(std::string_view value, TStringList& list) {
  // Windows separates PATH items at ";" alone and lets only double quotes
  // hold one: an apostrophe (a user folder C:\Users\O'Brien) is a character
  // of its item, and CR or LF stay in theirs, so a value written back keeps
  // every item it does not change.
  list.Clear();
  size_t at = 0;
  while (at < value.size()) {
    while (at < value.size() && value[at] == ' ') ++at;
    const size_t start = at;
    bool quoted = false;
    for (; at < value.size() && (quoted || value[at] != ';'); ++at)
      if (value[at] == '"') quoted = !quoted;
    if (at > start) list.Add(std::string(value.substr(start, at - start)));
    ++at;  // past the separator
  }
}

// Joins with a bare ";"; an empty list gives "".
std::string JoinPathList(const TStringList& list) {
  std::string joined;
  for (int i = 0; i < list.Count(); ++i) {
    if (i > 0) joined += ';';
    joined += list[i];
  }
  return joined;
}

// One final backslash on either side is ignored, so "C:\Tools\" names the same folder as
// "c:\tools".
bool SameFolderName(std::string_view a, std::string_view b) {
  if (HasLastSlash(a)) a.remove_suffix(1);
  if (HasLastSlash(b)) b.remove_suffix(1);
  return SameFileNameIgnoringCase(a, b);
}

// A pair of enclosing double quotes is removed before the item is compared.
bool PathItemNames(std::string_view item, std::string_view folder) {
  if (item.size() >= 2 && item.front() == '"' && item.back() == '"') item = item.substr(1, item.size() - 2);
  return SameFolderName(item, folder);
}

namespace {

struct TPathPlace {
  TRegRoot Root;
  const char* Key;
};
constexpr TPathPlace USER_PATH_PLACE{TRegRoot::CurrentUser, "\\Environment"};
constexpr TPathPlace MACHINE_PATH_PLACE{
    TRegRoot::LocalMachine, "\\SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment"};
constexpr char PATH_VALUE_NAME[] = "PATH";
constexpr char ENVIRONMENT_AREA[] = "Environment";

// The lambda holds Folder by reference; it is only used within the call that makes it.
auto NamingFolder(const std::string& folder) {
  return [&folder](const std::string& item) { return PathItemNames(item, folder); };
}

// The PATH value of one place, opened for one change: read as items, written
// back whole with the registry type it was read with.
class TPathValue {
 public:
  // CanCreate is true only for appending; reading and removing never create the key.
  TPathValue(const TPathPlace& place, bool canCreate) : Registry(place.Root) {
    Opened = Registry.OpenKey(place.Key, canCreate);
  }
  ~TPathValue() { Registry.CloseKey(); }
  TPathValue(const TPathValue&) = delete;
  TPathValue& operator=(const TPathValue&) = delete;

  // A key that did not open reads as an empty value.
  bool Read(TStringList& items, std::string& errorMessage) {
    items.Clear();
    if (!Opened) return true;
    // Recording the type lets Write store an expandable value as an expandable one again, so items
    // holding %VAR% still expand.
    Expandable = Registry.GetDataType(PATH_VALUE_NAME) == TRegDataType::ExpandString;
    std::string value;
    if (!Registry.ReadString(PATH_VALUE_NAME, value)) {
      errorMessage = Registry.ErrorMessage();
      return false;
    }
    SplitPathList(value, items);
    return true;
  }

  // A key that did not open always fails here; an empty registry message is replaced by one naming
  // the value.
  bool Write(const TStringList& items, std::string& errorMessage) {
    const std::string value = JoinPathList(items);
    const bool written = Opened && (Expandable ? Registry.WriteExpandString(PATH_VALUE_NAME, value)
                                               : Registry.WriteString(PATH_VALUE_NAME, value));
    if (!written) {
      errorMessage = Registry.ErrorMessage();
      if (errorMessage.empty())
        errorMessage = _("Can't write registry value ") + PATH_VALUE_NAME;
    }
    return written;
  }

 private:
  TRegistry Registry;
  bool Opened = false;
  bool Expandable = false;
};

// A key that does not exist reads as no items, so Listed becomes false without an error.
bool FolderListedIn(const TPathPlace& place, const std::string& folder, bool& listed,
                    std::string& errorMessage) {
  TPathValue path(place, false);
  TStringList items;
  if (!path.Read(items, errorMessage)) return false;
  listed = std::any_of(items.Strings.begin(), items.Strings.end(), NamingFolder(folder));
  return true;
}

// Removed tells whether the value was rewritten without the folder.
bool RemoveFromPlace(const TPathPlace& place, const std::string& folder, bool& removed,
                     std::string& errorMessage) {
  TPathValue path(place, false);
  TStringList items;
  if (!path.Read(items, errorMessage)) return false;
  // When no item names the folder, the value is not rewritten and Removed keeps its earlier state.
  if (std::erase_if(items.Strings, NamingFolder(folder)) == 0) return true;
  if (!path.Write(items, errorMessage)) return false;
  removed = true;
  return true;
}

// The key is closed at the end of the inner block, before the broadcast tells other programs that
// the environment changed.
bool AppendToPlace(const TPathPlace& place, const std::string& folder, std::string& errorMessage) {
  {
    TPathValue path(place, true);
    TStringList items;
    if (!path.Read(items, errorMessage)) return false;
    items.Add(folder);
    if (!path.Write(items, errorMessage)) return false;
  }
  BroadcastSettingChange(ENVIRONMENT_AREA);
  return true;
}

}  // namespace

// Reads only the places asked for and stops at the first failing read; the items are thrown away.
bool PathReadable(bool inUser, bool inMachine, std::string& errorMessage) {
  errorMessage.clear();
  TStringList items;
  return (!inUser || TPathValue(USER_PATH_PLACE, false).Read(items, errorMessage)) &&
         (!inMachine || TPathValue(MACHINE_PATH_PLACE, false).Read(items, errorMessage));
}

// The machine place is read only when the user place did not list the folder. A read failure
// returns false with ErrorMessage set, which tells it apart from "not listed".
bool IsInPath(const std::string& folder, bool inUser, bool inMachine, std::string& errorMessage) {
  errorMessage.clear();
  bool found = false;
  if (inUser && !FolderListedIn(USER_PATH_PLACE, folder, found, errorMessage)) return false;
  if (inMachine && !found && !FolderListedIn(MACHINE_PATH_PLACE, folder, found, errorMessage))
    return false;
  return found;
}

bool RemoveFromPath(const std::string& folder, bool inUser, bool inMachine,
                    std::string& errorMessage) {
  errorMessage.clear();
  bool removed = false;
  // A failure in the user place skips the machine place. The result says whether any place was
  // rewritten; failures show only in ErrorMessage.
  bool ok = !inUser || RemoveFromPlace(USER_PATH_PLACE, folder, removed, errorMessage);
  // Both places are cleaned: the caller expects the folder gone from the environment.
  if (ok && inMachine) RemoveFromPlace(MACHINE_PATH_PLACE, folder, removed, errorMessage);
  if (removed) BroadcastSettingChange(ENVIRONMENT_AREA);
  return removed;
}

// Global mode takes the folder out of the user PATH and appends it to the machine PATH unless it
// is already listed there. User mode first removes it from the machine PATH (RemoveFromOther), or
// else checks the machine PATH unless IgnoreOther is set, then checks the user PATH. Any other
// mode does nothing and returns true.
bool AddToPath(const std::string& folder, int32_t mode, bool removeFromOther, bool ignoreOther,
               std::string& errorMessage) {
  errorMessage.clear();
  const TPathPlace* target = nullptr;
  bool found = false;
  if (mode == ENVPATHADD_GLOBAL) {
    target = &MACHINE_PATH_PLACE;
    // RemoveFromPath clears ErrorMessage itself, so only its own failure is left in it.
    RemoveFromPath(folder, true, false, errorMessage);
    if (errorMessage.empty()) found = IsInPath(folder, false, true, errorMessage);
  } else if (mode == ENVPATHADD_USER) {
    target = &USER_PATH_PLACE;
    if (removeFromOther)
      RemoveFromPath(folder, false, true, errorMessage);
    else if (!ignoreOther)
      found = IsInPath(folder, false, true, errorMessage);
    if (errorMessage.empty() && !found) found = IsInPath(folder, true, false, errorMessage);
  } else {
    return true;
  }
  // Any read or write failure above wins over a found folder.
  if (!errorMessage.empty()) return false;
  return found || AppendToPlace(*target, folder, errorMessage);
}

}  // namespace kiln
