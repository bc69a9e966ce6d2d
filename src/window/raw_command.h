#pragma once
// The buttons that send the full cut, or the bytes the user typed in hex.

#include "window/window_context.h"

namespace lomvara {

void SendFullCut(WindowContext& context);
void SendHexCommand(WindowContext& context);

}  // namespace lomvara
