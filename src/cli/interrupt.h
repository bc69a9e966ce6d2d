#pragma once
// Ctrl+C during the search asks it to stop instead of killing the program, so every port is
// closed before the program says it was interrupted. How Ctrl+C is taken is the platform's:
// interrupt.cpp (a signal on POSIX), interrupt_win32.cpp (a console control handler).

#include <memory>
#include <stop_token>

namespace lomvara::cli {

class InterruptWatcher {
public:
    explicit InterruptWatcher(std::stop_source stop);
    ~InterruptWatcher();

    InterruptWatcher(const InterruptWatcher&) = delete;
    InterruptWatcher& operator=(const InterruptWatcher&) = delete;

private:
    struct Watch;
    std::unique_ptr<Watch> watch_;
};

}  // namespace lomvara::cli
