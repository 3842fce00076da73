#pragma once
// The translator of one language: a GNU gettext .mo catalogue whose UTF-8
// translations are converted to the code page of the suite's texts (the
// console output then converts whole lines to the console's code page).
#include <memory>
#include <optional>
#include <string>

#include "MoFile.h"

namespace kiln {

// The console's code page (ConsoleEncoding): on Windows the console's own
// output code page, or the OEM code page when the output is redirected to a
// file or a pipe; on POSIX "utf-8" on a UTF-8 console, else the system's ANSI
// code page ("cp1252"), except that "cp1251" becomes "cp866".
std::string GetUIEncoding();
// The code page of the suite's texts, which the translations are converted to
// so that a message and the names and paths in it are in one code page: the
// system's ANSI code page, or "utf-8" on a UTF-8 console (POSIX with a UTF-8
// locale, whose names are UTF-8). The console output converts the whole line
// from it to GetUIEncoding.
std::string GetTextEncoding();

class TMOExtractor {
 public:
  // Loads Dir\<Pref><language>.mo, the language being the user's two-letter
  // language code when Lang is "default", else Lang. A missing or unreadable
  // catalogue leaves LangConnected false; nothing is raised or reported.
  TMOExtractor(const std::string& dir, const std::string& pref, const std::string& lang);
  // A pass-through translator: no file is read.
  static std::unique_ptr<TMOExtractor> CreateAsDummy();
  virtual ~TMOExtractor();

  // The translation of the exact text S converted from UTF-8 to CurrEncoding,
  // the code page of the suite's texts (a character it lacks becomes "?");
  // S itself when nothing is loaded, S has no translation or it is empty.
  virtual std::string _(const std::string& s) const;
  // The language actually used (CurrFallbackLang).
  std::string GetCurrLang() const;

  // A catalogue was loaded.
  bool LangConnected = false;

 protected:
  TMOExtractor() = default;

  std::string CurrLang;          // language and country ("ru_RU"); not used for lookup
  std::string CurrFallbackLang;  // the language that names the catalogue file
  std::string CurrEncoding;      // the code page translations are converted to
  std::string MODir;
  std::string MOPref;
  bool IsDummy = false;

  // The loaded catalogue (the reader the translator is built on).
  std::optional<TMOFile> Catalogue;
};

}  // namespace kiln
