#include "window/connection.h"

#include <utility>

#include "session/connection.h"
#include "serial/link.h"
#include "session/messages.h"
#include "session/status_texts.h"
#include "window/last_printer.h"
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
        form.showMessage(MessageId::SetPortSettings);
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
        form.showMessage(NoAnswerMessage((*port)->handshakeLines()));
        port->reset();
        ClearConnectionFields(form);
        return;
    }
    TakeConnection(context, std::move(*port), form.text(Control::ComboBoxPorts));
}

void TakeConnection(WindowContext& context, std::unique_ptr<Link> port, std::string portName) {
    context.port = std::move(port);
    context.portName = std::move(portName);
    RememberPrinter(context);
    SetConnectedState(context.form);
    context.form.showResult(MessageId::ResultConnected);
}

void OfferConnect(WindowContext& context, ConnectOffer offer) {
    const Message caption{MessageId::OfferConnectAt, {{"settings", LineSettingsText(offer.settings)}}};
    context.offer = std::move(offer);
    context.form.offerConnect(caption);
}

void ConnectAt(WindowContext& context, const ConnectOffer& offer) {
    ShowConnectionSettings(context.form, offer.port, offer.settings);
    ConnectPrinter(context);
}

void ClosePort(WindowContext& context) {
    SetDisconnectedState(context.form);
    context.port.reset();
    context.portName.clear();
}

void DisconnectPrinter(WindowContext& context) {
    ClosePort(context);
    context.form.showResult(MessageId::ResultDisconnected);
}

Message ConnectionStatus(WindowContext& context) {
    if (!context.port) return MessageId::StatusNotConnected;
    const auto settings = context.port->lineSettings();
    if (!settings.ok()) return MessageId::StatusNotConnected;
    return ConnectedStatus(context.portName, *settings);
}

}  // namespace lomvara
