#pragma once
// The system's serial ports, listed through Qt Serial Port so the window and the CLI offer
// the same devices with the same descriptions.

#include <vector>

#include "base/result.h"
#include "serial/port_list.h"

namespace lomvara {

// Sorted naturally (ttyS2 before ttyS10); an error when the system cannot be asked at all.
Result<std::vector<PortInfo>> ListSystemPorts();

}  // namespace lomvara
