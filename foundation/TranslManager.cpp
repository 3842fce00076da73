/*
 * Keeps the program's one translation manager in a file-local unique_ptr, created on first use by
 * TranslMan or up front by InitTranslManager. Every call to _ goes through that manager's current
 * TMOExtractor. EnableLanguage swaps in a translator for a catalogue in TranslMODir. When that
 * translator does not connect, DisableLanguage puts back a pass-through one, so Transl always
 * holds a translator.
 */
#include "TranslManager.h"

#include "CommandLine.h"
#include "ExtraFileUtilsLCL.h"
#include "RtlStrings.h"
#include "Translation.h"

namespace kiln {

namespace {
std::unique_ptr<TTranslManager> TheTranslManager;
}  // namespace

TTranslManager::TTranslManager()
    : Transl(TMOExtractor::CreateAsDummy()),
      TranslMODir(ExtractFilePath(Application().ExeName()) + "Languages") {
  // The platform layer's messages are looked up in the same catalogue.
  SetTextTranslator(&_);
}

TTranslManager::~TTranslManager() = default;

void TTranslManager::DisableLanguage() {
  Transl = TMOExtractor::CreateAsDummy();
  UseTransl = false;
  TranslUseLang = "none";
}

bool TTranslManager::EnableLanguageDefault() { return EnableLanguage("default"); }

bool TTranslManager::EnableLanguage(const std::string& lang) {
  // The old translator is freed before the new one is built.
  Transl.reset();
  Transl = std::make_unique<TMOExtractor>(TranslMODir, TranslMOPrefix, lang);
  if (Transl->LangConnected) {
    UseTransl = true;
    TranslUseLang = Transl->GetCurrLang();
    return true;
  }
  DisableLanguage();
  return false;
}

bool TTranslManager::IsLanguageEnabled() const { return UseTransl; }

std::string TTranslManager::GetCurrLanguage() const { return TranslUseLang; }

void TTranslManager::SetMODir(const std::string& dir) { TranslMODir = dir; }

TTranslManager& TranslMan() {
  // The manager is created on demand, so _ works even when InitTranslManager was never called.
  if (!TheTranslManager) TheTranslManager = std::make_unique<TTranslManager>();
  return *TheTranslManager;
}

// A manager that already exists is destroyed and replaced by a fresh one with no language.
void InitTranslManager() { TheTranslManager = std::make_unique<TTranslManager>(); }

void FinalizeTranslManager() {
  SetTextTranslator(nullptr);
  TheTranslManager.reset();
}

std::string _(const std::string& s) { return TranslMan().Transl->_(s); }

void EnableLanguageOfSuiteLayout() {
  // The catalogue folder is ..\Languages relative to the program's folder. The result is ignored,
  // so a failed load leaves the pass-through translator in place.
  TranslMan().SetMODir(ResolveLocalPath("..\\Languages", ExtractFilePath(Application().ExeName())));
  TranslMan().EnableLanguageDefault();
}

}  // namespace kiln
