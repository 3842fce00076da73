#pragma once
// The registry. On Windows the real one; on POSIX a set of human-readable hive
// files in the folder named by KILNWORKS_REGISTRY (default: the user's
// configuration folder, kilnworks-registry), one per root, names compared
// ignoring ASCII case, every change written to a temporary file and renamed into
// place under a lock. A hive file without write permission makes a key fail to
// open for writing.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kiln {

enum class TRegRoot { CurrentUser, LocalMachine };
enum class TRegDataType { Unknown, String, ExpandString, Binary, Integer };

class TRegistry {
 public:
  // View32: the registry view that a 32-bit program sees (the compiler lookup).
  explicit TRegistry(TRegRoot root = TRegRoot::CurrentUser, bool view32 = false);
  ~TRegistry();
  TRegistry(const TRegistry&) = delete;
  TRegistry& operator=(const TRegistry&) = delete;

  void SetRootKey(TRegRoot root);
  TRegRoot RootKey() const;

  // Key paths may start with "\"; they are relative to the root. Opening asks for
  // full access (read and write); OpenKeyReadOnly for reading only.
  bool OpenKey(const std::string& key, bool canCreate);
  bool OpenKeyReadOnly(const std::string& key);
  void CloseKey();
  bool KeyExists(const std::string& key);
  // Deletes the key with all its subkeys.
  bool DeleteKey(const std::string& key);

  // Values of the open key.
  bool ValueExists(const std::string& name);
  TRegDataType GetDataType(const std::string& name);  // Unknown when missing
  // A plain or expandable string's stored text (references unexpanded). A missing
  // value gives true and an empty text; a value of another type, or (Windows) a
  // text that the ANSI code page cannot hold exactly, gives false and sets
  // ErrorMessage (naming the value).
  bool ReadString(const std::string& name, std::string& value);
  // Integer values; false when missing or not an integer.
  bool ReadInteger(const std::string& name, int32_t& value);
  // Writes return false and set ErrorMessage (naming the value) when they fail.
  bool WriteString(const std::string& name, const std::string& value);
  bool WriteExpandString(const std::string& name, const std::string& value);
  bool WriteInteger(const std::string& name, int32_t value);
  bool WriteBool(const std::string& name, bool value) { return WriteInteger(name, value ? 1 : 0); }
  bool DeleteValue(const std::string& name);

  const std::string& ErrorMessage() const { return ErrorMessage_; }

 private:
  struct Impl;
  std::unique_ptr<Impl> Impl_;
  std::string ErrorMessage_;
};

}  // namespace kiln
