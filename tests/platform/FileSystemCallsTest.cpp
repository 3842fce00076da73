// Saves and copies meeting the faults a running system gives now and then,
// through stand-ins for the system calls beneath them: a replace that stops
// half-way or is refused, a file another process holds for a moment or for
// good, a name taken while a copy ran, a kernel copy that stops short, and a
// source that changes while it is copied. None may lose a byte or report a
// copy or save that is not whole.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Environment.h"
#include "FaultSupport.h"
#include "FileSystem.h"
#include "FileSystemCalls.h"
#include "TestSupport.h"

namespace kiln {
namespace {

using test::FolderNames;
using test::ReadFile;
using test::TempFolder;
using test::WriteFile;

// Windows' error codes and move flags that the stand-ins speak.
constexpr uint32_t kAccessDenied = 5;
constexpr uint32_t kSharingViolation = 32;
constexpr uint32_t kNotSupported = 50;
constexpr uint32_t kUnableToMoveReplacement = 1176;
constexpr uint32_t kUnableToMoveReplacement2 = 1177;

using TReplace = std::function<uint32_t(const std::wstring& replaced, const std::wstring& replacement,
                                        const std::wstring& backup)>;
using TMove = std::function<uint32_t(const std::wstring& from, const std::wstring& to, uint32_t flags)>;
using TKernelCopy = std::function<int64_t(int in, int out, size_t count)>;

// Stands in for the system's calls while it lives: each call goes to the
// test's function when it has one, else to the system. Calls that a test's
// function makes itself (a file written meanwhile) go to the system.
class TStandInCalls : public TFileSystemCalls {
 public:
  TStandInCalls() { SetFileSystemCallsForTest(this); }
  ~TStandInCalls() override { SetFileSystemCallsForTest(nullptr); }
  TStandInCalls(const TStandInCalls&) = delete;
  TStandInCalls& operator=(const TStandInCalls&) = delete;

  uint32_t Replace(const std::wstring& replaced, const std::wstring& replacement,
                   const std::wstring& backup) override {
    ++Replaces;
    return Answer(OnReplace, [&] { return TFileSystemCalls::Replace(replaced, replacement, backup); }, replaced,
                  replacement, backup);
  }
  uint32_t Move(const std::wstring& from, const std::wstring& to, uint32_t flags) override {
    return Answer(OnMove, [&] { return TFileSystemCalls::Move(from, to, flags); }, from, to, flags);
  }
  int64_t KernelCopy(int in, int out, size_t count) override {
    return Answer(OnKernelCopy, [&] { return TFileSystemCalls::KernelCopy(in, out, count); }, in, out, count);
  }

  // The system's own calls, for a stand-in that does part of the real work.
  uint32_t SystemMove(const std::wstring& from, const std::wstring& to, uint32_t flags) {
    return TFileSystemCalls::Move(from, to, flags);
  }
  uint32_t SystemReplace(const std::wstring& replaced, const std::wstring& replacement, const std::wstring& backup) {
    return TFileSystemCalls::Replace(replaced, replacement, backup);
  }
  int64_t SystemKernelCopy(int in, int out, size_t count) { return TFileSystemCalls::KernelCopy(in, out, count); }

  TReplace OnReplace;
  TMove OnMove;
  TKernelCopy OnKernelCopy;
  int Replaces = 0;

