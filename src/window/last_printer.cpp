/*
 * Keeps the printer last seen under its port's stable name and turns that into today's device on
 * reading; without a store, nothing is written and nothing is returned.
 */
#include "window/last_printer.h"

#include "serial/stable_port_name.h"

namespace lomvara {

void RememberPrinter(WindowContext& context) {
    const auto& at = context.session.connectedAt();
    // With no known address, the printer remembered earlier stays.
    if (context.lastPrinter && at) context.lastPrinter->write(*at);
}

void RememberPrinterAt(WindowContext& context, const PrinterAddress& address) {
    if (context.lastPrinter) context.lastPrinter->write({StablePortName(address.port), address.settings});
}

std::optional<PrinterAddress> LastPrinterNow(const WindowContext& context) {
    if (!context.lastPrinter) return std::nullopt;
    auto printer = context.lastPrinter->read();
    if (printer) printer->port = CurrentPortName(printer->port);
    return printer;
}

}  // namespace lomvara
