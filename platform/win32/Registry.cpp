/*
 * Wraps the Windows registry for keys below HKEY_CURRENT_USER or HKEY_LOCAL_MACHINE, optionally in
 * the 32-bit view, converting every key path, value name and string between the ANSI code page and
 * UTF-16. TRegistry keeps one open key in Impl::Current. OpenKey or OpenKeyReadOnly must succeed
 * before values are read, written or deleted; otherwise those calls fail, except ReadString, which
 * returns true with an empty value. Changing the root closes the current key, and so does the
 * destructor. Failed string reads and writes leave a message in ErrorMessage_, while integer reads
 * and key and value deletes report only false.
 */
#include "WinApi.h"

#include <vector>

#include "Registry.h"
#include "Translation.h"
#include "WidePaths.h"

namespace kiln {
namespace {

// Any root other than LocalMachine maps to HKEY_CURRENT_USER.
HKEY RootHandle(TRegRoot root) {
  return root == TRegRoot::LocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
}

// Key paths are relative to the root; a leading "\" only says so. False when
// the path is not valid in the ANSI code page.
bool SubKey(const std::string& key, std::wstring& sub) {
  // Example: "\\Software\\X" gives "Software\\X". A key that is empty or made only of backslashes
  // gives an empty subkey, which names the root itself.
  size_t start = key.find_first_not_of('\\');
  return win32::AnsiToWide(start == std::string::npos ? std::string() : key.substr(start), sub);
}

std::string SetFailed(const std::string& name) {
  return PlatformText("Failed to set data for \"") + name + "\"";
}

}  // namespace

struct TRegistry::Impl {
  TRegRoot Root = TRegRoot::CurrentUser;
  // Either 0 or KEY_WOW64_32KEY. It is ORed into every open and passed to RegDeleteKeyExW, so
  // opening and deleting see the same view.
  REGSAM View = 0;
  // Owned handle, released by Close; nullptr means no key is open.
  HKEY Current = nullptr;

  void Close() {
    if (Current) RegCloseKey(Current);
    Current = nullptr;
  }

  // The key opened below the root; nullptr when it cannot be.
  HKEY OpenBelowRoot(const std::string& key, bool canCreate, REGSAM access) const {
    HKEY opened = nullptr;
    std::wstring sub;
    if (!SubKey(key, sub)) return nullptr;
    LONG rc;
    // With canCreate, missing keys along the path are created, and an existing key is simply
    // opened.
    if (canCreate)
      rc = RegCreateKeyExW(RootHandle(Root), sub.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                           access | View, nullptr, &opened, nullptr);
    else
      rc = RegOpenKeyExW(RootHandle(Root), sub.c_str(), 0, access | View, &opened);
    return rc == ERROR_SUCCESS ? opened : nullptr;
  }

  bool Open(const std::string& key, bool canCreate, REGSAM access) {
    // The new key is opened before the old one is closed, so a failed open leaves the previous key
    // open and usable.
    HKEY opened = OpenBelowRoot(key, canCreate, access);
    if (!opened) return false;
    Close();
    Current = opened;
    return true;
  }

  // The value's type and size; false when the value (or an open key) is missing.
  bool Query(const std::string& name, DWORD& type, DWORD& size) const {
    std::wstring wideName;
    if (!Current || !win32::AnsiToWide(name, wideName)) return false;
    // No buffer is passed, so size receives the number of bytes the data needs.
    size = 0;
    return RegQueryValueExW(Current, wideName.c_str(), nullptr, &type, nullptr, &size) ==
           ERROR_SUCCESS;
  }

  // The value's data; false when it cannot be read.
  bool Data(const std::string& name, DWORD& type, std::vector<BYTE>& data) const {
    std::wstring wideName;
    DWORD size = 0;
    if (!Query(name, type, size) || !win32::AnsiToWide(name, wideName)) return false;
    LONG rc;
    do {  // the value may grow between the two queries
      // Room for one extra wide character. Example: a stored size of 10 bytes gives a 12-byte
      // buffer. If the value has grown past it, ERROR_MORE_DATA sets size to the new need and the
      // loop asks again.
      data.resize(size + sizeof(wchar_t));
      size = static_cast<DWORD>(data.size());
      rc = RegQueryValueExW(Current, wideName.c_str(), nullptr, &type, data.data(), &size);
    } while (rc == ERROR_MORE_DATA);
    // Trimmed to the bytes the last query actually returned.
    data.resize(size);
    return rc == ERROR_SUCCESS;
  }

  bool Set(const std::string& name, DWORD type, const void* data, DWORD size) {
    std::wstring wideName;
    return Current && win32::AnsiToWide(name, wideName) &&
           RegSetValueExW(Current, wideName.c_str(), 0, type, static_cast<const BYTE*>(data),
                          size) == ERROR_SUCCESS;
  }

