// Windows keeps a COM name with the adapter (by its serial number, or its USB socket), so
// the name itself is stable.

#include "serial/stable_port_name.h"

namespace lomvara {

std::string StablePortName(const std::string& portName) { return portName; }
std::string CurrentPortName(const std::string& stableName) { return stableName; }

}  // namespace lomvara
