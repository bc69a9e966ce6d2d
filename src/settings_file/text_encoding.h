#pragma once
// Conversions between the program's UTF-8 and the encodings files arrive in.

#include <string>
#include <string_view>

#include "base/result.h"

namespace lomvara {

enum class TextEncoding { Utf8, Cp1251, Utf16Le, Utf16Be };

// A file must load whatever it holds: a unit that does not decode (a byte; in UTF-16 a code
// unit) becomes U+FFFD.
std::string DecodeLeniently(std::string_view input, TextEncoding from);

// A character Windows-1251 cannot hold, or bytes that are no UTF-8, are an error naming them.
Result<std::string> Utf8ToCp1251(std::string_view utf8);
// A byte Windows-1251 leaves undefined is an error naming it.
Result<std::string> Cp1251ToUtf8(std::string_view cp1251);

}  // namespace lomvara
