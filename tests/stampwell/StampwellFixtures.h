#pragma once
// What Stampwell's tests share: its banner, the configuration of a stamped
// project, and the line lists of the expected output.
#include <string>
#include <vector>

#include "TestSupport.h"

namespace kiln::test {

using Strings = std::vector<std::string>;

inline constexpr char STAMPWELL_BANNER[] = "Kilnworks v 0.2.0.176a  - Stampwell utility.";

inline Strings operator+(Strings a, const Strings& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The .sconf file of a project stamped in its own folder (ProjectRootDir .\).
inline std::string StampedSconf(const std::string& projectType, const std::string& useSvn = "0") {
  return CrLfLines({"[Main]", "FormatName=Sconf", "FormatVersion=2", "ProjectType=" + projectType,
                    "ProjectVer=Project", "UseSvn=" + useSvn, "ProjectRootDir=.\\", "", "[Locales]", ""});
}

}  // namespace kiln::test
