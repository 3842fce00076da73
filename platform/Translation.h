#pragma once
// Texts of the platform layer that reach the user (a folder that cannot be
// listed, a registry value that cannot be written) are translated like the
// suite's own messages: the program installs its translator here, and a text
// passed through PlatformText is looked up in the program's catalogue (the
// catalogue check collects these texts too). Until a translator is installed a
// text stays as it is.
#include <string>

namespace kiln {

using TTextTranslator = std::string (*)(const std::string& text);

// Installs the translator of the platform's texts; nullptr passes them through.
void SetTextTranslator(TTextTranslator translator);

// The translation of a fixed text of the platform layer, in the code page of
// the suite's byte strings; the text itself without a translator.
std::string PlatformText(const std::string& text);

}  // namespace kiln
