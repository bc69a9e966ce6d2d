#pragma once
// How many descriptors this process holds: the same before and after means nothing leaked.

#include <cstddef>
#include <filesystem>

namespace lomvara::test {

inline std::size_t OpenDescriptorCount() {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

}  // namespace lomvara::test
