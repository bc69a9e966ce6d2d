#include "window/last_printer.h"

#include "serial/stable_port_name.h"
#include "session/connection.h"
#include "serial/link.h"
#include "window/connection.h"
#include "window/states.h"

namespace lomvara {

void RememberPrinter(WindowContext& context) {
    if (!context.lastPrinter) return;
    const auto settings = ParseConnectionSettings(ConnectionFieldTexts(context.form));
    if (!settings.ok()) return;
    context.lastPrinter->write({StablePortName(context.portName), *settings});
}

std::optional<Message> LastPrinterOffer(const WindowContext& context) {
    if (context.port || !context.lastPrinter) return std::nullopt;
    const auto printer = context.lastPrinter->read();
    if (!printer) return std::nullopt;
    return Message{MessageId::LastPrinterOffer,
                   {{"port", CurrentPortName(printer->port)},
                    {"settings", LineSettingsText(printer->settings)}}};
}

void ConnectLastPrinter(WindowContext& context) {
    if (context.port || !context.lastPrinter) return;
    const auto printer = context.lastPrinter->read();
    if (!printer) return;
    ShowConnectionSettings(context.form, CurrentPortName(printer->port), printer->settings);
    ConnectPrinter(context);
}

}  // namespace lomvara
