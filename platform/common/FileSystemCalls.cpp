/*
 * Gives every caller the calls object a test set while one is set, otherwise one shared default
 * object.
 */
#include "FileSystemCalls.h"

namespace kiln {
namespace {

TFileSystemCalls*& CallsSetByTest() {
  static TFileSystemCalls* calls = nullptr;
  return calls;
}

}  // namespace

TFileSystemCalls& FileSystemCalls() {
  static TFileSystemCalls system;
  TFileSystemCalls* set = CallsSetByTest();
  return set != nullptr ? *set : system;
}

void SetFileSystemCallsForTest(TFileSystemCalls* calls) { CallsSetByTest() = calls; }

}  // namespace kiln
