#include "window/connection.h"

#include "link/port_steps.h"
#include "window/states.h"

namespace lomvara {

namespace {

bool anyConnectionFieldEmpty(const Form& form) {
    for (Control field : kConnectionFields)
        if (form.text(field).empty()) return true;
    return false;
}

ConnectionTexts readConnectionTexts(const Form& form) {
    return {form.text(Control::ComboBoxPorts), form.text(Control::ComboBoxBaudRate),
            form.text(Control::ComboBoxBitData), form.text(Control::ComboBoxParity)};
}

}  // namespace

void ButtonConnectPrinterClick(WindowContext& context) {
    Form& form = context.form;
    if (anyConnectionFieldEmpty(form)) {
        form.showMessage(kSetPortSettingsMessage);
        return;
    }
    // An unrecognised text is refused before any device is touched. Either way the fields
    // stay: the message says what to correct (a field, another port, the dialout group).
    auto port = OpenPortFromFields(context.opener, readConnectionTexts(form));
    if (!port) {
        form.showMessage(port.error().message);
        return;
    }
    Result<bool> answered = [&] {
        BusyScope busy(form);
        return ProbePrinter(**port);
    }();
    if (!answered) {
        // The device itself failed (e.g. unplugged): the settings were not at fault, keep them.
        form.showMessage(answered.error().message);
        return;
    }
    if (!*answered) {
        form.showMessage(kNoAnswerMessage);
        port->reset();
        ClearConnectionFields(form);
        return;
    }
    context.port = std::move(*port);
    SetConnectedState(form);
}

void ButtonDisconnectPrinterClick(WindowContext& context) {
    SetDisconnectedState(context.form);
    context.port.reset();
}

}  // namespace lomvara
