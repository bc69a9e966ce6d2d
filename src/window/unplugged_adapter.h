#pragma once
// A serial adapter pulled out while connected, and the same adapter plugged in again. The
// window's watch calls these between handlers, so no transfer is under way meanwhile.

#include "window/window_context.h"

namespace lomvara {

// Enters the disconnected state with every field kept and says the adapter was unplugged.
void DisconnectUnpluggedAdapter(WindowContext& context);

// Connects there by itself when the user asked for that, else says the adapter is back; unless
// connected, offers to connect at the same settings.
void WelcomeBackAdapter(WindowContext& context, const PrinterAddress& at);

}  // namespace lomvara
