// The identity of a file or folder on Windows and the case rule of its names.
// A folder is opened with backup semantics, which any folder allows, and links
// and junctions are followed to what they reach.
#include "WinApi.h"

#include "FileSystem.h"
#include "WidePaths.h"

namespace kiln {

bool GetFileIdentity(const std::string& path, TFileIdentity& identity) {
  std::wstring entry = win32::LongPath(path);
  if (entry.empty()) return false;
  win32::THandle file(win32::OpenForAttributes(entry));
  BY_HANDLE_FILE_INFORMATION info;
  if (!file.Valid() || !GetFileInformationByHandle(file.Get(), &info)) return false;
  identity.Volume = info.dwVolumeSerialNumber;
  identity.Index = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  return true;
}

bool FileNamesCaseSensitive() { return false; }

}  // namespace kiln
