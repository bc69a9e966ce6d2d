// The four connection fields, split from the input at NUL bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "session/connection.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    std::string parts[4];
    // "a\0b" gives "a", "b" and two empty fields; whatever follows a fourth NUL is ignored.
    for (auto& part : parts) {
        const auto end = rest.find('\0');
        part = std::string(rest.substr(0, end));
        // Without the npos case, end + 1 would wrap to 0 and the last field would be repeated.
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    const auto settings =
        lomvara::ParseConnectionSettings({parts[0], parts[1], parts[2], parts[3]});
    // Refusing the input is fine; accepting it with data bits outside 5 to 8 is the failure.
    if (settings.ok() && (settings->dataBits < 5 || settings->dataBits > 8)) std::abort();
    return 0;
}
