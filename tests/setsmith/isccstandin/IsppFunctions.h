#pragma once
// The preprocessor's functions that real templates call, as the stand-in
// compiler evaluates them. Names are read ignoring case.
//
// Files: a relative name is taken from SourcePath (the folder of the script
// the compiler was given), a whole one (C:\..., \\server\...) as it is; "/"
// separates as "\" does. A missing file is no error:
//   FileExists(name), DirExists(name)     1 or 0
//   FileSize(name)                        its size in bytes; -1 when missing
//   GetFileVersion(name)                  the version of a version fixture, or
//                                         "" (a missing file, any other file)
//   GetStringFileInfo(name, key[, lang])  the value of a "key=value" line of a
//                                         version fixture (key's case ignored),
//                                         or ""
//   ReadIni(name, section, key[, default])  as Windows reads an ini file:
//                                         section and key ignoring case, blanks
//                                         around the key and the value dropped,
//                                         the value's surrounding quotes dropped;
//                                         the first such key of the section, or
//                                         the default ("" without one)
//   FileOpen(name)                        a handle for FileRead, or 0 when the
//                                         file is missing; FileRead(h) gives the
//                                         next line ("" at the end), FileEof(h)
//                                         1 after the last, FileReset(h) starts
//                                         again, FileClose(h) closes
// A version fixture is a file whose first line, blanks trimmed, is four
// dot-separated numbers of 0 to 65535 ("1.2.3.4"): the stand-in's picture of
// an executable with a version resource. Its other lines "key=value" are its
// string file information (ProductName=Demo).
//
// Texts (positions count from 1):
//   AddBackslash(s)     s + "\" unless it is empty or ends with one
//   RemoveBackslash(s)  s without one final "\", unless s is a root ("C:\", "\")
//   ExtractFilePath(s), ExtractFileName(s), ExtractFileExt(s)
//   Copy(s, index[, count]), Pos(sub, s) (0 when missing), Len(s)
//   Str(value)          a number in decimals, a text as it is
//   Int(value[, default])  a number as it is, a text read as a decimal or 0x
//                       hex number; a text that is none gives the default,
//                       without one the call is refused
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "IsppExpression.h"

namespace kiln::isccstandin {

class TIsppFunctions {
 public:
  // SourcePath: a whole folder path with a final backslash.
  explicit TIsppFunctions(std::string sourcePath);

  bool Knows(const std::string& name) const;
  // Calls the function Name; false with Reason for arguments it does not take.
  bool Call(const std::string& name, const std::vector<RIsppValue>& args, RIsppValue& result, std::string& reason);

  // Name taken from SourcePath unless it is whole.
  std::string Resolve(const std::string& name) const;

 private:
  struct ROpenFile {
    std::vector<std::string> Lines;
    size_t Next = 0;
  };
  ROpenFile* OpenFile(const RIsppValue& handle, std::string& reason);

  std::string SourcePath_;
  std::map<int64_t, ROpenFile> Files_;
  int64_t NextHandle_ = 1;
};

}  // namespace kiln::isccstandin
