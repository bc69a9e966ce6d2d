#pragma once
// Text from files, arguments and devices on its way to a terminal or a log: a control
// character in it could clear the screen, set the window's title, answer back to the terminal
// or, as a line break, forge a line of its own, so it is shown escaped instead.

#include <string>
#include <string_view>

namespace lomvara {

// Whether line breaks and tabs pass: a message may span lines; a log line's field may not.
enum class LineBreaks { Keep, Escape };

// The text with every control character written as \x1B: C0 codes and DEL, and C1 codes in
// UTF-8 (which some terminals obey like ESC [) as \u009B.
std::string EscapeControlCharacters(std::string_view text, LineBreaks lineBreaks);

}  // namespace lomvara
