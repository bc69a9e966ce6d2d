#pragma once
// The stable port name over a folder standing in for the system's root, so tests can lay out
// the links udev makes; names are given and returned as the system would see them
// ("/dev/ttyUSB0"). POSIX only; stable_port_name_posix.cpp implements them.

#include <filesystem>
#include <string>

namespace lomvara {

std::string StablePortNameUnder(const std::filesystem::path& root, const std::string& portName);
std::string CurrentPortNameUnder(const std::filesystem::path& root, const std::string& stableName);

}  // namespace lomvara
