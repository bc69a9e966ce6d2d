/*
 * Moves the session between holding a link and holding none, and keeps in mind an adapter that
 * vanished while connected. Both hold and close drop the written settings and the offer, so an
 * offer meant to follow a close has to be made after it. Only close starts the wait for an
 * adapter.
 */
#include "window/printer_session.h"

#include <algorithm>
#include <utility>

#include "serial/stable_port_name.h"

namespace lomvara {

void PrinterSession::hold(std::unique_ptr<Link> link, std::string portName,
                          std::optional<PrinterAddress> at) {
    link_ = std::move(link);
    portName_ = std::move(portName);
    connectedAt_ = std::move(at);
    written_.clear();
    unplugged_.reset();
    offer_.reset();
}

void PrinterSession::close() {
    // Must come before the resets below: deviceGone asks the link, and the address is copied from
    // connectedAt_.
    if (deviceGone() && connectedAt_) unplugged_ = Unplugged{*connectedAt_};
    connectedAt_.reset();
    written_.clear();
    link_.reset();
    portName_.clear();
    offer_.reset();
}

PrinterAddress PrinterSession::closeMoved(const LineSettings& settings) {
    // Copied first, because close clears portName_.
    PrinterAddress moved{portName_, settings};
    close();
    return moved;
}

void PrinterSession::noteWritten(PrinterSetting setting, std::string text) {
    // Erasing first moves a repeated setting to the end: writes of A, B, A leave B, A.
    std::erase_if(written_, [setting](const auto& entry) { return entry.first == setting; });
    written_.emplace_back(setting, std::move(text));
}

StatusOffers PrinterSession::offers(std::optional<PrinterAddress> lastPrinter) const {
    if (offer_ || connected() || unplugged_) lastPrinter.reset();
    return {offer_, std::move(lastPrinter)};
}

std::optional<PrinterAddress> PrinterSession::adapterBack(const std::vector<PortInfo>& listed,
                                                          const DevicePresent& present) {
    if (connected()) unplugged_.reset();
    if (!unplugged_) return std::nullopt;
    const std::string device = CurrentPortName(unplugged_->at.port);
    const bool there =
        std::ranges::any_of(listed, [&](const PortInfo& port) { return port.path == device; }) ||
        (present && present(device));
    // A look made just after the unplug may still find the device on its way out.
    if (!there) unplugged_->seenGone = true;
    // Takes one look without the device and a later one with it: present, missing, present gives
    // nothing, nothing, then the address.
    if (!there || !unplugged_->seenGone) return std::nullopt;
    const PrinterAddress at{device, unplugged_->at.settings};
    unplugged_.reset();
    return at;
}

}  // namespace lomvara
