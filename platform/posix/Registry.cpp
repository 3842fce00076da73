// The registry of the POSIX backend: one human-readable hive file per root in
// the registry folder (KILNWORKS_REGISTRY, else $XDG_CONFIG_HOME or ~/.config,
// then "kilnworks-registry"): HKEY_CURRENT_USER.hive and HKEY_LOCAL_MACHINE.hive.
//
// Hive file format, one item per line (LF; CR LF is read too):
//   ; a comment (also "#"); empty lines are ignored
//   [Software\Tolvane Group\Kilnworks]     a key: its path below the root ("[]" is the root)
//   "path"=string:C:\kw                     a plain string value
//   "PATH"=expand:%USERPROFILE%\bin         an expandable string value
//   "Setsmith_installed"=dword:1            a 32-bit signed integer, in decimal
//   "blob"=binary:01 ff 00                  bytes, in hex
// Values belong to the key line above them. In key paths, value names and data
// every byte below 0x20, 0x7F and "^" (and in names the double quote) is
// written as "^" and two hex digits, so any text keeps to one line.
//
// Key and value names compare ignoring ASCII case and keep the spelling they
// were created with. Every change takes an exclusive lock (flock on the hive's
// ".lock" file), reads the hive again, applies the change and renames a fully
// written temporary file into place, so that neither a crash nor a second
// process ever loses or half-writes a hive. Readers need no lock: they only
// ever see a whole file. A hive file without write permission cannot be opened
// for writing, as a key without write access on Windows.
#include "Registry.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>

#include "PosixSupport.h"
#include "RtlStrings.h"
#include "Translation.h"

namespace kiln {

namespace {

struct TRegValue {
  std::string Name;
  TRegDataType Type = TRegDataType::Unknown;
  std::string Data;  // the text, or the bytes of a binary value
  int32_t Int = 0;
};

struct TRegKey {
  std::string Path;  // first spelling, components joined by "\"
  std::vector<TRegValue> Values;

  TRegValue* Find(const std::string& name) {
    for (auto& v : Values)
      if (SameTextAscii(v.Name, name)) return &v;
    return nullptr;
  }
};

struct THive {
  std::map<std::string, TRegKey> Keys;  // by upper-cased path
  bool Intact = true;                   // every line was understood

  THive() { Keys[""] = TRegKey{}; }
};

// --- Text form -------------------------------------------------------------

std::string Escape(std::string_view s, bool inName) {
  std::string r;
  for (char c : s) {
    auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F || c == '^' || (inName && c == '"')) {
      r += '^';
      r += IntToHex(b, 2);
    } else {
      r += c;
    }
  }
  return r;
}

bool Unescape(std::string_view s, std::string& out) {
  out.clear();
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '^') {
      out += s[i];
      continue;
    }
    int32_t byte = 0;
    if (i + 2 >= s.size() || !TryStrToInt("$" + std::string(s.substr(i + 1, 2)), byte)) return false;
    out += static_cast<char>(byte);
    i += 2;
  }
  return true;
}

std::string Serialize(const THive& hive, const std::string& rootName) {
  std::string text = "; Kilnworks registry hive " + rootName + "\n";
  for (const auto& [upper, key] : hive.Keys) {
    if (upper.empty() && key.Values.empty()) continue;
    text += "\n[" + Escape(key.Path, false) + "]\n";
    for (const TRegValue& v : key.Values) {
      text += "\"" + Escape(v.Name, true) + "\"=";
      switch (v.Type) {
        case TRegDataType::String: text += "string:" + Escape(v.Data, false); break;
        case TRegDataType::ExpandString: text += "expand:" + Escape(v.Data, false); break;
        case TRegDataType::Integer: text += "dword:" + IntToStr(v.Int); break;
        default: {
          text += "binary:";
          for (size_t i = 0; i < v.Data.size(); ++i)
            text += (i ? " " : "") + LowerCase(IntToHex(static_cast<unsigned char>(v.Data[i]), 2));
        }
      }
      text += "\n";
    }
  }
  return text;
}

