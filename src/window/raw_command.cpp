#include "window/raw_command.h"

#include <string>

#include "protocol/command_set.h"
#include "session/messages.h"
#include "window/connection.h"

namespace lomvara {

namespace {

// A port that fails a write cannot be trusted with the next one: the window disconnects and
// keeps every text, so the user can reconnect and send again.
void sendOrDisconnect(WindowContext& context, const Bytes& bytes, std::string_view name) {
    if (auto written = context.port->write(bytes); !written.ok()) {
        context.form.showMessage(CommandNotSentMessage(name, written.error()) +
                                 "\nПорт закрыт: подключитесь и повторите.");
        DisconnectPrinter(context);
    }
}

}  // namespace

void SendFullCut(WindowContext& context) {
    sendOrDisconnect(context, FullCutFrame(), kCutCommandName);
}

void SendHexCommand(WindowContext& context) {
    const std::string text = context.form.text(Control::EditCmd);
    auto bytes = ParseHexCommand(text);
    if (!bytes.ok()) {
        context.form.showMessage(CommandRefusedMessage(text, bytes.error()));
        return;
    }
    if (bytes->empty()) {
        context.form.showMessage(kEmptyCommandMessage);
        return;
    }
    sendOrDisconnect(context, *bytes, kRawCommandName);
}

}  // namespace lomvara
