// What Linux shows about a port that would not open: /proc for the processes that hold it
// and the locks on it, /sys for the USB adapters plugged in, udev's rules for what brltty
// claims. Everything is read under a root folder so that tests can stand one in.

#include "serial/port_diagnosis_posix.h"

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

#include "base/text.h"

namespace lomvara {

namespace {

namespace fs = std::filesystem;

std::string FileText(const fs::path& path) {
    std::ifstream file(path);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::string FirstLine(const fs::path& path) {
    std::ifstream file(path);
    std::string line;
    std::getline(file, line);
    return line;
}

std::optional<int> ProcessId(const fs::path& entry) {
    const std::string name = entry.filename().string();
    if (name.empty() || !std::all_of(name.begin(), name.end(), IsAsciiDigit))
        return std::nullopt;
    return std::stoi(name);
}

// As a normal user, another user's fd folder cannot be read: such a process is not seen.
std::vector<PortHolder> Holders(const fs::path& proc, const std::string& devicePath) {
    std::vector<PortHolder> holders;
    std::error_code error;
    for (const auto& process : fs::directory_iterator(proc, error)) {
        const auto pid = ProcessId(process.path());
        if (!pid) continue;
        std::error_code denied;
        for (const auto& fd : fs::directory_iterator(process.path() / "fd", denied)) {
            std::error_code unreadable;
            if (fs::read_symlink(fd.path(), unreadable).string() != devicePath) continue;
            holders.push_back({*pid, FirstLine(process.path() / "comm")});
            break;
        }
    }
    std::sort(holders.begin(), holders.end(), [](const auto& a, const auto& b) { return a.pid < b.pid; });
    return holders;
}

bool ProgramRunning(const fs::path& proc, const std::string& program) {
    std::error_code error;
    for (const auto& process : fs::directory_iterator(proc, error))
        if (ProcessId(process.path()) && FirstLine(process.path() / "comm") == program) return true;
    return false;
}

// /proc/locks names the locked file by "major:minor:inode" of its filesystem.
bool LockHeldOn(const fs::path& proc, const fs::path& device) {
    struct stat status {};
    if (::stat(device.c_str(), &status) != 0) return false;
    std::istringstream lines(FileText(proc / "locks"));
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string number, kind, mode, access, pid, file;
        fields >> number >> kind >> mode >> access >> pid >> file;
        if (kind != "FLOCK") continue;
        const std::size_t colon = file.rfind(':');
        if (colon != std::string::npos && file.substr(colon + 1) == std::to_string(status.st_ino))
            return true;
    }
    return false;
}

// Rules in /etc replace those of the same name in the system's folders (a link to /dev/null
// switches one off).
std::string BrlttyRules(const fs::path& root) {
    std::string rules;
    std::vector<std::string> seen;
    for (const char* folder : {"etc/udev/rules.d", "usr/lib/udev/rules.d", "lib/udev/rules.d"}) {
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(root / folder, error)) {
            const std::string name = entry.path().filename().string();
            if (name.find("brltty") == std::string::npos || !name.ends_with(".rules")) continue;
            if (std::find(seen.begin(), seen.end(), name) != seen.end()) continue;
            seen.push_back(name);
            rules += FileText(entry.path()) + "\n";
        }
    }
    return rules;
}

std::string PluggedAdapterClaimedByBrltty(const fs::path& root) {
    const std::vector<std::string> claimed = BrlttyClaimedIds(BrlttyRules(root));
    if (claimed.empty()) return {};
    std::error_code error;
    for (const auto& device : fs::directory_iterator(root / "sys/bus/usb/devices", error)) {
        const std::string id = FirstLine(device.path() / "idVendor") + ":" + FirstLine(device.path() / "idProduct");
        if (std::find(claimed.begin(), claimed.end(), id) != claimed.end()) return id;
    }
    return {};
}

// The USB device above the tty in /sys: the first folder up with an idVendor.
void ReadUsbIds(const fs::path& root, const std::string& deviceName, PortScene& scene) {
    std::error_code error;
    fs::path folder = fs::canonical(root / "sys/class/tty" / deviceName / "device", error);
    for (int level = 0; !error && level < 4; ++level, folder = folder.parent_path()) {
        if (!fs::exists(folder / "idVendor")) continue;
        scene.usbVendor = FirstLine(folder / "idVendor");
        scene.usbProduct = FirstLine(folder / "idProduct");
        return;
    }
}

}  // namespace

PortScene ReadPortScene(const fs::path& root, const std::string& devicePath, bool asRoot,
                        int ownPid) {
    const fs::path proc = root / "proc";
    const fs::path device = root / fs::path(devicePath).relative_path();
    const std::string name = fs::path(devicePath).filename().string();
    PortScene scene;
    scene.holders = Holders(proc, devicePath);
    std::erase_if(scene.holders, [&](const PortHolder& holder) { return holder.pid == ownPid; });
    scene.modemPort = name.starts_with("ttyACM");
    scene.modemManagerRunning = ProgramRunning(proc, "ModemManager");
    scene.runningAsRoot = asRoot;
    scene.lockHeld = LockHeldOn(proc, device);
    scene.brlttyClaimedAdapter = PluggedAdapterClaimedByBrltty(root);
    ReadUsbIds(root, name, scene);
    return scene;
}

}  // namespace lomvara
