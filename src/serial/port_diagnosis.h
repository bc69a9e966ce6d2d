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

// The USB ids ("1a86:7523", lower case, four digits each) that brltty's udev rules claim.
std::vector<std::string> BrlttyClaimedIds(const std::string& rules);

}  // namespace lomvara
