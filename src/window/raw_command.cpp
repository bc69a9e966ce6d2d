#include "window/raw_command.h"

#include <string>

#include "protocol/command_set.h"
#include "protocol/hex_command.h"
#include "session/connection.h"
#include "session/messages.h"
#include "window/connection.h"

namespace lomvara {

namespace {

// A port that fails cannot be trusted with the next command: the window disconnects and
// keeps every text, so the user can reconnect and send again.
void disconnectAfter(WindowContext& context, const Message& failure) {
    context.form.showMessage(Lines({failure, MessageId::PortClosedTryAgain}));
    ClosePort(context);
}

bool sendOrDisconnect(WindowContext& context, const Bytes& bytes, SentCommand command) {
    if (auto written = context.session.link().write(bytes); !written.ok()) {
        disconnectAfter(context, CommandNotSentMessage(command, written.error()));
        return false;
    }
    return true;
}

}  // namespace

void SendFullCut(WindowContext& context) {
    if (sendOrDisconnect(context, FullCutFrame(), SentCommand::Cut)) context.form.showResult(MessageId::ResultCutSent);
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
    // Whatever waits unread answered an earlier command, not this one.
    if (context.readAnswer) {
        if (auto discarded = context.session.link().discardInput(); !discarded.ok()) {
            disconnectAfter(context, discarded.error().message);
            return;
        }
    }
    if (!sendOrDisconnect(context, *bytes, SentCommand::Raw)) return;
    if (!context.readAnswer) {
        context.form.showResult(BytesSentResult(bytes->size()));
        return;
    }
    Result<CommandAnswer> answer = CommandAnswer{};
    context.form.runAside([&] { answer = ReadAnswer(context.session.link(), context.clock); });
    if (!answer.ok()) {
        disconnectAfter(context, answer.error().message);
        return;
    }
    context.form.showResult(BytesSentAndAnswerResult(bytes->size(), *answer));
}

}  // namespace lomvara
