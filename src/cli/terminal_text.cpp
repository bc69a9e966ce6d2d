/*
 * The visible-text escaper, set to let line breaks through for terminal output.
 */
#include "terminal_text.h"

#include "base/visible_text.h"

namespace lomvara::cli {

std::string ForTerminal(std::string_view text) { return EscapeControlCharacters(text, LineBreaks::Keep); }

}  // namespace lomvara::cli
