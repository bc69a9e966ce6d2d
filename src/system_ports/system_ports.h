#pragma once
// The system's serial ports, one list for the window and the CLI so that both offer the same
// devices with the same descriptions: through Qt Serial Port on Linux, from the registry on
// Windows (where the CLI needs no Qt).

#include <vector>

#include "base/result.h"
#include "serial/port_list.h"

namespace lomvara {

// Sorted naturally (ttyS2 before ttyS10); an error when the system cannot be asked at all.
Result<std::vector<PortInfo>> ListSystemPorts();

}  // namespace lomvara
