#include "interrupt.h"

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <thread>

namespace lomvara::cli {

// While one lives, SIGINT is blocked in this thread and in every thread it starts, and one
// watcher thread takes it with sigwait: no handler runs, so nothing async-signal-unsafe can
// happen, and no system call of the search is interrupted.
struct InterruptWatcher::Watch {
    explicit Watch(std::stop_source source) : stop(std::move(source)) {
        sigemptyset(&interrupt);
        sigaddset(&interrupt, SIGINT);
        pthread_sigmask(SIG_BLOCK, &interrupt, &previousMask);
        thread = std::thread(&Watch::run, this);
    }

    ~Watch() {
        finished = true;
        // Wakes the watcher's sigwait; a Ctrl+C of the user's at this moment serves as well.
        pthread_kill(thread.native_handle(), SIGINT);
        thread.join();
        pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
    }

    void run() {
        for (;;) {
            int signal = 0;
            if (sigwait(&interrupt, &signal) != 0) continue;
            if (finished) return;
            stop.request_stop();
        }
    }

    std::stop_source stop;
    sigset_t interrupt;
    sigset_t previousMask;
    std::atomic<bool> finished{false};
    std::thread thread;
};

InterruptWatcher::InterruptWatcher(std::stop_source stop)
    : watch_(std::make_unique<Watch>(std::move(stop))) {}

InterruptWatcher::~InterruptWatcher() = default;

}  // namespace lomvara::cli
