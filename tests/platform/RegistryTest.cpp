/*
 * Exercises TRegistry through the fixture below: each test writes under a key unique to it,
 * reopens it, often through a second TRegistry object, and checks value types, case rules, access
 * modes, the 32-bit machine view and concurrent writers. A TRegistry must have a key opened with
 * OpenKey or OpenKeyReadOnly before values are read or written, and a later open on the same
 * object replaces the earlier key. The Posix tests read the hive text files in the fixture's
 * folder and skip on other backends. TearDown removes the unique key from both roots and from the
 * 32-bit view.
 */
#include "Registry.h"

#include <gtest/gtest.h>

#include <thread>

#include "Environment.h"
#include "FileSystem.h"
#include "RtlStrings.h"
#include "TestSupport.h"

namespace kiln {
namespace {

class RegistryTest : public ::testing::Test {
 protected:
  // Runs after every test, pass or fail, so nothing carries into the next one. The unique key is
  // deleted under both roots and, with the second constructor argument true, under the 32-bit view
  // of LocalMachine, which the ThirtyTwoBitView test writes into. A DeleteKey that finds no key is
  // ignored.
  void TearDown() override {
    for (TRegRoot root : {TRegRoot::CurrentUser, TRegRoot::LocalMachine}) {
      TRegistry reg(root);
      reg.DeleteKey(Base);
    }
    TRegistry wow(TRegRoot::LocalMachine, true);
    wow.DeleteKey(Base);
  }

  // Builds the path of one root's hive file: "HKEY_CURRENT_USER" gives Folder() +
  // "HKEY_CURRENT_USER.hive". Only the POSIX checks read it.
  std::string HiveFile(const char* root) const { return Registry.Folder() + root + ".hive"; }

  test::TempRegistry Registry;
  // A key of this test alone, also where the registry is the real one.
  const std::string Base = "\\Software\\KilnworksTest\\" + CreateGuidString();
};

TEST_F(RegistryTest, ValueTypesAreKept) {
  TRegistry reg;
  // Opening with create true makes the key. The same object then writes four values, and WriteBool
  // stores an integer, as the later read of 1 shows.
  ASSERT_TRUE(reg.OpenKey(Base + "\\Types", true));
  EXPECT_TRUE(reg.WriteString("path", "C:\\kw"));
  EXPECT_TRUE(reg.WriteExpandString("UserPath", "%USERPROFILE%\\bin;C:\\x"));
  EXPECT_TRUE(reg.WriteInteger("count", -7));
  EXPECT_TRUE(reg.WriteBool("Setsmith_installed", true));
  reg.CloseKey();

  // A second object reopens the key without create, so the reads below see what reached the store
  // and not state held in reg.
  TRegistry again;
  ASSERT_TRUE(again.OpenKey(Base + "\\Types", false));
  EXPECT_EQ(again.GetDataType("path"), TRegDataType::String);
  EXPECT_EQ(again.GetDataType("USERPATH"), TRegDataType::ExpandString);
  EXPECT_EQ(again.GetDataType("count"), TRegDataType::Integer);
  EXPECT_EQ(again.GetDataType("missing"), TRegDataType::Unknown);
  std::string s = "x";
  EXPECT_TRUE(again.ReadString("UserPath", s));
  EXPECT_EQ(s, "%USERPROFILE%\\bin;C:\\x");  // references stay unexpanded
  // A missing value is not an error for ReadString: it returns true and empties s, which held "x"
  // beforehand to show the overwrite.
  EXPECT_TRUE(again.ReadString("missing", s));
  EXPECT_EQ(s, "");
  EXPECT_FALSE(again.ReadString("count", s));  // not a string
  EXPECT_NE(again.ErrorMessage().find("count"), std::string::npos) << again.ErrorMessage();
  int32_t n = 0;
  EXPECT_TRUE(again.ReadInteger("count", n));
  EXPECT_EQ(n, -7);
  EXPECT_TRUE(again.ReadInteger("Setsmith_installed", n));
  EXPECT_EQ(n, 1);
  // Unlike ReadString, ReadInteger fails on a missing value as well as on a string value.
  EXPECT_FALSE(again.ReadInteger("path", n));
  EXPECT_FALSE(again.ReadInteger("missing", n));

  // Rewriting changes the type with the data.
  EXPECT_TRUE(again.WriteString("UserPath", "C:\\y"));
  EXPECT_EQ(again.GetDataType("UserPath"), TRegDataType::String);
  EXPECT_TRUE(again.DeleteValue("path"));
  EXPECT_FALSE(again.ValueExists("path"));
  // Deleting a value that is already gone reports false.
  EXPECT_FALSE(again.DeleteValue("path"));
}

TEST_F(RegistryTest, NamesIgnoreAsciiCase) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(Base + "\\MixedCase", true));
  EXPECT_TRUE(reg.WriteString("Value", "1"));
  reg.CloseKey();
  // The whole path is reopened in another case, so key names as well as value names are matched
  // ignoring ASCII case. Writing "VALUE" next replaces the existing value instead of adding a
  // second one.
  ASSERT_TRUE(reg.OpenKey(UpperCase(Base) + "\\mixedcase", false));
  EXPECT_TRUE(reg.ValueExists("vALUE"));
  EXPECT_TRUE(reg.WriteString("VALUE", "2"));
  std::string s;
  EXPECT_TRUE(reg.ReadString("value", s));
  EXPECT_EQ(s, "2");
  EXPECT_TRUE(reg.KeyExists(LowerCase(Base) + "\\MIXEDCASE"));
  EXPECT_TRUE(reg.KeyExists(Base.substr(1) + "\\MixedCase"));  // without the leading "\"
  // Besides the spelling, the hive line must carry the new data 2, and the key's section header
  // keeps "MixedCase".
  if (IsPosixBackend()) {
    // One value, in the spelling it was created with.
    std::string hive = test::ReadFile(HiveFile("HKEY_CURRENT_USER"));
    EXPECT_NE(hive.find("\n\"Value\"=string:2\n"), std::string::npos) << hive;
    EXPECT_EQ(hive.find("VALUE"), std::string::npos) << hive;
    EXPECT_NE(hive.find("\\MixedCase]\n"), std::string::npos) << hive;
  }
}

