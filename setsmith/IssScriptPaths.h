#pragma once
// An Inno Setup script read as the preprocessor's tree of conditionals,
// evaluating no condition: every branch of an #if, #ifdef, ... is a path the
// compiler may take (a name may be defined by the template, by an include, by
// nobody, or by a /D of a user's own build).
//
// For every place between two lines (a gap) the reading knows the branch it
// stands in, and so the paths that read it, and the sections a path can be in
// there. The paths are never listed: twenty independent names make a million
// of them. Per conditional, the sections a path can be in when it leaves it
// are enough, since every branch starts where the conditional opened.
//
// A #sub body is read nowhere where it stands. An #include whose file is
// found (RIssScriptContext) is read too: the sections its paths leave open
// are known after it, its own conditionals being branches as well. Of one
// that is not found (also one that would include a file that includes it,
// or a chain of more than 16): when lines of the section follow it, it goes
// on in the section; when it closes a section, the section is not known.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "LCLAnIniFile.h"

namespace kiln {

// Where the script's includes are found, as the preprocessor finds them for
// the compiler: the main script's own path (empty: no file is read, as for a
// script made in memory), SourcePath (the folder it is compiled in), the
// compiler's include path (/I) and the INCLUDE folders.
struct TIssIncludeReadings;
struct RIssScriptContext {
  std::string ScriptPath;
  std::string SourcePath;
  std::vector<std::string> IncludePath;
  std::vector<std::string> EnvironmentPath;
  // The readings of the included files so far, shared by every copy of the
  // context: a file that several readings include, with the same text and
  // the same way there, is read once.
  std::shared_ptr<TIssIncludeReadings> Included = NewIssIncludeReadings();
  bool Empty() const { return ScriptPath.empty(); }
  // The same place and search (the readings kept aside).
  bool operator==(const RIssScriptContext& other) const {
    return ScriptPath == other.ScriptPath && SourcePath == other.SourcePath && IncludePath == other.IncludePath &&
           EnvironmentPath == other.EnvironmentPath;
  }
  static std::shared_ptr<TIssIncludeReadings> NewIssIncludeReadings();
};

// The file an #include line names, where the preprocessor finds it: a name
// beginning with ".\" or "..\" from the including file's folder; another
// quoted one in the folders of the including files (Includers: their paths,
// the innermost first, the main script last), then SourcePath, the include
// path with Pragma's folders (#pragma include), then INCLUDE; one in angle
// brackets on the include path only. Empty when it is not found or the name
// is given by an expression.
std::string FindIssInclude(std::string_view includeLine, const std::vector<std::string>& includers,
                           const RIssScriptContext& context, const std::vector<std::string>& pragma);

// The folders a "#pragma include" line names as a literal (relative ones
// from the folder Base), or none.
std::vector<std::string> IssPragmaIncludeFolders(std::string_view line, const std::string& base);

enum class TIssLineKind { Blank, Comment, Preprocessor, Header, Line };

// One line as the preprocessor reads it: a physical line and those that it
// and each following one go on in.
struct RIssLogicalLine {
  size_t Start = 0;
  size_t End = 0;   // the end of its last physical line's text
  size_t Next = 0;  // where the following line starts; End when no line end follows
  bool Continued = false;
  bool Unended = false;  // its last physical line goes on, but the text ends there
  TIssLineKind Kind = TIssLineKind::Blank;
  // The directive's keyword (lower case), the section's name as written, or
  // the text of any other line before its first "=" or ":" (a directive's or
  // a parameter's name), without blanks around it.
  std::string Name;
  bool InSub = false;  // a line of a #sub body, or its #endsub
};

// An open conditional around a place: its number among the script's
// conditionals (1-based, in the order of their opening lines) and its opening
// line followed by the #elif and #else lines up to the branch taken.
struct RIssCondition {
  uint32_t Id = 0;
  std::vector<std::string> Lines;
};
using TIssConditions = std::vector<RIssCondition>;

// Where a section added for a branch is read exactly where the branch is:
// at the end of the text inside the branch's conditionals repeated (Around,
// none for the root) when no line after their opening can change what they
// test, else at the end of the branch itself (before the line that ends it).
// There the lines that follow must not be read in the added section: else
// Refused names the first that would be (a line index, and its 1-based
// line number in the text).
struct RIssAddedSection {
  bool AtBranchEnd = false;
  size_t Gap = 0;
  TIssConditions Around;
  bool Refused = false;
  size_t Line = 0;
  int32_t LineNumber = 0;
};

class TIssScriptPaths {
 public:
  static constexpr uint32_t kRoot = 0;  // the branch outside every conditional
  static constexpr size_t kNone = static_cast<size_t>(-1);

