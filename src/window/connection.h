#pragma once
// Connect and disconnect at the line settings the user chose.

#include "window/window_context.h"

namespace lomvara {

void ConnectPrinter(WindowContext& context);
void DisconnectPrinter(WindowContext& context);

}  // namespace lomvara
