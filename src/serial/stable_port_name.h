#pragma once
// A port's name that stays the same when its adapter comes back as another device (ttyUSB1
// where it was ttyUSB0): what the program remembers of a port, turned back into today's
// device when it is used.

#include <string>

namespace lomvara {

// On Linux the /dev/serial/by-id link that points at the port's device, else the
// /dev/serial/by-path one, else the name as given; on Windows the COM name as given.
std::string StablePortName(const std::string& portName);

// The device a stable name points at today; the name as given when it is no such link or the
// link is gone (the adapter is not plugged in).
std::string CurrentPortName(const std::string& stableName);

}  // namespace lomvara
