#pragma once
// The suite's small text and number routines and the CRC-32 of a file.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "RtlStrings.h"

namespace kiln {

// Size in bytes of the read buffer of FileToCRC32 and of each read it requests.
constexpr int32_t READBUFFSIZE = 500000;
// Modes of AddToPath: the current user's PATH and the machine PATH.
constexpr int32_t ENVPATHADD_USER = 0;
constexpr int32_t ENVPATHADD_GLOBAL = 1;
// Build switch; no routine reads it.
constexpr int32_t DODEBUGOUTPUT = 1;

// ---- Splitting -------------------------------------------------------------

// The part of S before the first occurrence of the whole text Separators; S
// keeps the part after it. Without an occurrence the result is all of S and S
// becomes empty. An empty Separators never occurs: all of S, S empty.
std::string Parse(std::string& s, std::string_view separators);
// The same split on a view, without copying: S is moved past the piece. Loops
// that take a long text apart piece by piece use this to stay linear.
std::string_view ParseView(std::string_view& s, std::string_view separators);
// The part of S after the last occurrence of Separators; S keeps the part before
// it. Without an occurrence (or with an empty Separators) the result is all of S
// and S becomes empty.
std::string ParseTail(std::string& s, std::string_view separators);
// The last occurrence of Str2 in the zero-terminated Str1: a pointer into Str1,
// or nullptr when either text is absent, Str2 is empty or does not occur.
const char* StrRPos(const char* str1, const char* str2);
// The leading run of '0'..'9' of S, removed from S.
std::string ParseNumericHead(std::string& s);

// ---- Tests -----------------------------------------------------------------

bool CheckCharNum(char ch);              // '0'..'9'
bool IsNumericStr(std::string_view str); // not empty, digits only
// An optional single '-' and one or more digits, nothing else; any length.
bool CheckStrInt(std::string_view st);

// ---- Booleans: the suite writes "1" and "0"; only the integer 1 is true ------

bool IntToBool(int32_t inputInt);
// True only for a CheckStrInt text whose value is 1 ("1", "01"). A digit text
// beyond the 32-bit signed range is not numeric: false.
bool StrToBool(std::string_view inputStr);
int32_t BoolToInt(bool inputBool);
std::string BoolToStr(bool inputBool);

// ---- Trimming of a chosen set of characters ----------------------------------

std::string TrimExLeft(std::string_view inputStr, std::string_view trimChars);
std::string TrimExRight(std::string_view inputStr, std::string_view trimChars);
std::string TrimEx(std::string_view inputStr, std::string_view trimChars);
// View forms of the same, for linear loops.
std::string_view TrimExLeftView(std::string_view inputStr, std::string_view trimChars);
std::string_view TrimExRightView(std::string_view inputStr, std::string_view trimChars);

// ---- An owning, index-addressed list of string lists ------------------------

class TListOfStringLists {
 public:
  TListOfStringLists();
  virtual ~TListOfStringLists();
  TListOfStringLists(const TListOfStringLists&) = delete;
  TListOfStringLists& operator=(const TListOfStringLists&) = delete;

  // Frees the lists from NewCount on, or adds new empty ones up to NewCount.
  // A negative count is taken as 0.
  void SetCount(int32_t newCount);
  // Appends a new empty list; its index.
  int32_t AddList();
  // The list at Index, still owned here; nullptr for an index outside the list.
  TStringList* GetList(int32_t index);
  // Inserts a new empty list at Index (kept within 0..Count); its index.
  int32_t InsertList(int32_t index);
  // Frees and removes the list at Index; an index outside the list changes nothing.
  void RemoveList(int32_t index);
  int32_t Count() const;

 private:
  std::vector<std::unique_ptr<TStringList>> StringLists;
};

// ---- CRC-32 ------------------------------------------------------------------

// zlib's crc32 of the file's bytes, read in chunks of READBUFFSIZE; 0 for a
// missing file. With ConsoleOutput writes "CRC32: " FileName " -> " and eight
// upper-case hex digits. A file that cannot be opened raises EFOpenError, a
// read that fails EReadError.
uint32_t FileToCRC32(const std::string& fileName, bool consoleOutput);

class TFileReader;
// The same for a file the caller has opened already (to take its size from
// the same opening): the CRC-32 of what is left to read, with the progress
// line under FileName.
uint32_t ReaderToCRC32(TFileReader& reader, const std::string& fileName, bool consoleOutput);

}  // namespace kiln

// ---- Version texts and the PATH values (Installer) ---------------------------

namespace kiln {

// Not empty, only '0'..'9' and '.', never two points side by side.
bool IsVersionString(std::string_view s);
// True when both are version texts and OldVer is the lower version; the text
// with fewer components counts as padded with zeros ("1.2" equals "1.2.0.0").
// A text with an empty component or one beyond the 32-bit signed range is no
// version to compare: false.
bool IsOlderVersion(std::string_view oldVer, std::string_view newVer);

// Empties List and fills it with the items of a PATH value: only ";"
// separates, leading blanks of an item are skipped, empty items are dropped, a
// stretch in double quotes is not split and keeps its quotes. Any other byte,
// an apostrophe, CR or LF among them, is part of its item.
void SplitPathList(std::string_view value, TStringList& list);
// The items separated by ";"; no items give the empty text.
std::string JoinPathList(const TStringList& list);

// Whether two folder texts name one folder as Windows compares folder names:
// one final backslash of each is dropped, and the case of every letter of the
// ANSI code page is ignored (FoldFileNameCase: a double-byte character is one
// character, its trail byte never a letter or a backslash of its own). Nothing
// else is normalised.
bool SameFolderName(std::string_view a, std::string_view b);
// Whether a PATH item names Folder: an item in double quotes names the folder
// inside them, compared by SameFolderName.
bool PathItemNames(std::string_view item, std::string_view folder);

// The PATH routines work on the value "PATH" of the user place (current user,
// key "\Environment") and of the machine place (local machine, key
// "\SYSTEM\CurrentControlSet\Control\Session Manager\Environment"). A key
// that cannot be opened reads as an empty value. An item names Folder as
// PathItemNames says. A
// rewritten value keeps its registry type (an expandable string stays one),
// and every change is followed by the setting-change broadcast. A value that
// cannot be written, or a PATH value that is not a string, stops the routine
// with the reason in ErrorMessage; on success ErrorMessage is empty.

// Reads the user PATH (InUser) and the machine PATH (InMachine) without
// changing them: false with the reason in ErrorMessage when one of them cannot
// be read, so that a caller about to change several values can stop before it
// has changed any.
bool PathReadable(bool inUser, bool inMachine, std::string& errorMessage);
// Whether Folder is an item of the user PATH (InUser) or, when not found there,
// of the machine PATH (InMachine).
bool IsInPath(const std::string& folder, bool inUser, bool inMachine, std::string& errorMessage);
// Removes every item naming Folder from the user PATH (InUser) and from the
// machine PATH (InMachine); true when at least one item was removed.
bool RemoveFromPath(const std::string& folder, bool inUser, bool inMachine,
                    std::string& errorMessage);
// Appends Folder, as passed, to the PATH of the place Mode selects unless that
// value already holds it. ENVPATHADD_GLOBAL first removes it from the user PATH.
// ENVPATHADD_USER first removes it from the machine PATH when RemoveFromOther,
// else (unless IgnoreOther) adds nothing when the machine PATH holds it. Any
// other Mode does nothing. False when a registry failure stopped it.
bool AddToPath(const std::string& folder, int32_t mode, bool removeFromOther, bool ignoreOther,
               std::string& errorMessage);

}  // namespace kiln
