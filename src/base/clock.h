#pragma once
// Waits go through this seam so the printer's timing is exact in the program
// and instant in tests.

#include <chrono>

namespace lomvara {

class Clock {
public:
    virtual ~Clock() = default;
    virtual void sleepFor(std::chrono::milliseconds duration) = 0;
    virtual std::chrono::steady_clock::time_point now() const = 0;
};

class SystemClock final : public Clock {
public:
    void sleepFor(std::chrono::milliseconds duration) override;
    std::chrono::steady_clock::time_point now() const override;
};

}  // namespace lomvara
