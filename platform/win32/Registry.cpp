#include "WinApi.h"

#include <vector>

#include "Registry.h"
#include "Translation.h"

namespace kiln {
namespace {

HKEY RootHandle(TRegRoot root) {
  return root == TRegRoot::LocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
}

// Key paths are relative to the root; a leading "\" only says so.
std::string SubKey(const std::string& key) {
  size_t start = key.find_first_not_of('\\');
  return start == std::string::npos ? std::string() : key.substr(start);
}

}  // namespace

struct TRegistry::Impl {
  TRegRoot Root = TRegRoot::CurrentUser;
  REGSAM View = 0;
  HKEY Current = nullptr;

  void Close() {
    if (Current) RegCloseKey(Current);
    Current = nullptr;
  }

  bool Open(const std::string& key, bool canCreate, REGSAM access) {
    HKEY opened = nullptr;
    std::string sub = SubKey(key);
    LONG rc;
    if (canCreate)
      rc = RegCreateKeyExA(RootHandle(Root), sub.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                           access | View, nullptr, &opened, nullptr);
    else
      rc = RegOpenKeyExA(RootHandle(Root), sub.c_str(), 0, access | View, &opened);
    if (rc != ERROR_SUCCESS) return false;
    Close();
    Current = opened;
    return true;
  }

  // The value's type and size; false when the value (or an open key) is missing.
  bool Query(const std::string& name, DWORD& type, DWORD& size) const {
    if (!Current) return false;
    size = 0;
    return RegQueryValueExA(Current, name.c_str(), nullptr, &type, nullptr, &size) ==
           ERROR_SUCCESS;
  }

  bool Set(const std::string& name, DWORD type, const void* data, DWORD size) {
    return Current && RegSetValueExA(Current, name.c_str(), 0, type,
                                     static_cast<const BYTE*>(data), size) == ERROR_SUCCESS;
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
  HKEY opened = nullptr;
  if (RegOpenKeyExA(RootHandle(Impl_->Root), SubKey(key).c_str(), 0, KEY_READ | Impl_->View,
                    &opened) != ERROR_SUCCESS)
    return false;
  RegCloseKey(opened);
  return true;
}

bool TRegistry::DeleteKey(const std::string& key) {
  std::string sub = SubKey(key);
  if (sub.empty()) return false;  // never the root itself
  HKEY opened = nullptr;
  if (RegOpenKeyExA(RootHandle(Impl_->Root), sub.c_str(), 0, KEY_ALL_ACCESS | Impl_->View,
                    &opened) != ERROR_SUCCESS)
    return false;
  LONG rc = RegDeleteTreeA(opened, nullptr);  // subkeys and values
  RegCloseKey(opened);
  if (rc != ERROR_SUCCESS) return false;
  return RegDeleteKeyExA(RootHandle(Impl_->Root), sub.c_str(), Impl_->View, 0) == ERROR_SUCCESS;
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
  if (!Impl_->Query(name, type, size)) return true;
  if (type != REG_SZ && type != REG_EXPAND_SZ) {
    ErrorMessage_ = PlatformText("Invalid data type for \"") + name + "\"";
    return false;
  }
  std::vector<char> data;
  LONG rc;
  do {  // the value may grow between the two queries
    data.resize(size + 1);
    size = static_cast<DWORD>(data.size());
    rc = RegQueryValueExA(Impl_->Current, name.c_str(), nullptr, &type,
                          reinterpret_cast<BYTE*>(data.data()), &size);
  } while (rc == ERROR_MORE_DATA);
  if (rc != ERROR_SUCCESS) {
    ErrorMessage_ = PlatformText("Failed to get data for \"") + name + "\"";
    return false;
  }
  // The stored text ends at its terminating zero.
  value.assign(data.data(), size);
  size_t end = value.find('\0');
  if (end != std::string::npos) value.resize(end);
  return true;
}

bool TRegistry::ReadInteger(const std::string& name, int32_t& value) {
  DWORD type, size;
  if (!Impl_->Query(name, type, size) || type != REG_DWORD) return false;
  DWORD data = 0;
  size = sizeof data;
  if (RegQueryValueExA(Impl_->Current, name.c_str(), nullptr, &type,
                       reinterpret_cast<BYTE*>(&data), &size) != ERROR_SUCCESS)
    return false;
  value = static_cast<int32_t>(data);
  return true;
}

namespace {

std::string SetFailed(const std::string& name) {
  return PlatformText("Failed to set data for \"") + name + "\"";
}

}  // namespace

bool TRegistry::WriteString(const std::string& name, const std::string& value) {
  if (Impl_->Set(name, REG_SZ, value.c_str(), static_cast<DWORD>(value.size() + 1))) return true;
  ErrorMessage_ = SetFailed(name);
  return false;
}

bool TRegistry::WriteExpandString(const std::string& name, const std::string& value) {
  if (Impl_->Set(name, REG_EXPAND_SZ, value.c_str(), static_cast<DWORD>(value.size() + 1)))
    return true;
  ErrorMessage_ = SetFailed(name);
  return false;
}

bool TRegistry::WriteInteger(const std::string& name, int32_t value) {
  DWORD data = static_cast<DWORD>(value);
  if (Impl_->Set(name, REG_DWORD, &data, sizeof data)) return true;
  ErrorMessage_ = SetFailed(name);
  return false;
}

bool TRegistry::DeleteValue(const std::string& name) {
  return Impl_->Current && RegDeleteValueA(Impl_->Current, name.c_str()) == ERROR_SUCCESS;
}

}  // namespace kiln
