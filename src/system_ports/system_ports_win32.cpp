// The system's serial ports on Windows, read where Windows itself lists them: the serial
// drivers enter every port they serve in HARDWARE\DEVICEMAP\SERIALCOMM. Device Manager's
// description of a port comes from SetupAPI; a port it does not know stays without one.

#include "system_ports/system_ports.h"

#include <windows.h>
// After windows.h, which they need.
#include <devguid.h>
#include <setupapi.h>

#include <map>
#include <optional>
#include <utility>

#include "base/text_win32.h"
#include "serial/serial_comm_win32.h"

namespace lomvara {

namespace {

std::string DeviceProperty(HDEVINFO devices, SP_DEVINFO_DATA& device, DWORD property) {
    wchar_t buffer[512];
    DWORD type = 0;
    if (!::SetupDiGetDeviceRegistryPropertyW(devices, &device, property, &type,
                                             reinterpret_cast<BYTE*>(buffer), sizeof buffer - sizeof(wchar_t),
                                             nullptr) ||
        type != REG_SZ)
        return {};
    buffer[std::size(buffer) - 1] = L'\0';
    return Utf8FromWide(buffer);
}

// The port name a device of the Ports class serves, from its own registry key.
std::string DevicePortName(HDEVINFO devices, SP_DEVINFO_DATA& device) {
    const HKEY opened = ::SetupDiOpenDevRegKey(devices, &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_QUERY_VALUE);
    if (opened == INVALID_HANDLE_VALUE) return {};
    const RegistryKey key(opened);
    wchar_t buffer[256];
    DWORD size = sizeof buffer - sizeof(wchar_t);
    DWORD type = 0;
    if (::RegQueryValueExW(key.get(), L"PortName", nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) !=
            ERROR_SUCCESS ||
        type != REG_SZ)
        return {};
    buffer[size / sizeof(wchar_t)] = L'\0';
    return Utf8FromWide(buffer);
}

// Device Manager's words for each port it knows: what the device is and who made it.
std::map<std::string, std::string> PortDescriptions() {
    std::map<std::string, std::string> descriptions;
    const HDEVINFO devices = ::SetupDiGetClassDevsW(&GUID_DEVCLASS_PORTS, nullptr, nullptr, DIGCF_PRESENT);
    if (devices == INVALID_HANDLE_VALUE) return descriptions;
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof device;
    for (DWORD index = 0; ::SetupDiEnumDeviceInfo(devices, index, &device); ++index) {
        const std::string port = DevicePortName(devices, device);
        if (port.empty()) continue;
        std::string description = DeviceProperty(devices, device, SPDRP_DEVICEDESC);
        const std::string maker = DeviceProperty(devices, device, SPDRP_MFG);
        if (!maker.empty() && maker != description)
            description += description.empty() ? maker : ", " + maker;
        descriptions.emplace(port, std::move(description));
    }
    ::SetupDiDestroyDeviceInfoList(devices);
    return descriptions;
}

}  // namespace

Result<std::vector<PortInfo>> ListSystemPorts() {
    const auto names = SerialCommPortNames();
    if (!names) return Error{ErrorKind::Io, {MessageId::PortListError}};
    const auto descriptions = PortDescriptions();
    std::vector<PortInfo> ports;
    for (const std::string& name : *names) {
        const auto described = descriptions.find(name);
        ports.push_back({name, described == descriptions.end() ? std::string() : described->second});
    }
    SortPortsNaturally(ports);
    return ports;
}

}  // namespace lomvara
