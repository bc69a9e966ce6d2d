#pragma once
// The system's list of serial ports: the serial drivers enter every port they serve in the
// registry's HARDWARE\DEVICEMAP\SERIALCOMM. The port list shows it, and a port that will not
// open is told apart by whether it is there.

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace lomvara {

class RegistryKey {
public:
    explicit RegistryKey(HKEY key) : key_(key) {}
    ~RegistryKey() { ::RegCloseKey(key_); }
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;
    HKEY get() const { return key_; }

private:
    HKEY key_;
};

// The port names ("COM3") in the list; nothing when it cannot be read.
std::optional<std::vector<std::string>> SerialCommPortNames();

// Whether the list names the port, ignoring case as Windows does. A list that cannot be read
// is taken to name it: the port is then not called unplugged on a guess.
bool SerialCommListsPort(const std::string& name);

}  // namespace lomvara
