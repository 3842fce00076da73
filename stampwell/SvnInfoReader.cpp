/*
 * Finds the revision of a Subversion working copy by reading its .svn files directly. GetRevision
 * is the entry point: it asks GetSvnFormat for the working-copy format, checks that it lies in
 * 1..10, then hands the entries file to ReadXmlEntries for formats up to 6 or to ReadTextEntries
 * above that. Both readers look for the folder's own entry, store its revision in the shared
 * Revision field, or write the reason into ErrorMessage. GetRevision returns 0 whenever any step
 * fails, so a caller must read ErrorMessage to learn why.
 */
#include "SvnInfoReader.h"

#include "ExtraFileUtilsLCL.h"
#include "ExtraFunctionsLcl.h"
#include "FileSystem.h"
#include "LCLTextFileInString.h"
#include "PlatformErrors.h"
#include "RtlStrings.h"
#include "TranslManager.h"
#include "Xml.h"

namespace kiln {
namespace {

constexpr char FORMAT_FILE[] = ".svn\\format";
constexpr char ENTRIES_FILE[] = ".svn\\entries";
// GetRevision refuses any format above this one, and also format 0.
constexpr int32_t NEWEST_KNOWN_FORMAT = 10;
// Formats 1 to this value go to ReadXmlEntries and the higher known ones to ReadTextEntries; for
// example, format 8 is read as text and format 4 as XML.
constexpr int32_t NEWEST_XML_FORMAT = 6;
constexpr int32_t NEWEST_THIS_DIR_FORMAT = 3;  // later XML formats give the folder the empty name

// A line that is one or more decimal digits and nothing else, within the 32-bit range.
bool ReadNumberLine(const std::string& line, int32_t& value) {
  // A blank or partly numeric line fails here, and the callers then treat the format or revision
  // as unread.
  return IsNumericStr(line) && TryStrToInt(line, value);
}

std::string FileNotExistsMessage(const std::string& path) {
  return _("SVN info reader: Error! File not exists -> ") + path;
}

std::string EntryNotFoundMessage(const std::string& path) {
  return _("SVN info reader: Error! CurrentDirEntry with revision number was not found in -> ") +
         path;
}

// The document, or null when the file is not well-formed or cannot be read:
// bad content of Subversion's files is a failure to find the entry, not an error.
std::unique_ptr<TXmlDocument> ReadXmlOrNull(const std::string& path) {
  try {
    return ReadXMLFile(path);
  } catch (const EXmlReadError&) {
  } catch (const EFOpenError&) {
  } catch (const EReadError&) {
  }
  return nullptr;
}

}  // namespace

TSvnInfoReader::TSvnInfoReader() { Clear(); }

TSvnInfoReader::~TSvnInfoReader() { Clear(); }

void TSvnInfoReader::Clear() { Revision = 0; }

bool TSvnInfoReader::IsSvnDir(const std::string& dir) {
  if (!DirectoryExists(dir)) return false;
  // AddLastSlash lets Dir come with or without a trailing delimiter, so the joins below always get
  // exactly one.
  const std::string root = AddLastSlash(dir);
  if (!DirectoryExists(root + ".svn")) return false;
  // Either file is enough, because GetSvnFormat falls back to the entries file when the format
  // file is absent.
  return FileExists(root + FORMAT_FILE) || FileExists(root + ENTRIES_FILE);
}

int32_t TSvnInfoReader::GetSvnFormat(const std::string& dir) {
  if (!IsSvnDir(dir)) {
    ErrorMessage = _("SVN info reader: Error! Can't find .svn directory in ") + dir;
    return 0;
  }
  const std::string root = AddLastSlash(dir);
  // The format file wins; otherwise the entries file is used, whose first line in the text formats
  // is the format number that ReadTextEntries skips.
  const std::string formatPath =
      FileExists(root + FORMAT_FILE) ? root + FORMAT_FILE : root + ENTRIES_FILE;
  TTextFileInString text;
  int32_t format = 0;
  // Only the first line is read. A load failure or a non-numeric line gives 0 without setting
  // ErrorMessage, and GetRevision then sets its own message.
  if (text.Load(formatPath) && ReadNumberLine(text.CurReadLn(), format)) return format;
  return 0;
}

int32_t TSvnInfoReader::GetRevision(const std::string& dir) {
  const int32_t format = GetSvnFormat(dir);
  // Format 0 and formats above 10 both end here, and this message replaces any set by
  // GetSvnFormat; for example, format 12 reports "(12) is too new".
  if (format <= 0 || format > NEWEST_KNOWN_FORMAT) {
    ErrorMessage = _("SVN info reader: Error! Svn Format (") + IntToStr(format) +
                   _(") is too new - i don't know how to read it!");
    return 0;
  }
  const std::string entriesPath = AddLastSlash(dir) + ENTRIES_FILE;
  if (!FileExists(entriesPath)) {
    ErrorMessage = FileNotExistsMessage(entriesPath);
    return 0;
  }
  // For example, format 3 searches the XML for "svn:this_dir", format 5 searches the XML for the
  // empty name, and format 9 goes to the text reader.
  const bool read = format <= NEWEST_XML_FORMAT ? ReadXmlEntries(entriesPath, format)
                                                : ReadTextEntries(entriesPath, format);
  // Revision keeps its previous value on failure, so the read result, not Revision, decides what
  // is returned.
  return read ? Revision : 0;
}

bool TSvnInfoReader::ReadXmlEntries(const std::string& entriesPath, int32_t format) {
  const std::string target = format <= NEWEST_THIS_DIR_FORMAT ? "svn:this_dir" : "";
  if (!FileExists(entriesPath)) {
    ErrorMessage = FileNotExistsMessage(entriesPath);
    return false;
  }
  bool found = false;
  std::unique_ptr<TXmlDocument> document = ReadXmlOrNull(entriesPath);
  // A null document, or one without a first child, makes the loop run zero times and ends in the
  // not-found message.
  const TXmlNode* top = document ? document->FirstChild() : nullptr;
  for (const TXmlNode* entry = top ? top->FirstChild() : nullptr; entry && !found;
       entry = entry->NextSibling()) {
    std::string name, revisionText;
    int32_t revision = 0;
    // The first element whose name matches and whose revision parses wins. A matching entry with a
    // non-numeric revision is passed over and the search goes on.
    if (entry->IsElement() && entry->GetAttribute("name", name) && name == target &&
        entry->GetAttribute("revision", revisionText) && TryStrToInt(revisionText, revision)) {
      Revision = revision;
      found = true;
    }
  }
  if (!found) ErrorMessage = EntryNotFoundMessage(entriesPath);
  return found;
}

bool TSvnInfoReader::ReadTextEntries(const std::string& entriesPath, int32_t /*format*/) {
  if (!FileExists(entriesPath)) {
    ErrorMessage = FileNotExistsMessage(entriesPath);
    return false;
  }
  TTextFileInString text;
  bool found = false;
  if (text.Load(entriesPath)) {
    text.CurReadLn();  // the format number
    bool firstLine = true;
    do {
      // An entry begins right after the format line, or after a separator line
      // written as a form feed and LF.
      const int32_t start = text.Cursor;
      // start > 2 keeps start - 3 inside the string; the check looks back past the line end read
      // just before, for the form feed of a separator line.
      const bool entryStart =
          firstLine || (start > 2 && text.FileString[static_cast<size_t>(start - 3)] == '\f');
      firstLine = false;
      if (!entryStart) {
        text.CurReadLn();
        continue;
      }
      if (!text.CurReadLn().empty()) continue;  // not the folder's own entry
      text.CurReadLn();                          // the kind
      int32_t revision = 0;
      // The third line of the folder's own entry is its revision. For example, the lines "",
      // "dir", "1234" give Revision 1234; a non-numeric line lets the loop go on to later entries.
      if (ReadNumberLine(text.CurReadLn(), revision)) {
        Revision = revision;
        found = true;
      }
    } while (!found && !text.Eof());
  }
  if (!found) ErrorMessage = EntryNotFoundMessage(entriesPath);
  return found;
}

}  // namespace kiln
