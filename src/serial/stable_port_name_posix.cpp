// udev keeps a link per serial device under /dev/serial/by-id (named after the adapter's
// maker, model and serial number) and /dev/serial/by-path (named after the USB socket): both
// outlive the kernel's numbering, which follows the order adapters are plugged in.

#include "serial/stable_port_name.h"
#include "serial/stable_port_name_posix.h"

#include <algorithm>
#include <array>
#include <system_error>
#include <vector>

#include "serial/folder_entries_posix.h"
#include "serial/serial_port.h"

namespace lomvara {

namespace {

namespace fs = std::filesystem;

constexpr std::array<const char*, 2> kLinkFolders = {"dev/serial/by-id", "dev/serial/by-path"};

fs::path UnderRoot(const fs::path& root, const std::string& systemPath) {
    return root / fs::path(systemPath).relative_path();
}

std::string AsSystemPath(const fs::path& root, const fs::path& path) {
    return (fs::path("/") / path.lexically_relative(root)).string();
}

bool IsLinkFolderEntry(const fs::path& root, const fs::path& path) {
    for (const char* folder : kLinkFolders)
        if (path.parent_path() == root / folder) return true;
    return false;
}

}  // namespace

std::string StablePortNameUnder(const fs::path& root, const std::string& portName) {
    std::error_code error;
    const fs::path device = fs::canonical(UnderRoot(root, DevicePath(portName)), error);
    if (error) return portName;
    // The first link by name, so the same device always gets the same one.
    for (const char* folder : kLinkFolders) {
        std::vector<fs::path> links;
        ForEachEntry(root / folder, [&](const fs::path& entry) {
            if (std::error_code notLink; fs::is_symlink(entry, notLink)) links.push_back(entry);
        });
        std::sort(links.begin(), links.end());
        for (const fs::path& link : links)
            if (fs::canonical(link, error) == device && !error) return AsSystemPath(root, link);
    }
    return portName;
}

std::string CurrentPortNameUnder(const fs::path& root, const std::string& stableName) {
    const fs::path link = UnderRoot(root, stableName);
    if (!IsLinkFolderEntry(root, link)) return stableName;
    std::error_code error;
    const fs::path device = fs::canonical(link, error);
    if (error) return stableName;
    const fs::path realRoot = fs::canonical(root, error);
    if (error) return stableName;
    return AsSystemPath(realRoot, device);
}

std::string StablePortName(const std::string& portName) { return StablePortNameUnder("/", portName); }

std::string CurrentPortName(const std::string& stableName) {
    return CurrentPortNameUnder("/", stableName);
}

}  // namespace lomvara
