#pragma once
// The window's hold on the printer: the one open port, where the printer answered, an adapter
// pulled out while connected, and the one offer the window makes. Plain rules, no form: the
// handlers in connection.cpp say to the user what these decide.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "protocol/command_set.h"
#include "serial/link.h"
#include "serial/port_list.h"

namespace lomvara {

// What the status bar offers beside the last result.
struct StatusOffers {
    std::optional<PrinterAddress> connectAt;    // where one press connects, for this result only
    std::optional<PrinterAddress> lastPrinter;  // the printer last seen, by its stable name
    friend bool operator==(const StatusOffers&, const StatusOffers&) = default;
};

class PrinterSession {
public:
    // Connected exactly while it holds a link.
    bool connected() const { return link_ != nullptr; }
    Link& link() const { return *link_; }
    // The name the port was opened by, as the status bar shows it; empty while disconnected.
    const std::string& portName() const { return portName_; }
    // The open port by its stable name, with the settings the printer answered at, when known.
    const std::optional<PrinterAddress>& connectedAt() const { return connectedAt_; }
    bool deviceGone() const { return link_ && link_->deviceGone(); }
    // What was written to the printer in this connection, each setting once with the text it
    // was last written with, in the order of those writes: the test receipt's header. The
    // printer cannot be asked for its settings, so this is all that is known of them.
    using WrittenSettings = std::vector<std::pair<PrinterSetting, std::string>>;
    const WrittenSettings& written() const { return written_; }
    void noteWritten(PrinterSetting setting, std::string text);

    void hold(std::unique_ptr<Link> link, std::string portName, std::optional<PrinterAddress> at);
    // The one way to close. A port whose device is gone keeps its adapter in mind, so that it
    // can be offered again once it is back.
    void close();
    // Closes after a write that moved the printer to other line settings, and says where it is
    // now: the same port, by the name it was opened by, at those settings.
    PrinterAddress closeMoved(const LineSettings& settings);

    // An offer belongs to the result it came with: it stands until a connect or a close, or
    // until a later action ends with a result of its own. An action that only shows something
    // (a list, the log, the help) leaves it standing.
    void beginAction() { offerFromEarlierAction_ = true; }
    void endAction(bool resultShown) {
        if (resultShown && offerFromEarlierAction_) offer_.reset();
    }
    void offer(PrinterAddress at) {
        offer_ = std::move(at);
        offerFromEarlierAction_ = false;
    }
    // The connect-at offer first; the printer last seen only while no offer stands, nothing is
    // connected and no unplugged adapter is awaited (that one is offered by itself once back).
    StatusOffers offers(std::optional<PrinterAddress> lastPrinter) const;

    // Whether a device is there now, listed or not (a pseudo-terminal, a port the system's list
    // leaves out).
    using DevicePresent = std::function<bool(const std::string& device)>;
    // Given the ports listed now: where the unplugged adapter is, by today's device, once it is
    // there again after a look that did not find it; nothing before, or once connected again.
    std::optional<PrinterAddress> adapterBack(const std::vector<PortInfo>& listed, const DevicePresent& present = {});

private:
    struct Unplugged {
        PrinterAddress at;      // by the port's stable name
        bool seenGone = false;  // missing from a list of ports since: only then can it come back
    };

    std::unique_ptr<Link> link_;
    std::string portName_;
    std::optional<PrinterAddress> connectedAt_;
    WrittenSettings written_;
    std::optional<Unplugged> unplugged_;
    std::optional<PrinterAddress> offer_;
    bool offerFromEarlierAction_ = false;
};

}  // namespace lomvara
