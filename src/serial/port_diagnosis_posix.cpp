// What Linux shows about a port that would not open: /proc for the processes that hold it
// and the locks on it, /sys for the USB adapters plugged in, udev's rules for what brltty
// claims. Everything is read under a root folder so that tests can stand one in.

#include "serial/port_diagnosis_posix.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <cerrno>
#include <sstream>
#include <system_error>

#include "base/text.h"
#include "serial/folder_entries_posix.h"

namespace lomvara {

namespace {

namespace fs = std::filesystem;

std::optional<int> ProcessId(const fs::path& entry) {
    const std::string name = entry.filename().string();
    if (name.empty() || name.size() > 9 || !std::all_of(name.begin(), name.end(), IsAsciiDigit))
        return std::nullopt;
    return std::stoi(name);
}

// Unix98 pseudo-terminal slaves: majors 136 to 143; the master side is /dev/ptmx (5:2).
constexpr unsigned kFirstPtyMajor = 136;
constexpr unsigned kLastPtyMajor = 143;
const dev_t kPtyMultiplexer = makedev(5, 2);

std::optional<unsigned> PtyIndex(dev_t device) {
    if (major(device) < kFirstPtyMajor || major(device) > kLastPtyMajor) return std::nullopt;
    return (major(device) - kFirstPtyMajor) * 256 + minor(device);
}

// fdinfo of a master names its pseudo-terminal by "tty-index:" (Linux 4.14 and later).
std::optional<unsigned> MasterIndex(const std::string& fdinfo) {
    std::istringstream lines(fdinfo);
    for (std::string line; std::getline(lines, line);) {
        if (!line.starts_with("tty-index:")) continue;
        const std::size_t digits = line.find_first_of("0123456789");
        if (digits != std::string::npos) return static_cast<unsigned>(std::stoul(line.substr(digits)));
    }
    return std::nullopt;
}

std::pair<dev_t, ino_t> FileKey(const struct stat& status) {
    if (S_ISCHR(status.st_mode)) return {status.st_rdev, 0};
    return {status.st_dev, status.st_ino};
}

}  // namespace

// As a normal user, another user's fd folder cannot be read: such a process is not seen.
OpenFiles OpenFiles::Read(const fs::path& proc, int ownPid) {
    OpenFiles open;
    const auto failed = [&open](int error) {
        if (error == EMFILE || error == ENFILE) open.complete_ = false;
    };
    const std::error_code walk = ForEachEntry(proc, [&](const fs::path& folder) {
        const auto pid = ProcessId(folder);
        if (!pid || *pid == ownPid) return;
        Process process{*pid, folder, {}, {}};
        // readdir and fstatat beside the folder's own descriptor: the walk's cost is per
        // descriptor on the machine, and a path looked up afresh for each would double it.
        DIR* descriptors = ::opendir((folder / "fd").c_str());
        if (descriptors == nullptr) return failed(errno);
        while (const dirent* entry = ::readdir(descriptors)) {
            struct stat status {};
            if (entry->d_name[0] == '.' || ::fstatat(::dirfd(descriptors), entry->d_name, &status, 0) != 0) continue;
            if (!S_ISCHR(status.st_mode) && !S_ISREG(status.st_mode)) continue;
            if (S_ISCHR(status.st_mode) && status.st_rdev == kPtyMultiplexer) {
                const std::optional<std::string> info = ReadSystemFile(folder / "fdinfo" / entry->d_name);
                if (!info) failed(errno);
                if (const auto index = info ? MasterIndex(*info) : std::nullopt) process.ptyMasters.push_back(*index);
                continue;
            }
            process.files.push_back(FileKey(status));
        }
        ::closedir(descriptors);
        if (!process.files.empty()) open.processes_.push_back(std::move(process));
    });
    failed(walk.value());
    std::sort(open.processes_.begin(), open.processes_.end(),
              [](const Process& a, const Process& b) { return a.pid < b.pid; });
    return open;
}

std::vector<PortHolder> OpenFiles::holdersOf(const struct stat& status) const {
    const auto key = FileKey(status);
    const auto ptyIndex = S_ISCHR(status.st_mode) ? PtyIndex(status.st_rdev) : std::nullopt;
    std::vector<PortHolder> holders;
    for (const Process& process : processes_) {
        if (std::find(process.files.begin(), process.files.end(), key) == process.files.end()) continue;
        if (ptyIndex && std::find(process.ptyMasters.begin(), process.ptyMasters.end(), *ptyIndex) !=
                            process.ptyMasters.end())
            continue;
        holders.push_back({process.pid, SystemFileFirstLine(process.folder / "comm")});
    }
    return holders;
}

namespace {

bool ProgramRunning(const fs::path& proc, const std::string& program) {
    bool running = false;
    ForEachEntry(proc, [&](const fs::path& process) {
        running = running || (ProcessId(process) && SystemFileFirstLine(process / "comm") == program);
    });
    return running;
}

// /proc/locks names the locked file by "major:minor:inode" of its filesystem, and the process
// that took the lock.
std::optional<int> FlockHolder(const fs::path& proc, const fs::path& device) {
    struct stat status {};
    if (::stat(device.c_str(), &status) != 0) return std::nullopt;
    std::istringstream lines(SystemFileText(proc / "locks"));
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string number, kind, mode, access, pid, file;
        fields >> number >> kind >> mode >> access >> pid >> file;
        if (kind != "FLOCK") continue;
        const std::size_t colon = file.rfind(':');
        if (colon == std::string::npos || file.substr(colon + 1) != std::to_string(status.st_ino)) continue;
        const bool digits = !pid.empty() && pid.size() < 10 && std::all_of(pid.begin(), pid.end(), IsAsciiDigit);
        return digits ? std::stoi(pid) : 0;
    }
    return std::nullopt;
}

// Rules in /etc replace those of the same name in the system's folders (a link to /dev/null
// switches one off).
std::string BrlttyRules(const fs::path& root) {
    std::string rules;
    std::vector<std::string> seen;
    for (const char* folder : {"etc/udev/rules.d", "usr/lib/udev/rules.d", "lib/udev/rules.d"}) {
        ForEachEntry(root / folder, [&](const fs::path& entry) {
            const std::string name = entry.filename().string();
            if (name.find("brltty") == std::string::npos || !name.ends_with(".rules")) return;
            if (std::find(seen.begin(), seen.end(), name) != seen.end()) return;
            seen.push_back(name);
            rules += SystemFileText(entry) + "\n";
        });
    }
    return rules;
}

std::string PluggedAdapterClaimedByBrltty(const fs::path& root) {
    const std::vector<std::string> claimed = BrlttyClaimedIds(BrlttyRules(root));
    if (claimed.empty()) return {};
    std::string found;
    ForEachEntry(root / "sys/bus/usb/devices", [&](const fs::path& device) {
        const std::string id = SystemFileFirstLine(device / "idVendor") + ":" + SystemFileFirstLine(device / "idProduct");
        if (found.empty() && std::find(claimed.begin(), claimed.end(), id) != claimed.end()) found = id;
    });
    return found;
}

// The USB device above the tty in /sys: the first folder up with an idVendor.
void ReadUsbIds(const fs::path& root, const std::string& deviceName, PortScene& scene) {
    std::error_code error;
    fs::path folder = fs::canonical(root / "sys/class/tty" / deviceName / "device", error);
    for (int level = 0; !error && level < 4; ++level, folder = folder.parent_path()) {
        if (!fs::exists(folder / "idVendor")) continue;
        scene.usbVendor = SystemFileFirstLine(folder / "idVendor");
        scene.usbProduct = SystemFileFirstLine(folder / "idProduct");
        return;
    }
}

}  // namespace

