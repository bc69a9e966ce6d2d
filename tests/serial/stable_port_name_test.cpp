// The links udev makes, laid out in a folder that stands in for the system's root.

#include "serial/stable_port_name_posix.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/temp_folder.h"

namespace lomvara {
namespace {

namespace fs = std::filesystem;

class StablePortName : public ::testing::Test {
protected:
    // A plain file plays the device node; it has to exist so that a link to it resolves.
    void device(const std::string& name) { std::ofstream(root() / "dev" / name).put('\n'); }
    void link(const std::string& folder, const std::string& name, const std::string& device) {
        fs::create_directories(root() / "dev/serial" / folder);
        // The target is relative to the link's own folder: from dev/serial/by-id, ../../ttyUSB0 is
        // dev/ttyUSB0 under the temporary root. An absolute /dev target would lead out to the real
        // system.
        fs::create_symlink("../../" + device, root() / "dev/serial" / folder / name);
    }
    const fs::path& root() const { return folder.path(); }

    test::TempFolder folder;
    // An ofstream creates no folders, so without dev the device() helper would make nothing and
    // report nothing.
    void SetUp() override { fs::create_directories(root() / "dev"); }
};

constexpr const char* kById = "usb-1a86_USB_Serial-if00-port0";
constexpr const char* kByPath = "pci-0000:00:14.0-usb-0:1:1.0-port0";

// ttyUSB0 has both links, ttyUSB1 only a by-path one, ttyS0 neither, so each step of the
// preference decides once. Results start at /dev, without the temporary root, and a bare ttyUSB0
// is looked up like /dev/ttyUSB0.
TEST_F(StablePortName, PrefersTheByIdLinkThenTheByPathOneThenTheNameItself) {
    device("ttyUSB0");
    device("ttyUSB1");
    device("ttyS0");
    link("by-id", kById, "ttyUSB0");
    link("by-path", kByPath, "ttyUSB0");
    link("by-path", "platform-serial8250-port1", "ttyUSB1");

    EXPECT_EQ(StablePortNameUnder(root(), "/dev/ttyUSB0"), std::string("/dev/serial/by-id/") + kById);
    EXPECT_EQ(StablePortNameUnder(root(), "ttyUSB0"), std::string("/dev/serial/by-id/") + kById);
    EXPECT_EQ(StablePortNameUnder(root(), "/dev/ttyUSB1"), "/dev/serial/by-path/platform-serial8250-port1");
    EXPECT_EQ(StablePortNameUnder(root(), "/dev/ttyS0"), "/dev/ttyS0");
    EXPECT_EQ(StablePortNameUnder(root(), "/dev/ttyUSB7"), "/dev/ttyUSB7") << "no such device";
}

// The adapter came back as ttyUSB1: its by-id link now points there.
TEST_F(StablePortName, ResolvesBackToTheDeviceOfToday) {
    device("ttyUSB1");
    link("by-id", kById, "ttyUSB1");
    const std::string stable = std::string("/dev/serial/by-id/") + kById;

    EXPECT_EQ(CurrentPortNameUnder(root(), stable), "/dev/ttyUSB1");
    EXPECT_EQ(CurrentPortNameUnder(root(), "/dev/ttyS0"), "/dev/ttyS0") << "a plain name";
    // Only the target goes; the link itself stays, and its name comes back unchanged instead of an
    // error or an empty string.
    fs::remove(root() / "dev/ttyUSB1");
    EXPECT_EQ(CurrentPortNameUnder(root(), stable), stable) << "unplugged: the link dangles";
}

}  // namespace
}  // namespace lomvara
