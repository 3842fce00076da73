#pragma once
// An entry section of an Inno Setup script ([Components], [Dirs], [Files],
// [InstallDelete], [Icons], [Registry]) as the script document rewrites it.
//
// The lines are read the way the compiler reads them after the preprocessor:
// a line ending in a blank and "\" goes on in the next line, a quoted value
// may hold ";" (and "" for a quote), and a ";" may close an entry. Comment
// and preprocessor lines are no entries; they are kept with their places
// among the entries. Written back, the section holds every kept line in its
// place, every entry that nobody changed exactly as it stood, each changed
// entry in the value-list text form where it stood, and the entries added to
// the list after all of them. Blank lines are not kept.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "LCLAnIniFile.h"

namespace kiln {

class TIssEntrySection {
 public:
  // The section's own entries first, in the order of its lines; entries that
  // callers append follow them. Entries of the section may be changed in
  // place; one is taken out only through Remove.
  AIniValueList Entries;

  // A preprocessor conditional that does not both open and close inside the
  // section: its line would lose its partners when the section is written at
  // another place of the script.
  struct RConditionalFault {
    bool Found = false;
    // Where the directive's line starts in the section's body (0-based).
    size_t Offset = 0;
    std::string Line;
    // True: opened here and not closed; false: an #elif, #else or #endif of
    // a conditional opened before the section.
    bool OpenedHere = false;
  };

  TIssEntrySection() = default;
  // Reads the document's section (an empty one when it is missing).
  TIssEntrySection(TAnIniFile& document, std::string_view sectName);

  // Reads a section's body (its lines with their line ends).
  void Read(std::string body);
  // The body as written: no line end after the last line.
  std::string Text() const;
  // Writes the section anew at the end of the document (WriteRawSection).
  void Write(TAnIniFile& document) const;

  // Takes entry Index out of the list; an entry of the section loses its lines.
  void Remove(size_t index);
  // Entry Index, added to the list, is written under the preprocessor
  // conditions that stand around entry FromIndex in the section.
  void KeepConditionsOf(size_t index, size_t fromIndex);
  // Whether the section has comment or preprocessor lines.
  bool HasOtherLines() const { return OtherLines_ > 0; }
  const RConditionalFault& ConditionalFault() const { return Fault_; }

  // The parameters of one entry line (continuations already joined) as the
  // compiler splits them; a value keeps its bytes, quotes included.
  static void ReadEntryLine(std::string_view line, AIniValueListElements& entry);

 private:
  // One kept line: a comment or preprocessor line, or an entry of the section.
  struct RLine {
    size_t Start = 0;  // in Body_; the line's text without its last line end
    size_t Length = 0;
    bool Continued = false;  // spans several lines of the body
    int64_t Entry = -1;      // the entry's number among the section's own, or -1
  };
  // The directive lines that put an entry under its conditions: per open
  // conditional, its opening line and the #elif and #else lines up to the
  // entry's branch.
  using TConditions = std::vector<std::vector<std::string>>;

  std::string_view LineText(const RLine& line) const {
    return std::string_view(Body_).substr(line.Start, line.Length);
  }
  // Whether entry Index of the list still holds what its lines give.
  bool Unchanged(const RLine& line, const AIniValueListElements& entry) const;
  // The conditions of entry Index of the list (0: none).
  uint32_t ConditionsOf(size_t index) const;

  std::string SectName_;
  std::string Body_;
  std::vector<RLine> Lines_;
  size_t OtherLines_ = 0;
  // For each entry of the list that is one of the section's own: its number
  // among them.
  std::vector<size_t> Own_;
  // Per own entry, its conditions (an index into Conditions_ + 1, or 0).
  std::vector<uint32_t> OwnConditions_;
  // Per entry of the list beyond the section's own ones, as set by
  // KeepConditionsOf (0: none); indexed from the first added entry.
  std::vector<uint32_t> AddedConditions_;
  std::vector<TConditions> Conditions_;
  RConditionalFault Fault_;
};

}  // namespace kiln