TEST_F(RegistryTest, OpeningCreatingAndDeletingKeys) {
  TRegistry reg;
  // Without create, a missing key cannot be opened, neither read-only nor by KeyExists.
  EXPECT_FALSE(reg.OpenKey(Base + "\\A", false));
  EXPECT_FALSE(reg.OpenKeyReadOnly(Base + "\\A"));
  EXPECT_FALSE(reg.KeyExists(Base + "\\A"));
  ASSERT_TRUE(reg.OpenKey(Base + "\\A\\B\\C", true));  // every level is created
  EXPECT_TRUE(reg.WriteInteger("x", 1));
  EXPECT_TRUE(reg.KeyExists(Base + "\\A\\B"));
  EXPECT_TRUE(reg.OpenKey(Base + "\\A\\B\\C", true));  // opening an existing key with create
  EXPECT_TRUE(reg.ValueExists("x"));
  reg.CloseKey();
  EXPECT_FALSE(reg.ValueExists("x"));  // no key is open

  EXPECT_TRUE(reg.DeleteKey(Base + "\\A\\B"));  // with its subkeys
  EXPECT_FALSE(reg.KeyExists(Base + "\\A\\B"));
  EXPECT_FALSE(reg.KeyExists(Base + "\\A\\B\\C"));
  EXPECT_TRUE(reg.KeyExists(Base + "\\A"));  // the parent stays
  // A second delete of the same key fails, since nothing is left to delete.
  EXPECT_FALSE(reg.DeleteKey(Base + "\\A\\B"));
}

TEST_F(RegistryTest, KeysOpenedForReadingCannotBeWritten) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(Base + "\\R", true));
  ASSERT_TRUE(reg.WriteString("kept", "yes"));
  // Reopening the same object read-only replaces the writable key. Each refused write leaves a
  // message that names the value it tried to write.
  ASSERT_TRUE(reg.OpenKeyReadOnly(Base + "\\R"));
  EXPECT_FALSE(reg.WriteString("ver", "0.2"));
  EXPECT_NE(reg.ErrorMessage().find("ver"), std::string::npos) << reg.ErrorMessage();
  EXPECT_FALSE(reg.WriteInteger("flag", 1));
  EXPECT_NE(reg.ErrorMessage().find("flag"), std::string::npos) << reg.ErrorMessage();
  std::string s;
  EXPECT_TRUE(reg.ReadString("kept", s));
  EXPECT_EQ(s, "yes");
  TRegistry none;
  EXPECT_FALSE(none.WriteString("v", "x"));  // no key open
  EXPECT_NE(none.ErrorMessage().find("v"), std::string::npos);
}

