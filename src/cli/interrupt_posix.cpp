#include "interrupt.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "base/ending_signals_posix.h"
#include "serial/serial_port.h"

namespace lomvara::cli {

namespace {

// A signal the program was started with ignored (SIGHUP under nohup, say) stays ignored.
sigset_t SignalsToWatch() {
    sigset_t signals;
    sigemptyset(&signals);
    for (const int signal : kEndingSignals) {
        struct sigaction action {};
        if (sigaction(signal, nullptr, &action) == 0 && action.sa_handler != SIG_IGN)
            sigaddset(&signals, signal);
    }
    return signals;
}

timespec TimeSpec(std::chrono::nanoseconds duration) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(duration);
    return {static_cast<time_t>(seconds.count()), static_cast<long>((duration - seconds).count())};
}

}  // namespace

// While one lives, the signals are blocked in this thread and in every thread it starts, and
// one watcher thread takes them with sigwait: no handler runs, so nothing async-signal-unsafe
// can happen, and no system call of the command is interrupted.
struct InterruptWatcher::Watch {
    explicit Watch(std::stop_source source) : stop(std::move(source)), watched(SignalsToWatch()) {
        for (const int signal : kEndingSignals)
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
        int signal = 0;
        while (sigwait(&watched, &signal) != 0) {
        }
        if (finished) return;
        caught = signal;
        stop.request_stop();
        if (!awaitFinish()) endNow();
    }

    // Whether the command came to its end in the time an ending may take. More signals
    // meanwhile change nothing.
    bool awaitFinish() {
        const auto giveUp = std::chrono::steady_clock::now() + kEndingTimeLimit;
        while (!finished) {
            const auto left = giveUp - std::chrono::steady_clock::now();
            if (left <= std::chrono::nanoseconds::zero()) return false;
            const timespec wait = TimeSpec(left);
            sigtimedwait(&watched, nullptr, &wait);
        }
        return true;
    }

    // The command is stuck on its way out, most likely writing to a terminal or a pipe that
    // nobody reads: the ports are released here and the program ends without it.
    [[noreturn]] void endNow() {
        ReleaseOpenPortsNow();
        ::_exit(128 + caught.load());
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
