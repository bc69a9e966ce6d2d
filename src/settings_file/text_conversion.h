#pragma once
// The system's conversion between the encodings, one file per platform: iconv on POSIX
// (text_encoding_posix.cpp), the code page functions on Windows (text_encoding_win32.cpp).
// text_encoding.cpp words its failures.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "settings_file/text_encoding.h"

namespace lomvara {

// The converted text, and the offset of the first input byte that is no character of the
// source or has no place in the target; the conversion stops there.
struct StrictConversion {
    std::string output;
    std::optional<std::size_t> failedAt;
};

StrictConversion ConvertStrictly(std::string_view input, TextEncoding from, TextEncoding to);

}  // namespace lomvara
