// The .flist file list on arbitrary bytes: the load, the path lookups on what
// it gave, its comparison with itself and a save of it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FlistFormat.h"
#include "FuzzSupport.h"

using kiln::TFlistFormat;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::string path = kiln::fuzz::WriteScratchFile("project.flist", bytes);

  TFlistFormat flist;
  if (!flist.Load(path)) return 0;
  for (int32_t i = 0; i < flist.FilesNum && i < 64; ++i) {
    const std::string& name = flist.FileList[static_cast<size_t>(i)].FilePath;
    flist.FileExistsHere(name);
    flist.DirExistsHere(name);
    flist.GetFileNumberHere(name);
    flist.GetRealElementName(i);
  }
  flist.GenUsedGroups();

  TFlistFormat current;
  current.Load(path);
  kiln::AComparedList compared;
  flist.CompareWithFlist(current, ".\\", compared);
  flist.ConvertToSimpleComparedList(compared);
  if (flist.FilesNum > 0) {
    compared.clear();
    flist.CompareWithFlist(current, flist.FileList[0].FilePath, compared);
  }

  // What was read is written and reads back as the same list.
  const std::string copy = kiln::fuzz::ScratchFolder() + "copy.flist";
  if (flist.Save(copy)) {
    TFlistFormat again;
    if (!again.Load(copy) || again.FilesNum != flist.FilesNum) __builtin_trap();
    for (int32_t i = 0; i < flist.FilesNum; ++i) {
      const kiln::RFlistFile& a = flist.FileList[static_cast<size_t>(i)];
      const kiln::RFlistFile& b = again.FileList[static_cast<size_t>(i)];
      if (a.FilePath != b.FilePath || a.FileType != b.FileType) __builtin_trap();
    }
  }
  return 0;
}
