#include "MOExtractor.h"

#include "Console.h"
#include "Encoding.h"
#include "Environment.h"
#include "FileSystem.h"
#include "PlatformErrors.h"

namespace kiln {

std::string GetUIEncoding() { return ConsoleEncoding(); }

std::string GetTextEncoding() { return ConsoleIsUtf8() ? "utf-8" : GetDefaultTextEncoding(); }

TMOExtractor::TMOExtractor(const std::string& dir, const std::string& pref,
                           const std::string& lang)
    : MODir(dir), MOPref(pref) {
  GetLanguageIDs(CurrLang, CurrFallbackLang);
  if (lang != "default") CurrFallbackLang = lang;
  CurrEncoding = GetTextEncoding();
  IsDummy = false;

  std::string fileName = dir;
  if (fileName.empty() || fileName.back() != '\\') fileName += '\\';
  fileName += pref + CurrFallbackLang + ".mo";
  if (!FileExists(fileName)) {
    LangConnected = false;
    return;
  }
  LangConnected = true;
  try {
    Catalogue.emplace(fileName);
  } catch (const EPlatformError&) {
    // A catalogue that cannot be read leaves the program in English, silently.
    Catalogue.reset();
    LangConnected = false;
  }
}

std::unique_ptr<TMOExtractor> TMOExtractor::CreateAsDummy() {
  std::unique_ptr<TMOExtractor> dummy(new TMOExtractor());
  GetLanguageIDs(dummy->CurrLang, dummy->CurrFallbackLang);
  dummy->CurrEncoding = GetDefaultTextEncoding();
  dummy->LangConnected = false;
  dummy->IsDummy = true;
  return dummy;
}

TMOExtractor::~TMOExtractor() = default;

std::string TMOExtractor::_(const std::string& s) const {
  // The empty key is the catalogue's header entry, which is no translation.
  if (!LangConnected || IsDummy || !Catalogue || s.empty()) return s;
  // A character the code page lacks becomes "?" on its own; the rest of the
  // translation stays.
  std::string result = ConvertEncodingForConsole(Catalogue->Translate(s), "utf-8", CurrEncoding);
  if (result.empty() && !s.empty()) return s;
  return result;
}

std::string TMOExtractor::GetCurrLang() const { return CurrFallbackLang; }

}  // namespace kiln
