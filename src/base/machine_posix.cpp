/*
 * Fills in the system's name from os-release and uname, and splits times with localtime_r and
 * gmtime_r, which write into the caller's own buffer and not into a shared one.
 */
#include <sys/utsname.h>

#include <fstream>
#include <string_view>

#include "base/machine.h"

namespace lomvara {

namespace {

// PRETTY_NAME of os-release, which every current distribution has; empty without it.
std::string DistributionName() {
    // The second path is also tried when the first file opens but has no PRETTY_NAME line.
    for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
        std::ifstream file(path);
        constexpr std::string_view kKey = "PRETTY_NAME=";
        for (std::string line; std::getline(file, line);) {
            if (!line.starts_with(kKey)) continue;
            std::string value = line.substr(kKey.size());
            // Strips one matching pair of quotes. The size check keeps a lone quote from being
            // taken as both ends; escapes inside the value stay as written.
            if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
                value = value.substr(1, value.size() - 2);
            return value;
        }
    }
    return {};
}

}  // namespace

SystemName CurrentSystemName() {
    utsname names{};
    // The distribution's name does not depend on uname, so it is still reported when uname fails.
    if (uname(&names) != 0) return {DistributionName(), "unknown", "", ""};
    std::string product = DistributionName();
    // Without a distribution name the kernel's name, such as "Linux", stands in as the product.
    if (product.empty()) product = names.sysname;
    return {product, names.sysname, names.release, names.machine};
}

std::tm LocalCalendarTime(std::time_t at) {
    std::tm calendar{};
    localtime_r(&at, &calendar);
    return calendar;
}

std::tm UtcCalendarTime(std::time_t at) {
    std::tm calendar{};
    gmtime_r(&at, &calendar);
    return calendar;
}

}  // namespace lomvara
