#pragma once
// The suite's ini document: the whole text in one cursor buffer, every read and
// write done in place, so comments, order and unknown lines survive. Also the
// entry-line value lists of Inno Setup script sections.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "LCLTextFileInString.h"

namespace kiln {

// One element of an entry line: a name, a colon and a value.
struct RIniValueListElement {
  std::string Name;
  std::string Value;
};
// One entry (one line): its elements in the order of the line.
using AIniValueListElements = std::vector<RIniValueListElement>;
// The entries in the order of the lines. Indices are 0-based.
using AIniValueList = std::vector<AIniValueListElements>;

// The header rule of installer scripts: a line whose text, blanks (bytes up
// to the space) trimmed, begins with "[" and ends with "]". Name is the text
// between the brackets, blanks trimmed. Every reader of a script shares it.
bool ScriptSectionHeader(std::string_view line, std::string_view& name);

// Where one occurrence of a section stands in the text (0-based byte offsets):
// its header line, and its body from after the header's line end up to the
// next line that begins with "[" or the end of the text.
struct RSectionSpan {
  size_t HeaderStart = 0;
  size_t BodyStart = 0;
  size_t BodyEnd = 0;
  bool HeaderHasLineEnd = true;  // false for a header that ends the text
};

class TAnIniFile {
 public:
  // The document: FileString is the whole text, Cursor the working position.
  TTextFileInString TextFil1;
  // Headers read by the script rule (ScriptSectionHeader) instead of the ini
  // files' own: a "[" in the first column.
  bool ScriptHeaders = false;

  TAnIniFile();
  virtual ~TAnIniFile();

  // The whole file becomes the text, cursor 1; false when there is no such file.
  bool Load(const std::string& fileName);
  // TextFil1.Save: true when the file was written.
  bool Save(const std::string& fileName);
  // An empty, saveable text, cursor 1.
  virtual void MakNewFile();

  // Whether the text has a header of SectName; the cursor stays.
  bool SectionExists(std::string_view sectName);
  // Whether the section has a key line named ElemName; the cursor stays.
  bool ElementExists(std::string_view sectName, std::string_view elemName);
  // The key's value, untrimmed; empty when the section or the key is missing.
  std::string ReadString(std::string_view sectName, std::string_view elemName);
  // The value as an integer when CheckStrInt accepts it and it fits 32 bits; else 0.
  int32_t ReadInteger(std::string_view sectName, std::string_view elemName);
  // StrToBool of the value.
  bool ReadBool(std::string_view sectName, std::string_view elemName);
  // Sets the key's value, adding the key and the section when they are missing.
  void WriteString(std::string_view sectName, std::string_view elemName, std::string_view str);
  void WriteInteger(std::string_view sectName, std::string_view elemName, int32_t value);
  void WriteBool(std::string_view sectName, std::string_view elemName, bool value);
  // Appends a header of SectName when the section is missing.
  void CreateSection(std::string_view sectName);
  // Removes the first section of that name, header and body; cursor 1.
  virtual void RemoveSection(std::string_view sectName);
  // The body's bytes, line ends included.
  std::string ReadRawSection(std::string_view sectName);
  // The body's lines that are not comment lines, joined by CR LF.
  std::string ReadSectionStrings(std::string_view sectName);
  // Replaces the section by a new one at the end of the text with the body SectContent.
  virtual void WriteRawSection(std::string_view sectName, std::string_view sectContent);
  // Every header of SectName in the text, in order, with its body: a script
  // compiler reads a section named twice as one. Changes nothing.
  std::vector<RSectionSpan> SectionSpans(std::string_view sectName) const;
  // Called after a section was put between the lines of the text, where it
  // may take the last lines of the section before it: a derived document
  // that holds a section's text apart reads it again.
  virtual void SectionAddedWithin() {}
  // Appends a header of SectName at the end of the text (one empty line
  // before it, as when a key adds the section); the cursor at the new end.
  void AppendSection(std::string_view sectName);

  // Building blocks. TypePos 1: the header; 2: the first body line; 3: the
  // insertion point after the body.
  bool GotoSection(std::string_view sectName, uint8_t typePos);
  // The cursor at the start of the key line when found; restored otherwise.
  bool GotoElement(std::string_view sectName, std::string_view elemName);
  // False for an empty line and one that begins with ";", "#" or "//".
  static bool NotComment(std::string_view str);
  // The part before the first "=" (all of it without one); empty for a comment line.
  static std::string GetElemName(std::string_view str);
  // The part after the first "=", empty without one.
  static std::string GetElemStr(std::string_view str);

  // ---- Entry-line value lists ----
  // The list the text gives: entries at CR LF, elements at ";", name and value at ":".
  static void StrToIniValueList(std::string_view inputStr, AIniValueList& iniValueList);
  // "Name: Value" elements joined by "; ", entries by CR LF, no final line end.
  static std::string IniValueListToStr(const AIniValueList& iniValueList);
  // Appends the text form of one entry, without a line end: for callers that
  // write long lists line by line instead of holding them whole.
  static void AppendIniValueListEntry(std::string& text, const AIniValueListElements& entry);
  // StrToIniValueList of ReadRawSection (SectName).
  void ReadIniValueList(std::string_view sectName, AIniValueList& iniValueList);
  // WriteRawSection (through the virtual table) with IniValueListToStr.
  void WriteIniValueList(std::string_view sectName, const AIniValueList& iniValueList);
  // Whether two entries agree on the elements the filter chooses: a list of
  // names to leave out, or after a first name "all" the names to compare.
  static bool CompareIniValueElements(const AIniValueList& iniValueList1,
                                      const AIniValueList& iniValueList2, int32_t list1Index,
                                      int32_t list2Index, bool caseSensitive,
                                      std::string_view exceptValueNames);
  // Index of the first element of entry ValIndex named ValueName (ASCII case
  // ignored), or -1.
  static int32_t GetIniValueListValueIndex(const AIniValueList& iniValueList, int32_t valIndex,
                                           std::string_view valueName);
  static std::string GetIniValueListValue(const AIniValueList& iniValueList, int32_t valIndex,
                                          std::string_view valueName);
  static bool ChangeIniValueListValue(AIniValueList& iniValueList, int32_t valIndex,
                                      std::string_view valueName, std::string_view valueValue);
  static bool IniValueListValueExists(const AIniValueList& iniValueList, int32_t valIndex,
                                      std::string_view valueName);
  // The first entry whose first element named ValueName has the value
  // ValueValue (both ignoring ASCII case), or -1.
  static int32_t GetIniValueListIndexByValue(const AIniValueList& iniValueList,
                                             std::string_view valueName,
                                             std::string_view valueValue);
  // Entry DestIndex of Dest becomes a copy of entry FromIndex of From; true.
  static bool CopyIniValueListElement(const AIniValueList& from, AIniValueList& dest,
                                      int32_t fromIndex, int32_t destIndex);
  // Appends copies of all entries of From to Dest (also when both are one list); true.
  static bool AddIniValueList(const AIniValueList& from, AIniValueList& dest);
  // Removes entry ValIndex; true when it was removed, false for an index outside the list.
  static bool RemoveIniValueListElement(AIniValueList& iniValueList, int32_t valIndex);

 private:
  // Whether the line is a header, and one of SectName.
  bool IsHeaderLine(std::string_view line) const;
  bool IsHeaderOf(std::string_view line, std::string_view sectName) const;
};

}  // namespace kiln
