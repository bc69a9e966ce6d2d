// The conversion is the program's own, on every system: the same bytes read the same on Linux
// and Windows, and a program linked statically loads no conversion modules of the C library.
// Windows-1251 is a table; UTF-8 and UTF-16 follow their definitions strictly (no overlong
// forms, no surrogates out of their pairs, nothing above U+10FFFF), as iconv and Windows do.

#include "settings_file/text_conversion.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>

namespace lomvara {

namespace {

// Bytes 80 to FF of Windows-1251; 98 is the one the code page leaves undefined (0 here).
constexpr std::array<char16_t, 128> kCp1251High = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
    0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0000, 0x2122,
    0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
    0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
    0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, 0x0410,
    0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D,
    0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A,
    0x042B, 0x042C, 0x042D, 0x042E, 0x042F, 0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444,
    0x0445, 0x0446, 0x0447, 0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

// One character taken from the front of the input: its code point and how many bytes it took.
// None when the front is no character of the encoding.
struct Decoded {
    char32_t codePoint;
    std::size_t length;
};

bool IsSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDFFF; }
bool IsHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

std::uint8_t Byte(std::string_view input, std::size_t at) { return static_cast<std::uint8_t>(input[at]); }

std::optional<Decoded> DecodeCp1251(std::string_view input) {
    const std::uint8_t byte = Byte(input, 0);
    if (byte < 0x80) return Decoded{byte, 1};
    const char16_t unit = kCp1251High[byte - 0x80];
    if (unit == 0) return std::nullopt;
    return Decoded{unit, 1};
}

std::optional<Decoded> DecodeUtf8(std::string_view input) {
    const std::uint8_t lead = Byte(input, 0);
    if (lead < 0x80) return Decoded{lead, 1};
    // The lead byte says how long the character is and the bits it carries; C0 and C1 could
    // lead only overlong forms, F5 and above only what lies beyond U+10FFFF.
    std::size_t length = 0;
    char32_t codePoint = 0;
    if (lead >= 0xC2 && lead <= 0xDF) length = 2, codePoint = lead & 0x1F;
    if (lead >= 0xE0 && lead <= 0xEF) length = 3, codePoint = lead & 0x0F;
    if (lead >= 0xF0 && lead <= 0xF4) length = 4, codePoint = lead & 0x07;
    if (length == 0 || input.size() < length) return std::nullopt;
    for (std::size_t at = 1; at < length; ++at) {
        if ((Byte(input, at) & 0xC0) != 0x80) return std::nullopt;
        codePoint = codePoint << 6 | (Byte(input, at) & 0x3F);
    }
    static constexpr char32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (codePoint < kShortest[length] || codePoint > 0x10FFFF || IsSurrogate(codePoint)) return std::nullopt;
    return Decoded{codePoint, length};
}

char32_t Utf16Unit(std::string_view input, std::size_t at, bool bigEndian) {
    const std::uint8_t first = Byte(input, at);
    const std::uint8_t second = Byte(input, at + 1);
    return bigEndian ? char32_t(first << 8 | second) : char32_t(second << 8 | first);
}

// A unit that is no surrogate is the character; a high surrogate needs a low one after it.
std::optional<Decoded> DecodeUtf16(std::string_view input, bool bigEndian) {
    if (input.size() < 2) return std::nullopt;
    const char32_t first = Utf16Unit(input, 0, bigEndian);
    if (!IsSurrogate(first)) return Decoded{first, 2};
    if (!IsHighSurrogate(first) || input.size() < 4) return std::nullopt;
    const char32_t second = Utf16Unit(input, 2, bigEndian);
    if (!IsLowSurrogate(second)) return std::nullopt;
    return Decoded{0x10000 + ((first - 0xD800) << 10 | (second - 0xDC00)), 4};
}

std::optional<Decoded> Decode(std::string_view input, TextEncoding from) {
    switch (from) {
    case TextEncoding::Cp1251: return DecodeCp1251(input);
    case TextEncoding::Utf16Le: return DecodeUtf16(input, false);
    case TextEncoding::Utf16Be: return DecodeUtf16(input, true);
    case TextEncoding::Utf8: break;
    }
    return DecodeUtf8(input);
}

void EncodeUtf8(char32_t codePoint, std::string& output) {
    const auto put = [&](unsigned value) { output += static_cast<char>(value); };
    if (codePoint < 0x80) {
        put(codePoint);
    } else if (codePoint < 0x800) {
        put(0xC0 | codePoint >> 6);
        put(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        put(0xE0 | codePoint >> 12);
        put(0x80 | (codePoint >> 6 & 0x3F));
        put(0x80 | (codePoint & 0x3F));
    } else {
        put(0xF0 | codePoint >> 18);
        put(0x80 | (codePoint >> 12 & 0x3F));
        put(0x80 | (codePoint >> 6 & 0x3F));
        put(0x80 | (codePoint & 0x3F));
    }
}

// Only the character itself: no look-alike stands in for one the code page lacks.
bool EncodeCp1251(char32_t codePoint, std::string& output) {
    if (codePoint < 0x80) {
        output += static_cast<char>(codePoint);
        return true;
    }
    const auto found = std::find(kCp1251High.begin(), kCp1251High.end(), codePoint);
    if (codePoint > 0xFFFF || found == kCp1251High.end()) return false;
    output += static_cast<char>(0x80 + std::distance(kCp1251High.begin(), found));
    return true;
}

void EncodeUtf16(char32_t codePoint, bool bigEndian, std::string& output) {
    const auto put = [&](char32_t unit) {
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        output += bigEndian ? high : low;
        output += bigEndian ? low : high;
    };
    if (codePoint < 0x10000) return put(codePoint);
    put(0xD800 + ((codePoint - 0x10000) >> 10));
    put(0xDC00 + ((codePoint - 0x10000) & 0x3FF));
}

// Appends the character to output; false when the target has no place for it.
bool Encode(char32_t codePoint, TextEncoding to, std::string& output) {
    switch (to) {
    case TextEncoding::Cp1251: return EncodeCp1251(codePoint, output);
    case TextEncoding::Utf16Le: EncodeUtf16(codePoint, false, output); return true;
    case TextEncoding::Utf16Be: EncodeUtf16(codePoint, true, output); return true;
    case TextEncoding::Utf8: break;
    }
    EncodeUtf8(codePoint, output);
    return true;
}

std::size_t UnitSize(TextEncoding encoding) {
    return encoding == TextEncoding::Utf16Le || encoding == TextEncoding::Utf16Be ? 2 : 1;
}

}  // namespace

StrictConversion ConvertStrictly(std::string_view input, TextEncoding from, TextEncoding to) {
    StrictConversion conversion;
    for (std::size_t offset = 0; offset < input.size();) {
        const auto character = Decode(input.substr(offset), from);
        if (!character || !Encode(character->codePoint, to, conversion.output)) {
            conversion.failedAt = offset;
            break;
        }
        offset += character->length;
    }
    return conversion;
}

std::string DecodeLeniently(std::string_view input, TextEncoding from) {
    static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
    std::string output;
    while (!input.empty()) {
        if (const auto character = Decode(input, from)) {
            EncodeUtf8(character->codePoint, output);
            input.remove_prefix(character->length);
            continue;
        }
        // What does not decode is replaced a code unit at a time.
        output += kReplacement;
        input.remove_prefix(std::min(UnitSize(from), input.size()));
    }
    return output;
}

}  // namespace lomvara
