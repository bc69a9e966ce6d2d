#include "window/raw_command.h"

#include <string>

#include "printer/command_set.h"
#include "window/connection.h"

namespace lomvara {

namespace {

// A port that fails a write cannot be trusted with the next one: the window disconnects and
// keeps every text, so the user can reconnect and send again.
void sendOrDisconnect(WindowContext& context, const Bytes& bytes, std::string_view name) {
    if (auto written = context.port->write(bytes); !written) {
        context.form.showMessage(CommandNotSentMessage(name, written.error()) +
                                 "\nПорт закрыт: подключитесь и повторите.");
        ButtonDisconnectPrinterClick(context);
    }
}

}  // namespace

std::string CommandRefusedMessage(std::string_view text, const Error& error) {
    return "Команда «" + std::string(text) + "» не отправлена.\n" + error.message + ".";
}

std::string CommandNotSentMessage(std::string_view name, const Error& error) {
    return std::string(name) + " не отправлена: " + error.message + ".";
}

void ButtonCutClick(WindowContext& context) {
    sendOrDisconnect(context, FullCutFrame(), kCutCommandName);
}

void ButtonSetCmdClick(WindowContext& context) {
    const std::string text = context.form.text(Control::EditCmd);
    auto bytes = ParseHexCommand(text);
    if (!bytes) {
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
