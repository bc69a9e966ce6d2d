#pragma once
// Ctrl+C during the search asks it to stop instead of killing the program, so every port is
// closed before the program says it was interrupted.

#include <signal.h>

#include <atomic>
#include <stop_token>
#include <thread>

namespace lomvara::cli {

// While one lives, SIGINT is blocked in this thread and in every thread it starts, and one
// watcher thread takes it with sigwait: no handler runs, so nothing async-signal-unsafe can
// happen, and no system call of the search is interrupted.
class InterruptWatcher {
public:
    explicit InterruptWatcher(std::stop_source stop);
    ~InterruptWatcher();

    InterruptWatcher(const InterruptWatcher&) = delete;
    InterruptWatcher& operator=(const InterruptWatcher&) = delete;

private:
    void watch();

    std::stop_source stop_;
    sigset_t interrupt_;
    sigset_t previousMask_;
    std::atomic<bool> finished_{false};
    std::thread thread_;
};

}  // namespace lomvara::cli
