#pragma once
// Bytes as hex text, both ways: what the user types to send any command, and how frames are
// shown in messages, dry runs and the simulator's output.

#include <string>
#include <string_view>

#include "base/result.h"
#include "protocol/command_set.h"

namespace lomvara {

// Hex bytes typed by the user: "1B 69", "1b69", "0x1B,0x69". An empty text gives no bytes.
// The error's message names the 1-based position of the first fault.
Result<Bytes> ParseHexCommand(std::string_view text);

// "1B 26 50 01 0B": upper-case pairs, one blank between each two.
std::string FormatHex(const Bytes& bytes);

}  // namespace lomvara