TEST_F(RegistryTest, ThirtyTwoBitViewOfTheMachineSoftwareKey) {
  TRegistry native(TRegRoot::LocalMachine);
  // "\Software" is 9 characters, so Base.substr(9) is the part of Base after it. The key is
  // written natively under WOW6432Node and then read through the 32-bit view as \SOFTWARE plus
  // that part.
  ASSERT_TRUE(native.OpenKey("\\SOFTWARE\\WOW6432Node" + Base.substr(9) + "\\Inno", true));
  ASSERT_TRUE(native.WriteString("InstallLocation", "C:\\Program Files (x86)\\Inno Setup 5\\"));
  native.CloseKey();

  TRegistry view32(TRegRoot::LocalMachine, true);
  ASSERT_TRUE(view32.OpenKeyReadOnly("\\SOFTWARE" + Base.substr(9) + "\\Inno"));
  std::string s;
  EXPECT_TRUE(view32.ReadString("InstallLocation", s));
  EXPECT_EQ(s, "C:\\Program Files (x86)\\Inno Setup 5\\");
  EXPECT_FALSE(native.KeyExists("\\SOFTWARE" + Base.substr(9) + "\\Inno"));  // the 64-bit view does not see it
  TRegistry user32(TRegRoot::CurrentUser, true);
  EXPECT_FALSE(user32.KeyExists("\\SOFTWARE" + Base.substr(9) + "\\Inno"));  // other roots are not redirected

  // Deleting the parent natively under WOW6432Node removes the key and its subkey. TearDown
  // repeats this through the 32-bit view.
  ASSERT_TRUE(native.DeleteKey("\\SOFTWARE\\WOW6432Node" + Base.substr(9)));
}

TEST_F(RegistryTest, AwkwardNamesAndDataRoundTrip) {
  // Each string stresses the storage: empty, a CRLF, a caret and quotes, a trailing blank,
  // non-ASCII UTF-8 bytes, and a 10-byte string built with an explicit length so that its embedded
  // NUL is kept.
  const std::string data[] = {"", "two\r\nlines", "caret ^41 and \"quotes\"", "trailing blank ",
                              "\xD0\x9F\xD1\x83\xD1\x82\xD1\x8C", std::string("nul\0inside", 10)};
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(Base + "\\Awkward", true));
  // Value names carry a quote and a caret as well: v"0 ^ through v"5 ^.
  for (size_t i = 0; i < std::size(data); ++i) EXPECT_TRUE(reg.WriteString("v\"" + std::to_string(i) + " ^", data[i]));
  // An empty name addresses the key's default value.
  EXPECT_TRUE(reg.WriteString("", "default value"));
  TRegistry again;
  ASSERT_TRUE(again.OpenKeyReadOnly(Base + "\\Awkward"));
  for (size_t i = 0; i < std::size(data); ++i) {
    if (!IsPosixBackend() && data[i].find('\0') != std::string::npos) continue;  // Windows strings end at NUL
    std::string s;
    EXPECT_TRUE(again.ReadString("v\"" + std::to_string(i) + " ^", s));
    EXPECT_EQ(s, data[i]) << i;
  }
  std::string s;
  EXPECT_TRUE(again.ReadString("", s));
  EXPECT_EQ(s, "default value");
}

TEST_F(RegistryTest, TwoWritersLoseNothing) {
  // Each iteration opens a fresh TRegistry, so each of the 50 writes opens and writes the shared
  // key on its own while the other thread does the same. ADD_FAILURE records a failure without
  // returning, and the writer goes on.
  auto writer = [&](const std::string& prefix) {
    for (int i = 0; i < 25; ++i) {
      TRegistry reg;
      if (!reg.OpenKey(Base + "\\Shared", true) || !reg.WriteInteger(prefix + std::to_string(i), i))
        ADD_FAILURE() << prefix << i << ": " << reg.ErrorMessage();
    }
  };
  std::thread a(writer, "a"), b(writer, "b");
  a.join();
  b.join();
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKeyReadOnly(Base + "\\Shared"));
  // Every value of both writers must be present. A writer that rewrote the store from a copy read
  // before the other writer's write would lose values here.
  for (int i = 0; i < 25; ++i) {
    EXPECT_TRUE(reg.ValueExists("a" + std::to_string(i))) << i;
    EXPECT_TRUE(reg.ValueExists("b" + std::to_string(i))) << i;
  }
}