bool ParseValueLine(const std::string& line, TRegValue& value) {
  if (line.size() < 2 || line[0] != '"') return false;
  size_t close = line.find('"', 1);
  if (close == std::string::npos || close + 1 >= line.size() || line[close + 1] != '=') return false;
  if (!Unescape(std::string_view(line).substr(1, close - 1), value.Name)) return false;
  std::string rest = line.substr(close + 2);
  size_t colon = rest.find(':');
  if (colon == std::string::npos) return false;
  std::string type = rest.substr(0, colon), data = rest.substr(colon + 1);
  if (type == "string" || type == "expand") {
    value.Type = type == "string" ? TRegDataType::String : TRegDataType::ExpandString;
    return Unescape(data, value.Data);
  }
  if (type == "dword") {
    value.Type = TRegDataType::Integer;
    return TryStrToInt(data, value.Int);
  }
  if (type == "binary") {
    value.Type = TRegDataType::Binary;
    TStringList bytes;
    ExtractStrings(" ", " ", data, bytes);
    for (const auto& b : bytes.Strings) {
      int32_t v = 0;
      if (b.size() != 2 || !TryStrToInt("$" + b, v)) return false;
      value.Data += static_cast<char>(v);
    }
    return true;
  }
  return false;
}

THive Parse(const std::string& text) {
  THive hive;
  TStringList lines;
  lines.SetText(text);
  TRegKey* key = nullptr;
  for (const std::string& line : lines.Strings) {
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line[0] == '[' && line.back() == ']') {
      std::string path;
      if (!Unescape(std::string_view(line).substr(1, line.size() - 2), path)) {
        hive.Intact = false;
        key = nullptr;
        continue;
      }
      TRegKey& k = hive.Keys[UpperCase(path)];
      if (k.Path.empty()) k.Path = path;
      key = &k;
      continue;
    }
    TRegValue value;
    if (key == nullptr || !ParseValueLine(line, value)) {
      hive.Intact = false;
      continue;
    }
    if (TRegValue* old = key->Find(value.Name)) {
      *old = value;
    } else {
      key->Values.push_back(value);
    }
  }
  return hive;
}

// --- Key paths -------------------------------------------------------------

