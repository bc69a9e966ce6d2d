#pragma once
// The button that writes the twelve settings into the connected printer.

#include <string>

#include "printer/settings_write.h"
#include "window/window_context.h"

namespace lomvara {

// Shared with lomvara-cli, which says the same in the same situation.
inline constexpr const char* kNothingToWriteMessage = "Измените хотя бы одну настройку!";
inline constexpr const char* kWriteRefusedHeading = "Настройки не записаны, ничего не отправлено:";

// Why the write stopped, what reached the printer and what did not, one line each, every line
// ending in a line break; the caller adds what the user should do next.
std::string InterruptedWriteReport(const SettingsWriteOutcome& outcome);

void ButtonSetSettingsPrinterClick(WindowContext& context);

}  // namespace lomvara
