// What a failed conversion tells the user; the conversion itself is text_conversion.cpp.
#include "settings_file/text_encoding.h"

#include "base/text.h"
#include "settings_file/text_conversion.h"

namespace lomvara {

namespace {

// Every decoded character has a place in UTF-8, so only bytes that do not decode can stop this
// conversion; empty text counts as whole.
bool isWholeUtf8(std::string_view text) {
    return !ConvertStrictly(text, TextEncoding::Utf8, TextEncoding::Utf8).failedAt.has_value();
}

Error encodingError(Message message) { return Error{ErrorKind::InvalidInput, std::move(message)}; }

}  // namespace

Result<std::string> Utf8ToCp1251(std::string_view utf8) {
    StrictConversion conversion = ConvertStrictly(utf8, TextEncoding::Utf8, TextEncoding::Cp1251);
    if (!conversion.failedAt) return std::move(conversion.output);
    const std::string_view rest = utf8.substr(*conversion.failedAt);
    const std::string_view character = Utf8CharacterAt(rest);
    // The offset does not say why the conversion stopped, so the character there is tried alone: a
    // stray FF fails again and is reported as a byte, while 中 is whole UTF-8 and is reported as a
    // character.
    if (!isWholeUtf8(character)) {
        return encodingError({MessageId::TextNotUtf8, {{"byte", HexByte(static_cast<std::uint8_t>(rest.front()))}}});
    }
    return encodingError({MessageId::CharacterNotInCp1251, {{"character", character}}});
}

Result<std::string> Cp1251ToUtf8(std::string_view cp1251) {
    StrictConversion conversion = ConvertStrictly(cp1251, TextEncoding::Cp1251, TextEncoding::Utf8);
    if (!conversion.failedAt) return std::move(conversion.output);
    // UTF-8 can hold whatever cp1251 decodes to, so a stop here means an undefined byte, such as
    // 0x98.
    return encodingError({MessageId::ByteNotInCp1251, {{"byte", HexByte(static_cast<std::uint8_t>(cp1251[*conversion.failedAt]))}}});
}

}  // namespace lomvara
