#pragma once
// The buttons that send the full cut, or the bytes the user typed in hex.

#include <string>
#include <string_view>

#include "common/result.h"
#include "window/window_context.h"

namespace lomvara {

// Shared with lomvara-cli, which says the same in the same situation.
inline constexpr const char* kEmptyCommandMessage = "Введите команду в формате hex, например: 1B 69";
inline constexpr const char* kCutCommandName = "Команда обрезки";
inline constexpr const char* kRawCommandName = "Команда";

// The typed text that does not parse as hex bytes, and why.
std::string CommandRefusedMessage(std::string_view text, const Error& error);
// A command, named as above, that the port failed to send.
std::string CommandNotSentMessage(std::string_view name, const Error& error);

void ButtonCutClick(WindowContext& context);
void ButtonSetCmdClick(WindowContext& context);

}  // namespace lomvara
