#pragma once
// Reading a port's scene from a Linux system, under a folder that stands in for its root so
// that tests can lay out /proc, /sys and the udev rules. POSIX only.

#include <filesystem>
#include <string>

#include "serial/port_diagnosis.h"

namespace lomvara {

// devicePath as the system names it ("/dev/ttyACM0"); asRoot: whether the program runs as
// root; the process ownPid is no holder (it is the one asking, with the device open).
PortScene ReadPortScene(const std::filesystem::path& root, const std::string& devicePath, bool asRoot,
                        int ownPid);

}  // namespace lomvara
