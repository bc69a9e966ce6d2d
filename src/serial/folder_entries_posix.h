#pragma once
// A walk over a folder of /proc, /sys or /dev that a vanishing entry cannot end: the
// increment that reports errors instead of throwing, as a process that ends or an adapter
// unplugged during the walk takes its entry with it. POSIX only.

#include <filesystem>
#include <system_error>

namespace lomvara {

// Each entry's path, none when the folder cannot be read; the walk stops where reading fails.
template <class Visit>
void ForEachEntry(const std::filesystem::path& folder, const Visit& visit) {
    std::error_code error;
    std::filesystem::directory_iterator entry(folder, error);
    for (; !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) visit(entry->path());
}

}  // namespace lomvara
