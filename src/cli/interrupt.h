#pragma once
// Ctrl+C, a kill (SIGTERM, SIGQUIT, SIGUSR1, ...) or a closed terminal (SIGHUP) asks the
// command to stop instead of ending the program on the spot: the exchange stops at its next
// wait, every port is closed as after any other failure (a port left with its exclusive flag
// would refuse every later open), the command says what it got done, and the program ends with
// the status a shell gives a program the signal ended. A command that has not come to its end
// within kEndingTimeLimit of the signal (its report stuck on a pipe nobody reads) is ended
// there, its ports released first. How the signals are taken is the platform's: interrupt_posix.cpp
// (signals on POSIX), interrupt_win32.cpp (a console control handler).

#include <chrono>
#include <memory>
#include <optional>
#include <stop_token>

namespace lomvara::cli {

// A user who pressed Ctrl+C sees the program end within a second.
inline constexpr std::chrono::milliseconds kEndingTimeLimit{750};

class InterruptWatcher {
public:
    explicit InterruptWatcher(std::stop_source stop);
    ~InterruptWatcher();

    InterruptWatcher(const InterruptWatcher&) = delete;
    InterruptWatcher& operator=(const InterruptWatcher&) = delete;

    // 128 + the number of the first signal taken (130 Ctrl+C, 143 SIGTERM, 129 SIGHUP, ...), if any.
    std::optional<int> exitStatus() const;

private:
    struct Watch;
    std::unique_ptr<Watch> watch_;
};

}  // namespace lomvara::cli
