#pragma once
// Text from files, arguments and port descriptions reaches the terminal: a control character
// in it could clear the screen, set the window's title or answer back to the terminal, so it
// is shown escaped instead.

#include <cstddef>
#include <string>
#include <string_view>

namespace lomvara::cli {

// A control character at the start of the text: a C0 code, DEL, or a C1 code in UTF-8
// (which some terminals obey like ESC [). Its code and length in bytes; length 0 for none.
struct ControlCharacter {
    unsigned code = 0;
    std::size_t length = 0;
};
ControlCharacter ControlCharacterAt(std::string_view text);

// The text with every control character but line break and tab written as \x1B (C1: \u009B).
std::string ForTerminal(std::string_view text);

}  // namespace lomvara::cli
