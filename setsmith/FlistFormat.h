#pragma once
// The file list of a distribution folder (.flist): one element for the folder
// itself and one for every folder and file below it, with path, kind, size,
// CRC-32 and group; its ini file form, the folder scan that builds it, lookups
// by path and the comparison of an earlier list with a current one.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "LCLAnIniFile.h"
#include "RtlStrings.h"

namespace kiln {

class TWalkedFolders;

// The format version written, and the highest one read.
constexpr int32_t FLIST_FORMATVERSION = 2;

// What Clear gives (and the constructor for DoConsoleOutput).
constexpr bool FLIST_DEF_PATHSAREABSOLUTE = false;
constexpr bool FLIST_DEF_ADDSIZE = true;
constexpr bool FLIST_DEF_ADDCRC32 = true;
constexpr bool FLIST_DEF_USEGROUPS = false;
inline constexpr const char* FLIST_DEF_USEDGROUPS = "";
constexpr bool FLIST_DEF_DOCONSOLEOUTPUT = false;

// Element kinds; written "File", "Dir" and "Unknown".
constexpr uint8_t FLIST_FILETYPE_FILE = 0;
constexpr uint8_t FLIST_FILETYPE_DIRECTORY = 1;
constexpr uint8_t FLIST_FILETYPE_UNKNOWN = 2;

// Kinds of difference between this (earlier) list and the other (current) one.
constexpr uint8_t FLIST_CHECKFILE_IDENTICAL = 0;       // never reported
constexpr uint8_t FLIST_CHECKFILE_MISMATCHEDCRC32 = 1; // sizes equal or not compared
constexpr uint8_t FLIST_CHECKFILE_MISMATCHEDSIZE = 2;
constexpr uint8_t FLIST_CHECKFILE_ELEMENTNOTEXISTS = 3;  // only in the other list: added
constexpr uint8_t FLIST_CHECKFILE_FILENOTEXISTS = 4;     // only in this list: removed
constexpr uint8_t FLIST_CHECKFILE_NOTHINGEXISTS = 5;     // never produced
constexpr uint8_t FLIST_CHECKFILE_ERROR = 6;             // never produced
constexpr uint8_t FLIST_CHECKFILE_NONIDENTICAL = 7;      // changed in size or CRC-32

// One element of a list.
struct RFlistFile {
  std::string FilePath;  // ".\" and the path below the root, or the full path
  uint8_t FileType = FLIST_FILETYPE_FILE;
  int64_t FileSize = 0;
  uint32_t CRC32 = 0;
  std::string Group;
};

// One difference between two lists.
struct RComparedElement {
  std::string FilePath;  // as spelt in the list it was taken from
  uint8_t FileType = FLIST_FILETYPE_FILE;  // directory, or file for every other kind
  uint8_t CheckResult = FLIST_CHECKFILE_IDENTICAL;
};

using AComparedList = std::vector<RComparedElement>;

class TFlistFormat {
 private:
  bool ReallyUseGroups = FLIST_DEF_USEGROUPS;

 public:
  bool PathsAreAbsolute = FLIST_DEF_PATHSAREABSOLUTE;
  bool AddSize = FLIST_DEF_ADDSIZE;
  bool AddCRC32 = FLIST_DEF_ADDCRC32;
  // The valid elements are FileList[0 .. FilesNum - 1]; FileList may be longer.
  int32_t FilesNum = 0;
  TStringList UsedGroups;
  std::vector<RFlistFile> FileList;
  // The reason of the last failed Load or scan; "none" at first.
  std::string ErrorMessage = "none";
  // The list was loaded from, or saved to, LoadedFileName.
  bool FileLoaded = false;
  std::string LoadedFileName;
  // The folder relative paths are relative to; see GetGlobalRoot.
  std::string GlobalRoot;
  // Progress lines on standard output.
  bool DoConsoleOutput = FLIST_DEF_DOCONSOLEOUTPUT;

  TFlistFormat();
  ~TFlistFormat() = default;
  TFlistFormat(const TFlistFormat&) = delete;
  TFlistFormat& operator=(const TFlistFormat&) = delete;

  // The defaults, no elements; ErrorMessage stays.
  void Clear();
  // Replaces the list by the file's; after a failure the list is cleared.
  bool Load(const std::string& FileName);
  // Writes the list as the file's whole content; true when it was written.
  bool Save(const std::string& FileName);
  // Appends DirName and what lies in it (below it, when Recursive); false at
  // the first file whose size or CRC-32 cannot be had.
  bool AddRealDirectory(const std::string& DirName, bool Recursive);

  bool UseGroups() const { return ReallyUseGroups; }
  // GlobalRoot; else the folder of the loaded file; else the current folder.
  std::string GetGlobalRoot() const;
  // A local path (".\...") resolved against GetGlobalRoot; any other unchanged.
  std::string GetRealElementName(const std::string& ElemName) const;
  std::string GetRealElementName(int32_t ElemNum) const;

  // Lookups among the valid elements, ignoring ASCII case; the first match wins.
  bool FileExistsHere(const std::string& FileName) const;
  int32_t GetFileNumberHere(const std::string& FileName) const;
  // A final backslash is ignored on both sides.
  bool DirExistsHere(const std::string& DirName) const;

  static uint8_t ParseFileType(const std::string& InputStr);
  static std::string ReturnFileTypeStr(uint8_t InputCode);

  // Adds the name unless the identical text is there.
  void AddGroup(const std::string& GroupName);
  // UsedGroups := the pieces of GroupsStr at ","; the empty text gives one empty name.
  void ParseUsedGroups(const std::string& GroupsStr);
  // The names joined by ","; empty names at the front vanish.
  std::string GenUsedGroups() const;

  // The differences between this (earlier) list and OtherFlist (current), for the
  // elements at or below ListDirName: removed and changed elements in this list's
  // order, then added ones in the other list's order. Always true.
  bool CompareWithFlist(const TFlistFormat& OtherFlist, const std::string& ListDirName,
                        AComparedList& ComparedList) const;
  // Turns the size and CRC-32 mismatches into FLIST_CHECKFILE_NONIDENTICAL.
  bool ConvertToSimpleComparedList(AComparedList& ComparedList) const;

 private:
  int32_t ValidCount() const;
  // The slot at FilesNum; the array grows when it has none there.
  RFlistFile& SlotAtEnd();
  void GiveDefaultGroup(RFlistFile& Element);
  // The elements of the [Files] section's entries; false at a damaged value.
  bool ReadFilesSection(const std::string& FileName, std::string_view Section);
  // Appends the elements of the entries read from the file; false at a damaged value.
  bool ReadEntries(const std::string& FileName, const AIniValueList& Entries);
  // Lists Dir into the array; Walked holds the folders above it, to find a link loop.
  bool WalkDirectory(const std::string& Root, const std::string& Dir, bool Recursive, TWalkedFolders& Walked);
};

}  // namespace kiln
