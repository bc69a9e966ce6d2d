#pragma once
// Text from files, arguments and port descriptions reaches the terminal: a control character
// in it could clear the screen, set the window's title or answer back to the terminal, so it
// is shown escaped instead.

#include <string>
#include <string_view>

namespace lomvara::cli {

// The text with every control character but line break and tab written as \x1B: C0 codes and
// DEL, and C1 codes in UTF-8 (which some terminals obey like ESC [) as \u009B.
std::string ForTerminal(std::string_view text);

}  // namespace lomvara::cli
