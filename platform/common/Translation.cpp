/*
 * Passes text through the translator last set; until one is set, or after nullptr, PlatformText
 * returns it unchanged.
 */
#include "Translation.h"

namespace kiln {
namespace {
TTextTranslator TheTranslator = nullptr;
}  // namespace

void SetTextTranslator(TTextTranslator translator) { TheTranslator = translator; }

std::string PlatformText(const std::string& text) {
  return TheTranslator != nullptr ? TheTranslator(text) : text;
}

}  // namespace kiln
