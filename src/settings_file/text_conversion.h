#pragma once
// The conversion between the encodings (text_conversion.cpp), the same on every system;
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
