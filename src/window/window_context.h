#pragma once
// What every handler works with: the window, the way to open ports, the clock, and the one
// open port of the connected state.

#include <memory>
#include <optional>
#include <string>

#include "base/clock.h"
#include "serial/link.h"
#include "window/form.h"

namespace lomvara {

class LastPrinterStore;

// Where the printer can be reached now, when the window knows it better than the fields do
// (they were cleared after a write that moved the printer's port).
struct ConnectOffer {
    std::string port;
    LineSettings settings;
};

// A connection whose adapter was unplugged, kept until the adapter is back.
struct UnpluggedAdapter {
    ConnectOffer at;        // the port by its stable name, and the line settings
    bool seenGone = false;  // missing from a list of ports since: only then can it come back
};

struct WindowContext {
    Form& form;
    PortOpener& opener;
    Clock& clock;
    std::unique_ptr<Link> port;  // open exactly in the connected state
    std::string portName{};      // the name the port was opened by, for the status bar
    LastPrinterStore* lastPrinter = nullptr;  // none: the printer last seen is not kept
    bool readAnswer = false;     // a raw command then reads what the printer sends back
    std::optional<ConnectOffer> offer{};  // what the offer to connect, while shown, connects to
    // The open port by its stable name, found while its device is there, and its settings.
    std::optional<ConnectOffer> connectedAt{};
    std::optional<UnpluggedAdapter> unplugged{};
    bool reconnectAutomatically = false;  // once an unplugged adapter is back
};

}  // namespace lomvara
