// The hive files of the POSIX registry on arbitrary text (the input's first
// piece, a hive that was edited by hand or damaged): keys and values looked
// up and written with names and texts the input chooses. A value written
// reads back, and a damaged hive is never rewritten.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Environment.h"
#include "FileSystem.h"
#include "FuzzSupport.h"
#include "Registry.h"

using namespace kiln;
using kiln::fuzz::TInputPieces;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool registrySet = [] {
    SetEnvironmentVariable("KILNWORKS_REGISTRY", ToNativePath(kiln::fuzz::ScratchFolder() + "registry"));
    return true;
  }();
  (void)registrySet;
  TInputPieces input(data, size);
  const std::string text = input.Piece();
  const std::string hive = kiln::fuzz::WriteScratchFile("registry\\HKEY_CURRENT_USER.hive", text);

  TRegistry reg(TRegRoot::CurrentUser);
  for (int step = 0; step < 8 && !input.Empty(); ++step) {
    const uint32_t op = input.Choice(5);
    const std::string key = input.Piece();
    const std::string name = input.Piece();
    const std::string before = ReadWholeFile(hive);
    bool changed = false;  // an operation reported a change
    switch (op) {
      case 0:
        if (reg.OpenKeyReadOnly(key)) {
          std::string value;
          int32_t number = 0;
          reg.ValueExists(name);
          reg.GetDataType(name);
          reg.ReadString(name, value);
          reg.ReadInteger(name, number);
          reg.CloseKey();
        }
        break;
      case 1: {
        const std::string value = input.Piece();
        if (reg.OpenKey(key, true)) {
          changed = true;
          if (reg.WriteString(name, value)) {
            std::string back;
            if (!reg.ReadString(name, back) || back != value) __builtin_trap();
          }
          reg.CloseKey();
        }
        break;
      }
      case 2:
        if (reg.OpenKey(key, true)) {
          changed = true;
          const int32_t number = static_cast<int32_t>(input.Choice(256)) - 128;
          int32_t back = 0;
          if (reg.WriteInteger(name, number) && (!reg.ReadInteger(name, back) || back != number))
            __builtin_trap();
          reg.CloseKey();
        }
        break;
      case 3:
        reg.KeyExists(key);
        break;
      default:
        if (reg.KeyExists(key)) changed = reg.DeleteKey(key);
        break;
    }
    // Nothing that failed or only read has touched the file.
    if (!changed && ReadWholeFile(hive) != before) __builtin_trap();
  }
  return 0;
}