TEST_F(RegistryTest, PosixHiveIsReadableText) {
  if (!IsPosixBackend()) GTEST_SKIP() << "hive files are the POSIX backend's stand-in for the registry";
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("\\Software\\Tolvane Group\\Kilnworks", true));
  reg.WriteString("path", "C:\\kw");
  reg.WriteExpandString("UserPath", "%USERPROFILE%\\bin");
  reg.WriteInteger("Setsmith_installed", 1);
  reg.WriteString("odd", "a^b\n");
  // The exact hive text is checked. It opens with a header comment naming the root. Each key on
  // the path gets a blank line and a bracketed section, written without the leading backslash.
  // Value names are quoted and appear in write order, each with a type word before its data. A
  // caret or line feed in the data is written as a caret and two hex digits, so "a^b\n" becomes
  // a^5Eb^0A and each value stays on one line.
  EXPECT_EQ(test::ReadFile(HiveFile("HKEY_CURRENT_USER")),
            "; Kilnworks registry hive HKEY_CURRENT_USER\n"
            "\n[Software]\n"
            "\n[Software\\Tolvane Group]\n"
            "\n[Software\\Tolvane Group\\Kilnworks]\n"
            "\"path\"=string:C:\\kw\n"
            "\"UserPath\"=expand:%USERPROFILE%\\bin\n"
            "\"Setsmith_installed\"=dword:1\n"
            "\"odd\"=string:a^5Eb^0A\n");
  reg.DeleteKey("\\Software\\Tolvane Group\\Kilnworks");
  // No temporary file is left beside the hive.
  std::vector<std::string> names;
  TSearchRec rec;
  // Lists the plain files in the hive folder after the delete has rewritten the hive. Only the
  // hive and its lock file may remain.
  if (FindFirst(Registry.Folder() + "*", faAnyFile & ~faDirectory, rec) == 0) {
    do names.push_back(rec.Name);
    while (FindNext(rec) == 0);
    FindClose(rec);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"HKEY_CURRENT_USER.hive", "HKEY_CURRENT_USER.hive.lock"}));
}

TEST_F(RegistryTest, PosixReadOnlyHiveRefusesWriting) {
  if (!IsPosixBackend()) GTEST_SKIP() << "hive files are the POSIX backend's stand-in for the registry";
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(Base, true));
  ASSERT_TRUE(reg.WriteString("v", "1"));
  reg.CloseKey();
  const std::string hive = HiveFile("HKEY_CURRENT_USER");
  const std::string before = test::ReadFile(hive);
  // With the hive file read-only, every open for writing fails, even of an existing key without
  // create, and so does DeleteKey. The file's bytes are compared afterwards to show that nothing
  // was rewritten.
  ASSERT_EQ(FileSetAttr(hive, faReadOnly), 0);
  EXPECT_FALSE(reg.OpenKey(Base, false));
  EXPECT_FALSE(reg.OpenKey(Base + "\\New", true));
  EXPECT_FALSE(reg.DeleteKey(Base));
  ASSERT_TRUE(reg.OpenKeyReadOnly(Base));  // reading still works
  std::string s;
  EXPECT_TRUE(reg.ReadString("v", s));
  EXPECT_EQ(s, "1");
  EXPECT_EQ(test::ReadFile(hive), before);
  // Clearing the attribute lets the same object open for writing again.
  ASSERT_EQ(FileSetAttr(hive, 0), 0);
  EXPECT_TRUE(reg.OpenKey(Base, false));
}

TEST_F(RegistryTest, PosixHiveWithUnknownLinesIsNotOverwritten) {
  if (!IsPosixBackend()) GTEST_SKIP() << "hive files are the POSIX backend's stand-in for the registry";
  // The hive is written by hand with a qword line. Reading the key still works, but WriteString
  // fails and the file stays byte for byte as written, so a rewrite cannot drop the line.
  const std::string text = "[Software\\K]\n\"a\"=string:1\n\"b\"=qword:5\n";
  test::WriteFile(HiveFile("HKEY_CURRENT_USER"), text);
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("\\Software\\K", false));
  std::string s;
  EXPECT_TRUE(reg.ReadString("a", s));
  EXPECT_EQ(s, "1");
  EXPECT_FALSE(reg.WriteString("c", "x"));
  EXPECT_EQ(test::ReadFile(HiveFile("HKEY_CURRENT_USER")), text);
}

}  // namespace
}  // namespace kiln
