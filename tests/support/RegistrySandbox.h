#pragma once
// A registry that a test may change. On POSIX a stand-in registry of its own
// (TempRegistry), handed on to the programs the test runs, so the user's own
// one is never touched. On Windows (Wine) the real registry: the two PATH
// values are saved and restored, the user PATH starts missing, the machine
// PATH keeps its items (other programs starting meanwhile still need them),
// and the suite's key is removed before and after.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Environment.h"
#include "FileSystem.h"
#include "Registry.h"
#include "RtlStrings.h"
#include "TestSupport.h"

namespace kiln::test {

inline constexpr char USER_ENV_KEY[] = "\\Environment";
inline constexpr char MACHINE_ENV_KEY[] =
    "\\SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment";
inline constexpr char SUITE_KEY[] = "\\Software\\Tolvane Group\\Kilnworks";

// A registry value as a test sees it: missing, or a type and its text.
struct TRegValue {
  bool Exists = false;
  TRegDataType Type = TRegDataType::Unknown;
  std::string Text;  // a string's text, or an integer in decimal
  bool operator==(const TRegValue&) const = default;
};

inline TRegValue ReadRegValue(TRegRoot root, const std::string& key, const std::string& name) {
  TRegistry reg(root);
  TRegValue value;
  if (!reg.OpenKeyReadOnly(key) || !reg.ValueExists(name)) return value;
  value.Exists = true;
  value.Type = reg.GetDataType(name);
  if (value.Type == TRegDataType::Integer) {
    int32_t number = 0;
    reg.ReadInteger(name, number);
    value.Text = IntToStr(number);
  } else {
    reg.ReadString(name, value.Text);
  }
  return value;
}

// Writes a string (plain or expandable) or an integer value; a missing value
// is deleted. Fails the test when the registry refuses.
inline void WriteRegValue(TRegRoot root, const std::string& key, const std::string& name,
                          const TRegValue& value) {
  TRegistry reg(root);
  if (!reg.OpenKey(key, true)) {
    ADD_FAILURE() << "cannot open " << key << ": " << reg.ErrorMessage();
    return;
  }
  bool ok = true;
  if (!value.Exists) {
    if (reg.ValueExists(name)) ok = reg.DeleteValue(name);
  } else if (value.Type == TRegDataType::Integer) {
    ok = reg.WriteInteger(name, static_cast<int32_t>(std::stol(value.Text)));
  } else if (value.Type == TRegDataType::ExpandString) {
    ok = reg.WriteExpandString(name, value.Text);
  } else {
    ok = reg.WriteString(name, value.Text);
  }
  if (!ok) ADD_FAILURE() << "cannot write " << key << "\\" << name << ": " << reg.ErrorMessage();
}

inline TRegValue StringValue(const std::string& text) { return {true, TRegDataType::String, text}; }
inline TRegValue ExpandStringValue(const std::string& text) {
  return {true, TRegDataType::ExpandString, text};
}

inline TRegValue UserPath() { return ReadRegValue(TRegRoot::CurrentUser, USER_ENV_KEY, "PATH"); }
inline TRegValue MachinePath() {
  return ReadRegValue(TRegRoot::LocalMachine, MACHINE_ENV_KEY, "PATH");
}
inline void SetUserPath(const TRegValue& value) {
  WriteRegValue(TRegRoot::CurrentUser, USER_ENV_KEY, "PATH", value);
}
inline void SetMachinePath(const TRegValue& value) {
  WriteRegValue(TRegRoot::LocalMachine, MACHINE_ENV_KEY, "PATH", value);
}

inline void DeleteSuiteKey() {
  TRegistry reg(TRegRoot::CurrentUser);
  if (reg.KeyExists(SUITE_KEY)) reg.DeleteKey(SUITE_KEY);
}

class RegistrySandbox {
 public:
  RegistrySandbox() {
    if (IsPosixBackend()) return;
    SavedUserPath_ = UserPath();
    SavedMachinePath_ = MachinePath();
    SetUserPath({});
    DeleteSuiteKey();
  }
  ~RegistrySandbox() {
    if (IsPosixBackend()) return;
    SetUserPath(SavedUserPath_);
    SetMachinePath(SavedMachinePath_);
    DeleteSuiteKey();
  }
  RegistrySandbox(const RegistrySandbox&) = delete;
  RegistrySandbox& operator=(const RegistrySandbox&) = delete;

  // NAME=VALUE items that make a program run use this registry.
  std::vector<std::string> Environment() const {
    if (!IsPosixBackend()) return {};
    return {"KILNWORKS_REGISTRY=" + Registry_.Folder()};
  }

  // The machine PATH text the test starts with: empty on POSIX, the system's on
  // Windows. Tests put their own items after it.
  std::string MachineBase() const { return SavedMachinePath_.Text; }
  // The base followed by the items (";" between them).
  std::string MachineWith(const std::string& items) const {
    const std::string base = MachineBase();
    if (base.empty() || items.empty()) return base + items;
    return base + ";" + items;
  }

  // A machine PATH of the base and the items, of the type the base had.
  TRegValue MachineValue(const std::string& items) const {
    TRegValue value = StringValue(MachineWith(items));
    if (SavedMachinePath_.Exists) value.Type = SavedMachinePath_.Type;
    return value;
  }

  // Expects Count setting-change broadcasts since the start, where they can
  // be seen (not on Windows).
  void ExpectBroadcasts(int count) const {
    const int seen = BroadcastCount();
    if (seen >= 0) {
      EXPECT_EQ(seen, count);
    }
  }
  // How many setting-change broadcasts were announced, or -1 where they cannot
  // be seen (Windows).
  int BroadcastCount() const {
    if (!IsPosixBackend()) return -1;
    const std::string log = Registry_.Folder() + "broadcasts.log";
    if (!FileExists(log)) return 0;
    std::string text = ReadFile(log);
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
  }

 private:
  TempRegistry Registry_;
  TRegValue SavedUserPath_;
  TRegValue SavedMachinePath_;
};

}  // namespace kiln::test
