#pragma once
// The Windows API for the win32 backend. Only the wide entry points are called:
// the ANSI ones convert every text the code page lacks to a look-alike or "?"
// without a word, so the backend converts itself (WidePaths.h) and refuses what
// it cannot hold. Some API names are macros that would rename the platform's
// own functions of the same name, so they are removed here.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#undef CopyFile
#undef DeleteFile
#undef GetEnvironmentVariable
#undef SetEnvironmentVariable

#include <string>

namespace kiln::win32 {

// The system's text for an error code, without its line end.
std::string ErrorText(DWORD code);
inline std::string LastErrorText() { return ErrorText(GetLastError()); }

// A function of a system DLL, looked up when it is first needed; nullptr when the
// system lacks it. The DLL comes from the system folder only, never from beside
// the program. Loading ole32, user32 and shlwapi only when they are used keeps
// the start of every program short (under Wine they cost a tenth of a second),
// and xmllite has no import library in mingw-w64.
template <typename Function>
Function SystemFunction(const char* dll, const char* name) {
  const std::wstring wideDll(dll, dll + std::char_traits<char>::length(dll));  // ASCII names
  HMODULE module = LoadLibraryExW(wideDll.c_str(), nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (!module) return nullptr;
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// Closes a kernel handle when it goes out of scope.
class THandle {
 public:
  THandle() = default;
  explicit THandle(HANDLE h) : H_(h) {}
  ~THandle() { Reset(); }
  THandle(const THandle&) = delete;
  THandle& operator=(const THandle&) = delete;
  HANDLE Get() const { return H_; }
  bool Valid() const { return H_ != nullptr && H_ != INVALID_HANDLE_VALUE; }
  void Reset(HANDLE h = nullptr) {
    if (Valid()) CloseHandle(H_);
    H_ = h;
  }
  HANDLE Release() {
    HANDLE h = H_;
    H_ = nullptr;
    return h;
  }

 private:
  HANDLE H_ = nullptr;
};

}  // namespace kiln::win32
