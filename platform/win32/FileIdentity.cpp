// The identity of a file or folder on Windows and the case rule of its names.
// A folder is opened with backup semantics, which any folder allows, and links
// and junctions are followed to what they reach.
#include "WinApi.h"

#include "FileSystem.h"

namespace kiln {

bool GetFileIdentity(const std::string& path, TFileIdentity& identity) {
  win32::THandle file(CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!file.Valid()) return false;
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(file.Get(), &info)) return false;
  identity.Volume = info.dwVolumeSerialNumber;
  identity.Index = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  return true;
}

bool FileNamesCaseSensitive() { return false; }

}  // namespace kiln