  // Reads Text; a path starts in the section FirstSection (none when empty).
  explicit TIssScriptPaths(std::string_view text, std::string_view firstSection = {});
  // Reads Text, the main script of Context, with the includes it finds.
  TIssScriptPaths(std::string_view text, const RIssScriptContext& context, std::string_view firstSection = {});

  // A file an #include line of the text includes, as it was read: its path,
  // its text and its reading, which starts where the #include stands.
  struct RIncluded {
    std::string Path;
    std::string Text;
    std::shared_ptr<const TIssScriptPaths> Paths;
  };
  // The file that line Line includes; null for a line that includes none
  // that was found.
  const RIncluded* IncludedAt(size_t line) const;
  // Whether every file read for the includes, theirs too, still holds the
  // text it was read with.
  bool IncludedUnchanged() const;
  // Whether a path may read the gap still in the sections where the text
  // was entered: before any header of its own (in an included file, the
  // sections of the #include).
  bool MaybeInEntry(size_t gap) const;

  const std::vector<RIssLogicalLine>& Lines() const { return Lines_; }
  // Gap G stands before line G; the last one is the end of the text.
  size_t GapOffset(size_t gap) const { return gap < Lines_.size() ? Lines_[gap].Start : TextSize_; }

  // Whether a line read at the gap is read in Section (ignoring case) on
  // every path that reads it, may be read in it on some path (also where the
  // section is not known), and whether the
  // gap is read on every path that reads the lines of branch Level.
  bool OnlyIn(size_t gap, std::string_view section) const;
  bool MaybeIn(size_t gap, std::string_view section) const;
  bool ReadWith(size_t gap, uint32_t level) const;
  // Whether a line put at the gap is read in Section on every path that reads
  // branch Level, and is not joined to the line before.
  bool Serves(size_t gap, std::string_view section, uint32_t level) const;
  // Whether a line put at the gap is read in Section on every path that
  // reads it (not in a #sub body).
  bool ReadIn(size_t gap, std::string_view section) const { return !Gaps_[gap].InSub && OnlyIn(gap, section); }
  // The gap at which a line put at Offset of the text is read: the one
  // before the line starting there, else the one after the line holding it.
  size_t GapAt(size_t offset) const;

  // Whether a header of Section stands anywhere outside #sub bodies.
  bool HasHeader(std::string_view section) const;
  // The innermost branch that holds every header of Section: every path that
  // reads one reads that branch (the root when there is none).
  uint32_t LevelOf(std::string_view section) const;

  // The last place that Serves Section at Level, never after a line that
  // goes on into nothing. Of the stretches of such places, from the last one
  // back: after the last line read there that is no blank, comment, header
  // or preprocessor line; or, in a stretch that starts at a header or after
  // a conditional holding such lines, at its start (with AfterComments, after
  // its last line that is not blank, up to an #include). When none does, at
  // the last stretch's start. kNone when no place serves.
  size_t PlaceFor(std::string_view section, uint32_t level, bool afterComments) const;

  // The fewest and the most times a path that reads branch Level reads one of
  // the lines Marked (sorted line numbers; the number of lines stands for a
  // line put at the end of the text).
  void ReadCount(const std::vector<size_t>& marked, uint32_t level, size_t& fewest, size_t& most) const;
  // Whether some path that reads branch Level reads one of the lines With
  // and none of the lines Without (both sorted, as for ReadCount).
  bool ReadsWithout(const std::vector<size_t>& with, const std::vector<size_t>& without, uint32_t level) const;

