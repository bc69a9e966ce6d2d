#include "interrupt.h"

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <thread>

namespace lomvara::cli {

namespace {

constexpr int kWatchedSignals[] = {SIGINT, SIGTERM, SIGHUP};

// A signal the program was started with ignored (SIGHUP under nohup, say) stays ignored.
sigset_t SignalsToWatch() {
    sigset_t signals;
    sigemptyset(&signals);
    for (const int signal : kWatchedSignals) {
        struct sigaction action {};
        if (sigaction(signal, nullptr, &action) == 0 && action.sa_handler != SIG_IGN)
            sigaddset(&signals, signal);
    }
    return signals;
}

}  // namespace

// While one lives, the signals are blocked in this thread and in every thread it starts, and
// one watcher thread takes them with sigwait: no handler runs, so nothing async-signal-unsafe
// can happen, and no system call of the command is interrupted.
struct InterruptWatcher::Watch {
    explicit Watch(std::stop_source source) : stop(std::move(source)), watched(SignalsToWatch()) {
        for (const int signal : kWatchedSignals)
            if (sigismember(&watched, signal) == 1 && wakeSignal == 0) wakeSignal = signal;
        pthread_sigmask(SIG_BLOCK, &watched, &previousMask);
        if (wakeSignal != 0) thread = std::thread(&Watch::run, this);
    }

    ~Watch() {
        if (thread.joinable()) {
            finished = true;
            // Wakes the watcher's sigwait; a signal of the user's at this moment serves as well.
            pthread_kill(thread.native_handle(), wakeSignal);
            thread.join();
        }
        // A signal that came after the watcher's last look is delivered here, as usual.
        pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
    }

    void run() {
        for (;;) {
            int signal = 0;
            if (sigwait(&watched, &signal) != 0) continue;
            if (finished) return;
            int none = 0;
            caught.compare_exchange_strong(none, signal);
            stop.request_stop();
        }
    }

    std::stop_source stop;
    sigset_t watched;
    sigset_t previousMask;
    int wakeSignal = 0;
    std::atomic<int> caught{0};
    std::atomic<bool> finished{false};
    std::thread thread;
};

InterruptWatcher::InterruptWatcher(std::stop_source stop)
    : watch_(std::make_unique<Watch>(std::move(stop))) {}

InterruptWatcher::~InterruptWatcher() = default;

std::optional<int> InterruptWatcher::exitStatus() const {
    const int signal = watch_->caught.load();
    if (signal == 0) return std::nullopt;
    return 128 + signal;
}

}  // namespace lomvara::cli