std::optional<PortHolder> UucpLockHolder(const fs::path& root, const std::string& deviceName, int ownPid) {
    for (const char* folder : {"run/lock", "var/lock"}) {
        const std::string text = SystemFileText(root / folder / ("LCK.." + deviceName));
        if (text.empty()) continue;
        // The pid in ASCII, as every program of this century writes it; the old binary form of
        // 4 bytes is not told apart from noise and counts as no lock.
        const std::size_t digits = text.find_first_not_of(" \t");
        if (digits == std::string::npos || !IsAsciiDigit(text[digits])) continue;
        const std::size_t end = text.find_first_not_of("0123456789", digits);
        const std::string number = text.substr(digits, end == std::string::npos ? std::string::npos : end - digits);
        if (number.size() > 9) continue;
        const int pid = std::stoi(number);
        const fs::path process = root / "proc" / std::to_string(pid);
        std::error_code error;
        if (pid <= 0 || pid == ownPid || !fs::is_directory(process, error)) continue;
        return PortHolder{pid, SystemFileFirstLine(process / "comm")};
    }
    return std::nullopt;
}

PortScene ReadBusyPortScene(const fs::path& root, const std::string& devicePath, bool asRoot, int ownPid,
                            const OpenFiles& openFiles) {
    const fs::path proc = root / "proc";
    const fs::path device = root / fs::path(devicePath).relative_path();
    const std::string name = fs::path(devicePath).filename().string();
    PortScene scene;
    const auto locker = FlockHolder(proc, device);
    scene.lockHeld = locker.has_value();
    // The holder of the lock is the one in the way, even where it also made the pseudo-terminal.
    std::error_code gone;
    if (locker && *locker > 0 && *locker != ownPid && fs::is_directory(proc / std::to_string(*locker), gone))
        scene.holders.push_back({*locker, SystemFileFirstLine(proc / std::to_string(*locker) / "comm")});
    if (struct stat status {}; ::stat(device.c_str(), &status) == 0) {
        for (const PortHolder& holder : openFiles.holdersOf(status))
            if (std::find(scene.holders.begin(), scene.holders.end(), holder) == scene.holders.end())
                scene.holders.push_back(holder);
        // A lock file is named by the device's own name, not by a link's.
        std::error_code error;
        const std::string deviceName = fs::canonical(device, error).filename().string();
        if (const auto lockFile = UucpLockHolder(root, error ? name : deviceName, ownPid);
            lockFile && std::find(scene.holders.begin(), scene.holders.end(), *lockFile) == scene.holders.end())
            scene.holders.push_back(*lockFile);
    }
    scene.modemPort = name.starts_with("ttyACM");
    scene.modemManagerRunning = ProgramRunning(proc, "ModemManager");
    scene.runningAsRoot = asRoot;
    ReadUsbIds(root, name, scene);
    return scene;
}

PortScene ReadMissingPortScene(const fs::path& root) {
    PortScene scene;
    scene.brlttyClaimedAdapter = PluggedAdapterClaimedByBrltty(root);
    return scene;
}

PortScene ReadPortScene(const fs::path& root, const std::string& devicePath, bool asRoot, int ownPid) {
    PortScene scene = ReadBusyPortScene(root, devicePath, asRoot, ownPid, OpenFiles::Read(root / "proc", ownPid));
    scene.brlttyClaimedAdapter = ReadMissingPortScene(root).brlttyClaimedAdapter;
    return scene;
}

}  // namespace lomvara
