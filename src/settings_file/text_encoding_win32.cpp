// mingw has no iconv: Windows' own code page functions convert, so a settings file reads here
// exactly as every other Windows program reads it (UTF-16, Notepad's "Unicode", is decoded
// here by hand, as it needs no code page). They take whole buffers and only say that
// a conversion failed, not where; going one character at a time tells where.

#include "settings_file/text_encoding.h"
#include "settings_file/text_conversion.h"

#include <windows.h>

#include <algorithm>

namespace lomvara {

namespace {

bool IsUtf16(TextEncoding encoding) {
    return encoding == TextEncoding::Utf16Le || encoding == TextEncoding::Utf16Be;
}

// UTF-16 needs no code page: its bytes are wide characters already. Files are read in UTF-16
// but never written in it, so a target is always UTF-8 or cp1251.
UINT CodePage(TextEncoding encoding) { return encoding == TextEncoding::Utf8 ? CP_UTF8 : 1251; }

bool IsHighSurrogate(wchar_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(wchar_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// The code unit at the start of two bytes, in the byte order of the encoding.
wchar_t Utf16Unit(std::string_view bytes, TextEncoding encoding) {
    const auto first = static_cast<unsigned char>(bytes[0]);
    const auto second = static_cast<unsigned char>(bytes[1]);
    return static_cast<wchar_t>(encoding == TextEncoding::Utf16Le ? first | second << 8
                                                                   : first << 8 | second);
}

// The bytes of the character that starts the input: one in cp1251, as many as the lead byte
// of a UTF-8 sequence says (one for a byte that leads nothing, so it fails alone), two in
// UTF-16 or four for a surrogate pair.
std::size_t CharacterLength(std::string_view input, TextEncoding encoding) {
    if (encoding == TextEncoding::Cp1251) return 1;
    std::size_t length = 1;
    if (IsUtf16(encoding)) {
        length = input.size() >= 2 && IsHighSurrogate(Utf16Unit(input, encoding)) ? 4 : 2;
    } else {
        const auto lead = static_cast<unsigned char>(input.front());
        if ((lead & 0xE0) == 0xC0) length = 2;
        if ((lead & 0xF0) == 0xE0) length = 3;
        if ((lead & 0xF8) == 0xF0) length = 4;
    }
    return std::min(length, input.size());
}

// UTF-16 bytes are wide characters already, in their byte order; what does not decode is a
// surrogate out of its pair, or a last odd byte.
std::wstring DecodeUtf16Character(std::string_view bytes, TextEncoding from) {
    if (bytes.size() < 2) return {};
    const wchar_t first = Utf16Unit(bytes, from);
    if (IsLowSurrogate(first)) return {};
    if (!IsHighSurrogate(first)) return std::wstring(1, first);
    if (bytes.size() < 4) return {};
    const wchar_t second = Utf16Unit(bytes.substr(2), from);
    if (!IsLowSurrogate(second)) return {};
    return std::wstring{first, second};
}

// UTF-16 of one character: at most a surrogate pair. Empty when it does not decode.
std::wstring DecodeCharacter(std::string_view bytes, TextEncoding from) {
    if (IsUtf16(from)) return DecodeUtf16Character(bytes, from);
    wchar_t wide[2];
    const int count = ::MultiByteToWideChar(CodePage(from), MB_ERR_INVALID_CHARS, bytes.data(),
                                            static_cast<int>(bytes.size()), wide, 2);
    if (count <= 0) return {};
    // The one byte cp1251 leaves unassigned (98) comes back as the C1 control of its number
    // rather than as an error; it stays undefined here, as on Linux, so a file shows the same
    // on both systems.
    if (from == TextEncoding::Cp1251 && wide[0] >= 0x80 && wide[0] <= 0x9F) return {};
    return std::wstring(wide, static_cast<std::size_t>(count));
}

// Appends the character to output; false when the target has no place for it.
bool EncodeCharacter(const std::wstring& wide, TextEncoding to, std::string& output) {
    char bytes[8];
    BOOL usedDefault = FALSE;
    // Best fit would write a look-alike ("e" for "ё" in some code pages) without a word.
    const bool toCp1251 = to == TextEncoding::Cp1251;
    const int count = ::WideCharToMultiByte(CodePage(to), toCp1251 ? WC_NO_BEST_FIT_CHARS : 0,
                                            wide.data(), static_cast<int>(wide.size()), bytes,
                                            sizeof bytes, nullptr, toCp1251 ? &usedDefault : nullptr);
    if (count <= 0 || usedDefault) return false;
    output.append(bytes, static_cast<std::size_t>(count));
    return true;
}

}  // namespace

StrictConversion ConvertStrictly(std::string_view input, TextEncoding from, TextEncoding to) {
    StrictConversion conversion;
    for (std::size_t offset = 0; offset < input.size();) {
        const std::size_t length = CharacterLength(input.substr(offset), from);
        const std::wstring wide = DecodeCharacter(input.substr(offset, length), from);
        if (wide.empty() || !EncodeCharacter(wide, to, conversion.output)) {
            conversion.failedAt = offset;
            break;
        }
        offset += length;
    }
    return conversion;
}

std::string DecodeLeniently(std::string_view input, TextEncoding from) {
    static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
    std::string output;
    for (;;) {
        StrictConversion part = ConvertStrictly(input, from, TextEncoding::Utf8);
        output += part.output;
        if (!part.failedAt) return output;
        output += kReplacement;
        // What does not decode is replaced a code unit at a time, as iconv does on POSIX.
        input.remove_prefix(std::min(*part.failedAt + (IsUtf16(from) ? 2 : 1), input.size()));
    }
}

}  // namespace lomvara
