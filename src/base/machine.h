#pragma once
// What a saved log says of the machine and the hour it came from, so it can be matched to a
// receipt, a ticket or another program's log. Per platform: machine_posix.cpp, machine_win32.cpp.

#include <ctime>
#include <string>

namespace lomvara {

struct SystemName {
    std::string product;  // "Debian GNU/Linux 12 (bookworm)", "Windows 10"
    std::string kernel;   // "Linux", "winnt"
    std::string kernelVersion;
    std::string architecture;  // "x86_64"
};

SystemName CurrentSystemName();

// The calendar time of one moment, on the local clock and in UTC.
std::tm LocalCalendarTime(std::time_t at);
std::tm UtcCalendarTime(std::time_t at);

// "2026-12-16 13:05:02 +03:00": the local date and time, with its offset from UTC.
std::string LocalDateTime();
// The same text for one moment given on both clocks.
std::string DateTimeText(const std::tm& local, const std::tm& utc);

}  // namespace lomvara
