#pragma once
// Why a port is taken or missing, and what to do: from what the system shows about it (the
// processes that hold it, the services that grab such ports, the adapters plugged in). The
// scene is plain data, so every cause is decided here without a system to look at; each
// platform's file reads the real one.

#include <optional>
#include <string>
#include <vector>

#include "base/result.h"

namespace lomvara {

struct PortHolder {
    int pid = 0;
    std::string program;
    friend bool operator==(const PortHolder&, const PortHolder&) = default;
};

// What the system shows about a port that would not open. A normal user sees only their own
// processes; root sees them all.
struct PortScene {
    std::vector<PortHolder> holders;  // processes with the device open, in process-id order
    bool modemPort = false;           // a ttyACM device: what ModemManager probes
    bool modemManagerRunning = false;
    bool runningAsRoot = false;
    bool lockHeld = false;            // a flock on the device in /proc/locks
    // "1a86:7523" of a plugged-in USB adapter that the installed brltty claims; empty when
    // brltty is not installed or claims none of them.
    std::string brlttyClaimedAdapter;
    // The adapter's USB ids of a port, for a udev rule; empty when unknown.
    std::string usbVendor;
    std::string usbProduct;
};

// The checks run in this order: a process that holds the port; ModemManager probing a ttyACM
// port; as root, no lock and no holder (left exclusive by a program that was killed);
// otherwise another program.
Error BusyPortError(const std::string& port, const PortScene& scene);

// A missing port while brltty holds a USB serial adapter it claims, or plainly not found.
Error MissingPortError(const std::string& port, const PortScene& scene);

// The Windows error numbers an open of a port that is not there, or not working, ends with.
// Plain numbers, so that the decision below is tested on every platform.
namespace windows_error {
inline constexpr unsigned long kFileNotFound = 2;
inline constexpr unsigned long kPathNotFound = 3;
inline constexpr unsigned long kNotReady = 21;
inline constexpr unsigned long kBadCommand = 22;
inline constexpr unsigned long kGenFailure = 31;
inline constexpr unsigned long kBadNetPath = 53;
inline constexpr unsigned long kDevNotExist = 55;
inline constexpr unsigned long kInvalidName = 123;
inline constexpr unsigned long kDeviceNotConnected = 1167;
inline constexpr unsigned long kDeviceRemoved = 1617;
}  // namespace windows_error

// Why a Windows port would not open, from the error number and whether the system's list of
// serial ports (the registry's SERIALCOMM, where drivers enter every port they serve) names it:
// listed but failing as a device → its driver did not start or the device is gone; not listed
// → not plugged in, or no driver. Nothing for any other error (a port another program holds).
std::optional<Error> WindowsOpenFailure(const std::string& port, unsigned long systemError,
                                        bool listedInRegistry);

// The USB ids ("1a86:7523", lower case, four digits each) that brltty's udev rules claim.
std::vector<std::string> BrlttyClaimedIds(const std::string& rules);

}  // namespace lomvara
