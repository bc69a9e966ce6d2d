#pragma once
// The button that writes the twelve settings into the connected printer.

#include "window/window_context.h"

namespace lomvara {

void WritePrinterSettings(WindowContext& context);

}  // namespace lomvara
