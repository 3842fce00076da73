#pragma once
// Helpers of the POSIX backend shared by its units: the mapping of the suite's
// Windows-form paths, Windows' read-only rule and atomic file replacement.
#include <sys/stat.h>

#include <functional>
#include <string>
#include <string_view>

namespace kiln::posix {

// The native path of a Windows-form path: drive Z: (or a leading separator) is
// the root, a path without one is relative to the current folder, "\" and "/"
// both separate; the long form \\?\Z:\ is drive Z:. False for another drive or
// a network path, which do not exist.
bool MapToNative(const std::string& path, std::string& native);
// Why MapToNative refused the path, for a failure text: "<root>: the network
// path is not available" for a network path, else the path and "no such file".
std::string UnmappedFailure(const std::string& path);

// Whether the current user may write the entry (Windows' read-only bit is its
// absence). The super-user may write everything, so for it a file counts as
// writable only while some write permission bit is set.
bool IsWritable(const struct stat& st, const std::string& native);

// Writes Data to a temporary file in the target's folder and renames it into
// place. Mode is the new file's permission bits. False when anything failed; the
// target is then as it was, no temporary file is left and errno tells why. Replacing tells that
// a file of that name exists: the new content then reaches the disk before it
// takes that file's place, so that not even a crash loses the earlier file.
bool ReplaceFileAtomically(const std::string& native, std::string_view data, mode_t mode, bool replacing);
// The same with the content written by Fill into the open temporary file.
bool ReplaceFileAtomically(const std::string& native, const std::function<bool(int fd)>& fill, mode_t mode,
                           bool replacing);
// Writes all bytes to the descriptor.
bool WriteAll(int fd, std::string_view data);

// The permission bits a new file gets (0666 less the process's umask).
mode_t NewFileMode();

// The registry folder (native form): KILNWORKS_REGISTRY, else the user's
// configuration folder and "kilnworks-registry".
std::string RegistryFolder();

// Creates the native folder with every missing parent; true when it exists
// afterwards. On failure FailedLength is the length of the level that could not
// be made and Error the system's error number, when they are asked for.
bool MakeNativeDirectories(const std::string& native, size_t* failedLength = nullptr, int* error = nullptr);

}  // namespace kiln::posix
