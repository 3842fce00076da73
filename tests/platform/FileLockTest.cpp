// The lock of a path among processes: one holder at a time, the lock file gone
// after the last release, and no lock where the file cannot be made.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "FileSystem.h"
#include "TestSupport.h"

namespace kiln {
namespace {

TEST(FileLockTest, OneHolderAtATime) {
  test::TempFolder folder;
  const std::string path = folder / "out.7z.lock";
  std::atomic<int> holders{0};
  std::atomic<int> most{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 5; ++i) {
        TFileLock lock(path);
        EXPECT_TRUE(lock.Locked());
        const int now = ++holders;
        if (now > most) most = now;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        --holders;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(most.load(), 1);
  EXPECT_FALSE(FileExists(path)) << "the lock file goes with the last holder";
}

TEST(FileLockTest, NoLockWhereTheFileCannotBeMade) {
  test::TempFolder folder;
  TFileLock lock(folder / "missing\\out.7z.lock");
  EXPECT_FALSE(lock.Locked());
  EXPECT_FALSE(DirectoryExists(folder / "missing"));
}

}  // namespace
}  // namespace kiln
