#include "window/raw_command.h"

#include <string>

#include "protocol/command_set.h"
#include "session/messages.h"
#include "window/connection.h"

namespace lomvara {

namespace {

// A port that fails a write cannot be trusted with the next one: the window disconnects and
// keeps every text, so the user can reconnect and send again.
void sendOrDisconnect(WindowContext& context, const Bytes& bytes, SentCommand command) {
    if (auto written = context.port->write(bytes); !written.ok()) {
        context.form.showMessage(
            Lines({CommandNotSentMessage(command, written.error()), MessageId::PortClosedTryAgain}));
        DisconnectPrinter(context);
    }
}

}  // namespace

void SendFullCut(WindowContext& context) {
    sendOrDisconnect(context, FullCutFrame(), SentCommand::Cut);
}

void SendHexCommand(WindowContext& context) {
    const std::string text = context.form.text(Control::EditCmd);
    auto bytes = ParseHexCommand(text);
    if (!bytes.ok()) {
        context.form.showMessage(CommandRefusedMessage(text, bytes.error()));
        return;
    }
    if (bytes->empty()) {
        context.form.showMessage(MessageId::EmptyCommand);
        return;
    }
    sendOrDisconnect(context, *bytes, SentCommand::Raw);
}

}  // namespace lomvara
