// The port list read from a folder laid out as sysfs shows each kind of port, and from the
// machine's own /sys.

#include "system_ports/system_ports.h"
#include "system_ports/system_ports_posix.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include "support/temp_folder.h"

namespace lomvara {
namespace {

namespace fs = std::filesystem;

// root/sys as Linux lays it out: each tty of the class a link to its folder under
// sys/devices, and that folder's device link to the device it stands for.
class FakeSysfs {
public:
    void file(const std::string& path, const std::string& text) {
        fs::create_directories((root() / path).parent_path());
        std::ofstream(root() / path) << text << "\n";
    }
    // device: the folder under sys/devices the tty belongs to; empty for a virtual tty.
    void tty(const std::string& name, const std::string& device) {
        const fs::path folder = root() / "sys/devices" / (device.empty() ? "virtual" : device) / "tty" / name;
        fs::create_directories(folder);
        fs::create_directories(root() / "sys/class/tty");
        fs::create_symlink(folder, root() / "sys/class/tty" / name);
        if (!device.empty()) fs::create_directory_symlink(root() / "sys/devices" / device, folder / "device");
    }
    void usbDevice(const std::string& folder, const std::string& vendor, const std::string& product,
                   const std::string& productName, const std::string& maker, const std::string& serial) {
        file("sys/devices/" + folder + "/idVendor", vendor);
        file("sys/devices/" + folder + "/idProduct", product);
        if (!productName.empty()) file("sys/devices/" + folder + "/product", productName);
        if (!maker.empty()) file("sys/devices/" + folder + "/manufacturer", maker);
        if (!serial.empty()) file("sys/devices/" + folder + "/serial", serial);
    }
    const fs::path& root() const { return folder_.path(); }

private:
    test::TempFolder folder_;
};

TEST(ListSysfsPorts, ListsEveryTtyADeviceStandsBehindDescribedByItsUsbDevice) {
    FakeSysfs sys;
    const std::string usb = "pci0000:00/0000:00:14.0/usb1";
    // A USB-serial converter: the tty under its port, two levels below the USB device.
    sys.usbDevice(usb + "/1-1", "0403", "6001", "FT232R USB UART", "FTDI", "A50285BI");
    sys.tty("ttyUSB0", usb + "/1-1/1-1:1.0/ttyUSB0");
    // A CDC-ACM printer whose maker's string repeats the product's.
    sys.usbDevice(usb + "/1-2", "1fc9", "2016", "Printer", "Printer", "");
    sys.tty("ttyACM0", usb + "/1-2/1-2:1.0");
    // A device saying nothing but its ids.
    sys.usbDevice(usb + "/1-3", "1a86", "7523", "", "", "");
    sys.tty("ttyUSB10", usb + "/1-3/1-3:1.0/ttyUSB10");
    // A board's own UART, a Bluetooth serial link (its dongle is no description of it) and
    // a PC's port found through PnP.
    sys.tty("ttyAMA0", "platform/soc/fe201000.serial");
    sys.usbDevice(usb + "/1-4", "0a12", "0001", "CSR8510 A10", "", "");
    sys.tty("rfcomm0", usb + "/1-4/1-4:1.0/bluetooth/hci0/hci0:11");
    sys.tty("ttyS0", "pnp0/00:01");
    // What no device stands behind: terminals, pseudo-terminals, the console.
    sys.tty("tty0", "");
    sys.tty("ptmx", "");
    sys.tty("console", "");

    const auto ports = ListSysfsPorts(sys.root(), [](const std::string&) { return false; });

    ASSERT_TRUE(ports.ok()) << ports.error().text();
    EXPECT_EQ(*ports, (std::vector<PortInfo>{
                          {"/dev/rfcomm0", ""},
                          {"/dev/ttyACM0", "Printer, USB 1fc9:2016"},
                          {"/dev/ttyAMA0", ""},
                          {"/dev/ttyS0", ""},
                          {"/dev/ttyUSB0", "FT232R USB UART, FTDI, USB 0403:6001, s/n A50285BI"},
                          {"/dev/ttyUSB10", "USB 1a86:7523"},
                      }));
}

TEST(ListSysfsPorts, ListsAPortOfThe8250DriverOnlyWhenAUartIsBehindIt) {
    FakeSysfs sys;
    // Kernels before 6.5 hang the tty under the driver's platform device; later ones under a
    // port device of its own.
    for (const char* name : {"ttyS1", "ttyS2"}) sys.tty(name, "platform/serial8250");
    for (const char* name : {"ttyS10", "ttyS3"})
        sys.tty(name, std::string("platform/serial8250/serial8250:0/serial8250:0.") + (name + 4));
    sys.tty("ttyS0", "pnp0/00:01");
    std::set<std::string> asked;

    const auto ports = ListSysfsPorts(sys.root(), [&](const std::string& device) {
        asked.insert(device);
        return device == "/dev/ttyS2" || device == "/dev/ttyS10";
    });

    ASSERT_TRUE(ports.ok()) << ports.error().text();
    EXPECT_EQ(*ports, (std::vector<PortInfo>{{"/dev/ttyS0", ""}, {"/dev/ttyS2", ""}, {"/dev/ttyS10", ""}}));
    EXPECT_EQ(asked, (std::set<std::string>{"/dev/ttyS1", "/dev/ttyS2", "/dev/ttyS3", "/dev/ttyS10"}));
}

TEST(ListSysfsPorts, SkipsADeviceGoneWhileListingAndFailsWithoutSysfs) {
    FakeSysfs sys;
    sys.usbDevice("usb1/1-1", "0403", "6001", "FT232R USB UART", "FTDI", "");
    sys.tty("ttyUSB0", "usb1/1-1/1-1:1.0/ttyUSB0");
    sys.tty("ttyUSB1", "usb1/1-2/1-2:1.0/ttyUSB1");
    fs::remove_all(sys.root() / "sys/devices/usb1/1-2");
    const auto ports = ListSysfsPorts(sys.root(), [](const std::string&) { return true; });
    ASSERT_TRUE(ports.ok()) << ports.error().text();
    EXPECT_EQ(*ports, (std::vector<PortInfo>{{"/dev/ttyUSB0", "FT232R USB UART, FTDI, USB 0403:6001"}}));

    test::TempFolder noSysfs;
    const auto none = ListSysfsPorts(noSysfs.path(), [](const std::string&) { return true; });
    ASSERT_FALSE(none.ok());
    EXPECT_EQ(none.error().kind, ErrorKind::Io);
}

// The machine's own ports: each one a character device of /dev, in the natural order, and
// every USB and board port sysfs shows among them.
TEST(ListSystemPorts, ListsTheMachinesOwnPorts) {
    const auto ports = ListSystemPorts();
    ASSERT_TRUE(ports.ok()) << ports.error().text();
    std::vector<PortInfo> sorted = *ports;
    SortPortsNaturally(sorted);
    EXPECT_EQ(*ports, sorted);
    for (const PortInfo& port : *ports) {
        struct stat status {};
        if (::stat(port.path.c_str(), &status) == 0) {
            EXPECT_TRUE(S_ISCHR(status.st_mode)) << port.path;
        }
    }
    std::error_code error;
    for (fs::directory_iterator entry("/sys/class/tty", error), end; !error && entry != end; entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        if (!name.starts_with("ttyUSB") && !name.starts_with("ttyACM") && !name.starts_with("ttyAMA")) continue;
        const bool listed = std::ranges::any_of(*ports, [&](const PortInfo& port) { return port.path == "/dev/" + name; });
        EXPECT_TRUE(listed) << name;
    }
}

}  // namespace
}  // namespace lomvara
