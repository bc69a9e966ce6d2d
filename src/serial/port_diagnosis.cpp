#include "serial/port_diagnosis.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <optional>
#include <sstream>
#include <string_view>

#include "base/text.h"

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

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// One to four hex digits at `at` followed by '/': the digits, with `at` moved past the '/'.
std::optional<std::string> HexThenSlash(std::string_view text, std::size_t& at) {
    const std::size_t start = at;
    while (at < text.size() && IsHexDigit(text[at])) ++at;
    const std::size_t length = at - start;
    if (length == 0 || length > 4 || at == text.size() || text[at] != '/') return std::nullopt;
    ++at;
    return std::string(text.substr(start, length));
}

// The "vendor:product" of the first ENV{PRODUCT}=="vendor/product/..." on the line.
std::optional<std::string> ProductIdOfRule(std::string_view line) {
    constexpr std::string_view kProduct = R"(ENV{PRODUCT}==")";
    const std::size_t found = line.find(kProduct);
    if (found == std::string_view::npos) return std::nullopt;
    std::size_t at = found + kProduct.size();
    const auto vendor = HexThenSlash(line, at);
    if (!vendor) return std::nullopt;
    const auto product = HexThenSlash(line, at);
    if (!product) return std::nullopt;
    return FourHexDigits(*vendor) + ":" + FourHexDigits(*product);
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

std::optional<Error> WindowsOpenFailure(const std::string& port, unsigned long systemError,
                                        bool listedInRegistry) {
    using namespace windows_error;
    const auto oneOf = [&](std::initializer_list<unsigned long> errors) {
        return std::find(errors.begin(), errors.end(), systemError) != errors.end();
    };
    const bool noSuchName = oneOf({kFileNotFound, kPathNotFound, kInvalidName, kBadNetPath});
    const bool deviceFailed = oneOf({kGenFailure, kDeviceNotConnected, kDeviceRemoved, kDevNotExist, kNotReady,
                                     kBadCommand});
    if (!noSuchName && !deviceFailed) return std::nullopt;
    if (!listedInRegistry) return Error{ErrorKind::NotFound, {MessageId::PortNotListedWindows, {{"port", port}}}};
    // Listed and no such name: the port went in the moment between the list and the open.
    if (noSuchName) return std::nullopt;
    return Error{ErrorKind::NotFound, {MessageId::PortDriverFailedWindows, {{"port", port}}}};
}

// udev gives a USB device's PRODUCT as "vendor/product/release" in hex without leading zeros;
// brltty's rules match it, one adapter a line.
// A line commented out (as the usual advice has users do) claims nothing.
std::vector<std::string> BrlttyClaimedIds(const std::string& rules) {
    std::vector<std::string> ids;
    std::istringstream lines(rules);
    for (std::string line; std::getline(lines, line);) {
        const auto start = std::find_if_not(line.begin(), line.end(), [](char c) { return IsBlank(c); });
        if (start == line.end() || *start == '#') continue;
        const auto id = ProductIdOfRule(line);
        if (id && std::find(ids.begin(), ids.end(), *id) == ids.end()) ids.push_back(*id);
    }
    return ids;
}

}  // namespace lomvara
