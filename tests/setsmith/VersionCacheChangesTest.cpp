// Which names of the versions cache are what an earlier run of a version left
// (and goes with the next run of that version): picked names, then names made
// of generated versions, every ending a run stages or keeps, and every name a
// whole run leaves.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "FileSystem.h"
#include "RtlStrings.h"
#include "VersionCacheChanges.h"

namespace kiln {
namespace {

TEST(VersionCacheLeftovers, PickedNames) {
  struct RCase {
    const char* Name;
    bool Leftover;
  };
  const RCase cases[] = {
      {"proj_1_0_0_5.new", true},
      {"proj_1_0_0_5.new.flist", true},
      {"proj_1_0_0_5.new.iss", true},
      {"proj_1_0_0_5.old", true},
      {"proj_1_0_0_5.old2", true},
      {"proj_1_0_0_5.old17", true},
      {"proj_1_0_0_5.nocachewrite.iss", true},
      {"proj_1_0_0_5.nocachewrite3.iss", true},
      {"proj_1_0_0_1_to_1_0_0_5.new.iss", true},
      {"proj_1_0_0_1b_to_1_0_0_5_CumulateUpdate.new.iss", true},
      {"proj_0_9_0_0rc2_to_1_0_0_5.nocachewrite2.iss", true},
      // What a whole run leaves.
      {"proj_1_0_0_5", false},
      {"proj_1_0_0_5.flist", false},
      {"proj_1_0_0_5.iss", false},
      {"proj_1_0_0_1_to_1_0_0_5.iss", false},
      {"proj_1_0_0_1_to_1_0_0_5_CumulateUpdate.iss", false},
      {"proj.lock", false},
      // Another version's, another project's, or no run's at all.
      {"proj_1_0_0_55.new.iss", false},
      {"proj_1_0_0_5b.new.iss", false},
      {"proj_1_0_0_1.new.flist", false},
      {"proj_1_0_0_5_to_1_0_0_6.new.iss", false},
      {"proj_extra_1_0_0_5.new.iss", false},
      {"proj_extra_to_1_0_0_5.new.iss", false},
      {"other_1_0_0_5.new.iss", false},
      {"proj_1_0_0_5.older", false},
      {"proj_1_0_0_5.old.flist", false},
      {"proj_1_0_0_5.new.txt", false},
      {"proj_1_0_0_5.nocachewrite.txt", false},
      {"proj_1_0_0_5.nocachewritex.iss", false},
      {"proj_1_0_0_1_to_1_0_0_5.old", false},
  };
  for (const RCase& c : cases)
    EXPECT_EQ(TVersionCacheChanges::IsLeftoverName(c.Name, "proj", "1_0_0_5"), c.Leftover) << c.Name;
}

// Beside the template only the scripts compiled there under the run's mark
// are the version's leftovers: a user's files of other names stay.
TEST(VersionCacheLeftovers, ScriptsCompiledBesideTheTemplate) {
  struct RCase {
    const char* Name;
    bool Leftover;
  };
  const RCase cases[] = {
      {"proj_1_0_0_5.setsmith-run.iss", true},
      {"proj_1_0_0_5.setsmith-run2.iss", true},
      {"proj_1_0_0_5.setsmith-run17.iss", true},
      {"proj_1_0_0_1_to_1_0_0_5.setsmith-run.iss", true},
      {"proj_1_0_0_1b_to_1_0_0_5_CumulateUpdate.setsmith-run3.iss", true},
      // The cache's own leftovers are no leftovers here, nor the template and its includes.
      {"proj_1_0_0_5.new.iss", false},
      {"proj_1_0_0_5.nocachewrite.iss", false},
      {"proj_1_0_0_5.iss", false},
      {"proj_1_0_0_5.new.flist", false},
      {"default.iss", false},
      // Another version's, another project's, or no run's at all.
      {"proj_1_0_0_55.setsmith-run.iss", false},
      {"proj_1_0_0_5_to_1_0_0_6.setsmith-run.iss", false},
      {"proj_extra_to_1_0_0_5.setsmith-run.iss", false},
      {"other_1_0_0_5.setsmith-run.iss", false},
      {"proj_1_0_0_5.setsmith-run.txt", false},
      {"proj_1_0_0_5.setsmith-runx.iss", false},
      {"proj_1_0_0_5.setsmith.iss", false},
  };
  for (const RCase& c : cases) {
    EXPECT_EQ(TVersionCacheChanges::IsCompiledScriptName(c.Name, "proj", "1_0_0_5"), c.Leftover) << c.Name;
    if (c.Leftover) {
      EXPECT_FALSE(TVersionCacheChanges::IsLeftoverName(c.Name, "proj", "1_0_0_5")) << c.Name;
    }
  }
}

TEST(VersionCacheLeftovers, LetterCaseFollowsTheFileSystem) {
  // Written by another tool or by hand in other letters.
  EXPECT_EQ(TVersionCacheChanges::IsLeftoverName("PROJ_1_0_0_5.NEW.ISS", "proj", "1_0_0_5"), !FileNamesCaseSensitive());
  EXPECT_EQ(TVersionCacheChanges::IsLeftoverName("proj_1_0_0_1_TO_1_0_0_5_cumulateupdate.New.Iss", "proj", "1_0_0_5"),
            !FileNamesCaseSensitive());
}

// A version's file-name form: four numbers and a status.
std::string FnVersion(std::mt19937& random) {
  static const char* const statuses[] = {"", "a", "b", "rc1", "rc12"};
  std::uniform_int_distribution<int> number(0, 12);
  std::string fn;
  for (int i = 0; i < 4; ++i) fn += (i ? "_" : "") + IntToStr(number(random));
  return fn + statuses[std::uniform_int_distribution<int>(0, 4)(random)];
}

// Every name a run may give a file of the version Fn, with an earlier version
// Earlier for its update scripts: as a whole run leaves it (false) or as a run
// ended part-way or failing leaves it (true).
std::vector<std::pair<std::string, bool>> NamesOfTheVersion(const std::string& project, const std::string& fn,
                                                            const std::string& earlier, std::mt19937& random) {
  const std::string n = IntToStr(std::uniform_int_distribution<int>(2, 99)(random));
  std::vector<std::pair<std::string, bool>> names;
  for (const std::string& base : {project + "_" + fn, project + "_" + earlier + "_to_" + fn,
                                 project + "_" + earlier + "_to_" + fn + "_CumulateUpdate"}) {
    names.push_back({base + ".iss", false});
    names.push_back({base + ".new.iss", true});
    names.push_back({base + ".nocachewrite.iss", true});
    names.push_back({base + ".nocachewrite" + n + ".iss", true});
    names.push_back({base + ".setsmith-run.iss", false});
  }
  const std::string own = project + "_" + fn;
  names.push_back({own, false});
  names.push_back({own + ".flist", false});
  for (const std::string& ending : {std::string(".new"), std::string(".new.flist"), std::string(".old"), ".old" + n}) names.push_back({own + ending, true});
  return names;
}

TEST(VersionCacheLeftovers, GeneratedVersionsAndEndings) {
  std::mt19937 random(20261216);
  const char* const projects[] = {"proj", "my.app", "a_b", "caf\xE9 tool"};
  for (int round = 0; round < 400; ++round) {
    const std::string project = projects[round % 4];
    const std::string fn = FnVersion(random);
    const std::string earlier = FnVersion(random);
    const std::string other = FnVersion(random);
    for (const std::string& base : {project + "_" + fn, project + "_" + earlier + "_to_" + fn,
                                   project + "_" + earlier + "_to_" + fn + "_CumulateUpdate"}) {
      for (const std::string& name : {base + ".setsmith-run.iss", base + ".setsmith-run" + IntToStr(round) + ".iss"}) {
        EXPECT_TRUE(TVersionCacheChanges::IsCompiledScriptName(name, project, fn)) << name;
        if (other != fn) {
          EXPECT_FALSE(TVersionCacheChanges::IsCompiledScriptName(name, project, other)) << name << " of " << other;
        }
      }
      EXPECT_FALSE(TVersionCacheChanges::IsCompiledScriptName(base + ".iss", project, fn)) << base;
    }
    for (const auto& [name, leftover] : NamesOfTheVersion(project, fn, earlier, random)) {
      EXPECT_EQ(TVersionCacheChanges::IsLeftoverName(name, project, fn), leftover) << name << " of " << fn;
      // Another version's names are never this version's leftovers.
      if (other != fn) {
        EXPECT_FALSE(TVersionCacheChanges::IsLeftoverName(name, project, other)) << name << " of " << other;
      }
    }
  }
}

}  // namespace
}  // namespace kiln