std::vector<std::string> Components(const std::string& key) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= key.size()) {
    size_t end = key.find('\\', start);
    if (end == std::string::npos) end = key.size();
    if (end > start) parts.push_back(key.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

std::string Join(const std::vector<std::string>& parts, size_t count) {
  std::string r;
  for (size_t i = 0; i < count; ++i) r += (i ? "\\" : "") + parts[i];
  return r;
}

// Adds the key and every missing parent, keeping the spelling of existing ones.
void CreateKey(THive& hive, const std::vector<std::string>& parts) {
  std::string spelled;
  for (size_t i = 1; i <= parts.size(); ++i) {
    std::string upper = UpperCase(Join(parts, i));
    auto it = hive.Keys.find(upper);
    if (it == hive.Keys.end()) {
      spelled += (spelled.empty() ? "" : "\\") + parts[i - 1];
      it = hive.Keys.emplace(upper, TRegKey{spelled, {}}).first;
    }
    spelled = it->second.Path;
  }
}

const char* RootName(TRegRoot root) {
  return root == TRegRoot::CurrentUser ? "HKEY_CURRENT_USER" : "HKEY_LOCAL_MACHINE";
}

bool ReadNativeFile(const std::string& path, std::string& text, bool& exists) {
  text.clear();
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  exists = fd >= 0;
  if (fd < 0) return errno == ENOENT;
  char buffer[65536];
  ssize_t n;
  while ((n = ::read(fd, buffer, sizeof buffer)) != 0) {
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      return false;
    }
    text.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return true;
}

}  // namespace

struct TRegistry::Impl {
  TRegRoot Root;
  bool View32;
  bool KeyOpen = false;
  bool KeyWritable = false;
  std::string OpenKeyUpper;

  std::string HivePath() const { return posix::RegistryFolder() + "/" + RootName(Root) + ".hive"; }

  // The key's components, in the view of this object.
  std::vector<std::string> KeyParts(const std::string& key) const {
    std::vector<std::string> parts = Components(key);
    // A 32-bit program on 64-bit Windows sees HKLM\SOFTWARE\WOW6432Node as HKLM\SOFTWARE.
    if (View32 && Root == TRegRoot::LocalMachine && !parts.empty() && SameTextAscii(parts[0], "SOFTWARE") &&
        (parts.size() < 2 || !SameTextAscii(parts[1], "WOW6432Node")))
      parts.insert(parts.begin() + 1, "WOW6432Node");
    return parts;
  }

  THive Load() const {
    std::string text;
    bool exists = false;
    ReadNativeFile(HivePath(), text, exists);
    return Parse(text);
  }

  // False when the hive file exists and this user may not write it.
  bool HiveWritable() const {
    struct stat st;
    std::string path = HivePath();
    return ::stat(path.c_str(), &st) != 0 || posix::IsWritable(st, path);
  }

  // Applies Change to the current hive under the lock and writes the result.
  // Change returns false when there is nothing to write (or it cannot be done).
  template <class F>
  bool Modify(F change) const {
    std::string folder = posix::RegistryFolder();
    if (!posix::MakeNativeDirectories(folder)) return false;
    std::string path = HivePath();
    int lock = ::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (lock < 0) return false;
    bool ok = false;
    while (::flock(lock, LOCK_EX) != 0 && errno == EINTR) {
    }
    struct stat st;
    bool exists = ::stat(path.c_str(), &st) == 0;
    std::string text;
    bool present = false;
    if ((!exists || posix::IsWritable(st, path)) && ReadNativeFile(path, text, present)) {
      THive hive = Parse(text);
      // A hive with lines we do not understand is never overwritten.
      if (hive.Intact && change(hive)) {
        mode_t mode = exists ? (st.st_mode & 07777) : posix::NewFileMode();
        ok = posix::ReplaceFileAtomically(path, Serialize(hive, RootName(Root)), mode, exists);
      }
    }
    ::flock(lock, LOCK_UN);
    ::close(lock);
    return ok;
  }

  TRegValue* FindValue(THive& hive, const std::string& name) const {
    if (!KeyOpen) return nullptr;
    auto it = hive.Keys.find(OpenKeyUpper);
    return it == hive.Keys.end() ? nullptr : it->second.Find(name);
  }

  bool WriteValue(const std::string& name, TRegDataType type, const std::string& data, int32_t number) const {
    if (!KeyOpen || !KeyWritable) return false;
    return Modify([&](THive& hive) {
      auto it = hive.Keys.find(OpenKeyUpper);
      if (it == hive.Keys.end()) return false;  // deleted in the meantime
      TRegValue* v = it->second.Find(name);
      if (v == nullptr) {
        it->second.Values.push_back(TRegValue{name, type, {}, 0});
        v = &it->second.Values.back();
      }
      v->Type = type;
      v->Data = data;
      v->Int = number;
      return true;
    });
  }
};

TRegistry::TRegistry(TRegRoot root, bool view32) : Impl_(std::make_unique<Impl>()) {
  Impl_->Root = root;
  Impl_->View32 = view32;
}

TRegistry::~TRegistry() = default;

void TRegistry::SetRootKey(TRegRoot root) {
  CloseKey();
  Impl_->Root = root;
}

TRegRoot TRegistry::RootKey() const { return Impl_->Root; }

bool TRegistry::OpenKey(const std::string& key, bool canCreate) {
  CloseKey();
  if (!Impl_->HiveWritable()) return false;  // full access is asked for
  std::vector<std::string> parts = Impl_->KeyParts(key);
  std::string upper = UpperCase(Join(parts, parts.size()));
  THive hive = Impl_->Load();
  if (hive.Keys.count(upper) == 0) {
    if (!canCreate) return false;
    if (!Impl_->Modify([&](THive& h) {
          CreateKey(h, parts);
          return true;
        }))
      return false;
  }
  Impl_->KeyOpen = true;
  Impl_->KeyWritable = true;
  Impl_->OpenKeyUpper = upper;
  return true;
}

bool TRegistry::OpenKeyReadOnly(const std::string& key) {
  CloseKey();
  std::vector<std::string> parts = Impl_->KeyParts(key);
  std::string upper = UpperCase(Join(parts, parts.size()));
  if (Impl_->Load().Keys.count(upper) == 0) return false;
  Impl_->KeyOpen = true;
  Impl_->KeyWritable = false;
  Impl_->OpenKeyUpper = upper;
  return true;
}

void TRegistry::CloseKey() {
  Impl_->KeyOpen = false;
  Impl_->KeyWritable = false;
  Impl_->OpenKeyUpper.clear();
}

bool TRegistry::KeyExists(const std::string& key) {
  std::vector<std::string> parts = Impl_->KeyParts(key);
  return Impl_->Load().Keys.count(UpperCase(Join(parts, parts.size()))) != 0;
}

bool TRegistry::DeleteKey(const std::string& key) {
  std::vector<std::string> parts = Impl_->KeyParts(key);
  std::string upper = UpperCase(Join(parts, parts.size()));
  if (upper.empty()) return false;  // the root itself stays
  return Impl_->Modify([&](THive& hive) {
    auto it = hive.Keys.find(upper);
    if (it == hive.Keys.end()) return false;
    // The key and everything below it.
    std::string below = upper + "\\";
    it = hive.Keys.erase(it);
    while (it != hive.Keys.end()) {
      it = it->first.compare(0, below.size(), below) == 0 ? hive.Keys.erase(it) : std::next(it);
    }
    return true;
  });
}

bool TRegistry::ValueExists(const std::string& name) {
  THive hive = Impl_->Load();
  return Impl_->FindValue(hive, name) != nullptr;
}

TRegDataType TRegistry::GetDataType(const std::string& name) {
  THive hive = Impl_->Load();
  const TRegValue* v = Impl_->FindValue(hive, name);
  return v != nullptr ? v->Type : TRegDataType::Unknown;
}

bool TRegistry::ReadString(const std::string& name, std::string& value) {
  value.clear();
  THive hive = Impl_->Load();
  const TRegValue* v = Impl_->FindValue(hive, name);
  if (v == nullptr) return true;
  if (v->Type != TRegDataType::String && v->Type != TRegDataType::ExpandString) {
    ErrorMessage_ = PlatformText("Invalid data type for \"") + name + "\"";
    return false;
  }
  value = v->Data;
  return true;
}

bool TRegistry::ReadInteger(const std::string& name, int32_t& value) {
  THive hive = Impl_->Load();
  const TRegValue* v = Impl_->FindValue(hive, name);
  if (v == nullptr || v->Type != TRegDataType::Integer) return false;
  value = v->Int;
  return true;
}

namespace {
std::string WriteError(const std::string& name) { return PlatformText("Failed to set data for \"") + name + "\""; }
}  // namespace

bool TRegistry::WriteString(const std::string& name, const std::string& value) {
  if (Impl_->WriteValue(name, TRegDataType::String, value, 0)) return true;
  ErrorMessage_ = WriteError(name);
  return false;
}

bool TRegistry::WriteExpandString(const std::string& name, const std::string& value) {
  if (Impl_->WriteValue(name, TRegDataType::ExpandString, value, 0)) return true;
  ErrorMessage_ = WriteError(name);
  return false;
}

bool TRegistry::WriteInteger(const std::string& name, int32_t value) {
  if (Impl_->WriteValue(name, TRegDataType::Integer, {}, value)) return true;
  ErrorMessage_ = WriteError(name);
  return false;
}

bool TRegistry::DeleteValue(const std::string& name) {
  if (!Impl_->KeyOpen || !Impl_->KeyWritable) return false;
  std::string upper = Impl_->OpenKeyUpper;
  return Impl_->Modify([&](THive& hive) {
    auto it = hive.Keys.find(upper);
    if (it == hive.Keys.end()) return false;
    auto& values = it->second.Values;
    for (auto v = values.begin(); v != values.end(); ++v) {
      if (SameTextAscii(v->Name, name)) {
        values.erase(v);
        return true;
      }
    }
    return false;
  });
}

}  // namespace kiln