 private:
  template <typename TFunction, typename TSystem, typename... TArgs>
  auto Answer(const TFunction& function, TSystem system, TArgs&&... args) -> decltype(system()) {
    if (!function || Inside_) return system();
    Inside_ = true;
    auto result = function(args...);
    Inside_ = false;
    return result;
  }
  bool Inside_ = false;
};

// ---- the Windows whole-file save ----

struct TSaveCase {
  std::string Name;
  // How the stand-ins behave; Path is the saved file, Calls the stand-in.
  std::function<void(TStandInCalls& calls, const std::string& path)> Arrange;
  bool Saved;
};

// What ReplaceFileW leaves when it could not move the new content into place
// (1176): with a backup name both files keep their names; without one the
// replaced file is gone.
uint32_t UnableToMoveReplacement(const std::wstring& backup, const std::string& path) {
  if (backup.empty()) DeleteFile(path);
  return kUnableToMoveReplacement;
}

// What ReplaceFileW leaves when it moved the replaced file aside but could not
// move the new content in (1177): the replaced file under the backup name, or
// under a name of its own without one.
uint32_t MovedAsideOnly(TStandInCalls& calls, const std::wstring& replaced, const std::wstring& backup) {
  calls.SystemMove(replaced, backup.empty() ? replaced + L"~aside" : backup, 0);
  return kUnableToMoveReplacement2;
}

TEST(WholeFileSaveFaults, ReplaceRefusedHalfWayOrForAMomentLosesNothing) {
  if (IsPosixBackend()) GTEST_SKIP() << "ReplaceFileW and MoveFileExW are the Windows backend's calls";
  std::wstring backupSeen;
  // Moves into the saved file fail, except the one that brings back the backup.
  const auto refuseMovesIntoPlace = [&](TStandInCalls& calls) {
    calls.OnMove = [&](const std::wstring& from, const std::wstring& to, uint32_t flags) {
      if (!backupSeen.empty() && from == backupSeen) return calls.SystemMove(from, to, flags);
      return kAccessDenied;
    };
  };
  const std::vector<TSaveCase> cases = {
      {"the new content could not be moved into place (1176)",
       [&](TStandInCalls& calls, const std::string& path) {
         calls.OnReplace = [&, path](const std::wstring&, const std::wstring&, const std::wstring& backup) {
           return UnableToMoveReplacement(backup, path);
         };
       },
       true},
      {"the replaced file moved aside, the new content not in (1177)",
       [&](TStandInCalls& calls, const std::string&) {
         calls.OnReplace = [&](const std::wstring& replaced, const std::wstring&, const std::wstring& backup) {
           return MovedAsideOnly(calls, replaced, backup);
         };
       },
       true},
      {"replacing refused by the file system", [&](TStandInCalls& calls, const std::string&) {
         calls.OnReplace = [](const std::wstring&, const std::wstring&, const std::wstring&) { return kNotSupported; };
       },
       true},
      {"held by another process for a moment", [&](TStandInCalls& calls, const std::string&) {
         calls.OnReplace = [&](const std::wstring& replaced, const std::wstring& replacement,
                               const std::wstring& backup) {
           if (calls.Replaces <= 3) return calls.Replaces % 2 == 0 ? kAccessDenied : kSharingViolation;
           return calls.SystemReplace(replaced, replacement, backup);
         };
       },
       true},
      {"held by another process all the time", [&](TStandInCalls& calls, const std::string&) {
         calls.OnReplace = [](const std::wstring&, const std::wstring&, const std::wstring&) {
           return kSharingViolation;
         };
       },
       false},
      {"1176, and the move into place refused too",
       [&](TStandInCalls& calls, const std::string& path) {
         calls.OnReplace = [&, path](const std::wstring&, const std::wstring&, const std::wstring& backup) {
           backupSeen = backup;
           return UnableToMoveReplacement(backup, path);
         };
         refuseMovesIntoPlace(calls);
       },
       false},
      {"1177, and the move into place refused too",
       [&](TStandInCalls& calls, const std::string&) {
         calls.OnReplace = [&](const std::wstring& replaced, const std::wstring&, const std::wstring& backup) {
           backupSeen = backup;
           return MovedAsideOnly(calls, replaced, backup);
         };
         refuseMovesIntoPlace(calls);
       },
       false},
  };
  for (const TSaveCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TempFolder dir;
    // Hidden by its attribute alone, which a move must carry over as the
    // replace does.
    const std::string path = dir / "proj.vit";
    WriteFile(path, "old\r\n");
    ASSERT_EQ(FileSetAttr(path, faHidden | faArchive), 0);
    backupSeen.clear();
    bool saved = false;
    int replaces = 0;
    {
      TStandInCalls calls;
      c.Arrange(calls, path);
      saved = WriteWholeFile(path, "new\r\n");
      replaces = calls.Replaces;
    }
    EXPECT_EQ(saved, c.Saved);
    EXPECT_EQ(ReadFile(path), c.Saved ? "new\r\n" : "old\r\n");
    EXPECT_NE(FileGetAttr(path) & faHidden, 0);
    EXPECT_EQ(FolderNames(dir.Path()), std::vector<std::string>{"proj.vit"}) << "no temporary or backup file is left";
    // A file held for good is tried again for a while, not for ever.
    if (c.Name.ends_with("all the time")) {
      EXPECT_GT(replaces, 1);
    }
  }
}

// The file name of a long path (\\?\C:\...\name).
std::string NameOf(const std::wstring& longPath) {
  const std::wstring name = longPath.substr(longPath.find_last_of(L'\\') + 1);
  return std::string(name.begin(), name.end());  // the save's own names are ASCII
}

TEST(WholeFileSaveFaults, NeitherContentBackUnderTheNameTellsWhereBothAre) {
  if (IsPosixBackend()) GTEST_SKIP() << "ReplaceFileW and MoveFileExW are the Windows backend's calls";
  TempFolder dir;
  const std::string path = dir / "proj.vit";
  WriteFile(path, "old\r\n");
  std::string newName, oldName, failure;
  bool saved = true;
  {
    TStandInCalls calls;
    // The replaced file moved aside, the new content not in (1177); then every
    // move under the name is refused, the one bringing back the old content too.
    calls.OnReplace = [&](const std::wstring& replaced, const std::wstring& replacement, const std::wstring& backup) {
      newName = NameOf(replacement);
      oldName = NameOf(backup);
      return MovedAsideOnly(calls, replaced, backup);
    };
    calls.OnMove = [](const std::wstring&, const std::wstring&, uint32_t) { return kAccessDenied; };
    saved = WriteWholeFile(path, "new\r\n", failure);
  }
  EXPECT_FALSE(saved);
  EXPECT_FALSE(FileExists(path));
  ASSERT_FALSE(newName.empty());
  EXPECT_EQ(ReadFile(dir / newName), "new\r\n");
  EXPECT_EQ(ReadFile(dir / oldName), "old\r\n");
  const std::string whereBothAre =
      "; the file is gone from its name: the new content is in " + dir / newName + ", the old content in " + dir / oldName;
  EXPECT_TRUE(failure.size() > whereBothAre.size() && failure.ends_with(whereBothAre)) << failure;
}

TEST(WholeFileSaveFaults, MovesHeldForAMomentAreTriedAgain) {
  if (IsPosixBackend()) GTEST_SKIP() << "ReplaceFileW and MoveFileExW are the Windows backend's calls";
  struct Case {
    std::string Name;
    uint32_t ReplaceError;  // what the replace answers, moving the file aside for 1177
    bool MoveInRefused;     // the move of the new content under the name is refused for good
    bool Saved;
  };
  const std::vector<Case> cases = {
      {"the move in place of a replace that is not supported", kNotSupported, false, true},
      {"the move in place of a replace that moved the file aside", kUnableToMoveReplacement2, false, true},
      {"the move bringing back the old content", kUnableToMoveReplacement2, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TempFolder dir;
    const std::string path = dir / "proj.vit";
    WriteFile(path, "old\r\n");
    std::wstring newContent;
    int held = 0;
    bool saved = false;
    std::string failure;
    {
      TStandInCalls calls;
      calls.OnReplace = [&](const std::wstring& replaced, const std::wstring& replacement, const std::wstring& backup) {
        newContent = replacement;
        if (c.ReplaceError == kUnableToMoveReplacement2) return MovedAsideOnly(calls, replaced, backup);
        return c.ReplaceError;
      };
      // Each move meets a sharing violation three times first.
      calls.OnMove = [&](const std::wstring& from, const std::wstring& to, uint32_t flags) {
        if (c.MoveInRefused && from == newContent) return kAccessDenied;
        if (++held <= 3) return kSharingViolation;
        held = 0;
        return calls.SystemMove(from, to, flags);
      };
      saved = WriteWholeFile(path, "new\r\n", failure);
    }
    EXPECT_EQ(saved, c.Saved);
    EXPECT_EQ(failure.empty(), c.Saved) << failure;
    EXPECT_EQ(ReadFile(path), c.Saved ? "new\r\n" : "old\r\n");
    EXPECT_EQ(FolderNames(dir.Path()), std::vector<std::string>{"proj.vit"}) << "no temporary or backup file is left";
  }
}

TEST(CopyFileToNewFaults, ANameTakenWhileTheCopyRanIsNotReplaced) {
  if (IsPosixBackend()) GTEST_SKIP() << "POSIX creates the new file exclusively at once: no move puts it in place";
  TempFolder dir;
  WriteFile(dir / "src.txt", "ours");
  const std::string dest = dir / "dst.txt";
  bool copied = true, exists = false;
  {
    TStandInCalls calls;
    // Another process makes the file just before the copy takes the name.
    calls.OnMove = [&](const std::wstring& from, const std::wstring& to, uint32_t flags) {
      WriteFile(dest, "theirs");
      return calls.SystemMove(from, to, flags);
    };
    copied = CopyFileToNew(dir / "src.txt", dest, exists);
  }
  EXPECT_FALSE(copied);
  EXPECT_TRUE(exists);
  EXPECT_EQ(ReadFile(dest), "theirs");
  EXPECT_EQ(FolderNames(dir.Path()), (std::vector<std::string>{"dst.txt", "src.txt"})) << "no temporary file is left";
}

// ---- the POSIX copy ----

// Bytes that show where a copy lost or repeated a piece.
std::string Pattern(size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7919 + i / 251) & 0xFF);
  return bytes;
}

struct TCopyCase {
  std::string Name;
  // The stand-in for the kernel copy; Source is the source's native path.
  std::function<TKernelCopy(TStandInCalls& calls, const std::string& source)> KernelCopy;
  bool Copied;
};

TEST(CopyFaults, AKernelCopyThatStopsShortGoesOnThroughTheBufferAndTheLengthIsChecked) {
  if (!IsPosixBackend()) GTEST_SKIP() << "the kernel's copy between files is the POSIX backend's; Windows reads and writes";
  namespace fs = std::filesystem;
  const std::string content = Pattern(3 * 1024 * 1024 + 17);
  const std::vector<TCopyCase> cases = {
      {"the kernel copy ends at once with 0 (kernels 5.3 to 5.18)",
       [](TStandInCalls&, const std::string&) { return [](int, int, size_t) { return int64_t{0}; }; }, true},
      {"the kernel copy stops after a part",
       [](TStandInCalls& calls, const std::string&) {
         return [&calls, first = true](int in, int out, size_t) mutable {
           if (!first) return int64_t{0};
           first = false;
           return calls.SystemKernelCopy(in, out, 100000);
         };
       },
       true},
      {"no kernel copy between these file systems",
       [](TStandInCalls&, const std::string&) {
         return [](int, int, size_t) {
           errno = EXDEV;
           return int64_t{-1};
         };
       },
       true},
      {"the source shrinks while it is copied",
       [](TStandInCalls& calls, const std::string& source) {
         return [&calls, source](int in, int out, size_t count) {
           fs::resize_file(source, 1000);
           return calls.SystemKernelCopy(in, out, count);
         };
       },
       false},
      {"the source grows while it is copied",
       [&content](TStandInCalls& calls, const std::string& source) {
         return [&calls, &content, source](int in, int out, size_t count) {
           fs::resize_file(source, content.size() + 10);
           return calls.SystemKernelCopy(in, out, count);
         };
       },
       false},
  };
  for (const TCopyCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TempFolder dir;
    const std::string source = dir / "src.bin";
    // Each way into a target: a new name, a file replaced, a new name only.
    using TCopy = std::function<bool(const std::string& target)>;
    const std::vector<std::pair<std::string, TCopy>> copies = {
        {"new.bin", [&](const std::string& target) { return CopyFile(source, target); }},
        {"earlier.bin", [&](const std::string& target) { return CopyFile(source, target); }},
        {"fresh.bin",
         [&](const std::string& target) {
           bool exists = true;
           const bool copied = CopyFileToNew(source, target, exists);
           EXPECT_FALSE(exists);
           return copied;
         }},
    };
    for (const auto& [name, copy] : copies) {
      SCOPED_TRACE(name);
      WriteFile(source, content);
      const bool replacing = name == "earlier.bin";
      if (replacing) WriteFile(dir / name, "earlier");
      bool copied = false;
      {
        TStandInCalls calls;
        calls.OnKernelCopy = c.KernelCopy(calls, ToNativePath(source));
        copied = copy(dir / name);
      }
      EXPECT_EQ(copied, c.Copied);
      if (c.Copied)
        EXPECT_TRUE(ReadFile(dir / name) == content) << "the copy is whole";
      else if (replacing)
        EXPECT_EQ(ReadFile(dir / name), "earlier");
      else
        EXPECT_FALSE(FileExists(dir / name)) << "no partial copy is left";
    }
  }
}

}  // namespace
}  // namespace kiln
