#pragma once
// Fixtures of file names that the suite's byte strings may not be able to say:
// names given in UTF-8 and made through the standard library, which speaks the
// system's own names (UTF-16 on Windows, bytes on POSIX), paths far deeper than
// 260 characters, and symbolic links made by the system's ln (under Wine a
// Linux program that Wine starts directly).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "Encoding.h"
#include "Environment.h"
#include "FileSystem.h"
#include "RtlStrings.h"
#include "TestSupport.h"

namespace kiln::test {

inline std::filesystem::path Utf8Path(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

// Writes a file named Utf8Name (UTF-8) into Folder (a suite path).
inline void WriteUtf8Named(const std::string& folder, const std::string& utf8Name,
                           const std::string& bytes) {
  ASSERT_TRUE(ForceDirectories(folder)) << folder;
  std::ofstream out(std::filesystem::path(ToNativePath(folder)) / Utf8Path(utf8Name),
                    std::ios::binary);
  out << bytes;
  ASSERT_TRUE(out.good()) << folder << " " << utf8Name;
}

// The suite's bytes for a name given in UTF-8, and whether there are any: on
// POSIX the name's own bytes (no code page stands between the suite and the
// file system there); on Windows its exact form in the ANSI code page.
inline bool SuiteName(const std::string& utf8, std::string& name) {
  name = utf8;
  if (IsPosixBackend()) return true;
  const std::string codePage = GetDefaultTextEncoding();
  if (codePage == "cp65001") return true;
  name = ConvertEncoding(utf8, "utf-8", codePage);
  const bool ascii = std::all_of(utf8.begin(), utf8.end(), [](char c) { return (c & 0x80) == 0; });
  return ascii || name != utf8;
}

// A relative folder path of several long components, more than Length characters.
inline std::string DeepFolder(size_t length) {
  std::string path;
  for (char c = 'a'; path.size() <= length; ++c) path += std::string(48, c) + "\\";
  return path;
}

// The path of a suite path for a Linux program: Z:\a\b is /a/b under Wine.
inline std::string UnixPath(const std::string& suitePath) {
  if (IsPosixBackend()) return ToNativePath(suitePath);
  std::string path = suitePath.substr(2);
  for (char& c : path)
    if (c == '\\') c = '/';
  return path;
}

// Waits until Done() holds, for a minute at the most. Wine starts a Linux
// program without waiting for its end, so its work is seen by its result.
template <typename Condition>
bool WaitUntil(Condition done) {
  for (int i = 0; i < 600; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return done();
}

// Makes the symbolic link Name in Folder (a suite path), leading to Target,
// written with "/" relative to Folder; false when the system has no ln to make
// it. ln runs in Folder, so no path has to be told in the Linux form.
inline bool MakeLinkWithLn(const std::string& folder, const std::string& name,
                             const std::string& target) {
  const std::string ln = FromNativePath("/bin/ln");
  if (!FileExists(ln)) return false;
  RunProgram(ln, {"-s", target, name}, folder);
  return WaitUntil([&] { return FileGetAttr(AppendPathDelim(folder) + name) != -1; });
}

// Removes such a link again (Wine cannot remove a link of the file system
// underneath that leads to a folder).
inline void RemoveSymbolicLink(const std::string& folder, const std::string& name) {
  if (!DirectoryExists(folder)) return;  // removed with the folder already
  RunProgram(FromNativePath("/bin/rm"), {"-f", name}, folder);
  WaitUntil([&] { return FileGetAttr(AppendPathDelim(folder) + name) == -1; });
}

}  // namespace kiln::test
