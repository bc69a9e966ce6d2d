#pragma once
// The printer last seen: the port and line settings of the last connection at which the
// printer answered, by the search or by hand. The window offers it while disconnected; the
// command-line program keeps no such memory (scripts want the same result every time).

#include <optional>
#include <string>

#include "i18n/message.h"
#include "serial/link.h"
#include "window/window_context.h"

namespace lomvara {

struct LastPrinter {
    std::string port;  // its stable name (see StablePortName)
    LineSettings settings;
    friend bool operator==(const LastPrinter&, const LastPrinter&) = default;
};

// Where the window keeps it between runs. Small on purpose: another store (on disk, say) is
// one class of two functions.
class LastPrinterStore {
public:
    virtual ~LastPrinterStore() = default;
    virtual std::optional<LastPrinter> read() const = 0;
    virtual void write(const LastPrinter& printer) = 0;
};

// Kept for as long as it lives: for tests, and for a window that has no other store.
class MemoryLastPrinterStore final : public LastPrinterStore {
public:
    std::optional<LastPrinter> read() const override { return printer_; }
    void write(const LastPrinter& printer) override { printer_ = printer; }

private:
    std::optional<LastPrinter> printer_;
};

// Notes the connection just made (WindowContext::connectedAt) as the printer last seen.
void RememberPrinter(WindowContext& context);

// "Последний принтер: /dev/ttyUSB0 · 9600 8-N-1 — Подключить", naming today's device of the
// remembered port; nothing while connected, while an unplugged adapter is awaited, or when no
// printer was seen.
std::optional<Message> LastPrinterOffer(const WindowContext& context);

// Fills the four connection fields from the printer last seen and connects as the connect
// button does.
void ConnectLastPrinter(WindowContext& context);

}  // namespace lomvara
