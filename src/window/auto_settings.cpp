#include "window/auto_settings.h"

#include "base/text.h"
#include "serial/stable_port_name.h"
#include "session/connection.h"
#include "session/messages.h"
#include "window/connection.h"
#include "window/states.h"

namespace lomvara {

namespace {

void connectToFound(WindowContext& context, const SearchFound& found) {
    ShowConnectionSettings(context.form, found.address.port, found.address.settings);
    auto port = OpenPortFromFields(context.opener, ConnectionFieldTexts(context.form));
    if (!port.ok()) {
        // Another program may have taken the port since the search closed it: the window
        // stays disconnected rather than pretend to a connection it does not have.
        context.form.showMessage(
            {MessageId::FoundButReopenFailed, {{"port", found.address.port}, {"reason", port.error().message}}});
        return;
    }
    TakeConnection(context, std::move(*port), found.address.port, found.answer);
}

}  // namespace

void DetectAndConnect(WindowContext& context, SearchRunner& runner) {
    auto ports = runner.listPorts();
    if (!ports.ok()) {
        context.form.showMessage(ports.error().message);
        return;
    }
    AddTypedPort(*ports, context.form.text(Control::ComboBoxPorts));
    const SearchResult result = runner.search(std::move(*ports), context.opener);
    if (const auto* found = std::get_if<SearchFound>(&result))
        connectToFound(context, *found);
    else if (const auto* notFound = std::get_if<SearchNotFound>(&result))
        context.form.showMessage(SearchNotFoundMessage(*notFound));
    else
        context.form.showResult(MessageId::ResultSearchCancelled);
}

void AddTypedPort(std::vector<std::string>& listed, const std::string& typed) {
    if (IsBlank(typed)) return;
    const std::string device = CurrentPortName(typed);
    // The same device twice would be opened twice at once, and refuse the second open.
    for (const std::string& port : listed)
        if (port == typed || port == device) return;
    listed.push_back(typed);
}

}  // namespace lomvara
