#pragma once
// The printer last seen: the port and line settings of the last connection at which the
// printer answered, by the search or by hand. The window offers it while disconnected; the
// command-line program keeps no such memory (scripts want the same result every time).

#include <optional>

#include "serial/link.h"
#include "window/window_context.h"

namespace lomvara {

// Where the window keeps it between runs, the port by its stable name (see StablePortName).
// Small on purpose: another store (on disk, say) is one class of two functions.
class LastPrinterStore {
public:
    virtual ~LastPrinterStore() = default;
    virtual std::optional<PrinterAddress> read() const = 0;
    virtual void write(const PrinterAddress& printer) = 0;
};

// Kept for as long as it lives: for tests, and for a window that has no other store.
class MemoryLastPrinterStore final : public LastPrinterStore {
public:
    std::optional<PrinterAddress> read() const override { return printer_; }
    void write(const PrinterAddress& printer) override { printer_ = printer; }

private:
    std::optional<PrinterAddress> printer_;
};

// Notes the connection just made (PrinterSession::connectedAt) as the printer last seen.
void RememberPrinter(WindowContext& context);
// Notes where the printer answered without a connection (after a write moved it), by the
// port's stable name.
void RememberPrinterAt(WindowContext& context, const PrinterAddress& address);

// The printer last seen, by today's device of its port; nothing when none is kept.
std::optional<PrinterAddress> LastPrinterNow(const WindowContext& context);

}  // namespace lomvara
