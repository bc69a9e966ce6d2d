#include "serial/serial_comm_win32.h"

#include <algorithm>
#include <string_view>

#include "base/text.h"
#include "base/text_win32.h"

namespace lomvara {

namespace {

constexpr const wchar_t* kSerialCommKey = L"HARDWARE\\DEVICEMAP\\SERIALCOMM";

}  // namespace

// Every value's data is a port name ("COM3"); the value names are the drivers' and mean
// nothing to the user.
std::optional<std::vector<std::string>> SerialCommPortNames() {
    HKEY opened = nullptr;
    const LSTATUS status = ::RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSerialCommKey, 0, KEY_QUERY_VALUE, &opened);
    // Windows removes the key when the last port goes: no key is no port, not a failure.
    if (status == ERROR_FILE_NOT_FOUND) return std::vector<std::string>{};
    if (status != ERROR_SUCCESS) return std::nullopt;
    // Owns the key from here, so each return below closes it.
    const RegistryKey key(opened);

    DWORD valueCount = 0;
    DWORD longestName = 0;
    DWORD longestData = 0;
    if (::RegQueryInfoKeyW(key.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &valueCount,
                           &longestName, &longestData, nullptr, nullptr) != ERROR_SUCCESS)
        return std::nullopt;
    std::vector<std::string> names;
    std::wstring name(longestName + 1, L'\0');
    // The longest data is counted in bytes: "COM3" with its terminator is 10, which gives 6
    // characters here, one to spare.
    std::wstring data(longestData / sizeof(wchar_t) + 1, L'\0');
    for (DWORD index = 0; index < valueCount; ++index) {
        // The call overwrites both sizes with what it stored, so they start from the full buffers
        // each round.
        DWORD nameLength = static_cast<DWORD>(name.size());
        DWORD dataSize = static_cast<DWORD>(data.size() * sizeof(wchar_t));
        DWORD type = 0;
        if (::RegEnumValueW(key.get(), index, name.data(), &nameLength, nullptr, &type,
                            reinterpret_cast<BYTE*>(data.data()), &dataSize) != ERROR_SUCCESS ||
            type != REG_SZ)
            continue;
        // Registry strings may come with or without a terminator, so the length is taken from the
        // byte count.
        std::wstring_view port(data.data(), dataSize / sizeof(wchar_t));
        while (!port.empty() && port.back() == L'\0') port.remove_suffix(1);
        if (!port.empty()) names.push_back(Utf8FromWide(port));
    }
    return names;
}

bool SerialCommListsPort(const std::string& name) {
    const auto names = SerialCommPortNames();
    if (!names) return true;
    return std::ranges::any_of(*names, [&](const std::string& listed) { return EqualsIgnoringAsciiCase(listed, name); });
}

}  // namespace lomvara
