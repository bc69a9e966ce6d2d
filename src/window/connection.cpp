/*
 * Moves the window between disconnected and connected, keeping the context's port, its name and
 * the place connected at in step with the form's buttons. Connecting reads the fields, opens the
 * port, probes the printer and takes the port over only if it answers; otherwise a failure goes
 * back to the caller, which decides how to show it. Connecting by button and reconnecting
 * unattended share that path. Closing notes an unplugged device before it drops the port.
 */
#include "window/connection.h"

#include <optional>
#include <utility>

#include "serial/stable_port_name.h"
#include "session/connection.h"
#include "serial/link.h"
#include "session/messages.h"
#include "window/last_printer.h"
#include "window/states.h"

namespace lomvara {

namespace {

bool anyConnectionFieldEmpty(const Form& form) {
    for (Control field : kConnectionFields)
        if (form.text(field).empty()) return true;
    return false;
}

// Why a connect at the fields' settings did not connect.
struct ConnectFailure {
    // Shown in a box by one caller and placed as the reason inside a status bar result by the
    // other.
    Message why;
    // The port, when it opened but no printer answered at these settings: closed only once
    // that has been said.
    std::unique_ptr<Link> silentPort{};
};

// Returns nothing on success, when the connection has already been taken. On a failure other than
// silence, a port that was opened is closed on return, as its owner is a local here.
std::optional<ConnectFailure> connectAtFields(WindowContext& context) {
    Form& form = context.form;
    if (anyConnectionFieldEmpty(form)) return ConnectFailure{MessageId::SetPortSettings};
    // An unrecognised text is refused before any device is touched.
    auto port = OpenPortFromFields(context.opener, ConnectionFieldTexts(form));
    if (!port.ok()) return ConnectFailure{port.error().message};
    // The lambda limits the busy cursor to the probe: it is cleared before the answer is looked at
    // or a message is shown.
    Result<ProbeAnswer> answer = [&] {
        BusyScope busy(form);
        return ProbePrinter(**port);
    }();
    if (!answer.ok()) return ConnectFailure{answer.error().message};
    // Braced initialisers are evaluated left to right, so the handshake lines are read before the
    // port is moved away.
    if (*answer == ProbeAnswer::Silent)
        return ConnectFailure{NoAnswerMessage((*port)->handshakeLines()), std::move(*port)};
    TakeConnection(context, std::move(*port), form.text(Control::ComboBoxPorts));
    return std::nullopt;
}

}  // namespace

void ConnectPrinter(WindowContext& context) {
    auto failure = connectAtFields(context);
    if (!failure) return;
    context.form.showMessage(failure->why);
    // Otherwise the message says what to correct (a field, another port, the dialout group),
    // and a device that failed (e.g. unplugged) was not the settings' fault: the fields stay.
    if (!failure->silentPort) return;
    failure->silentPort.reset();
    ClearConnectionFields(context.form);
}

void TakeConnection(WindowContext& context, std::unique_ptr<Link> port, std::string portName) {
    context.port = std::move(port);
    context.portName = std::move(portName);
    // Read back from the fields, which must therefore still hold the settings the port was opened
    // with.
    const auto settings = ParseConnectionSettings(ConnectionFieldTexts(context.form));
    context.connectedAt.reset();
    // If the fields do not parse, connectedAt stays empty: the window is connected, but
    // RememberPrinter below stores nothing. That call relies on connectedAt being set first.
    if (settings.ok()) context.connectedAt = ConnectOffer{StablePortName(context.portName), *settings};
    context.unplugged.reset();
    RememberPrinter(context);
    SetConnectedState(context.form);
    context.form.showResult(MessageId::ResultConnected);
}

void OfferConnect(WindowContext& context, ConnectOffer offer) {
    // Built before the offer is moved into the context, because it reads the offer's settings.
    const Message caption{MessageId::OfferConnectAt, {{"settings", LineSettingsText(offer.settings)}}};
    context.offer = std::move(offer);
    context.form.offerConnect(caption);
}

void ConnectAt(WindowContext& context, const ConnectOffer& offer) {
    ShowConnectionSettings(context.form, offer.port, offer.settings);
    ConnectPrinter(context);
}

void ReconnectAt(WindowContext& context, const ConnectOffer& offer) {
    ShowConnectionSettings(context.form, offer.port, offer.settings);
    const auto failure = connectAtFields(context);
    if (!failure) return;
    // Silence gets its own result with the settings tried; other failures carry their reason. The
    // silent port is closed when failure goes out of scope.
    if (failure->silentPort) {
        context.form.showResult({MessageId::ResultReconnectNoAnswer,
                                 {{"port", offer.port}, {"settings", LineSettingsText(offer.settings)}}});
        return;
    }
    context.form.showResult({MessageId::ResultReconnectFailed, {{"port", offer.port}, {"reason", failure->why}}});
}

void ClosePort(WindowContext& context) {
    // Both deviceGone and connectedAt must be read before they are reset below. A port closed
    // while its device is present leaves unplugged as it was.
    if (context.port && context.port->deviceGone() && context.connectedAt)
        context.unplugged = UnpluggedAdapter{*context.connectedAt};
    context.connectedAt.reset();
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
    // A port that can no longer report its settings is shown as not connected, even though the
    // context still holds it.
    const auto settings = context.port->lineSettings();
    if (!settings.ok()) return MessageId::StatusNotConnected;
    return ConnectedStatus(context.portName, *settings);
}

}  // namespace lomvara
