#include "interrupt.h"

#include <windows.h>

#include <atomic>
#include <mutex>
#include <optional>

namespace lomvara::cli {

namespace {

// Windows calls the handler on a thread of its own, so it may take a lock and ask the command
// to stop like any other thread.
std::mutex watchedMutex;
std::optional<std::stop_source> watched;
std::atomic<int> caughtStatus{0};

// The status a POSIX shell would give: Ctrl+C and Ctrl+Break as SIGINT, a closed console as
// SIGHUP.
int StatusOf(DWORD event) {
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT: return 130;
    case CTRL_CLOSE_EVENT: return 129;
    default: return 0;
    }
}

BOOL WINAPI OnConsoleControl(DWORD event) {
    const int status = StatusOf(event);
    if (status == 0) return FALSE;
    {
        std::lock_guard lock(watchedMutex);
        if (!watched) return FALSE;
        int none = 0;
        caughtStatus.compare_exchange_strong(none, status);
        watched->request_stop();
    }
    // Windows ends the program as soon as the handler returns from a closed console (or five
    // seconds on): waiting here lets the command close its port and report first. The program
    // ends on its own, this thread with it.
    if (event == CTRL_CLOSE_EVENT) ::Sleep(INFINITE);
    return TRUE;
}

}  // namespace

// While one lives, Ctrl+C, Ctrl+Break and closing the console ask the command to stop.
struct InterruptWatcher::Watch {
    explicit Watch(std::stop_source stop) {
        {
            std::lock_guard lock(watchedMutex);
            watched = std::move(stop);
            caughtStatus = 0;
        }
        ::SetConsoleCtrlHandler(OnConsoleControl, TRUE);
    }

    ~Watch() {
        ::SetConsoleCtrlHandler(OnConsoleControl, FALSE);
        std::lock_guard lock(watchedMutex);
        watched.reset();
    }
};

InterruptWatcher::InterruptWatcher(std::stop_source stop)
    : watch_(std::make_unique<Watch>(std::move(stop))) {}

InterruptWatcher::~InterruptWatcher() = default;

std::optional<int> InterruptWatcher::exitStatus() const {
    const int status = caughtStatus.load();
    if (status == 0) return std::nullopt;
    return status;
}

}  // namespace lomvara::cli
