#include "serial/port_diagnosis.h"

#include <algorithm>
#include <cstdio>
#include <regex>
#include <sstream>

namespace lomvara {

namespace {

Error Busy(Message message) { return {ErrorKind::Busy, std::move(message)}; }

// The rule that tells ModemManager to leave the adapter alone; by its USB ids when known.
std::string ModemManagerRule(const PortScene& scene) {
    if (scene.usbVendor.empty() || scene.usbProduct.empty())
        return R"(SUBSYSTEM=="tty", KERNEL=="ttyACM*", ENV{ID_MM_DEVICE_IGNORE}="1")";
    return R"(ATTRS{idVendor}==")" + scene.usbVendor + R"(", ATTRS{idProduct}==")" +
           scene.usbProduct + R"(", ENV{ID_MM_DEVICE_IGNORE}="1")";
}

std::string FourHexDigits(const std::string& text) {
    const unsigned long value = std::stoul(text, nullptr, 16);
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%04lx", value & 0xFFFFUL);
    return buffer;
}

}  // namespace

// ModemManager seen holding the port gets its own advice rather than its name.
Error BusyPortError(const std::string& port, const PortScene& scene) {
    if (!scene.holders.empty() && scene.holders.front().program != "ModemManager") {
        const PortHolder& holder = scene.holders.front();
        return Busy({MessageId::PortBusyHolder,
                     {{"port", port}, {"program", holder.program}, {"pid", holder.pid}}});
    }
    if (scene.modemPort && scene.modemManagerRunning)
        return Busy({MessageId::PortBusyModemManager, {{"port", port}, {"rule", ModemManagerRule(scene)}}});
    if (scene.runningAsRoot && !scene.lockHeld)
        return Busy({MessageId::PortBusyLeftLocked, {{"port", port}}});
    return Busy({MessageId::PortBusy, {{"port", port}}});
}

Error MissingPortError(const std::string& port, const PortScene& scene) {
    if (!scene.brlttyClaimedAdapter.empty())
        return {ErrorKind::NotFound,
                {MessageId::PortTakenByBrltty, {{"port", port}, {"adapter", scene.brlttyClaimedAdapter}}}};
    return {ErrorKind::NotFound, {MessageId::PortNotFound, {{"port", port}}}};
}

// udev gives a USB device's PRODUCT as "vendor/product/release" in hex without leading zeros;
// brltty's rules match it, one adapter a line.
// A line commented out (as the usual advice has users do) claims nothing.
std::vector<std::string> BrlttyClaimedIds(const std::string& rules) {
    static const std::regex product(R"re(ENV\{PRODUCT\}=="([0-9A-Fa-f]{1,4})/([0-9A-Fa-f]{1,4})/)re");
    std::vector<std::string> ids;
    std::istringstream lines(rules);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#') continue;
        std::smatch match;
        if (!std::regex_search(line, match, product)) continue;
        const std::string id = FourHexDigits(match[1]) + ":" + FourHexDigits(match[2]);
        if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
    }
    return ids;
}

}  // namespace lomvara
