#pragma once
// A wait that a stop request ends, without a std::stop_callback.
//
// GCC 12's libstdc++ for Windows has no futex to sleep on, and its fallback for atomic waits can
// lose a wake-up. A stop_callback destroyed while another thread runs it waits on such an atomic,
// so condition_variable_any's wait with a stop token could hang for good when the stop arrived
// just as the wait ended: a cancelled search that never returns. Looking at the token between
// short waits needs no callback at all.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stop_token>

namespace lomvara {

// How late a waiter may see a stop request: far below what a person or a script notices.
inline constexpr std::chrono::milliseconds kStopCheckInterval{10};

// True once `ready()` holds, false once a stop was requested before it did. `lock` holds the
// mutex `changed` is notified under, as for condition_variable::wait.
template <typename Predicate>
bool WaitUnlessStopped(std::condition_variable& changed, std::unique_lock<std::mutex>& lock,
                       const std::stop_token& stop, Predicate ready) {
    while (!ready()) {
        if (stop.stop_requested()) return false;
        changed.wait_for(lock, kStopCheckInterval);
    }
    return true;
}

}  // namespace lomvara
