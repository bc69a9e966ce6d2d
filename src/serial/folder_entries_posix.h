#pragma once
// A walk over a folder of /proc, /sys or /dev, and reads of its small files, that a vanishing
// entry cannot end: a process that ends or an adapter unplugged during the walk takes its
// entry with it, and its files then fail to read (std::ifstream would throw from inside
// libstdc++ then, whatever its exception mask). POSIX only.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

namespace lomvara {

// Each entry's path, none when the folder cannot be read; the walk stops where reading fails,
// and says why (nothing when it reached the end).
template <class Visit>
std::error_code ForEachEntry(const std::filesystem::path& folder, const Visit& visit) {
    std::error_code error;
    std::filesystem::directory_iterator entry(folder, error);
    for (; !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) visit(entry->path());
    return error;
}

// What the file holds, up to where reading it failed; none when it cannot be opened (errno
// then says why).
inline std::optional<std::string> ReadSystemFile(const std::filesystem::path& path) {
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0) return std::nullopt;
    std::string text;
    // Files of /proc and /sys are small; a bound keeps a strange one from filling the memory.
    constexpr std::size_t kMostRead = 1 << 20;
    char buffer[4096];
    while (text.size() < kMostRead) {
        const ssize_t count = ::read(descriptor, buffer, sizeof buffer);
        if (count <= 0) break;
        text.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(descriptor);
    return text;
}

inline std::string SystemFileText(const std::filesystem::path& path) { return ReadSystemFile(path).value_or(""); }

inline std::string SystemFileFirstLine(const std::filesystem::path& path) {
    std::string text = SystemFileText(path);
    text.resize(std::min(text.size(), text.find('\n')));
    return text;
}

}  // namespace lomvara
