#pragma once
// The system's serial ports as plain values; system_ports fills them from the system.

#include <string>
#include <string_view>
#include <vector>

namespace lomvara {

struct PortInfo {
    std::string path;         // /dev/ttyUSB0
    std::string description;  // what the user recognises: adapter, maker, USB ids
    friend bool operator==(const PortInfo&, const PortInfo&) = default;
};

// ttyS2 before ttyS10: digit runs compare by value.
bool NaturalLess(std::string_view a, std::string_view b);
void SortPortsNaturally(std::vector<PortInfo>& ports);

}  // namespace lomvara
