#include "window/auto_settings.h"

#include "link/port_steps.h"
#include "window/states.h"

namespace lomvara {

namespace {

// Written in the order the fields are filled, then read back: the port is opened at the
// texts the user sees, exactly as a later connect would open it.
ConnectionTexts showFoundSettings(Form& form, const SearchFound& found) {
    form.setText(Control::ComboBoxPorts, found.port);
    form.setText(Control::ComboBoxBaudRate, std::to_string(found.settings.baudRate));
    form.setText(Control::ComboBoxParity, std::string(ParityText(found.settings.parity)));
    form.setText(Control::ComboBoxBitData, std::to_string(found.settings.dataBits));
    return {form.text(Control::ComboBoxPorts), form.text(Control::ComboBoxBaudRate),
            form.text(Control::ComboBoxBitData), form.text(Control::ComboBoxParity)};
}

void connectToFound(WindowContext& context, const SearchFound& found) {
    const ConnectionTexts texts = showFoundSettings(context.form, found);
    auto port = OpenPortFromFields(context.opener, texts);
    if (!port) {
        // Another program may have taken the port since the search closed it: the window
        // stays disconnected rather than pretend to a connection it does not have.
        context.form.showMessage("Принтер найден на порту " + found.port +
                                 ", но открыть порт снова не удалось: " + port.error().message);
        return;
    }
    context.port = std::move(*port);
    SetConnectedState(context.form);
}

std::string JoinedNames(const std::vector<std::string>& names) {
    std::string joined;
    for (const std::string& name : names) joined += (joined.empty() ? "" : ", ") + name;
    return joined;
}

}  // namespace

std::string SearchNotFoundMessage(const SearchNotFound& notFound) {
    std::string message = kPrinterNotConnected;
    if (notFound.triedPorts.empty()) {
        message += "\n\nПоследовательных портов не найдено. Проверьте, что кабель или адаптер "
                   "подключён к компьютеру.";
    } else {
        message += "\n\nПоиск шёл на портах (" + std::to_string(notFound.triedPorts.size()) +
                   "): " + JoinedNames(notFound.triedPorts) + "; на каждом — " +
                   std::to_string(kAttemptsPerPort) +
                   " сочетания скорости, чётности и битов данных.\n"
                   "Проверьте, что принтер включён, кабель подключён к принтеру и к компьютеру, а "
                   "принтер подключён к одному из этих портов.";
    }
    if (!notFound.failedPorts.empty()) {
        // Each error names its port and what to do (the group to join, the program to close).
        message += "\n\nНе удалось проверить порты:";
        for (const PortFailure& failure : notFound.failedPorts) message += "\n" + failure.error.message;
    }
    if (!notFound.untriedPorts.empty()) {
        message += "\n\nПоиск идёт не более чем на " + std::to_string(kMaxSearchPorts) +
                   " портах; не проверены (" + std::to_string(notFound.untriedPorts.size()) +
                   "): " + JoinedNames(notFound.untriedPorts) + ".";
    }
    return message;
}

void ButtonAutoSettingsClick(WindowContext& context, SearchRunner& runner) {
    auto ports = runner.listPorts();
    if (!ports) {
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