  // What line Index does to the conditionals: nothing, or it opens,
  // switches or closes one.
  enum class TEvent : uint8_t { None, Open, Switch, Close };
  TEvent EventOf(size_t line) const { return Events_[line].Event; }
  // Whether the gap is in a #sub body, and how many conditionals are open there.
  bool InSubAt(size_t gap) const { return Gaps_[gap].InSub; }
  size_t DepthAt(size_t gap) const { return Branches_[Gaps_[gap].Branch].Depth; }

  // The conditionals open at the gap, and around branch Level.
  TIssConditions ConditionsAt(size_t gap) const { return ConditionsOf(Gaps_[gap].Branch); }
  TIssConditions ConditionsOf(uint32_t level) const;

  // Where a section added for branch Level goes; Text is the text read.
  RIssAddedSection AddedSectionPlace(std::string_view text, uint32_t level) const;

 private:
  struct RGap {
    uint32_t Branch = kRoot;
    uint32_t Sections = 0;  // an index into Sets_
    bool InSub = false;
  };
  struct RBranchNode {
    uint32_t Conditional = 0;  // the conditional it belongs to (unused for the root)
    uint32_t Depth = 0;
  };
  struct RConditionalNode {
    uint32_t Parent = kRoot;  // the branch it opens in
    std::vector<std::string> Lines;
    std::vector<uint32_t> Branches;
    bool HasElse = false;
    bool HoldsLine = false;  // a line other than a blank, comment, header or preprocessor one
  };

  // What an include search carries from one file to those it includes.
  struct RReading {
    const RIssScriptContext* Context = nullptr;
    std::vector<std::string> Includers;  // the innermost first
    std::shared_ptr<std::vector<std::string>> Pragma;
  };
  TIssScriptPaths(std::string_view text, const RReading& reading, std::string_view firstSection);
  void Read(std::string_view text, const RReading& reading, std::string_view firstSection);
  // The sections a path may be in after the include of line Index, coming
  // from the sections Entry; kNoSet when the file is not found.
  uint32_t AfterInclude(size_t index, std::string_view text, const RReading& reading, uint32_t entry);

  uint32_t SectionId(std::string_view name);
  uint32_t FindSection(std::string_view name) const;
  uint32_t SetOf(std::vector<uint32_t> sections);
  uint32_t Union(uint32_t a, uint32_t b);
  uint32_t ParentBranch(uint32_t branch) const { return Conditionals_[Branches_[branch].Conditional].Parent; }
  bool IsWithin(uint32_t inner, uint32_t outer) const;
  uint32_t Common(uint32_t a, uint32_t b) const;
  bool HeaderOf(size_t line, uint32_t section) const;
  // Whether line Index, after the opening of the conditionals around a
  // branch, may change what they test: Names are the names their lines use,
  // Subs the script's #sub names.
  bool MayChangeConditions(std::string_view text, size_t index, const std::vector<std::string>& names,
                           const std::vector<std::string>& subs) const;

  struct RLineEvent {
    TEvent Event = TEvent::None;
    uint32_t Conditional = 0;
  };

  std::vector<RIssLogicalLine> Lines_;
  std::vector<RLineEvent> Events_;
  std::vector<RGap> Gaps_;
  std::vector<RBranchNode> Branches_;
  std::vector<RConditionalNode> Conditionals_;
  std::vector<std::string> SectionNames_;  // lower case; 0 is none, 1 not known
  std::vector<std::vector<uint32_t>> Sets_;
  std::map<std::vector<uint32_t>, uint32_t> SetIds_;
  std::map<size_t, RIncluded> Included_;
  size_t TextSize_ = 0;
};

// The logical line that starts at At.
RIssLogicalLine ReadIssLogicalLine(std::string_view text, size_t at);

// Adds a section of that name for branch Level of Paths (the reading of the
// document's text as it is) with Body (lines, each with its line end), where
// AddedSectionPlace puts it: at the end of the document inside the
// conditionals around Level (their lines repeated, each closed after it), or
// at the end of Level's branch. Outside every conditional it is read on
// every path, after a closing #include too. A refused place (the run checks
// the template for it first) falls back to the repeated conditionals.
void AppendIssSection(TAnIniFile& document, const TIssScriptPaths& paths, uint32_t level, std::string_view section,
                      std::string_view body);

}  // namespace kiln
