#include "window/raw_command.h"

#include <string>

#include "protocol/command_set.h"
#include "session/messages.h"
#include "session/status_texts.h"
#include "window/connection.h"

namespace lomvara {

namespace {

// A port that fails a write cannot be trusted with the next one: the window disconnects and
// keeps every text, so the user can reconnect and send again.
void sendOrDisconnect(WindowContext& context, const Bytes& bytes, SentCommand command, const Message& result) {
    if (auto written = context.port->write(bytes); !written.ok()) {
        context.form.showMessage(
            Lines({CommandNotSentMessage(command, written.error()), MessageId::PortClosedTryAgain}));
        ClosePort(context);
        return;
    }
    context.form.showResult(result);
}

}  // namespace

void SendFullCut(WindowContext& context) {
    sendOrDisconnect(context, FullCutFrame(), SentCommand::Cut, MessageId::ResultCutSent);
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
    sendOrDisconnect(context, *bytes, SentCommand::Raw, BytesSentResult(bytes->size()));
}

}  // namespace lomvara
