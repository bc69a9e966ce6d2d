#pragma once
// The printer's character tables: which byte prints which character. A receipt is text until it
// goes out; these turn it into the bytes of the table chosen with ESC t, and back.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "protocol/command_set.h"

namespace lomvara {

struct CodePage {
    std::uint8_t number;     // n of ESC t n
    std::string_view name;   // "PC866"
    bool cyrillic;           // prints Russian text
    // U+0080 and above for the bytes 80 to FF; the bytes below are ASCII on every table.
    std::span<const char16_t, 128> upperHalf;
};

// The tables the program knows: PC437 (0), the Latin table every ESC/POS printer starts with,
// and PC866 (17), the Cyrillic table on most makers' printers.
std::span<const CodePage> KnownCodePages();
std::optional<CodePage> CodePageByNumber(int number);
inline constexpr std::uint8_t kCyrillicCodePage = 17;
inline constexpr std::uint8_t kLatinCodePage = 0;

// "0, 17": the numbers for messages that list what is accepted.
std::string CodePageList();

// The character a byte prints, as UTF-8; control bytes (below 20, and 7F) print nothing and
// give nothing.
std::string PrintedCharacter(const CodePage& page, std::uint8_t byte);

// The UTF-8 text in the table's bytes; a character the table lacks becomes '?', as a till's
// driver sends it.
Bytes EncodeText(const CodePage& page, std::string_view utf8);

// The code points of a UTF-8 text; a malformed sequence gives U+FFFD for its first byte.
std::u32string DecodeUtf8(std::string_view utf8);
std::string EncodeUtf8(char32_t codePoint);

}  // namespace lomvara
