// The script document on an arbitrary template (the input's first piece) and
// an arbitrary earlier script (the second piece): the steps a Setsmith run
// takes on them, then edits with names and texts the input chooses. Each of
// the run's [Code] writes that succeeds leaves the text outside the [Code]
// sections byte for byte and a [Code] text that parses again.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "FlistFormat.h"
#include "FuzzSupport.h"
#include "IssFormat.h"
#include "IssSetupSection.h"
#include "PascalScriptParser.h"

using namespace kiln;
using kiln::fuzz::TInputPieces;

namespace {

// A small list: the root, a folder and a file in it.
const TFlistFormat& SmallList() {
  static TFlistFormat* list = [] {
    auto* l = new TFlistFormat;
    l->FileList = {{".\\", FLIST_FILETYPE_DIRECTORY, 0, 0, ""},
                   {".\\sub", FLIST_FILETYPE_DIRECTORY, 0, 0, ""},
                   {".\\sub\\a b.txt", FLIST_FILETYPE_FILE, 3, 0x1234, ""}};
    l->FilesNum = 3;
    return l;
  }();
  return *list;
}

// The script with each [Code] section's body cut out.
std::string OutsideCode(const TIssFormat& iss) {
  const std::string& text = iss.TextFil1.FileString;
  std::string outside;
  size_t copied = 0;
  for (const RSectionSpan& span : iss.SectionSpans("Code")) {
    outside.append(text, copied, span.BodyStart - copied).append(1, '\0');
    copied = span.BodyEnd;
  }
  return outside.append(text, copied);
}

// A [Code] write of the run's. One that succeeds changes nothing outside the
// [Code] sections, and leaves a section that a fresh document reads again.
void CodeWrite(TIssFormat& iss, const std::function<bool()>& write) {
  const std::string before = OutsideCode(iss);
  if (!write()) return;
  if (OutsideCode(iss) != before) __builtin_trap();
  TIssFormat again;
  again.TextFil1.FileString = iss.TextFil1.FileString;
  if (!again.UpdatePasModifier()) __builtin_trap();
}

void RunSteps(TIssFormat& iss, TInputPieces& input, const std::string& earlierPath) {
  // What a run does with the template.
  iss.UpdatePasModifier();
  RUncopyableEntry uncopyable;
  iss.FindUncopyableEntry(uncopyable);
  WriteSetupDirective(iss, "OutputDir", "..\\..\\installers");
  CodeWrite(iss, [&] { return iss.WriteCodeConstValue("AppName", "'proj'"); });
  CodeWrite(iss, [&] { return iss.WriteCodeConstValue("AppVer", "'1.0.0.5'"); });
  iss.WriteComponent(ISSF_CURRMAINCOMPONENTNAME, "Name: CurrVersion_Main; Flags: fixed");
  iss.AddFilesFromFlist(SmallList(), ISSF_CURRMAINCOMPONENTNAME);
  iss.WriteComponent("UpdFrom_1_0_0_1_Main", "Name: UpdFrom_1_0_0_1_Main; Check: CheckUpdate_1_0_0_1");
  CodeWrite(iss, [&] {
    return iss.WriteCodeFunction("CheckUpdate_1_0_0_1",
                                 "Function CheckUpdate_1_0_0_1() : boolean;\r\nbegin\r\n  Result := true;\r\nend;");
  });
  CodeWrite(iss, [&] { return iss.WriteCodeConstValue("UpdateFrom", "'1.0.0.1'"); });
  iss.UpdateInfoToVerUpdate(earlierPath, "UpdFrom_1_0_0_1_Main");
  iss.AddNewFilesFromFlists(SmallList(), SmallList(), "UpdFrom_1_0_0_1_Main");

  for (int step = 0; step < 12 && !input.Empty(); ++step) {
    const uint32_t op = input.Choice(6);
    const std::string name = input.Piece();
    switch (op) {
      case 0: iss.ReadCodeConstValue(name); break;
      case 1: iss.WriteCodeConstValue(name, input.Piece()); break;
      case 2: iss.WriteCodeFunction(name, input.Piece()); break;
      case 3: iss.WriteComponent(name, input.Piece()); break;
      case 4: iss.RemoveComponent(name); break;
      default: iss.WriteRawSection(name, input.Piece()); break;
    }
  }
  iss.SaveFromPasModifier();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TInputPieces input(data, size);
  const std::string script = input.Piece();
  const std::string earlierPath = kiln::fuzz::WriteScratchFile("earlier.iss", input.Piece());

  TIssFormat iss;
  iss.MakNewFile();
  iss.TextFil1.FileString = script;
  try {
    RunSteps(iss, input, earlierPath);
  } catch (const EPascalSyntaxError&) {
    // A [Code] text that no longer parses after an edit ends the run.
  }
  return 0;
}
