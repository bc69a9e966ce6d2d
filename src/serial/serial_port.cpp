// What the platforms' serial ports share (serial_port_posix.cpp, serial_port_win32.cpp).
#include "serial/serial_port.h"

#include <algorithm>

namespace lomvara {

// Only builds the error. Keeping the port as it was is the caller's part: on POSIX,
// applyLineSettings has either changed nothing yet or put the old settings back.
Error RefusedSettingsError(const std::string& portName, const LineSettings& settings) {
    return {ErrorKind::InvalidInput, {MessageId::PortRefusesSettings,
                                      {{"port", portName},
                                       {"speed", settings.baudRate},
                                       {"bits", settings.dataBits},
                                       {"parity", ParityText(settings.parity)}}}};
}

Error WriteTimedOutError(const std::string& portName, std::chrono::milliseconds timeout) {
    // Rounded up, so that a wait under a second is not told as 0: 300 ms gives 1, 1001 ms gives 2.
    const auto seconds = std::chrono::ceil<std::chrono::seconds>(timeout).count();
    return {ErrorKind::Timeout, {MessageId::PortStoppedTakingData, {{"port", portName}, {"seconds", seconds}}}};
}

// Part of a write may already have gone out by then; the error does not say how much.
Error StoppedError(const std::string& portName) {
    return {ErrorKind::Cancelled, {MessageId::PortStoppedByExit, {{"port", portName}}}};
}

std::vector<std::vector<std::string>> NamesByDevice(const std::vector<std::string>& ports) {
    // Grows in step with devices: the names of the device identities[i] are in devices[i].
    std::vector<std::string> identities;
    std::vector<std::vector<std::string>> devices;
    for (const std::string& port : ports) {
        const std::string identity = DeviceIdentity(port);
        const auto seen = std::find(identities.begin(), identities.end(), identity);
        if (seen != identities.end()) {
            // With ttyUSB0, ttyUSB1 and a link to ttyUSB0, the link joins entry 0. A name given
            // twice is listed twice.
            devices[static_cast<std::size_t>(seen - identities.begin())].push_back(port);
            continue;
        }
        identities.push_back(identity);
        devices.push_back({port});
    }
    return devices;
}

Result<std::unique_ptr<Link>> SerialPortOpener::openLink(const std::string& portName,
                                                         const LinkOptions& options) {
    // stop_ is passed as a copy, so the opener keeps it for later ports.
    auto port = SerialPort::open(portName, stop_, options);
    if (!port.ok()) return port.error();
    return std::unique_ptr<Link>(std::move(port.value()));
}

}  // namespace lomvara
