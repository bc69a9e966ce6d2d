#include "window/unplugged_adapter.h"

#include <algorithm>

#include "serial/stable_port_name.h"
#include "window/connection.h"

namespace lomvara {

bool AdapterUnplugged(const WindowContext& context) {
    return context.port && context.port->deviceGone();
}

void DisconnectUnpluggedAdapter(WindowContext& context) {
    const std::string port = context.portName;
    ClosePort(context);
    context.form.showResult({MessageId::ResultAdapterUnplugged, {{"port", port}}});
}

std::optional<ConnectOffer> ReturnedAdapter(WindowContext& context, const std::vector<PortInfo>& ports) {
    if (context.port) context.unplugged.reset();
    if (!context.unplugged) return std::nullopt;
    const std::string device = CurrentPortName(context.unplugged->at.port);
    const bool listed = std::ranges::any_of(ports, [&](const PortInfo& port) { return port.path == device; });
    // A list made just after the unplug may still hold the device on its way out.
    if (!listed) context.unplugged->seenGone = true;
    if (!listed || !context.unplugged->seenGone) return std::nullopt;
    const ConnectOffer at{device, context.unplugged->at.settings};
    context.unplugged.reset();
    return at;
}

void WelcomeBackAdapter(WindowContext& context, const ConnectOffer& at) {
    if (context.reconnectAutomatically) {
        ReconnectAt(context, at);
        if (context.port) return;
    } else {
        context.form.showResult({MessageId::ResultAdapterBack, {{"port", at.port}}});
    }
    // One press tries it, or tries it again, as the connect button does.
    OfferConnect(context, at);
}

}  // namespace lomvara
