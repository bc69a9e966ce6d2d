#include "window/auto_settings.h"

#include "session/connection.h"
#include "session/messages.h"
#include "session/status_texts.h"
#include "window/states.h"

namespace lomvara {

namespace {

// Written in the order the fields are filled, then read back: the port is opened at the
// texts the user sees, exactly as a later connect would open it.
void showFoundSettings(Form& form, const SearchFound& found) {
    form.setText(Control::ComboBoxPorts, found.port);
    form.setText(Control::ComboBoxBaudRate, std::to_string(found.settings.baudRate));
    form.setText(Control::ComboBoxParity, std::string(ParityText(found.settings.parity)));
    form.setText(Control::ComboBoxBitData, std::to_string(found.settings.dataBits));
}

void connectToFound(WindowContext& context, const SearchFound& found) {
    showFoundSettings(context.form, found);
    auto port = OpenPortFromFields(context.opener, ConnectionFieldTexts(context.form));
    if (!port.ok()) {
        // Another program may have taken the port since the search closed it: the window
        // stays disconnected rather than pretend to a connection it does not have.
        context.form.showMessage(
            {MessageId::FoundButReopenFailed, {{"port", found.port}, {"reason", port.error().message}}});
        return;
    }
    context.port = std::move(*port);
    context.portName = found.port;
    SetConnectedState(context.form);
    context.form.showResult(MessageId::ResultConnected);
}

}  // namespace

void DetectAndConnect(WindowContext& context, SearchRunner& runner) {
    auto ports = runner.listPorts();
    if (!ports.ok()) {
        context.form.showMessage(ports.error().message);
        return;
    }
    const SearchResult result = runner.search(std::move(*ports), context.opener);
    if (const auto* found = std::get_if<SearchFound>(&result))
        connectToFound(context, *found);
    else if (const auto* notFound = std::get_if<SearchNotFound>(&result))
        context.form.showMessage(SearchNotFoundMessage(*notFound));
}

}  // namespace lomvara
