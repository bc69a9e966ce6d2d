/*
 * Stores the place of a fresh connection, and later turns it into an offer or a new connection.
 * The port is kept under its stable name and translated to the current one on each use.
 */
#include "window/last_printer.h"

#include "serial/stable_port_name.h"
#include "serial/link.h"
#include "window/connection.h"
#include "window/states.h"

namespace lomvara {

void RememberPrinter(WindowContext& context) {
    // A window without a store, or a connection whose settings did not parse, remembers nothing.
    if (!context.lastPrinter || !context.connectedAt) return;
    context.lastPrinter->write({context.connectedAt->port, context.connectedAt->settings});
}

std::optional<Message> LastPrinterOffer(const WindowContext& context) {
    // An unplugged adapter is offered by itself once it is back.
    if (context.port || context.unplugged || !context.lastPrinter) return std::nullopt;
    const auto printer = context.lastPrinter->read();
    if (!printer) return std::nullopt;
    return Message{MessageId::LastPrinterOffer,
                   {{"port", CurrentPortName(printer->port)},
                    {"settings", LineSettingsText(printer->settings)}}};
}

void ConnectLastPrinter(WindowContext& context) {
    // The store is read again here, so the connection does not depend on an earlier offer.
    if (context.port || !context.lastPrinter) return;
    const auto printer = context.lastPrinter->read();
    if (!printer) return;
    ShowConnectionSettings(context.form, CurrentPortName(printer->port), printer->settings);
    ConnectPrinter(context);
}

}  // namespace lomvara
