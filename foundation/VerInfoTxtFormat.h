#pragma once
// A version of a project or of the suite: four numbers, a release status and,
// for a release candidate, its number; its text forms, its comparisons and its
// .vit file form.
//
// The .vit file is seven lines, each ended by CR LF: "VerInfoTxt", "v 1", the
// four numbers, and the short status ("a", "b", "rc" and the number, or empty).
#include <cstdint>
#include <string>

namespace kiln {

inline constexpr int32_t VIT_FORMATVERSION = 1;
inline constexpr int32_t VIT_STATUS_UNKNOWN = -1;
inline constexpr int32_t VIT_STATUS_ALPHA = 0;
inline constexpr int32_t VIT_STATUS_BETA = 1;
inline constexpr int32_t VIT_STATUS_RELEASECANDIDATE = 3;  // there is no status 2
inline constexpr int32_t VIT_STATUS_RELEASE = 4;

class TVerInfoTxtFormat {
 public:
  // Cleared, ErrorMessage "none".
  TVerInfoTxtFormat();
  ~TVerInfoTxtFormat();

  // Every number, Status and RCNum := -1; ErrorMessage is kept.
  void Clear();
  // Reads a .vit file into the record (neither clearing it first nor resetting
  // ErrorMessage). False with the reason in ErrorMessage; never raises.
  bool Load(const std::string& fileName);
  // Writes the record as a .vit file, replacing one of that name (missing
  // folders are created). True.
  bool Save(const std::string& fileName);
  // The text Save writes: the seven lines, each ended by CR LF.
  std::string FileText() const;

  // Status (and RCNum) from a short status text: "a", "b", "r" or empty, or a
  // text of two or more characters whose part from the third character is the
  // candidate number. False when that number is not an integer (the status
  // text is invalid); another single character changes nothing.
  bool ParseStatus(const std::string& s);

  // " Alpha"/"a", " Beta"/"b", " Release Candidate N <n>"/"rc<n>"/" RC<n>", or
  // empty for a release or any other status.
  std::string GenerateStatusString(bool fullMode, bool inFileFormat) const;
  // "0.2.0 Alpha, revision: 176"
  std::string GenerateVersionString() const;
  // "0_2_0_176"
  std::string GenerateFnVersionString_NoStatus() const;
  // "0_2_0_176a"
  std::string GenerateFnVersionString() const;
  // "0.2.0.176a"
  std::string GenerateShortVersionString_NoSvn() const;
  // "0.2.0.176"
  std::string GenerateDotsVersionString() const;

  // Reads a version text whose first three numbers are followed by Sep and
  // whose fourth is followed by an optional status text. Starts from Clear.
  // False and ErrorMessage "VIT: incorrect version format." (translated) on a
  // malformed text; never raises.
  bool ReadFromStringEx(const std::string& s, const std::string& sep);
  bool ReadFromString(const std::string& s);    // dotted form
  bool ReadFromFnString(const std::string& s);  // file-name form

  // Equal numbers and status, and equal RCNum when both are release candidates.
  bool IsSameVersion(const TVerInfoTxtFormat& other) const;
  // Strictly newer than Old: numbers, then status, then RCNum of two candidates.
  bool IIsNewerThenOldVit(const TVerInfoTxtFormat& old) const;

  int32_t Ver1 = -1;
  int32_t Ver2 = -1;
  int32_t Ver3 = -1;
  int32_t Ver4 = -1;
  int32_t Status = -1;
  int32_t RCNum = -1;
  std::string ErrorMessage = "none";

 private:
  // VerNum from the trimmed second line: the word before the first blank is
  // dropped, the rest trimmed and converted. False when it is not an integer.
  bool ParseVerNum(const std::string& buff);
  // Format version of the last .vit file loaded.
  int32_t VerNum = -1;
};

}  // namespace kiln
