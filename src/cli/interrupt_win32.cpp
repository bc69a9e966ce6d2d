#include "interrupt.h"

#include <windows.h>

#include <mutex>
#include <optional>

namespace lomvara::cli {

namespace {

// Windows calls the handler on a thread of its own, so it may take a lock and ask the search
// to stop like any other thread.
std::mutex watchedMutex;
std::optional<std::stop_source> watched;

BOOL WINAPI OnConsoleControl(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
    std::lock_guard lock(watchedMutex);
    if (!watched) return FALSE;
    watched->request_stop();
    return TRUE;
}

}  // namespace

// While one lives, Ctrl+C and Ctrl+Break ask the search to stop instead of ending the program.
struct InterruptWatcher::Watch {
    explicit Watch(std::stop_source stop) {
        {
            std::lock_guard lock(watchedMutex);
            watched = std::move(stop);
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

}  // namespace lomvara::cli
