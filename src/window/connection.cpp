#include "window/connection.h"

#include "session/connection.h"
#include "session/messages.h"
#include "window/states.h"

namespace lomvara {

namespace {

bool anyConnectionFieldEmpty(const Form& form) {
    for (Control field : kConnectionFields)
        if (form.text(field).empty()) return true;
    return false;
}

}  // namespace

void ConnectPrinter(WindowContext& context) {
    Form& form = context.form;
    if (anyConnectionFieldEmpty(form)) {
        form.showMessage(kSetPortSettingsMessage);
        return;
    }
    // An unrecognised text is refused before any device is touched. Either way the fields
    // stay: the message says what to correct (a field, another port, the dialout group).
    auto port = OpenPortFromFields(context.opener, ConnectionFieldTexts(form));
    if (!port.ok()) {
        form.showMessage(port.error().message);
        return;
    }
    Result<ProbeAnswer> answer = [&] {
        BusyScope busy(form);
        return ProbePrinter(**port);
    }();
    if (!answer.ok()) {
        // The device itself failed (e.g. unplugged): the settings were not at fault, keep them.
        form.showMessage(answer.error().message);
        return;
    }
    if (*answer == ProbeAnswer::Silent) {
        form.showMessage(kNoAnswerMessage);
        port->reset();
        ClearConnectionFields(form);
        return;
    }
    context.port = std::move(*port);
    SetConnectedState(form);
}

void DisconnectPrinter(WindowContext& context) {
    SetDisconnectedState(context.form);
    context.port.reset();
}

}  // namespace lomvara
