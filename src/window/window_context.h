#pragma once
// What every handler works with: the window, the way to open ports, the clock, and the one
// open port of the connected state.

#include <memory>
#include <string>

#include "base/clock.h"
#include "serial/link.h"
#include "window/form.h"

namespace lomvara {

class LastPrinterStore;

struct WindowContext {
    Form& form;
    PortOpener& opener;
    Clock& clock;
    std::unique_ptr<Link> port;  // open exactly in the connected state
    std::string portName{};      // the name the port was opened by, for the status bar
    LastPrinterStore* lastPrinter = nullptr;  // none: the printer last seen is not kept
};

}  // namespace lomvara
