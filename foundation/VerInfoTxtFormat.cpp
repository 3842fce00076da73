/*
 * Reads, writes, formats and compares the version record of TVerInfoTxtFormat. Load walks the .vit
 * lines in order with CurReadLn (signature, format version, four numbers, status) and stops at the
 * first bad line with a reason in ErrorMessage. Save writes exactly the text FileText builds.
 * ReadFromStringEx parses the same record from dotted or underscore text and shares ParseStatus
 * with Load, and the Generate methods turn the record back into text. The status values rise from
 * alpha through beta and release candidate to release, which IIsNewerThenOldVit relies on when it
 * compares them as numbers.
 */
#include "VerInfoTxtFormat.h"

#include "ExtraFunctionsLcl.h"
#include "FileSystem.h"
#include "LCLTextFileInString.h"
#include "RtlStrings.h"
#include "TranslManager.h"

namespace kiln {

TVerInfoTxtFormat::TVerInfoTxtFormat() {
  Clear();
  ErrorMessage = "none";
}

TVerInfoTxtFormat::~TVerInfoTxtFormat() = default;

void TVerInfoTxtFormat::Clear() {
  VerNum = -1;
  Ver1 = -1;
  Ver2 = -1;
  Ver3 = -1;
  Ver4 = -1;
  Status = -1;
  RCNum = -1;
}

namespace {

// A version number of ReadFromStringEx: digits only, at most ten of them, and
// within the 32-bit signed range.
bool ReadVersionNumber(const std::string& digits, int32_t& value) {
  // The length limit comes before the conversion, so an 11-digit text such as "00000000001" is
  // refused even though its value fits. IsNumericStr also rules out any sign.
  if (!IsNumericStr(digits) || digits.size() > 10) return false;
  return TryStrToInt(digits, value);
}

// What a version file holds instead of the line "VerInfoTxt" at its top.
std::string WhyNotVerInfoTxt(const TTextFileInString& text, const std::string& firstLine) {
  const std::string unicode = ByteOrderMarkReason(text.FileString);
  // A byte order mark is reported ahead of quoting the first line.
  if (!unicode.empty()) return unicode;
  if (firstLine.empty()) return _(" Its first line is empty.");
  return _(" Its first line is \"") + firstLine + "\".";
}

}  // namespace

bool TVerInfoTxtFormat::ParseVerNum(const std::string& buff) {
  std::string rest = buff;
  // The word before the first blank is dropped, so the line "v 1" leaves "1".
  Parse(rest, " ");
  return TryStrToInt(Trim(rest), VerNum);
}

bool TVerInfoTxtFormat::ParseStatus(const std::string& s) {
  if (s == "a") {
    Status = VIT_STATUS_ALPHA;
  } else if (s == "b") {
    Status = VIT_STATUS_BETA;
  } else if (s == "r" || s.empty()) {
    Status = VIT_STATUS_RELEASE;
  } else if (s.size() >= 2) {
    Status = VIT_STATUS_RELEASECANDIDATE;
    int32_t number = 0;
    // RCNum is assigned only after the conversion succeeds.
    if (!TryStrToInt(std::string_view(s).substr(2), number)) return false;
    RCNum = number;
  }
  return true;
}

bool TVerInfoTxtFormat::Load(const std::string& fileName) {
  auto fail = [this, &fileName](const std::string& reason) {
    ErrorMessage = _("File ") + fileName + reason;
    return false;
  };
  if (!FileExists(fileName)) return fail(_(" is not exists."));
  TTextFileInString text;
  if (!text.Load(fileName)) {
    ErrorMessage = _("Error, loading file ") + fileName;
    return false;
  }
  const std::string firstLine = text.CurReadLn();
  if (firstLine != "VerInfoTxt") return fail(_(" is not VerInfoTxt file.") + WhyNotVerInfoTxt(text, firstLine));
  if (!ParseVerNum(Trim(text.CurReadLn()))) return fail(_(" has an invalid format version."));
  // A file in a newer format, for example "v 2" against VIT_FORMATVERSION 1, is refused.
  if (VerNum > VIT_FORMATVERSION)
    return fail(_(" has more new version (") + IntToStr(VerNum) + _(") then i know (") +
                IntToStr(VIT_FORMATVERSION) +
                _("). Aborted loading. Try update to a new version of this software."));
  // When one of these lines fails, the numbers read before it stay in the record.
  for (int32_t* number : {&Ver1, &Ver2, &Ver3, &Ver4})
    if (!TryStrToInt(Trim(text.CurReadLn()), *number))
      return fail(_(" has an invalid version number."));
  if (!ParseStatus(Trim(text.CurReadLn())))
    return fail(_(" has an invalid release candidate number."));
  return true;
}

std::string TVerInfoTxtFormat::FileText() const {
  TTextFileInString text;
  text.MakNewFile();
  text.AddStr("VerInfoTxt");
  // ParseVerNum reads this line back as format version 1.
  text.AddStr("v " + IntToStr(VIT_FORMATVERSION));
  for (int32_t number : {Ver1, Ver2, Ver3, Ver4}) text.AddStr(IntToStr(number));
  // The short file form is used here: "a", "b", "rc<n>", or empty for a release.
  text.AddStr(GenerateStatusString(false, true));
  return text.FileString;
}

bool TVerInfoTxtFormat::Save(const std::string& fileName) {
  TTextFileInString text;
  text.MakNewFile();
  // The fresh text is replaced whole by FileText, so Save and FileText can never differ.
  text.FileString = FileText();
  return text.Save(fileName);
}

std::string TVerInfoTxtFormat::GenerateStatusString(bool fullMode, bool inFileFormat) const {
  switch (Status) {
    case VIT_STATUS_ALPHA:
      return fullMode ? " Alpha" : "a";
    case VIT_STATUS_BETA:
      return fullMode ? " Beta" : "b";
    case VIT_STATUS_RELEASECANDIDATE:
      if (fullMode) return " Release Candidate N " + IntToStr(RCNum);
      // The file form, "rc3", has no leading blank. The display form, " RC3", has one so that it
      // can follow a number directly.
      return (inFileFormat ? "rc" : " RC") + IntToStr(RCNum);
    // Release and unknown both give an empty string, so neither adds anything to the version
    // texts.
    default:
      return {};
  }
}

std::string TVerInfoTxtFormat::GenerateVersionString() const {
  return IntToStr(Ver1) + "." + IntToStr(Ver2) + "." + IntToStr(Ver3) +
         GenerateStatusString(true, false) + ", revision: " + IntToStr(Ver4);
}

std::string TVerInfoTxtFormat::GenerateFnVersionString_NoStatus() const {
  return IntToStr(Ver1) + "_" + IntToStr(Ver2) + "_" + IntToStr(Ver3) + "_" + IntToStr(Ver4);
}

std::string TVerInfoTxtFormat::GenerateFnVersionString() const {
  return GenerateFnVersionString_NoStatus() + GenerateStatusString(false, true);
}

std::string TVerInfoTxtFormat::GenerateShortVersionString_NoSvn() const {
  return GenerateDotsVersionString() + GenerateStatusString(false, true);
}

std::string TVerInfoTxtFormat::GenerateDotsVersionString() const {
  return IntToStr(Ver1) + "." + IntToStr(Ver2) + "." + IntToStr(Ver3) + "." + IntToStr(Ver4);
}

bool TVerInfoTxtFormat::ReadFromStringEx(const std::string& s, const std::string& sep) {
  Clear();
  std::string rest = s;
  bool ok = true;
  for (int32_t* number : {&Ver1, &Ver2, &Ver3}) {
    // An empty rest is refused before parsing, so "1.2" fails at the third number.
    if (rest.empty() || !ReadVersionNumber(Parse(rest, sep), *number)) {
      ok = false;
      break;
    }
  }
  if (ok) ok = !rest.empty() && ReadVersionNumber(ParseNumericHead(rest), Ver4);
  if (ok) ok = ParseStatus(rest);
  if (ok) {
    // The status text is cut at the next Sep, and anything left after that separator makes the
    // text malformed.
    Parse(rest, sep);
    ok = rest.empty();
  }
  // ErrorMessage is set only on failure, so a success keeps the previous message.
  if (!ok) ErrorMessage = _("VIT: incorrect version format.");
  return ok;
}

bool TVerInfoTxtFormat::ReadFromString(const std::string& s) { return ReadFromStringEx(s, "."); }

bool TVerInfoTxtFormat::ReadFromFnString(const std::string& s) {
  return ReadFromStringEx(s, "_");
}

bool TVerInfoTxtFormat::IsSameVersion(const TVerInfoTxtFormat& other) const {
  if (Ver1 != other.Ver1 || Ver2 != other.Ver2 || Ver3 != other.Ver3 || Ver4 != other.Ver4 ||
      Status != other.Status)
    return false;
  // RCNum is compared only for release candidates, so the RCNum of other statuses does not matter.
  if (Status == VIT_STATUS_RELEASECANDIDATE) return RCNum == other.RCNum;
  return true;
}

bool TVerInfoTxtFormat::IIsNewerThenOldVit(const TVerInfoTxtFormat& old) const {
  const int32_t mine[] = {Ver1, Ver2, Ver3, Ver4, Status};
  const int32_t theirs[] = {old.Ver1, old.Ver2, old.Ver3, old.Ver4, old.Status};
  for (int i = 0; i < 5; ++i)
    if (mine[i] != theirs[i]) return mine[i] > theirs[i];
  // Two candidates with equal numbers are ordered by their RCNum.
  if (Status == VIT_STATUS_RELEASECANDIDATE) return RCNum > old.RCNum;
  return false;
}

}  // namespace kiln
