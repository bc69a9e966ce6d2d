#pragma once
// A printer that never stops talking: garbage pours out of the line whatever it is sent, and
// whatever the program writes is swallowed.

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <thread>

#include "serial/terminal_posix.h"

namespace lomvara::test {

class FloodingPty {
public:
    FloodingPty() {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
        char name[128];
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0 ||
            ::ptsname_r(master_, name, sizeof name) != 0)
            throw std::runtime_error("no pseudo-terminal");
        path_ = name;
        // Held open so the line keeps its settings between the program's opens.
        slave_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (slave_ < 0 || !MakeTerminalRaw(slave_)) throw std::runtime_error("no pseudo-terminal");
        thread_ = std::jthread([this](std::stop_token stop) { pour(stop); });
    }
    ~FloodingPty() {
        thread_.request_stop();
        thread_.join();
        ::close(slave_);
        ::close(master_);
    }
    const std::string& path() const { return path_; }

private:
    void pour(const std::stop_token& stop) const {
        std::uint8_t garbage[512];
        for (std::size_t i = 0; i < sizeof garbage; ++i) garbage[i] = static_cast<std::uint8_t>(i * 37);
        std::uint8_t sink[4096];
        while (!stop.stop_requested()) {
            // Waits only while the line is full and the program sends nothing.
            pollfd watch{master_, POLLIN | POLLOUT, 0};
            if (::poll(&watch, 1, 10) <= 0) continue;
            if (watch.revents & POLLOUT) {
                [[maybe_unused]] const auto written = ::write(master_, garbage, sizeof garbage);
            }
            if (watch.revents & POLLIN) {
                [[maybe_unused]] const auto read = ::read(master_, sink, sizeof sink);
            }
        }
    }

    int master_ = -1;
    int slave_ = -1;
    std::string path_;
    std::jthread thread_;
};

}  // namespace lomvara::test
