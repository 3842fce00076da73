#pragma once
// An entry section of an Inno Setup script ([Components], [Dirs], [Files],
// [InstallDelete], [Icons], [Registry]) as the script document rewrites it.
//
// The compiler reads a section named several times as one: the entries are
// read from every occurrence, in order, and the entries added go into the
// last one. The lines are read the way the compiler reads them after the
// preprocessor: a line ending in a blank and "\" goes on in the next line, a
// quoted value may hold ";" (and "" for a quote), and a ";" may close an
// entry. Comment, blank and preprocessor lines are no entries, and neither
// are the lines of a #sub ... #endsub body.
//
// Written back, every occurrence stays where it stands in the script: every
// kept line and every entry that nobody changed exactly as it stood, each
// changed entry in the value-list text form where it stood. The added
// entries are read in the section on every path through the preprocessor's
// conditionals on which [Setup] is read (TIssScriptPaths): in the last
// occurrence, at its own level (after its last entry, or the #endif closing
// it, and before a closing #include, whose file may open another section)
// where every such path reads that place in the section; else at the last
// place of the script that every such path reads in the section; else in a
// section of that name added for the level of [Setup] (AppendIssSection: at
// the end inside its conditionals, or at the end of its branch where later
// lines can change them).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "IssScriptPaths.h"
#include "LCLAnIniFile.h"

namespace kiln {

class TIssEntrySection {
 public:
  // The section's own entries first, in the order of its lines; entries that
  // callers append follow them. Entries of the section may be changed in
  // place; one is taken out only through Remove.
  AIniValueList Entries;

  TIssEntrySection() = default;
  // Reads every occurrence of the document's section (none when it is missing).
  TIssEntrySection(const TAnIniFile& document, std::string_view sectName);

  // Reads a section's body as the only section of a script.
  void Read(std::string body);
  // The last occurrence's body as it is written.
  std::string Text() const;
  // Writes every occurrence back in its place; a section that the document
  // lacks is added after its last section.
  void Write(TAnIniFile& document) const;

  // Adds an entry as text, after the entries added to the list: for callers
  // that add many entries without holding them as a list.
  void Add(const AIniValueListElements& entry);
  void ReserveAdded(size_t bytes) { Added_.reserve(Added_.size() + bytes); }

  // Takes entry Index out of the list; an entry of the section loses its lines.
  void Remove(size_t index);
  // Entry Index, added to the list, is written under the preprocessor
  // conditions that stand around entry FromIndex in the script.
  void KeepConditionsOf(size_t index, size_t fromIndex);
  // Whether a copy of the section's own entry Index, written where the added
  // entries go, can stand under the conditions of the entry: the added
  // entries' conditions must be the outer ones of the entry's.
  bool CopyableWhereAdded(size_t index) const;
  // Where the section's own entry Index starts in the script (0-based), and
  // its first line.
  size_t EntryOffset(size_t index) const;
  std::string EntryFirstLine(size_t index) const;
  // Whether the section has comment or preprocessor lines.
  bool HasOtherLines() const { return OtherLines_ > 0; }

  // The parameters of one entry line (continuations already joined) as the
  // compiler splits them; a value keeps its bytes, quotes included.
  static void ReadEntryLine(std::string_view line, AIniValueListElements& entry);

 private:
  using TContext = TIssConditions;

  // One line of an occurrence's body (several when it goes on).
  struct RLine {
    size_t Start = 0;   // in Body_
    size_t Length = 0;  // the text, without its last line end
    size_t Full = 0;    // with its last line end
    bool Continued = false;
    bool GoesOnAtEnd = false;  // its last line ends in a blank and "\"
    int64_t Entry = -1;        // the entry's number among the section's own, or -1
  };
  struct RPart {
    size_t FirstLine = 0;  // in Lines_
    size_t EndLine = 0;
    size_t DocBodyStart = 0;  // where the body stood in the script
    size_t BodyStart = 0;     // in Body_
  };
  static constexpr size_t kAtBodyStart = static_cast<size_t>(-1);

  // Where the added entries go: after a line of an occurrence or at its
  // body's start, at a place of the script outside the occurrences, or in a
  // section added at the end; Break first, the line end or empty line that
  // the line before needs; Context, the conditionals open there.
  enum class TPlaceKind { InPart, Loose, AtEnd };
  struct RPlace {
    TPlaceKind Kind = TPlaceKind::AtEnd;
    size_t Part = 0;
    size_t After = kAtBodyStart;  // in Lines_
    size_t Offset = 0;            // in the script
    std::string Break;
    TContext Context;
  };

  // Reads the occurrences Spans of the section in Text, whose reading is
  // Paths: the preprocessor's state at each line is the reading's.
  void Read(std::string_view text, const std::vector<RSectionSpan>& spans, const TIssScriptPaths& paths);
  // The place for the added entries in Text, whose occurrences of the
  // section are Spans and whose reading is Paths.
  RPlace Locate(std::string_view text, const std::vector<RSectionSpan>& spans, const TIssScriptPaths& paths) const;
  // The reading of the document as it is, with the includes found where
  // the section's script stands.
  std::shared_ptr<const TIssScriptPaths> PathsOf(const TAnIniFile& document) const;
  std::string_view LineText(const RLine& line) const {
    return std::string_view(Body_).substr(line.Start, line.Length);
  }
  bool Unchanged(const RLine& line, const AIniValueListElements& entry) const;
  // Context (an index into Contexts_ + 1, or 0 for none) of list entry Index.
  uint32_t ConditionsOf(size_t index) const;
  // Whether Outer holds the first conditionals of Inner, in the same branches.
  static bool IsOuterOf(const TContext& outer, const TContext& inner);
  // Which entry of the list each own entry has become (-1: taken out), for
  // every occurrence at once.
  std::vector<int64_t> ListIndexOfOwn() const;
  // Part's lines up to Kept bytes of its body, with the added entries where
  // Place puts them.
  void AppendPart(std::string& text, size_t part, const RPlace& place, const std::vector<int64_t>& listIndex,
                  size_t kept = static_cast<size_t>(-1)) const;
  void AppendAdded(std::string& text, const RPlace& place) const;
  bool HasAdded() const { return Entries.size() > OwnLeft() || !Added_.empty(); }
  size_t OwnLeft() const { return std::min(Own_.size(), Entries.size()); }

  std::string SectName_;
  // Where the document's includes are found (IssScriptContextOf).
  RIssScriptContext Script_;
  std::string Body_;  // the occurrences' bodies, one after the other
  std::vector<RPart> Parts_;
  std::vector<RLine> Lines_;
  size_t OtherLines_ = 0;
  // For each entry of the list that is one of the section's own: its number
  // among them.
  std::vector<size_t> Own_;
  // Per own entry, its context and the line that holds it.
  std::vector<uint32_t> OwnConditions_;
  std::vector<size_t> OwnLine_;
  // Per entry of the list beyond the section's own ones, as set by
  // KeepConditionsOf (0: none); indexed from the first added entry.
  std::vector<uint32_t> AddedConditions_;
  std::vector<TContext> Contexts_;
  // Where the added entries go when its own level of the last occurrence
  // serves: after this line of it, or at its body's start, after Break_.
  size_t InsertAfter_ = kAtBodyStart;
  std::string Break_;
  // Where they go in the script as it was read.
  RPlace Place_;
  std::string Added_;  // entries given as text, each with its line end
};

}  // namespace kiln
