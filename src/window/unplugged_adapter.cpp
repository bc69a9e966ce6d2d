#include "window/unplugged_adapter.h"

#include <string>

#include "window/connection.h"

namespace lomvara {

void DisconnectUnpluggedAdapter(WindowContext& context) {
    const std::string port = context.session.portName();
    ClosePort(context);
    context.form.showResult({MessageId::ResultAdapterUnplugged, {{"port", port}}});
}

void WelcomeBackAdapter(WindowContext& context, const PrinterAddress& at) {
    if (context.reconnectAutomatically) {
        ReconnectAt(context, at);
        if (context.session.connected()) return;
    } else {
        context.form.showResult({MessageId::ResultAdapterBack, {{"port", at.port}}});
    }
    // One press tries it, or tries it again, as the connect button does.
    OfferConnect(context, at);
}

}  // namespace lomvara
