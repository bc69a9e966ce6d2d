#pragma once
// The exchange log's hold on the line: an opener whose ports record every call into the log
// and pass it on unchanged (the same calls, in the same order, with the same results), and a
// clock that records the program's deliberate pauses. The window and lomvara-cli put these in
// front of the real opener and clock; nothing below them knows it is being watched.

#include <chrono>
#include <memory>
#include <string>

#include "base/clock.h"
#include "serial/link.h"
#include "trace/exchange_log.h"

namespace lomvara {

class RecordingPortOpener final : public PortOpener {
public:
    RecordingPortOpener(PortOpener& inner, ExchangeLog& log) : inner_(inner), log_(log) {}
    Result<std::unique_ptr<Link>> openLink(const std::string& portName,
                                           const LinkOptions& options) override;
    void nameHolders(std::span<const FailedOpen> failures) override { inner_.nameHolders(failures); }

private:
    PortOpener& inner_;
    ExchangeLog& log_;
};

class RecordingClock final : public Clock {
public:
    RecordingClock(Clock& inner, ExchangeLog& log) : inner_(inner), log_(log) {}
    void sleepFor(std::chrono::milliseconds duration) override;
    std::chrono::steady_clock::time_point now() const override { return inner_.now(); }

private:
    Clock& inner_;
    ExchangeLog& log_;
};

}  // namespace lomvara
