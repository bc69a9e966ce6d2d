// The serial ports of a Linux system from sysfs, as libserialport and pyserial read them:
// every tty with a device behind it, described by the USB device it belongs to.

#include "system_ports/system_ports.h"
#include "system_ports/system_ports_posix.h"

#include <fcntl.h>
#include <linux/serial.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <optional>
#include <system_error>
#include <vector>

#include "base/text.h"
#include "base/unique_fd.h"
#include "serial/folder_entries_posix.h"

namespace lomvara {

namespace {

namespace fs = std::filesystem;

// idVendor and idProduct hold four hex digits; written again the way the port list always
// showed them.
std::optional<unsigned> UsbId(const fs::path& path) {
    const std::string text = SystemFileFirstLine(path);
    unsigned id = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id, 16);
    if (error != std::errc{} || end == text.data() || id > 0xFFFF) return std::nullopt;
    return id;
}

std::string UsbIds(unsigned vendor, unsigned product) {
    char text[16];
    std::snprintf(text, sizeof text, "%04x:%04x", vendor, product);
    return text;
}

// What the USB device says of itself: the first folder above the tty's device that has an
// idVendor (the interface of a CDC-ACM port, two levels up for a USB-serial converter).
std::string UsbDescription(const fs::path& device) {
    fs::path folder = device;
    for (int level = 0; level < 4; ++level, folder = folder.parent_path()) {
        std::error_code error;
        if (!fs::exists(folder / "idVendor", error)) continue;
        std::vector<std::string> parts;
        const std::string product = SystemFileFirstLine(folder / "product");
        const std::string manufacturer = SystemFileFirstLine(folder / "manufacturer");
        if (!product.empty()) parts.push_back(product);
        if (!manufacturer.empty() && manufacturer != product) parts.push_back(manufacturer);
        const auto vendorId = UsbId(folder / "idVendor");
        const auto productId = UsbId(folder / "idProduct");
        if (vendorId && productId) parts.push_back("USB " + UsbIds(*vendorId, *productId));
        const std::string serial = SystemFileFirstLine(folder / "serial");
        if (!serial.empty()) parts.push_back("s/n " + serial);
        return Join(parts, ", ");
    }
    return {};
}

// The device a tty stands for, as a folder of /sys/devices; none for a virtual terminal,
// a pseudo-terminal or a console.
std::optional<fs::path> TtyDevice(const fs::path& tty) {
    std::error_code error;
    if (!fs::is_symlink(fs::symlink_status(tty / "device", error))) return std::nullopt;
    fs::path device = fs::canonical(tty / "device", error);
    if (error) return std::nullopt;
    return device;
}

bool Served8250(const fs::path& device) { return device.string().find("/serial8250") != std::string::npos; }

}  // namespace

Result<std::vector<PortInfo>> ListSysfsPorts(const fs::path& root, const UartCheck& hasUart) {
    const fs::path ttyClass = root / "sys/class/tty";
    std::error_code error;
    // Without sysfs an empty list would wrongly mean "no adapter plugged in".
    if (!fs::is_directory(ttyClass, error)) return Error{ErrorKind::Io, {MessageId::PortListError}};
    std::vector<PortInfo> ports;
    // A device unplugged meanwhile takes its entry along: the walk goes on without it.
    for (fs::directory_iterator entry(ttyClass, error), end; !error && entry != end; entry.increment(error)) {
        const auto device = TtyDevice(entry->path());
        if (!device) continue;
        const std::string path = "/dev/" + entry->path().filename().string();
        if (Served8250(*device) && !hasUart(path)) continue;
        ports.push_back({path, UsbDescription(*device)});
    }
    SortPortsNaturally(ports);
    return ports;
}

bool HasRealUart(const std::string& devicePath) {
    const UniqueFd fd(::open(devicePath.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0) return false;
    serial_struct serial{};
    return ::ioctl(fd.get(), TIOCGSERIAL, &serial) == 0 && serial.type != PORT_UNKNOWN;
}

Result<std::vector<PortInfo>> ListSystemPorts() { return ListSysfsPorts("/", HasRealUart); }

}  // namespace lomvara
