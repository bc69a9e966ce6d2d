#pragma once
// Byte-level text tests every parser shares, so that "blank" means the same everywhere.

#include <algorithm>
#include <string_view>

namespace lomvara {

// Space, tab, line feed, vertical tab, form feed and carriage return: what C's isspace
// accepts in the "C" locale, without depending on the locale.
inline bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
inline bool IsBlank(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return IsBlank(c); });
}

inline bool IsUtf8Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace lomvara
