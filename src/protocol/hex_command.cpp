#include "protocol/hex_command.h"

#include <optional>

#include "base/text.h"

namespace lomvara {

namespace {

Error invalidInput(Message message) { return Error{ErrorKind::InvalidInput, std::move(message)}; }

bool isHexSeparator(char c) {
    return c == ' ' || c == '\t' || c == ',' || c == ':' || c == ';' || c == '-';
}

int hexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool isHexPrefix(std::string_view text, std::size_t index) {
    return text[index] == '0' && index + 1 < text.size() &&
           (text[index + 1] == 'x' || text[index + 1] == 'X');
}

// Every character before a fault is ASCII (anything else is itself a fault), so the
// byte index plus one is the position the user counts.
Argument position(std::size_t index) { return {"position", static_cast<long long>(index + 1)}; }

Error notHexDigit(std::string_view text, std::size_t index) {
    // The whole character, so a Cyrillic letter shows as itself in the message.
    return invalidInput({MessageId::HexNotDigit, {{"character", Utf8CharacterAt(text, index)}, position(index)}});
}

Error lonelyDigit(std::string_view text, std::size_t index) {
    return invalidInput({MessageId::HexLonelyDigit, {position(index), {"digit", text.substr(index, 1)}}});
}

Error prefixWithoutByte(std::string_view text, std::size_t index) {
    return invalidInput({MessageId::HexPrefixWithoutByte, {position(index), {"prefix", text.substr(index, 2)}}});
}

}  // namespace

Result<Bytes> ParseHexCommand(std::string_view text) {
    Bytes bytes;
    std::optional<std::size_t> highDigitIndex;  // a byte's first digit still waiting for its second
    std::size_t i = 0;
    while (i < text.size()) {
        if (!highDigitIndex && isHexPrefix(text, i)) {
            if (i + 2 == text.size() || hexDigitValue(text[i + 2]) < 0) {
                return prefixWithoutByte(text, i);
            }
            i += 2;
        }
        const int digit = hexDigitValue(text[i]);
        if (digit >= 0 && !highDigitIndex) {
            highDigitIndex = i;
        } else if (digit >= 0) {
            const int highDigit = hexDigitValue(text[*highDigitIndex]);
            bytes.push_back(static_cast<std::uint8_t>(highDigit * 16 + digit));
            highDigitIndex.reset();
        } else if (!isHexSeparator(text[i])) {
            return notHexDigit(text, i);
        } else if (highDigitIndex) {
            return lonelyDigit(text, *highDigitIndex);
        }
        ++i;
    }
    if (highDigitIndex) return lonelyDigit(text, *highDigitIndex);
    return bytes;
}

std::string FormatHex(const Bytes& bytes) {
    return Join(bytes, " ", HexByte);
}

}  // namespace lomvara
