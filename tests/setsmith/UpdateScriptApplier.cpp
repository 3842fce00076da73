/*
 * Replays the deletions, folder creations and file copies that a script's [InstallDelete], [Dirs]
 * and [Files] entries make on a folder taken as {app}. TUpdateRun::Read runs the script through
 * the preprocessor and the script reader and keeps the entries whose Components list names the
 * component or that have no Components; Apply must follow Read. Apply carries out those entries
 * section by section, and the first entry that fails stops the run and fills Error. On the
 * installation, each name is matched against directory listings ignoring ASCII case, while a
 * source under SourceDir must match its name exactly. FolderTree lists a folder recursively so a
 * result can be compared as one map.
 */
#include "UpdateScriptApplier.h"

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "ExtraFileUtilsLCL.h"
#include "ExtraFunctionsLcl.h"
#include "FileSystem.h"
#include "IssPreprocessor.h"
#include "IssScriptReader.h"
#include "RtlStrings.h"

namespace kiln::setsmithtest {
namespace {

// Parameter values unquoted, by their names in lower case.
using TParams = std::map<std::string, std::string>;

// One entry line of a section, with its parameters.
struct REntryLine {
  std::string Section;  // lower case
  std::string Text;
  TParams Params;

  // An absent parameter gives the empty string, so a missing Name or Type reads the same as an
  // empty one.
  std::string Value(const std::string& lowerName) const {
    const auto found = Params.find(lowerName);
    return found != Params.end() ? found->second : std::string();
  }
};

// The entry and folder names of one folder, as listed.
std::vector<std::pair<std::string, bool>> Listing(const std::string& folder) {
  std::vector<std::pair<std::string, bool>> entries;
  TSearchRec rec;
  // FindFirst gives 0 on success, and the search is closed only in that case; "." and ".." are
  // dropped so callers see only real entries.
  if (FindFirst(AddLastSlash(folder) + "*", faAnyFile, rec) == 0) {
    do {
      if (rec.Name != "." && rec.Name != "..") entries.emplace_back(rec.Name, (rec.Attr & faDirectory) != 0);
    } while (FindNext(rec) == 0);
    FindClose(rec);
  }
  return entries;
}

// The name in Folder that Name stands for on Windows (ignoring ASCII case),
// or Name itself when there is none.
std::string NameOnDisk(const std::string& folder, const std::string& name) {
  // Scans the whole listing on each call and takes the first entry that matches ignoring case; a
  // missing folder lists nothing, so the name comes back as written.
  for (const auto& [entry, isFolder] : Listing(folder))
    if (SameTextAscii(entry, name)) return entry;
  return name;
}

// The path below Base that the backslash-separated Relative names on Windows.
std::string PathOnDisk(const std::string& base, const std::string& relative) {
  // Each non-empty part is matched in the folder built so far, so "BIN\\x.txt" under a folder
  // holding "bin" gives "...\\bin\\x.txt"; parts under a folder that does not exist keep their
  // written case.
  std::string path = DelLastSlash(base);
  std::string rest = relative;
  while (!rest.empty()) {
    const std::string part = Parse(rest, "\\");
    if (!part.empty()) path += "\\" + NameOnDisk(path, part);
  }
  return path;
}

// Whether every part of Relative below Base exists in exactly that case.
bool ExistsExactly(const std::string& base, const std::string& relative) {
  std::string path = DelLastSlash(base);
  std::string rest = relative;
  while (!rest.empty()) {
    const std::string part = Parse(rest, "\\");
    // "." is skipped and ".." climbs one folder without any check; every other part must be listed
    // with the same letters, so "New.txt" fails against "new.txt" even where the file system
    // ignores case.
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      path = DelLastSlash(ExtractFilePath(path));
      continue;
    }
    bool found = false;
    for (const auto& [entry, isFolder] : Listing(path)) found = found || entry == part;
    if (!found) return false;
    path += "\\" + part;
  }
  return true;
}

// The part of an {app} value below {app} with "{{" read as a brace; false
// when the value names another folder or holds another constant.
bool BelowApp(const std::string& value, std::string& relative) {
  constexpr std::string_view kApp = "{app}";
  // The prefix is compared ignoring case, so "{APP}" counts. "{app}\\x{{y" gives "\\x{y", while
  // "{app}\\{tmp}" gives false because its '{' is not doubled.
  if (value.size() < kApp.size() || !SameTextAscii(value.substr(0, kApp.size()), kApp)) return false;
  relative.clear();
  for (size_t i = kApp.size(); i < value.size(); ++i) {
    if (value[i] == '{') {
      if (i + 1 >= value.size() || value[i + 1] != '{') return false;
      ++i;
    }
    relative += value[i];
  }
  return true;
}

class TUpdateRun {
 public:
  TUpdateRun(std::string component, std::string app) : Component_(std::move(component)), App_(std::move(app)) {}

