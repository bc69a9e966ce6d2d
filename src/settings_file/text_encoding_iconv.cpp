// The one place that converts between encodings; it rests on POSIX iconv, so a Windows
// build puts its own conversion beside this file.
#include "settings_file/text_encoding.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <stdexcept>

#include "base/text.h"

namespace lomvara {

namespace {

const char* iconvName(TextEncoding encoding) {
    switch (encoding) {
    case TextEncoding::Cp1251: return "CP1251";
    case TextEncoding::Utf16Le: return "UTF-16LE";
    case TextEncoding::Utf16Be: return "UTF-16BE";
    case TextEncoding::Utf8: break;
    }
    return "UTF-8";
}

std::size_t unitSize(TextEncoding encoding) {
    return encoding == TextEncoding::Utf16Le || encoding == TextEncoding::Utf16Be ? 2 : 1;
}

// One conversion descriptor, closed however the conversion ends.
class Converter {
public:
    Converter(const char* to, const char* from) : handle_(iconv_open(to, from)) {
        if (handle_ == reinterpret_cast<iconv_t>(-1)) {
            throw std::runtime_error(std::string("iconv cannot convert from ") + from + " to " + to);
        }
    }
    ~Converter() { iconv_close(handle_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts as much of the input as it can and appends it to output. Returns how many
    // input bytes were consumed: all of them, or up to the first one that cannot be converted.
    std::size_t convert(std::string_view input, std::string& output) {
        char* in = const_cast<char*>(input.data());
        std::size_t inLeft = input.size();
        char buffer[4096];
        while (inLeft > 0) {
            char* out = buffer;
            std::size_t outLeft = sizeof buffer;
            const std::size_t result = iconv(handle_, &in, &inLeft, &out, &outLeft);
            output.append(buffer, static_cast<std::size_t>(out - buffer));
            if (result == static_cast<std::size_t>(-1) && errno != E2BIG) break;
        }
        return input.size() - inLeft;
    }

private:
    iconv_t handle_;
};

// The UTF-8 character that starts the text, as far as the text holds one.
std::string_view firstCharacter(std::string_view text) {
    std::size_t end = 1;
    while (end < text.size() && end < 4 && IsUtf8Continuation(text[end])) ++end;
    return text.substr(0, end);
}

// The converted text, or the offset of the first input byte that does not convert.
struct StrictConversion {
    std::string output;
    std::optional<std::size_t> failedAt;
};

StrictConversion convertStrictly(std::string_view input, const char* to, const char* from) {
    Converter converter(to, from);
    StrictConversion conversion;
    const std::size_t consumed = converter.convert(input, conversion.output);
    if (consumed < input.size()) conversion.failedAt = consumed;
    return conversion;
}

bool isWholeUtf8(std::string_view text) {
    return !convertStrictly(text, "UTF-8", "UTF-8").failedAt.has_value();
}

std::string hexByte(char byte) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    const auto value = static_cast<unsigned char>(byte);
    return {kDigits[value >> 4], kDigits[value & 0x0F]};
}

Error encodingError(std::string message) { return Error{ErrorKind::InvalidInput, std::move(message)}; }

}  // namespace

std::string DecodeLeniently(std::string_view input, TextEncoding from) {
    static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
    Converter converter("UTF-8", iconvName(from));
    std::string output;
    while (!input.empty()) {
        input.remove_prefix(converter.convert(input, output));
        if (input.empty()) break;
        output += kReplacement;
        input.remove_prefix(std::min(unitSize(from), input.size()));
    }
    return output;
}


Result<std::string> Utf8ToCp1251(std::string_view utf8) {
    StrictConversion conversion = convertStrictly(utf8, "CP1251", "UTF-8");
    if (!conversion.failedAt) return std::move(conversion.output);
    const std::string_view rest = utf8.substr(*conversion.failedAt);
    const std::string_view character = firstCharacter(rest);
    if (!isWholeUtf8(character)) {
        return encodingError("текст не в кодировке UTF-8 (байт " + hexByte(rest.front()) + ")");
    }
    return encodingError("символ «" + std::string(character) +
                         "» нельзя сохранить в кодировке Windows-1251");
}

Result<std::string> Cp1251ToUtf8(std::string_view cp1251) {
    StrictConversion conversion = convertStrictly(cp1251, "UTF-8", "CP1251");
    if (!conversion.failedAt) return std::move(conversion.output);
    return encodingError("байт " + hexByte(cp1251[*conversion.failedAt]) +
                         " не определён в кодировке Windows-1251");
}

}  // namespace lomvara
