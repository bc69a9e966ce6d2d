#include "window/connection.h"

#include <optional>
#include <utility>

#include "serial/stable_port_name.h"
#include "session/connection.h"
#include "serial/link.h"
#include "session/messages.h"
#include "session/printer_status.h"
#include "window/last_printer.h"
#include "window/states.h"

namespace lomvara {

namespace {

// "8-N-1" when only the framing differs from the other settings, else "9600 8-N-1".
std::string LineDifferenceText(const LineSettings& settings, const LineSettings& other) {
    if (settings.baudRate == other.baudRate) return FramingText(settings);
    return LineSettingsText(settings);
}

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
    // The port, when it opened but no printer answered at these settings.
    std::unique_ptr<Link> silentPort{};
};

std::optional<ConnectFailure> connectAtFields(WindowContext& context) {
    Form& form = context.form;
    if (anyConnectionFieldEmpty(form)) return ConnectFailure{MessageId::SetPortSettings};
    // An unrecognised text is refused before any device is touched.
    auto port = OpenPortFromFields(context.opener, ConnectionFieldTexts(form));
    if (!port.ok()) return ConnectFailure{port.error().message};
    // A late printer is listened for up to a second: the window keeps painting meanwhile.
    Result<ProbeHearing> heard = [&] {
        BusyScope busy(form);
        return RunAside(form, [&] { return HearProbe(**port); });
    }();
    if (!heard.ok()) return ConnectFailure{heard.error().message};
    if (heard->answer == ProbeAnswer::Silent)
        return ConnectFailure{NoAnswerMessage((*port)->handshakeLines()), std::move(*port)};
    TakeConnection(context, std::move(*port), form.text(Control::ComboBoxPorts), heard->answerByte);
    return std::nullopt;
}

}  // namespace

void ConnectPrinter(WindowContext& context) {
    auto failure = connectAtFields(context);
    if (!failure) return;
    // Closed before the box, which may stand for long: another program (or a second try) can
    // have the port meanwhile.
    const bool silent = failure->silentPort != nullptr;
    failure->silentPort.reset();
    context.form.showMessage(failure->why);
    // Otherwise the message says what to correct (a field, another port, the dialout group),
    // and a device that failed (e.g. unplugged) was not the settings' fault: the fields stay.
    if (silent) ClearConnectionFields(context.form);
}

void TakeConnection(WindowContext& context, std::unique_ptr<Link> port, std::string portName,
                    std::optional<std::uint8_t> answer) {
    const auto settings = ParseConnectionSettings(ConnectionFieldTexts(context.form));
    std::optional<PrinterAddress> at;
    if (settings.ok()) at = PrinterAddress{StablePortName(portName), *settings};
    // A pseudo-terminal, say, keeps 8-N-1 whatever it is asked: the user learns what the line
    // really carries, as the status bar's connection shows it.
    const auto carried = port->lineSettings();
    const bool otherLine = settings.ok() && carried.ok() && *carried != *settings;
    context.session.hold(std::move(port), std::move(portName), std::move(at));
    RememberPrinter(context);
    SetConnectedState(context.form);
    if (!otherLine) {
        context.form.showResult(answer ? ConnectedAnswerStatus(*answer) : Message(MessageId::ResultConnected));
        return;
    }
    Message connected{MessageId::ResultConnectedOtherLine,
                      {{"carried", LineDifferenceText(*carried, *settings)},
                       {"asked", LineDifferenceText(*settings, *carried)}}};
    if (answer)
        connected = {MessageId::ResultConnectedOtherLineAnswer,
                     {{"connected", std::move(connected)}, {"answer", ProbeAnswerMessage(*answer)}}};
    context.form.showResult(connected);
}

void OfferConnect(WindowContext& context, PrinterAddress address) {
    context.session.offer(std::move(address));
    ShowOffers(context);
}

void ConnectAt(WindowContext& context, const PrinterAddress& address) {
    ShowConnectionSettings(context.form, address.port, address.settings);
    ConnectPrinter(context);
}

void ReconnectAt(WindowContext& context, const PrinterAddress& address) {
    ShowConnectionSettings(context.form, address.port, address.settings);
    const auto failure = connectAtFields(context);
    if (!failure) return;
    if (failure->silentPort) {
        context.form.showResult({MessageId::ResultReconnectNoAnswer,
                                 {{"port", address.port}, {"settings", LineSettingsText(address.settings)}}});
        return;
    }
    context.form.showResult(
        {MessageId::ResultReconnectFailed, {{"port", address.port}, {"reason", failure->why}}});
}

void ClosePort(WindowContext& context) {
    SetDisconnectedState(context.form);
    context.session.close();
}

void DisconnectAfter(WindowContext& context, const Message& failure) {
    context.form.showMessage(Lines({failure, MessageId::PortClosedTryAgain}));
    ClosePort(context);
}

void DisconnectPrinter(WindowContext& context) {
    ClosePort(context);
    context.form.showResult(MessageId::ResultDisconnected);
}

void BeginAction(WindowContext& context) { context.session.beginAction(); }

void EndAction(WindowContext& context, bool resultShown) {
    context.session.endAction(resultShown);
    ShowOffers(context);
}

StatusOffers CurrentOffers(const WindowContext& context) {
    return context.session.offers(LastPrinterNow(context));
}

void ShowOffers(WindowContext& context) { context.form.showOffers(CurrentOffers(context)); }

Message ConnectAtCaption(const PrinterAddress& address) {
    return {MessageId::OfferConnectAt, {{"settings", LineSettingsText(address.settings)}}};
}

Message LastPrinterCaption(const PrinterAddress& address) {
    return {MessageId::LastPrinterOffer,
            {{"port", address.port}, {"settings", LineSettingsText(address.settings)}}};
}

Message ConnectionStatus(WindowContext& context) {
    const PrinterSession& session = context.session;
    if (!session.connected()) return MessageId::StatusNotConnected;
    const auto settings = session.link().lineSettings();
    if (!settings.ok()) return MessageId::StatusNotConnected;
    return ConnectedStatus(session.portName(), *settings);
}

}  // namespace lomvara
