// The registry's port list. Wine keeps HKLM\HARDWARE writable for its programs, so the test
// enters ports itself as a serial driver would; on Windows that takes an administrator, and
// the test skips without one.

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "system_ports/system_ports.h"

namespace lomvara {
namespace {

constexpr const wchar_t* kSerialComm = L"HARDWARE\\DEVICEMAP\\SERIALCOMM";

// Ports entered for the test's life, removed after it.
class DriverEntries {
public:
    bool add(const std::wstring& device, const std::wstring& port) {
        HKEY key = nullptr;
        if (::RegCreateKeyExW(HKEY_LOCAL_MACHINE, kSerialComm, 0, nullptr, REG_OPTION_VOLATILE, KEY_SET_VALUE,
                              nullptr, &key, nullptr) != ERROR_SUCCESS)
            return false;
        const auto size = static_cast<DWORD>((port.size() + 1) * sizeof(wchar_t));
        const bool added = ::RegSetValueExW(key, device.c_str(), 0, REG_SZ,
                                            reinterpret_cast<const BYTE*>(port.c_str()), size) == ERROR_SUCCESS;
        ::RegCloseKey(key);
        if (added) devices_.push_back(device);
        return added;
    }
    ~DriverEntries() {
        for (const auto& device : devices_) ::RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, kSerialComm, device.c_str());
    }

private:
    std::vector<std::wstring> devices_;
};

std::vector<std::string> Names(const std::vector<PortInfo>& ports) {
    std::vector<std::string> names;
    for (const PortInfo& port : ports) names.push_back(port.path);
    return names;
}

TEST(ListSystemPortsWin32, EveryPortADriverEnteredIsListedInNaturalOrder) {
    DriverEntries entries;
    if (!entries.add(L"\\Device\\LomvaraTest10", L"COM210") || !entries.add(L"\\Device\\LomvaraTest9", L"COM209") ||
        !entries.add(L"\\Device\\LomvaraTestUsb", L"COM21")) {
        GTEST_SKIP() << "entering ports in the registry takes an administrator";
    }

    const auto ports = ListSystemPorts();
    ASSERT_TRUE(ports.ok()) << ports.error().text();
    const std::vector<std::string> names = Names(*ports);
    const auto at = [&](const char* name) { return std::find(names.begin(), names.end(), name) - names.begin(); };
    ASSERT_LT(at("COM210"), static_cast<long>(names.size()));
    EXPECT_LT(at("COM21"), at("COM209"));
    EXPECT_LT(at("COM209"), at("COM210"));
    // Wine's Device Manager knows none of these: no description rather than a made-up one.
    for (const PortInfo& port : *ports) {
        if (port.path == "COM21" || port.path == "COM209" || port.path == "COM210") {
            EXPECT_EQ(port.description, "") << port.path;
        }
    }
}

}  // namespace
}  // namespace lomvara
