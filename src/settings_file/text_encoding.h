#pragma once
// The two encodings settings files come in, converted by the system's own means: iconv on
// Linux (text_encoding_posix.cpp), the Windows code page functions on Windows
// (text_encoding_win32.cpp), so a file reads as the system it came from reads it.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace lomvara {

enum class Encoding { Utf8, Cp1251 };

// The converted text, and the offset of the first input byte that is no character of the
// source or has no place in the target; the conversion stops there.
struct StrictConversion {
    std::string output;
    std::optional<std::size_t> failedAt;
};

StrictConversion ConvertStrictly(std::string_view input, Encoding from, Encoding to);

// To UTF-8, whatever the input holds: a byte that does not decode becomes U+FFFD.
std::string DecodeLeniently(std::string_view input, Encoding from);

}  // namespace lomvara
