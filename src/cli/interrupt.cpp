#include "interrupt.h"

#include <pthread.h>

namespace lomvara::cli {

InterruptWatcher::InterruptWatcher(std::stop_source stop) : stop_(std::move(stop)) {
    sigemptyset(&interrupt_);
    sigaddset(&interrupt_, SIGINT);
    pthread_sigmask(SIG_BLOCK, &interrupt_, &previousMask_);
    thread_ = std::thread(&InterruptWatcher::watch, this);
}

InterruptWatcher::~InterruptWatcher() {
    finished_ = true;
    // Wakes the watcher's sigwait; a Ctrl+C of the user's at this moment serves as well.
    pthread_kill(thread_.native_handle(), SIGINT);
    thread_.join();
    pthread_sigmask(SIG_SETMASK, &previousMask_, nullptr);
}

void InterruptWatcher::watch() {
    for (;;) {
        int signal = 0;
        if (sigwait(&interrupt_, &signal) != 0) continue;
        if (finished_) return;
        stop_.request_stop();
    }
}

}  // namespace lomvara::cli
