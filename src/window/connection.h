#pragma once
// Connect and disconnect at the line settings the user chose.

#include "window/window_context.h"

namespace lomvara {

// Shared with lomvara-cli, which says the same in the same situation.
inline constexpr const char* kSetPortSettingsMessage = "Установите настройки порта!";
inline constexpr const char* kNoAnswerMessage =
    "Неправильные настройки порта или принтер не подключен!";

void ButtonConnectPrinterClick(WindowContext& context);
void ButtonDisconnectPrinterClick(WindowContext& context);

}  // namespace lomvara