  // Reads the script through the preprocessor and the compiler's reading.
  bool Read(const std::string& script, const std::vector<std::string>& includePath) {
    // A relative SourceDir is resolved against this folder when files are installed.
    ScriptFolder_ = ExtractFilePath(script);
    std::vector<isccstandin::RScriptLine> lines;
    isccstandin::RCompiledScript compiled;
    isccstandin::RScriptFault fault;
    if (!isccstandin::PreprocessScript(script, includePath, lines, fault) ||
        !isccstandin::ReadCompiledScript(lines, compiled, fault))
      return Fail(fault.File + " line " + IntToStr(fault.Line), fault.Reason);
    // Without the directive SourceDir_ stays ".", so sources are then found in the script's
    // folder.
    if (compiled.HasSetup("SourceDir")) SourceDir_ = compiled.SetupValue("SourceDir");
    for (const isccstandin::REntry& read : compiled.Entries) {
      if (read.Section != "installdelete" && read.Section != "dirs" && read.Section != "files") continue;
      REntryLine entry{read.Section, Trim(read.Where.Text), {}};
      // Names are stored in lower case so that Value and Known look them up that way; values keep
      // their text.
      for (const auto& [name, value] : read.Params) entry.Params.emplace(LowerCase(name), value);
      const auto components = entry.Params.find("components");
      // An entry without Components belongs to every component.
      if (components == entry.Params.end() || isccstandin::ListHas(components->second, Component_))
        Entries_.push_back(std::move(entry));
    }
    return true;
  }

  // [InstallDelete], then [Dirs], then [Files], each in the order written.
  bool Apply() {
    // Three passes keep the installer's order: all deletions come before any folder, all folders
    // before any file, and each section runs in the order written.
    for (const std::string section : {"installdelete", "dirs", "files"})
      for (const REntryLine& entry : Entries_) {
        if (entry.Section != section) continue;
        // Known is checked just before each entry runs, so the entries before an unknown one have
        // already changed the disk when this returns false.
        if (!Known(entry)) return false;
        if (!(section == "installdelete" ? Delete(entry) : section == "dirs" ? MakeDir(entry) : Install(entry)))
          return false;
      }
    return true;
  }

  std::string Error;

 private:
  bool Fail(const std::string& entry, const std::string& reason) {
    Error = entry + ": " + reason;
    return false;
  }

  // The parameters that change what lands on disk are the ones understood here.
  bool Known(const REntryLine& entry) {
    // Any other parameter, such as Attribs, fails the run instead of being ignored; [Files] Flags
    // is accepted but nothing here acts on it.
    const std::set<std::string> known =
        entry.Section == "files" ? std::set<std::string>{"source", "destdir", "components", "flags"}
                                 : entry.Section == "dirs" ? std::set<std::string>{"name", "components"}
                                                           : std::set<std::string>{"name", "type", "components"};
    for (const auto& [name, value] : entry.Params)
      if (known.count(name) == 0) return Fail(entry.Text, "the parameter " + name + " is not handled");
    return true;
  }

  bool Delete(const REntryLine& entry) {
    std::string relative;
    // A Name outside {app}, or one with another constant, is skipped with success.
    if (!BelowApp(entry.Value("name"), relative)) return true;  // a shortcut, outside {app}
    if (relative.find_first_of("*?") != std::string::npos) return Fail(entry.Text, "wildcards are not handled");
    const std::string path = PathOnDisk(App_, relative);
    const std::string type = LowerCase(entry.Value("type"));
    // A path that does not exist is no error for any Type.
    if (type == "files") {
      if (FileExists(path) && !DeleteFile(path)) return Fail(entry.Text, "cannot delete " + path);
    } else if (type == "dirifempty") {
      // Only a folder with no entries at all is removed.
      if (DirectoryExists(path) && Listing(path).empty() && !RemoveDir(path))
        return Fail(entry.Text, "cannot remove " + path);
    } else if (type == "filesandordirs") {
      if (FileExists(path) && !DeleteFile(path)) return Fail(entry.Text, "cannot delete " + path);
      if (DirectoryExists(path) && !DeleteDirectory(path, false)) return Fail(entry.Text, "cannot delete " + path);
    } else {
      // An empty Type also ends up here.
      return Fail(entry.Text, "an unknown Type");
    }
    return true;
  }

