// Whatever the user types into the command field.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "protocol/hex_command.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto bytes = lomvara::ParseHexCommand(text);
    // Two digits make a byte: a command can never be longer than half its text.
    if (bytes.ok() && bytes->size() * 2 > size) std::abort();
    return 0;
}
