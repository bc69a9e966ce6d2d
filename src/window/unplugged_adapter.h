#pragma once
// A serial adapter pulled out while connected, and the same adapter plugged in again. The
// window's watch calls these between handlers, so no transfer is under way meanwhile.

#include <optional>
#include <vector>

#include "serial/port_list.h"
#include "window/window_context.h"

namespace lomvara {

// Whether the connected port's device went away.
bool AdapterUnplugged(const WindowContext& context);

// Enters the disconnected state with every field kept and says the adapter was unplugged.
void DisconnectUnpluggedAdapter(WindowContext& context);

// After an unplug, given the ports listed now: where the same adapter (by its stable name) is,
// once it is listed again after a list without it; nothing before, or once connected again.
std::optional<ConnectOffer> ReturnedAdapter(WindowContext& context, const std::vector<PortInfo>& ports);

// Connects there by itself when the user asked for that, else says the adapter is back; unless
// connected, offers to connect at the same settings.
void WelcomeBackAdapter(WindowContext& context, const ConnectOffer& at);

}  // namespace lomvara
