/*
 * Makes control characters visible as escapes and copies all other bytes unchanged, so that the
 * text cannot move the cursor or switch colours where it is shown.
 */
#include "base/visible_text.h"

#include <cstddef>
#include <cstdio>

namespace lomvara {

namespace {

// A control character at the start of the text: its code and length in bytes; length 0 for none.
struct ControlCharacter {
    unsigned code = 0;
    std::size_t length = 0;
};

ControlCharacter ControlCharacterAt(std::string_view text) {
    if (text.empty()) return {};
    const auto first = static_cast<unsigned char>(text[0]);
    if (first < 0x20 || first == 0x7F) return {first, 1};
    // In UTF-8 the controls U+0080 to U+009F are the byte C2 followed by 80 to 9F, so the second
    // byte equals the code. C2 A0, the no-break space, is not a control.
    if (first == 0xC2 && text.size() > 1) {
        const auto second = static_cast<unsigned char>(text[1]);
        if (second >= 0x80 && second <= 0x9F) return {second, 2};
    }
    return {};
}

}  // namespace

std::string EscapeControlCharacters(std::string_view text, LineBreaks lineBreaks) {
    std::string shown;
    shown.reserve(text.size());
    while (!text.empty()) {
        const ControlCharacter control = ControlCharacterAt(text);
        // Keep lets through line feeds and tabs only; a carriage return is escaped in either mode.
        const bool passes = lineBreaks == LineBreaks::Keep && (text[0] == '\n' || text[0] == '\t');
        if (control.length == 0 || passes) {
            // Copying byte by byte keeps longer UTF-8 characters whole, as neither their lead
            // bytes nor their continuation bytes are taken for a control on their own.
            shown += text[0];
            text.remove_prefix(1);
            continue;
        }
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, control.length == 1 ? "\\x%02X" : "\\u%04X", control.code);
        shown += escaped;
        text.remove_prefix(control.length);
    }
    return shown;
}

}  // namespace lomvara
