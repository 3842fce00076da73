#pragma once
#include <string>

namespace kiln {

// Converts Text from one code page to another. Names: "utf-8"/"utf8", "cpNNNN"
// (at least cp1251, cp1252, cp866). Unknown names, equal names, or bytes that
// cannot be converted give the text unchanged.
std::string ConvertEncoding(const std::string& text, const std::string& fromEncoding,
                            const std::string& toEncoding);

// Converts Text for showing it on the console: a character that the target code
// page cannot hold, and a byte that is no character of the source, each become
// one "?"; the rest of the text is converted (no look-alike is chosen). Unknown
// or equal names give the text unchanged.
std::string ConvertEncodingForConsole(const std::string& text, const std::string& fromEncoding,
                                      const std::string& toEncoding);

}  // namespace kiln
