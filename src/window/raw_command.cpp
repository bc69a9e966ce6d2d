#include "window/raw_command.h"

#include <string>

#include "printer/command_set.h"
#include "window/connection.h"

namespace lomvara {

namespace {

// A port that fails a write cannot be trusted with the next one: the window disconnects and
// keeps every text, so the user can reconnect and send again.
void sendOrDisconnect(WindowContext& context, const Bytes& bytes, const std::string& what) {
    if (auto written = context.port->write(bytes); !written) {
        context.form.showMessage(what + " не отправлена: " + written.error().message +
                                 ".\nПорт закрыт: подключитесь и повторите.");
        ButtonDisconnectPrinterClick(context);
    }
}

}  // namespace

void ButtonCutClick(WindowContext& context) {
    sendOrDisconnect(context, FullCutFrame(), "Команда обрезки");
}

void ButtonSetCmdClick(WindowContext& context) {
    const std::string text = context.form.text(Control::EditCmd);
    auto bytes = ParseHexCommand(text);
    if (!bytes) {
        context.form.showMessage("Команда «" + text + "» не отправлена.\n" +
                                 bytes.error().message + ".");
        return;
    }
    if (bytes->empty()) {
        context.form.showMessage("Введите команду в формате hex, например: 1B 69");
        return;
    }
    sendOrDisconnect(context, *bytes, "Команда");
}

}  // namespace lomvara
