#pragma once
// The button that writes the twelve settings into the connected printer.

#include "window/window_context.h"

namespace lomvara {

void ButtonSetSettingsPrinterClick(WindowContext& context);

}  // namespace lomvara
