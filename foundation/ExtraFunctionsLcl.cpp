#include "ExtraFunctionsLcl.h"

#include <zlib.h>

#include <cstring>

#include "Console.h"
#include "FileSystem.h"
#include "PlatformErrors.h"

namespace kiln {

std::string_view ParseView(std::string_view& s, std::string_view separators) {
  // An empty separator is taken as never occurring.
  const size_t p = separators.empty() ? std::string_view::npos : s.find(separators);
  if (p == std::string_view::npos) {
    std::string_view piece = s;
    s = {};
    return piece;
  }
  std::string_view piece = s.substr(0, p);
  s.remove_prefix(p + separators.size());
  return piece;
}

std::string Parse(std::string& s, std::string_view separators) {
  const size_t p = separators.empty() ? std::string::npos : s.find(separators);
  if (p == std::string::npos) {
    std::string piece = std::move(s);
    s.clear();
    return piece;
  }
  std::string piece = s.substr(0, p);
  s.erase(0, p + separators.size());
  return piece;
}

std::string ParseTail(std::string& s, std::string_view separators) {
  const size_t p = separators.empty() ? std::string::npos : s.rfind(separators);
  if (p == std::string::npos) {
    std::string piece = std::move(s);
    s.clear();
    return piece;
  }
  std::string piece = s.substr(p + separators.size());
  s.erase(p);
  return piece;
}

const char* StrRPos(const char* str1, const char* str2) {
  if (str1 == nullptr || str2 == nullptr || *str2 == '\0') return nullptr;
  const char* last = nullptr;
  for (const char* hit = std::strstr(str1, str2); hit != nullptr; hit = std::strstr(hit + 1, str2))
    last = hit;
  return last;
}

std::string ParseNumericHead(std::string& s) {
  size_t n = 0;
  while (n < s.size() && CheckCharNum(s[n])) ++n;
  std::string head = s.substr(0, n);
  s.erase(0, n);
  return head;
}

bool CheckCharNum(char ch) { return ch >= '0' && ch <= '9'; }

bool IsNumericStr(std::string_view str) {
  if (str.empty()) return false;
  for (char ch : str)
    if (!CheckCharNum(ch)) return false;
  return true;
}

bool CheckStrInt(std::string_view st) {
  if (!st.empty() && st.front() == '-') st.remove_prefix(1);
  return IsNumericStr(st);
}

bool IntToBool(int32_t inputInt) { return inputInt == 1; }

bool StrToBool(std::string_view inputStr) {
  if (!CheckStrInt(inputStr)) return false;
  int32_t value = 0;
  // A digit text beyond the 32-bit range is not numeric: false.
  return TryStrToInt(inputStr, value) && value == 1;
}

int32_t BoolToInt(bool inputBool) { return inputBool ? 1 : 0; }

std::string BoolToStr(bool inputBool) { return IntToStr(BoolToInt(inputBool)); }

std::string_view TrimExLeftView(std::string_view inputStr, std::string_view trimChars) {
  const size_t first = inputStr.find_first_not_of(trimChars);
  return first == std::string_view::npos ? std::string_view() : inputStr.substr(first);
}

std::string_view TrimExRightView(std::string_view inputStr, std::string_view trimChars) {
  const size_t last = inputStr.find_last_not_of(trimChars);
  return last == std::string_view::npos ? std::string_view() : inputStr.substr(0, last + 1);
}

std::string TrimExLeft(std::string_view inputStr, std::string_view trimChars) {
  return std::string(TrimExLeftView(inputStr, trimChars));
}

std::string TrimExRight(std::string_view inputStr, std::string_view trimChars) {
  return std::string(TrimExRightView(inputStr, trimChars));
}

std::string TrimEx(std::string_view inputStr, std::string_view trimChars) {
  return std::string(TrimExLeftView(TrimExRightView(inputStr, trimChars), trimChars));
}

// ---- TListOfStringLists ----

TListOfStringLists::TListOfStringLists() = default;

TListOfStringLists::~TListOfStringLists() { SetCount(0); }

void TListOfStringLists::SetCount(int32_t newCount) {
  const size_t wanted = newCount < 0 ? 0 : static_cast<size_t>(newCount);
  // Free from the lowest index up, as the lists were made.
  for (size_t i = wanted; i < StringLists.size(); ++i) StringLists[i].reset();
  if (StringLists.size() > wanted) StringLists.resize(wanted);
  while (StringLists.size() < wanted) StringLists.push_back(std::make_unique<TStringList>());
}

int32_t TListOfStringLists::AddList() {
  StringLists.push_back(std::make_unique<TStringList>());
  return Count() - 1;
}

TStringList* TListOfStringLists::GetList(int32_t index) {
  if (index < 0 || index >= Count()) return nullptr;
  return StringLists[static_cast<size_t>(index)].get();
}

int32_t TListOfStringLists::InsertList(int32_t index) {
  if (index < 0) index = 0;
  if (index > Count()) index = Count();
  StringLists.insert(StringLists.begin() + index, std::make_unique<TStringList>());
  return index;
}

void TListOfStringLists::RemoveList(int32_t index) {
  if (index < 0 || index >= Count()) return;
  StringLists.erase(StringLists.begin() + index);
}

int32_t TListOfStringLists::Count() const { return static_cast<int32_t>(StringLists.size()); }

// ---- CRC-32 ----

uint32_t FileToCRC32(const std::string& fileName, bool consoleOutput) {
  uLong crc = crc32(0L, Z_NULL, 0);
  if (!FileExists(fileName)) return 0;
  std::vector<unsigned char> buffer(READBUFFSIZE);
  TFileReader reader(fileName, /*denyShare=*/true);
  if (consoleOutput) ConsoleWrite("CRC32: " + fileName + " -> ");
  for (;;) {
    size_t got = 0;
    try {
      got = reader.Read(buffer.data(), buffer.size());
    } catch (const EPlatformError&) {
      got = 0;  // a failed read ends the loop like the end of the file
    }
    if (got == 0) break;
    crc = crc32(crc, buffer.data(), static_cast<uInt>(got));
  }
  if (consoleOutput) ConsoleWriteLn(IntToHex(static_cast<uint32_t>(crc), 8));
  return static_cast<uint32_t>(crc);
}

}  // namespace kiln
