// The .vit version file and the version text readers on arbitrary bytes: a
// loaded record gives every text form, and those forms read back.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "VerInfoTxtFormat.h"

using kiln::TVerInfoTxtFormat;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::string path = kiln::fuzz::WriteScratchFile("project.vit", bytes);

  TVerInfoTxtFormat vit;
  if (vit.Load(path) && vit.Status != kiln::VIT_STATUS_UNKNOWN) {
    // A version that loads is saved so that it loads as the same version (a
    // status line of one unknown character leaves the status unknown, which
    // has no file form).
    const std::string copy = kiln::fuzz::ScratchFolder() + "copy.vit";
    TVerInfoTxtFormat again;
    if (!vit.Save(copy) || !again.Load(copy) || !again.IsSameVersion(vit)) __builtin_trap();
  }
  const std::string forms[] = {
      vit.GenerateVersionString(),        vit.GenerateFnVersionString_NoStatus(),
      vit.GenerateFnVersionString(),      vit.GenerateShortVersionString_NoSvn(),
      vit.GenerateDotsVersionString(),    vit.GenerateStatusString(true, false),
      vit.GenerateStatusString(false, true), vit.GenerateStatusString(true, true)};

  TVerInfoTxtFormat other;
  other.ReadFromString(forms[4]);
  other.ReadFromFnString(forms[2]);
  other.IsSameVersion(vit);
  other.IIsNewerThenOldVit(vit);
  vit.IIsNewerThenOldVit(other);

  // The bytes themselves as version texts, and as a status.
  TVerInfoTxtFormat text;
  text.ReadFromString(bytes);
  text.ReadFromFnString(bytes);
  text.ReadFromStringEx(bytes, bytes.substr(0, 1));
  text.ParseStatus(bytes);
  text.GenerateVersionString();
  text.GenerateFnVersionString();
  return 0;
}
