#pragma once
// Reading a port's scene from a Linux system, under a folder that stands in for its root so
// that tests can lay out /proc, /sys and the udev rules. POSIX only.

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "serial/port_diagnosis.h"

namespace lomvara {

// What every process other than ours has open, read in one walk over /proc/<pid>/fd: a walk
// costs a few microseconds per descriptor on the machine (a third of a second at 40 000), so
// one serves every port a report names. Files are told apart by device number (a tty) or by
// file system and inode (anything else), so a port given by a link still finds its holders.
class OpenFiles {
public:
    static OpenFiles Read(const std::filesystem::path& proc, int ownPid);

    // The processes that hold the file `status` describes, in process-id order. A
    // pseudo-terminal's processes that hold its master side (the program that made it, such as
    // the printer simulator) do not count: that end is theirs, the port is the other.
    std::vector<PortHolder> holdersOf(const struct stat& status) const;

    // False when the walk ran out of descriptors on the way: a holder may be missing from it,
    // and a pseudo-terminal's maker may pass for its holder (its master side went unread).
    bool complete() const { return complete_; }

private:
    struct Process {
        int pid;
        std::filesystem::path folder;
        std::vector<std::pair<dev_t, ino_t>> files;  // char devices as {st_rdev, 0}
        std::vector<unsigned> ptyMasters;              // the index of each master side held
    };
    std::vector<Process> processes_;
    bool complete_ = true;
};

// The program (and its pid) whose UUCP lock file (/run/lock/LCK..ttyUSB0, as minicom and Qt
// Serial Port leave it) names the device, when that process still runs and is not ours.
std::optional<PortHolder> UucpLockHolder(const std::filesystem::path& root, const std::string& deviceName,
                                         int ownPid);

// The scene of a port an open found taken, with the processes read beforehand.
PortScene ReadBusyPortScene(const std::filesystem::path& root, const std::string& devicePath, bool asRoot,
                            int ownPid, const OpenFiles& openFiles);

// What a missing port's message needs: brltty's rules and the USB adapters plugged in, no
// process's descriptors.
PortScene ReadMissingPortScene(const std::filesystem::path& root);

// devicePath as the system names it ("/dev/ttyACM0"); asRoot: whether the program runs as
// root; the process ownPid is no holder (it is the one asking, with the device open).
PortScene ReadPortScene(const std::filesystem::path& root, const std::string& devicePath, bool asRoot,
                        int ownPid);

}  // namespace lomvara