  // Makes every missing folder of the path below {app}, in the case given.
  bool MakeFolders(const REntryLine& entry, const std::string& relative, std::string& made) {
    // Each part takes the case of an existing entry of any case, and only a missing part is
    // created in the case written. A file at any step fails. Made returns the final folder to
    // Install.
    made = DelLastSlash(App_);
    std::string rest = relative;
    while (!rest.empty()) {
      const std::string part = Parse(rest, "\\");
      if (part.empty()) continue;
      made += "\\" + NameOnDisk(made, part);
      if (FileExists(made)) return Fail(entry.Text, "a file stands where the folder " + made + " goes");
      if (!DirectoryExists(made) && !CreateDir(made)) return Fail(entry.Text, "cannot make " + made);
    }
    return true;
  }

  bool MakeDir(const REntryLine& entry) {
    std::string relative, made;
    // Unlike Delete, an entry outside {app} here fails the run.
    if (!BelowApp(entry.Value("name"), relative)) return Fail(entry.Text, "a folder outside {app}");
    return MakeFolders(entry, relative, made);
  }

  bool Install(const REntryLine& entry) {
    const std::string source = entry.Value("source");
    const std::string sourceRoot = ResolveLocalPath(SourceDir_, ScriptFolder_);
    // ExistsExactly checks the case of every part, then FileExists rejects a folder of that name.
    if (!ExistsExactly(sourceRoot, source) || !FileExists(ResolveLocalPath(source, sourceRoot)))
      return Fail(entry.Text, "no source file of this name under " + sourceRoot);
    std::string relative, folder;
    if (!BelowApp(entry.Value("destdir"), relative)) return Fail(entry.Text, "a DestDir outside {app}");
    if (!MakeFolders(entry, relative, folder)) return false;
    // The file takes the name of its entry, replacing one of another case.
    const std::string name = ExtractFileName(source);
    // An existing file of any case is deleted before the copy, so "README.TXT" on disk becomes
    // "readme.txt" when the entry names that.
    const std::string there = folder + "\\" + NameOnDisk(folder, name);
    if (DirectoryExists(there)) return Fail(entry.Text, "a folder stands where the file " + there + " goes");
    if (FileExists(there) && !DeleteFile(there)) return Fail(entry.Text, "cannot replace " + there);
    if (!CopyFile(ResolveLocalPath(source, sourceRoot), folder + "\\" + name))
      return Fail(entry.Text, "cannot install " + folder + "\\" + name);
    return true;
  }

  std::string Component_;
  std::string App_;
  std::string ScriptFolder_;
  // "." makes the script's folder the source root when [Setup] has no SourceDir.
  std::string SourceDir_ = ".";
  std::vector<REntryLine> Entries_;
};

// A folder is keyed by its path plus a backslash with an empty value, and a file by its path with
// its bytes; keys keep the on-disk case, and std::map sorts them so listing order does not matter.
void AddTree(const std::string& folder, const std::string& prefix, std::map<std::string, std::string>& tree) {
  for (const auto& [name, isFolder] : Listing(folder)) {
    const std::string path = AddLastSlash(folder) + name;
    if (isFolder) {
      tree[prefix + name + "\\"] = "";
      AddTree(path, prefix + name + "\\", tree);
    } else {
      tree[prefix + name] = ReadWholeFile(path);
    }
  }
}

}  // namespace

bool ApplyUpdateScript(const std::string& script, const std::string& component, const std::string& appFolder,
                       std::string& error, const std::vector<std::string>& includePath) {
  TUpdateRun run(component, appFolder);
  const bool applied = run.Read(script, includePath) && run.Apply();
  error = run.Error;
  return applied;
}

std::map<std::string, std::string> FolderTree(const std::string& folder) {
  std::map<std::string, std::string> tree;
  AddTree(folder, "", tree);
  return tree;
}

}  // namespace kiln::setsmithtest
