#include "ExtraFileUtilsLCL.h"

namespace kiln {

TFileSystemElemInfo::TFileSystemElemInfo(const std::string& filePath) : FullPath(filePath) {}
TFileSystemElemInfo::TFileSystemElemInfo(const std::string& filePath, const TSearchRec& searchInfo)
    : FullPath(filePath + searchInfo.Name), SearchRec(searchInfo) {}
TFileSystemElemInfo::~TFileSystemElemInfo() = default;
std::string TFileSystemElemInfo::Name() const { return SearchRec.Name; }
int32_t TFileSystemElemInfo::Attributes() const { return INVALID_SYSFILE_ATTR; }

bool TFileInfo::Exists() const { return false; }
bool TFileInfo::CopyTo(const std::string&, bool) { return false; }
bool TFileInfo::Delete() { return false; }
bool TDirectoryInfo::Exists() const { return false; }
bool TDirectoryInfo::CopyTo(const std::string&, bool) { return false; }
bool TDirectoryInfo::Delete() { return false; }

TFileSystemIterator::TFileSystemIterator(const std::string& folderPath, bool onlyFiles)
    : TFileSystemIterator(folderPath, "*", onlyFiles) {}
TFileSystemIterator::TFileSystemIterator(const std::string& folderPath,
                                         const std::string& searchMask, bool onlyFiles)
    : TFileSystemIterator(folderPath, searchMask, onlyFiles ? 47 : 63) {}
TFileSystemIterator::TFileSystemIterator(const std::string& folderPath, const std::string&,
                                         int32_t attrPredicat)
    : SearchAttr(attrPredicat), Folder(folderPath) {}
TFileSystemIterator::~TFileSystemIterator() = default;
bool TFileSystemIterator::Next() { return false; }

bool CopyDirectory(const std::string&, const std::string&, bool, bool) { return false; }
bool IsDirectory(const std::string&) { return false; }
bool IsDirectory(int32_t attr) { return (attr & 0x10) != 0; }
bool IsLocalPath(const std::string&) { return false; }
bool IsGlobalPath(const std::string&) { return false; }
std::string FixLocalPath(const std::string& pathStr) { return pathStr; }
std::string ResolveLocalPath(const std::string& localPath, const std::string&) { return localPath; }
std::string GetLocalPath(const std::string&, const std::string& fullPath) { return fullPath; }
bool IsDirsChild(const std::string&, const std::string&) { return false; }
int64_t GetFileSize(const std::string&) { return 0; }
int32_t GetFilesNumber(const std::string&, bool) { return 0; }
std::string GetFileNameWithoutExtension(const std::string& path) { return path; }
bool HasLastSlash(const std::string&) { return false; }
std::string AddLastSlash(const std::string& str) { return str; }
std::string DelLastSlash(const std::string& str) { return str; }

}  // namespace kiln