  // A string value, stored with its terminating zero.
  bool SetString(const std::string& name, DWORD type, const std::string& value) {
    std::wstring wide;
    if (!win32::AnsiToWide(value, wide)) return false;
    // The size counts the terminating zero, so "ab" is stored as 6 bytes.
    return Set(name, type, wide.c_str(), static_cast<DWORD>((wide.size() + 1) * sizeof(wchar_t)));
  }
};

TRegistry::TRegistry(TRegRoot root, bool view32) : Impl_(new Impl) {
  Impl_->Root = root;
  Impl_->View = view32 ? KEY_WOW64_32KEY : 0;
}

TRegistry::~TRegistry() { Impl_->Close(); }

void TRegistry::SetRootKey(TRegRoot root) {
  Impl_->Close();
  Impl_->Root = root;
}

TRegRoot TRegistry::RootKey() const { return Impl_->Root; }

bool TRegistry::OpenKey(const std::string& key, bool canCreate) {
  return Impl_->Open(key, canCreate, KEY_ALL_ACCESS);
}

bool TRegistry::OpenKeyReadOnly(const std::string& key) { return Impl_->Open(key, false, KEY_READ); }

void TRegistry::CloseKey() { Impl_->Close(); }

bool TRegistry::KeyExists(const std::string& key) {
  HKEY opened = Impl_->OpenBelowRoot(key, false, KEY_READ);
  if (!opened) return false;
  RegCloseKey(opened);
  return true;
}

bool TRegistry::DeleteKey(const std::string& key) {
  std::wstring sub;
  // An empty subkey would name the root, so refusing it keeps DeleteKey from clearing a whole
  // hive.
  if (!SubKey(key, sub) || sub.empty()) return false;  // never the root itself
  HKEY opened = Impl_->OpenBelowRoot(key, false, KEY_ALL_ACCESS);
  if (!opened) return false;
  // With a null subkey, RegDeleteTreeW empties the opened key but leaves it in place, so the key
  // itself is then deleted by name in the same view.
  LONG rc = RegDeleteTreeW(opened, nullptr);  // subkeys and values
  RegCloseKey(opened);
  if (rc != ERROR_SUCCESS) return false;
  return RegDeleteKeyExW(RootHandle(Impl_->Root), sub.c_str(), Impl_->View, 0) == ERROR_SUCCESS;
}

bool TRegistry::ValueExists(const std::string& name) {
  DWORD type, size;
  return Impl_->Query(name, type, size);
}

TRegDataType TRegistry::GetDataType(const std::string& name) {
  DWORD type, size;
  if (!Impl_->Query(name, type, size)) return TRegDataType::Unknown;
  switch (type) {
    case REG_SZ: return TRegDataType::String;
    case REG_EXPAND_SZ: return TRegDataType::ExpandString;
    case REG_BINARY: return TRegDataType::Binary;
    case REG_DWORD: return TRegDataType::Integer;
    default: return TRegDataType::Unknown;
  }
}

bool TRegistry::ReadString(const std::string& name, std::string& value) {
  value.clear();
  DWORD type, size;
  // A missing value, or no open key, is not an error: the value stays empty and the result is
  // true.
  if (!Impl_->Query(name, type, size)) return true;
  if (type != REG_SZ && type != REG_EXPAND_SZ) {
    ErrorMessage_ = PlatformText("Invalid data type for \"") + name + "\"";
    return false;
  }
  std::vector<BYTE> data;
  if (!Impl_->Data(name, type, data)) {
    ErrorMessage_ = PlatformText("Failed to get data for \"") + name + "\"";
    return false;
  }
  // The stored text ends at its terminating zero.
  std::wstring wide(data.size() / sizeof(wchar_t), L'\0');
  // An odd byte count loses its last byte, so 7 bytes make 3 wide characters.
  std::copy(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(wide.size() * sizeof(wchar_t)),
            reinterpret_cast<BYTE*>(wide.data()));
  // Text stored without a terminating zero keeps all its characters; otherwise everything from the
  // first zero on is cut.
  size_t end = wide.find(L'\0');
  if (end != std::wstring::npos) wide.resize(end);
  // A look-alike of a PATH item or of a folder would name another folder, and
  // written back it would replace the value's own text.
  if (!win32::WideToAnsi(wide, value)) {
    value.clear();
    ErrorMessage_ = win32::CannotHold("the value \"" + name + "\"", wide);
    return false;
  }
  return true;
}

bool TRegistry::ReadInteger(const std::string& name, int32_t& value) {
  DWORD type;
  std::vector<BYTE> data;
  // Only a REG_DWORD of exactly four bytes is read. Any other type or size gives false without
  // setting ErrorMessage_.
  if (!Impl_->Data(name, type, data) || type != REG_DWORD || data.size() != sizeof(DWORD))
    return false;
  DWORD number = 0;
  std::copy(data.begin(), data.end(), reinterpret_cast<BYTE*>(&number));
  value = static_cast<int32_t>(number);
  return true;
}

bool TRegistry::WriteString(const std::string& name, const std::string& value) {
  if (Impl_->SetString(name, REG_SZ, value)) return true;
  ErrorMessage_ = SetFailed(name);
  return false;
}

bool TRegistry::WriteExpandString(const std::string& name, const std::string& value) {
  if (Impl_->SetString(name, REG_EXPAND_SZ, value)) return true;
  ErrorMessage_ = SetFailed(name);
  return false;
}

bool TRegistry::WriteInteger(const std::string& name, int32_t value) {
  // A negative value keeps its bits: -1 is stored as 0xFFFFFFFF, and ReadInteger gives back -1.
  DWORD data = static_cast<DWORD>(value);
  if (Impl_->Set(name, REG_DWORD, &data, sizeof data)) return true;
  ErrorMessage_ = SetFailed(name);
  return false;
}

bool TRegistry::DeleteValue(const std::string& name) {
  std::wstring wideName;
  return Impl_->Current && win32::AnsiToWide(name, wideName) &&
         RegDeleteValueW(Impl_->Current, wideName.c_str()) == ERROR_SUCCESS;
}

}  // namespace kiln
