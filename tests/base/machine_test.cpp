/*
 * Checks DateTimeText on fixed pairs of local and UTC calendar times, so the result does not
 * depend on the machine's clock or time zone. Calendar builds both halves of each pair.
 */
#include "base/machine.h"

#include <gtest/gtest.h>

namespace lomvara {
namespace {

// Takes year and month as written in a date; tm counts from 1900 and from zero, so 2026 and 12
// become 126 and 11.
std::tm Calendar(int year, int month, int day, int yearDay, int hour, int minute) {
    std::tm calendar{};
    calendar.tm_year = year - 1900;
    calendar.tm_mon = month - 1;
    calendar.tm_mday = day;
    // Zero-based and not derived from the date: 16 December 2026 must be given as 349.
    calendar.tm_yday = yearDay;
    calendar.tm_hour = hour;
    calendar.tm_min = minute;
    calendar.tm_sec = 2;
    return calendar;
}

// The offset is read from the two clocks, across midnight and the new year both ways.
TEST(LocalDateTime, SaysTheLocalTimeAndItsOffsetFromUtc) {
    // In the third row 04:35 on day 350 is 5 h 30 min after 23:05 on day 349, hence +05:30.
    const struct {
        std::tm local;
        std::tm utc;
        const char* text;
    } cases[] = {
        {Calendar(2026, 12, 16, 349, 13, 5), Calendar(2026, 12, 16, 349, 10, 5), "2026-12-16 13:05:02 +03:00"},
        {Calendar(2026, 12, 16, 349, 23, 5), Calendar(2026, 12, 17, 350, 4, 5), "2026-12-16 23:05:02 -05:00"},
        {Calendar(2026, 12, 17, 350, 4, 35), Calendar(2026, 12, 16, 349, 23, 5), "2026-12-17 04:35:02 +05:30"},
        {Calendar(2027, 1, 1, 0, 2, 0), Calendar(2026, 12, 31, 364, 23, 0), "2027-01-01 02:00:02 +03:00"},
        {Calendar(2026, 12, 31, 364, 20, 0), Calendar(2027, 1, 1, 0, 1, 0), "2026-12-31 20:00:02 -05:00"},
        {Calendar(2026, 6, 1, 151, 0, 0), Calendar(2026, 6, 1, 151, 0, 0), "2026-06-01 00:00:02 +00:00"},
    };
    for (const auto& c : cases) EXPECT_EQ(DateTimeText(c.local, c.utc), c.text);
}

}  // namespace
}  // namespace lomvara
