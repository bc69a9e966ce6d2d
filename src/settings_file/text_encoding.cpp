// What a failed conversion tells the user; the conversion itself is the platform's
// (text_encoding_posix.cpp, text_encoding_win32.cpp).
#include "settings_file/text_encoding.h"

#include "base/text.h"
#include "settings_file/text_conversion.h"

namespace lomvara {

namespace {

// The UTF-8 character that starts the text, as far as the text holds one.
std::string_view firstCharacter(std::string_view text) {
    // Starting at one lets a stray byte stand as its own character. The stop at four is the
    // longest UTF-8 sequence.
    std::size_t end = 1;
    while (end < text.size() && end < 4 && IsUtf8Continuation(text[end])) ++end;
    return text.substr(0, end);
}

// Converts UTF-8 to itself purely as a check and drops the output: only malformed or cut-off bytes
// can fail.
bool isWholeUtf8(std::string_view text) {
    return !ConvertStrictly(text, TextEncoding::Utf8, TextEncoding::Utf8).failedAt.has_value();
}

std::string hexByte(char byte) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    // A plain char may be signed, and a negative value would index before kDigits. 0x98 becomes
    // 152, giving digits 9 and 8.
    const auto value = static_cast<unsigned char>(byte);
    return {kDigits[value >> 4], kDigits[value & 0x0F]};
}

Error encodingError(Message message) { return Error{ErrorKind::InvalidInput, std::move(message)}; }

}  // namespace

Result<std::string> Utf8ToCp1251(std::string_view utf8) {
    StrictConversion conversion = ConvertStrictly(utf8, TextEncoding::Utf8, TextEncoding::Cp1251);
    if (!conversion.failedAt) return std::move(conversion.output);
    const std::string_view rest = utf8.substr(*conversion.failedAt);
    const std::string_view character = firstCharacter(rest);
    // One offset covers both failures, so the character is tested alone: C3 A9 (é) is whole and
    // gets named, while C3 before 41 is cut to C3 and reported as a byte.
    if (!isWholeUtf8(character)) {
        return encodingError({MessageId::TextNotUtf8, {{"byte", hexByte(rest.front())}}});
    }
    return encodingError({MessageId::CharacterNotInCp1251, {{"character", character}}});
}

Result<std::string> Cp1251ToUtf8(std::string_view cp1251) {
    StrictConversion conversion = ConvertStrictly(cp1251, TextEncoding::Cp1251, TextEncoding::Utf8);
    if (!conversion.failedAt) return std::move(conversion.output);
    // Each cp1251 character is one byte, so the byte at the offset is the whole culprit.
    return encodingError({MessageId::ByteNotInCp1251, {{"byte", hexByte(cp1251[*conversion.failedAt])}}});
}

}  // namespace lomvara
