#pragma once
// Helpers of the tests of runs killed half-way: a program started and ended at
// once after a delay, the delays spread over the length of a whole run, and
// the check that each file a killed run left is as it was or whole.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "FaultSupport.h"
#include "StartedProcess.h"

namespace kiln::test {

using Clock = std::chrono::steady_clock;
using Files = std::map<std::string, std::string>;

// Whether every process of a killed run is gone, waiting a bounded while for
// the system to take down what the kill ended (a killed child may still be
// on its way out when its parent is).
inline bool KilledRunIsGone(const TStartedProcess& run) {
  for (int i = 0; i < 200 && run.LeftRunning() != 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  return run.LeftRunning() == 0;
}

// Runs the program in WorkDir and ends it at once (SIGKILL to its process
// group, its job terminated) after Delay, wherever it is; it may have ended by
// itself before. Neither the program nor any program it started is left running.
inline void RunKilledAfter(const std::string& program, const std::vector<std::string>& args,
                           const std::string& workDir, const std::vector<std::string>& env,
                           Clock::duration delay) {
  std::vector<TCommandArg> argv = {{program, true, true}};
  for (const std::string& a : args) argv.push_back({a, true, false});
  TStartedProcess run(argv, workDir, env);
  ASSERT_TRUE(run.Started()) << program << ": " << run.ErrorMessage();
  std::this_thread::sleep_for(delay);
  run.Kill();
  EXPECT_TRUE(KilledRunIsGone(run)) << program << ": " << run.LeftRunning()
                                    << " processes of the killed run still run";
}

// Count points from the start of a run that takes Whole to its end.
inline std::vector<Clock::duration> KillPoints(Clock::duration whole, int count) {
  std::vector<Clock::duration> points;
  for (int i = 0; i < count; ++i) points.push_back(whole * i / (count - 1));
  return points;
}

// The files below Folder that are a run's output. A save cut short leaves its
// temporary file beside the one it was writing (a dot-name on POSIX,
// "~kw<process>-<n>.tmp" on Windows), and a run cut short leaves the files it
// staged in the versions cache (".new" before the extension), which no later
// run reads; those and lock files are not output.
inline Files OutputFiles(const std::string& folder) {
  Files files;
  for (auto& [path, bytes] : FolderContents(folder)) {
    const std::string name = path.substr(path.find_last_of('\\') + 1);
    const bool temporary = name[0] == '.' || (name.starts_with("~kw") && name.ends_with(".tmp")) ||
                           name.find(".new.") != std::string::npos;
    if (temporary || name.ends_with(".lock")) continue;
    files[path] = bytes;
  }
  return files;
}

// Each file is as it was Before or as a whole run leaves it (After); none is
// cut short or of another content.
inline void ExpectEachFileAsItWasOrWhole(const Files& now, const Files& before, const Files& after) {
  for (const auto& [path, bytes] : now) {
    const auto was = before.find(path);
    const auto whole = after.find(path);
    const bool asItWas = was != before.end() && was->second == bytes;
    const bool isWhole = whole != after.end() && whole->second == bytes;
    EXPECT_TRUE(asItWas || isWhole) << path << " holds " << bytes.size() << " bytes that no whole run wrote";
  }
  // A file of the earlier state that no whole run removes is still there.
  for (const auto& [path, bytes] : before)
    if (after.count(path) != 0) {
      EXPECT_EQ(now.count(path), 1u) << path << " was lost";
    }
}

}  // namespace kiln::test
