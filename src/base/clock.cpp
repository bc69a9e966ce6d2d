#include "base/clock.h"

#include <thread>

namespace lomvara {

void SystemClock::sleepFor(std::chrono::milliseconds duration) {
    // sleep_until on the steady clock keeps the wait at least as long as asked,
    // even when the thread is woken early.
    const auto until = std::chrono::steady_clock::now() + duration;
    std::this_thread::sleep_until(until);
}

std::chrono::steady_clock::time_point SystemClock::now() const {
    return std::chrono::steady_clock::now();
}

}  // namespace lomvara
