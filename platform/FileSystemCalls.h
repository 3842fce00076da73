#pragma once
// The system calls beneath saving and copying a file, behind one narrow
// interface so that a test can stand in for them and meet the faults a running
// system gives only now and then (a replace refused half-way, a file held by
// another process for a moment, a kernel copy that stops short). Each backend
// makes only its own system's calls: Windows puts a saved or copied file in
// place with Replace and Move, POSIX copies a file's content with KernelCopy.
#include <cstddef>
#include <cstdint>
#include <string>

namespace kiln {

class TFileSystemCalls {
 public:
  virtual ~TFileSystemCalls() = default;
  // Windows: ReplaceFileW(Replaced, Replacement, Backup, ignoring merge
  // errors); an empty Backup is none. 0, or the system's error code.
  virtual uint32_t Replace(const std::wstring& replaced, const std::wstring& replacement,
                           const std::wstring& backup);
  // Windows: MoveFileExW(From, To, Flags). 0, or the system's error code.
  virtual uint32_t Move(const std::wstring& from, const std::wstring& to, uint32_t flags);
  // POSIX: copy_file_range from In to Out at their offsets, up to Count bytes.
  // The bytes copied, 0 at the end (or where the kernel stops short), or -1
  // with errno set.
  virtual int64_t KernelCopy(int in, int out, size_t count);
};

// The calls the file system functions make: the system's own, or those a test
// set.
TFileSystemCalls& FileSystemCalls();
// For tests only: Calls stands in for the system's calls until this is called
// again with nullptr. The caller keeps Calls alive meanwhile.
void SetFileSystemCallsForTest(TFileSystemCalls* calls);

}  // namespace kiln
