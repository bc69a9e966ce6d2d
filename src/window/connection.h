#pragma once
// Connect and disconnect at the line settings the user chose.

#include "window/window_context.h"

namespace lomvara {

void ButtonConnectPrinterClick(WindowContext& context);
void ButtonDisconnectPrinterClick(WindowContext& context);

}  // namespace lomvara
