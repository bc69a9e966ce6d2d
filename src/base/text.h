#pragma once
// Byte-level text helpers every layer shares, so that "blank", "digit", "character" and "a
// list" mean the same everywhere, whatever the locale.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace lomvara {

// Space, tab, line feed, vertical tab, form feed and carriage return: what C's isspace
// accepts in the "C" locale, without depending on the locale.
inline bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
inline bool IsBlank(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return IsBlank(c); });
}

// 0 to 9 only: isdigit may accept other digits in some locales.
inline bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// A to Z become a to z and nothing else changes: C's case mapping may fold other bytes in
// some locales, and a UTF-8 text must keep its bytes.
inline char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// "Odd" and "oDD", "COM3" and "com3": the same word to a user who types either.
inline bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}

// A byte a terminal shows as itself: space to tilde.
inline bool IsPrintableAscii(std::uint8_t byte) { return byte >= 0x20 && byte < 0x7F; }

// The bytes as characters, each one that is not printable ASCII as a dot: the readable column
// beside a hex dump.
inline std::string PrintableAscii(std::span<const std::uint8_t> bytes) {
    std::string text;
    for (std::uint8_t byte : bytes) text += IsPrintableAscii(byte) ? static_cast<char>(byte) : '.';
    return text;
}

inline bool IsUtf8Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// "1B": a byte as two upper-case hex digits, as every hex text of the program shows bytes.
inline std::string HexByte(std::uint8_t byte) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    return {kDigits[byte >> 4], kDigits[byte & 0x0F]};
}

// The UTF-8 character that starts at text[at]: its first byte and the continuation bytes
// after it, four bytes at most (the longest character; a longer run is a broken text).
inline std::string_view Utf8CharacterAt(std::string_view text, std::size_t at = 0) {
    std::size_t end = at + 1;
    while (end < text.size() && end - at < 4 && IsUtf8Continuation(text[end])) ++end;
    return text.substr(at, end - at);
}

// How many UTF-8 characters the text holds: the columns it takes on a terminal, for the
// alphabets the program writes (none with wide or combining characters).
inline std::size_t Utf8CharacterCount(std::string_view text) {
    const auto count = std::count_if(text.begin(), text.end(), [](char c) { return !IsUtf8Continuation(c); });
    return static_cast<std::size_t>(count);
}

// The first count UTF-8 characters of the text; all of it when it holds fewer.
inline std::string_view FirstUtf8Characters(std::string_view text, std::size_t count) {
    std::size_t end = 0;
    for (; count > 0 && end < text.size(); --count) end += Utf8CharacterAt(text, end).size();
    return text.substr(0, end);
}

// The items as one text, the separator between each two: Join(ports, ", ") is
// "COM1, COM3". Numbers are written in decimal; the projection picks what of an item is
// written: Join(settings, ", ", &PrinterSettingInfo::key).
template <typename Items, typename Projection = std::identity>
std::string Join(const Items& items, std::string_view separator, Projection project = {}) {
    std::string joined;
    bool first = true;
    for (const auto& item : items) {
        if (!first) joined += separator;
        first = false;
        const auto& text = std::invoke(project, item);
        if constexpr (std::is_arithmetic_v<std::remove_cvref_t<decltype(text)>>) {
            joined += std::to_string(text);
        } else {
            joined += text;
        }
    }
    return joined;
}

}  // namespace lomvara
