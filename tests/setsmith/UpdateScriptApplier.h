#pragma once
// What an update installer does to an installation, worked out from its
// script the way the Inno Setup preprocessor, the compiler and the installer
// read it (the stand-in compiler's reading, isccstandin/): the
// [InstallDelete] entries of one component run in the order written, then its
// [Dirs], then its [Files], on a folder that stands for {app}. Names on the
// installation are found ignoring ASCII letter case, as Windows finds them; a
// file installed over one of another case takes the new name. Sources are
// found under the script's SourceDir by their exact names, as a compiler on a
// case-sensitive file system finds them.
#include <map>
#include <string>
#include <vector>

namespace kiln::setsmithtest {

// Applies the entries of Component (and those without Components) of the
// script to AppFolder; IncludePath is the compiler's /I path. False with
// Error naming the entry and the reason when the script cannot be read or an
// entry cannot be carried out as the installer would.
bool ApplyUpdateScript(const std::string& script, const std::string& component,
                       const std::string& appFolder, std::string& error,
                       const std::vector<std::string>& includePath = {});

// Every folder and file below Folder by its path below it, in the case the
// file system holds: a folder as the path and a final backslash with an
// empty value, a file with its bytes.
std::map<std::string, std::string> FolderTree(const std::string& folder);

}  // namespace kiln::setsmithtest
