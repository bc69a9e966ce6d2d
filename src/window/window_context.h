#pragma once
// What every handler works with: the window, the way to open ports, the clock, and the
// window's hold on the printer.

#include "base/clock.h"
#include "serial/link.h"
#include "window/form.h"
#include "window/printer_session.h"

namespace lomvara {

class LastPrinterStore;

struct WindowContext {
    Form& form;
    PortOpener& opener;
    Clock& clock;
    LastPrinterStore* lastPrinter = nullptr;  // none: the printer last seen is not kept
    bool readAnswer = false;     // a raw command then reads what the printer sends back
    bool reconnectAutomatically = false;  // once an unplugged adapter is back
    PrinterSession session{};
};

}  // namespace lomvara
