#pragma once
// Message translation: every fixed text of the suite passes through _ just
// before it is printed. _ asks the one translation manager, TranslMan(), which
// holds the translator of the current language; until a language is enabled it
// passes texts through unchanged.
//
// Lifetime: RunConsoleTool (ConsUtilServiceClass.h) creates the manager with
// InitTranslManager right after the command line is known, before the service
// unit's initialisation, and frees it with FinalizeTranslManager after the
// service unit's finalisation. TranslMan() and _ create it on first use when
// nothing did yet (tests, for instance), so they are never without a manager.
// The manager also translates the platform layer's messages (Translation.h).
#include <memory>
#include <string>

#include "MOExtractor.h"

namespace kiln {

class TTranslManager {
 public:
  // No language: a pass-through translator; the catalogue folder is
  // ExtractFilePath(Application().ExeName()) + "Languages".
  TTranslManager();
  virtual ~TTranslManager();
  TTranslManager(const TTranslManager&) = delete;
  TTranslManager& operator=(const TTranslManager&) = delete;

  // Drops the catalogue: pass-through translator, language "none".
  virtual void DisableLanguage();
  // EnableLanguage("default"): the user's language.
  virtual bool EnableLanguageDefault();
  // Loads the catalogue of Lang from the catalogue folder; false (and the
  // pass-through translator) when there is none or it cannot be read.
  virtual bool EnableLanguage(const std::string& lang);
  virtual bool IsLanguageEnabled() const;
  // The language in use, or "none".
  virtual std::string GetCurrLanguage() const;
  // The catalogue folder for the next EnableLanguage.
  void SetMODir(const std::string& dir);

  // The active translator; never null.
  std::unique_ptr<TMOExtractor> Transl;

 private:
  bool UseTransl = false;
  std::string TranslMODir;
  std::string TranslMOPrefix;
  std::string TranslUseLang = "none";
};

// The one translation manager of the program.
TTranslManager& TranslMan();
// Creates the translation manager (replacing one that exists).
void InitTranslManager();
// Frees the translation manager.
void FinalizeTranslManager();

// The translation of S in the current language, or S.
std::string _(const std::string& s);
// Marks a fixed text kept in a table and passed through _ where it is printed,
// so that the catalogue check finds it.
constexpr const char* N_(const char* s) { return s; }

// What the service units of Setsmith, Stampwell and Crateforge do at start-up:
// the catalogues are looked for in the folder Languages beside the program's
// folder (..\Languages), and the user's language is enabled (result ignored).
void EnableLanguageOfSuiteLayout();

}  // namespace kiln
