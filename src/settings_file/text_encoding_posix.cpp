// The conversion on POSIX, through iconv; text_encoding_win32.cpp is Windows' own.
#include "settings_file/text_encoding.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>

#include "settings_file/text_conversion.h"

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

StrictConversion ConvertStrictly(std::string_view input, TextEncoding from, TextEncoding to) {
    Converter converter(iconvName(to), iconvName(from));
    StrictConversion conversion;
    const std::size_t consumed = converter.convert(input, conversion.output);
    if (consumed < input.size()) conversion.failedAt = consumed;
    return conversion;
}


}  // namespace lomvara
