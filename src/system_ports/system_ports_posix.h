#pragma once
// The ports as Linux lists them in sysfs, read under a folder that stands in for the root so
// that tests can lay out /sys. POSIX only.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/result.h"
#include "serial/port_list.h"

namespace lomvara {

// Whether a UART answers behind the device ("/dev/ttyS1").
using UartCheck = std::function<bool(const std::string& devicePath)>;

// Every tty of root/sys/class/tty that a device stands behind; a port of the 8250 driver
// only when hasUart says a UART is there. Sorted naturally.
Result<std::vector<PortInfo>> ListSysfsPorts(const std::filesystem::path& root, const UartCheck& hasUart);

// The 8250 driver reserves a fixed number of ttyS ports whether or not a UART is fitted; the
// port's type says which are real.
bool HasRealUart(const std::string& devicePath);

}  // namespace lomvara
