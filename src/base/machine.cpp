/*
 * Formats a moment as local date and time with its offset from UTC, which is worked out by
 * comparing the local and the UTC calendar time of that same moment.
 */
#include "base/machine.h"

#include <array>
#include <cstdio>
#include <cstdlib>

namespace lomvara {

namespace {

// Minutes from UTC to the local clock; the two dates differ by at most a day.
int OffsetMinutes(const std::tm& local, const std::tm& utc) {
    int days = local.tm_yday - utc.tm_yday;
    // The day of the year restarts at New Year: local 1 January (0) against UTC 31 December (364)
    // would give -364 days, so the years decide and give 1.
    if (local.tm_year != utc.tm_year) days = local.tm_year > utc.tm_year ? 1 : -1;
    // Local 01:00 against UTC 22:00 of the day before gives 1440 - 1260 + 0 = 180 minutes, written
    // as +03:00.
    return days * 24 * 60 + (local.tm_hour - utc.tm_hour) * 60 + (local.tm_min - utc.tm_min);
}

}  // namespace

std::string DateTimeText(const std::tm& local, const std::tm& utc) {
    // The sign is printed apart from the absolute value, so -30 minutes comes out as -00:30 and
    // does not lose its minus.
    const int offset = OffsetMinutes(local, utc);
    std::array<char, 64> text{};
    std::snprintf(text.data(), text.size(), "%04d-%02d-%02d %02d:%02d:%02d %c%02d:%02d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, offset < 0 ? '-' : '+',
                  std::abs(offset) / 60, std::abs(offset) % 60);
    return text.data();
}

std::string LocalDateTime() {
    const std::time_t now = std::time(nullptr);
    return DateTimeText(LocalCalendarTime(now), UtcCalendarTime(now));
}

}  // namespace lomvara
