#pragma once
// The system's serial ports, for the window, the CLI and the simulator alike: from sysfs on
// Linux, from the registry on Windows.

#include <vector>

#include "base/result.h"
#include "serial/port_list.h"

namespace lomvara {

// Sorted naturally (ttyS2 before ttyS10); an error when the system cannot be asked at all.
Result<std::vector<PortInfo>> ListSystemPorts();

}  // namespace lomvara
