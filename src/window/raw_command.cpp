/*
 * Sends the full cut, or the hex bytes of the command field, over the open port; the session must
 * be connected, since link() dereferences what it holds. Text that does not parse or gives no
 * bytes is turned down before the port is touched, and the connection stays. A port that fails
 * while discarding, writing or reading ends in a disconnect.
 */
#include "window/raw_command.h"

#include <string>

#include "protocol/command_set.h"
#include "protocol/hex_command.h"
#include "session/connection.h"
#include "session/messages.h"
#include "window/connection.h"

namespace lomvara {

namespace {

// False means the failure has been shown and the port closed, so the caller must return without a
// result of its own.
bool sendOrDisconnect(WindowContext& context, const Bytes& bytes, SentCommand command) {
    if (auto written = context.session.link().write(bytes); !written.ok()) {
        DisconnectAfter(context, CommandNotSentMessage(command, written.error()));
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
            DisconnectAfter(context, discarded.error().message);
            return;
        }
    }
    // Written only after the discard: the other way round, a quick answer to these bytes could be
    // thrown away with the old input.
    if (!sendOrDisconnect(context, *bytes, SentCommand::Raw)) return;
    if (!context.readAnswer) {
        context.form.showResult(BytesSentResult(bytes->size()));
        return;
    }
    Result<CommandAnswer> answer = CommandAnswer{};
    context.form.runAside([&] { answer = ReadAnswer(context.session.link(), context.clock); });
    if (!answer.ok()) {
        DisconnectAfter(context, answer.error().message);
        return;
    }
    context.form.showResult(BytesSentAndAnswerResult(bytes->size(), *answer));
}

}  // namespace lomvara
