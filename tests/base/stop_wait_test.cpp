#include "base/stop_wait.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stop_token>
#include <thread>

namespace lomvara {
namespace {

using namespace std::chrono_literals;

struct Shared {
    std::mutex mutex;
    std::condition_variable changed;
    bool ready = false;

    bool wait(const std::stop_token& stop) {
        std::unique_lock lock(mutex);
        return WaitUnlessStopped(changed, lock, stop, [&] { return ready; });
    }
};

TEST(WaitUnlessStopped, EndsWhenReadyOrWhenAnotherThreadAsksToStopWithoutNotifying) {
    Shared readyLater;
    std::jthread maker([&] {
        std::this_thread::sleep_for(20ms);
        std::lock_guard lock(readyLater.mutex);
        readyLater.ready = true;
        readyLater.changed.notify_all();
    });
    EXPECT_TRUE(readyLater.wait({}));

    Shared never;
    std::stop_source stop;
    std::jthread canceller([&] {
        std::this_thread::sleep_for(20ms);
        stop.request_stop();
    });
    EXPECT_FALSE(never.wait(stop.get_token()));

    // Ready and stopped at once: what was waited for is there, and that wins.
    Shared both;
    both.ready = true;
    EXPECT_TRUE(both.wait(stop.get_token()));
}

// A stop that lands just as the wait ends, over and over: the shape that hung a cancelled
// search in the Windows build. Every wait must return.
TEST(WaitUnlessStopped, StopsRacingTheEndOfTheWaitAllReturn) {
    for (int round = 0; round < 200; ++round) {
        Shared shared;
        std::stop_source stop;
        std::jthread racer([&] {
            {
                std::lock_guard lock(shared.mutex);
                shared.ready = round % 2 == 0;
                shared.changed.notify_all();
            }
            stop.request_stop();
        });
        const bool ready = shared.wait(stop.get_token());
        racer.join();
        EXPECT_TRUE(ready || stop.stop_requested());
    }
}

}  // namespace
}  // namespace lomvara
