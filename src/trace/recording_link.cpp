/*
 * Wraps ports and pauses so that they leave entries in an ExchangeLog. openLink() opens the real
 * port, records the outcome and returns the port inside a RecordingLink, which from then on
 * forwards calls and records those that act on the line; plain queries pass through without an
 * entry. Each recorded call reads the clock first, calls the inner link, then records, so an entry
 * carries the time its operation began. The log is held by reference and must outlive the links,
 * whose destructors still write to it.
 */
#include "trace/recording_link.h"

#include <utility>

namespace lomvara {

namespace {

using TimePoint = std::chrono::steady_clock::time_point;

class RecordingLink final : public Link {
public:
    RecordingLink(std::unique_ptr<Link> inner, std::string port, ExchangeLog& log,
                  const LineSettings& settings)
        : inner_(std::move(inner)), port_(std::move(port)), log_(log), settings_(settings) {}

    ~RecordingLink() override {
        const TimePoint began = log_.now();
        // Closes the port here rather than in the member's own destruction, so the close entry is
        // recorded once the port is really closed.
        inner_.reset();
        log_.record(entry(ExchangeEvent::Close, {}, settings_), began);
    }

    Result<LineSettings> lineSettings() override { return inner_->lineSettings(); }

    Status applyLineSettings(const LineSettings& settings) override {
        const TimePoint began = log_.now();
        Status applied = inner_->applyLineSettings(settings);
        ExchangeEntry record = entry(ExchangeEvent::Settings, applied, settings);
        if (applied.ok()) {
            // A port may take the speed and keep its own framing without a word.
            if (const auto carried = inner_->lineSettings(); carried.ok() && *carried != settings)
                record.carried = *carried;
            // What the port reports wins: asked for 7-E-1 but still at 8-N-1, it leaves 8-N-1 here
            // for the close entry. If the port cannot be read back, the settings asked for are
            // taken. A refused change leaves the former ones.
            settings_ = record.carried.value_or(settings);
        }
        log_.record(std::move(record), began);
        return applied;
    }

    Status write(std::span<const std::uint8_t> bytes) override {
        const TimePoint began = log_.now();
        Status written = inner_->write(bytes);
        ExchangeEntry record = entry(ExchangeEvent::Write, written);
        // Filled in whether or not the write succeeded, so a failed write shows the bytes handed
        // over, not how many left.
        record.bytes.assign(bytes.begin(), bytes.end());
        log_.record(std::move(record), began);
        return written;
    }

    Result<std::optional<std::uint8_t>> readByte() override {
        const TimePoint began = log_.now();
        auto read = inner_->readByte();
        ExchangeEntry record;
        // Three outcomes: an error is a Read with a failure and no bytes, a byte is a Read holding
        // it, and an empty optional is NoAnswer.
        if (!read.ok()) {
            record = entry(ExchangeEvent::Read, read.error());
        } else if (read->has_value()) {
            record = entry(ExchangeEvent::Read);
            record.bytes.push_back(**read);
        } else {
            record = entry(ExchangeEvent::NoAnswer);
        }
        // Measured before record(), so waiting for the log's lock does not count as reading time.
        record.duration = since(began);
        log_.record(std::move(record), began);
        return read;
    }

    std::chrono::milliseconds readTimeout() const override { return inner_->readTimeout(); }
    bool clearedAbandonedFlag() const override { return inner_->clearedAbandonedFlag(); }
    bool deviceGone() const override { return inner_->deviceGone(); }
    std::optional<HandshakeLines> handshakeLines() override { return inner_->handshakeLines(); }

    // A claim refused is the open refused, late: the log says so as it says an open refused.
    Status claim() override {
        const TimePoint began = log_.now();
        Status claimed = inner_->claim();
        // Only a refusal is logged. The port stays among the log's open ports until this link is
        // destroyed and records its close.
        if (!claimed.ok()) log_.record(entry(ExchangeEvent::OpenFailed, claimed), began);
        return claimed;
    }

    Status discardInput() override {
        const TimePoint began = log_.now();
        Status discarded = inner_->discardInput();
        log_.record(entry(ExchangeEvent::Discard, discarded), began);
        return discarded;
    }

    Status drainOutput() override {
        const TimePoint began = log_.now();
        Status drained = inner_->drainOutput();
        ExchangeEntry record = entry(ExchangeEvent::Drain, drained);
        record.duration = since(began);
        log_.record(std::move(record), began);
        return drained;
    }

private:
    // The defaults stand for a call that went well and an event without settings; a failure is
    // filled in only from a status that is not ok.
    ExchangeEntry entry(ExchangeEvent event, const Status& status = {},
                        const LineSettings& settings = {}) const {
        ExchangeEntry record;
        record.event = event;
        record.port = port_;
        record.settings = settings;
        if (!status.ok()) record.failure = FailureOf(status.error());
        return record;
    }

    std::chrono::microseconds since(TimePoint began) const {
        return std::chrono::duration_cast<std::chrono::microseconds>(log_.now() - began);
    }

    std::unique_ptr<Link> inner_;
    std::string port_;
    ExchangeLog& log_;
    LineSettings settings_;  // the last taken, for the close
};

}  // namespace

Result<std::unique_ptr<Link>> RecordingPortOpener::openLink(const std::string& portName,
                                                            const LinkOptions& options) {
    // Taken before the open, so the port's times count from the start of the attempt and include
    // the open itself.
    const TimePoint began = log_.now();
    auto link = inner_.openLink(portName, options);
    ExchangeEntry record;
    record.port = portName;
    if (!link.ok()) {
        record.event = ExchangeEvent::OpenFailed;
        record.failure = FailureOf(link.error());
        log_.record(std::move(record), began);
        return link.error();
    }
    const auto reported = (*link)->lineSettings();
    // A port that cannot report its settings is logged with default ones and still opens.
    const LineSettings settings = reported.ok() ? *reported : LineSettings{};
    record.event = ExchangeEvent::Open;
    record.settings = settings;
    record.clearedAbandonedFlag = (*link)->clearedAbandonedFlag();
    // Has to come before the Lines entry: recording the open starts the port's count, against
    // which that entry is timed.
    log_.record(std::move(record), began);
    // Whether the other side drives the lines tells a printer that is off, or a cable without
    // them, from one that is on at other settings.
    ExchangeEntry lines;
    lines.event = ExchangeEvent::Lines;
    lines.port = portName;
    const TimePoint asked = log_.now();
    lines.lines = (*link)->handshakeLines();
    log_.record(std::move(lines), asked);
    // Wrapped last, so the queries above went to the real port. The same settings start the
    // wrapper's record of what its close will report.
    return std::unique_ptr<Link>(
        std::make_unique<RecordingLink>(std::move(*link), portName, log_, settings));
}

void RecordingClock::sleepFor(std::chrono::milliseconds duration) {
    // Recorded before the sleep, so the entry is timed at the start of the pause; its duration is
    // the one asked for, not a measured one.
    log_.recordWait(duration);
    inner_.sleepFor(duration);
}

}  // namespace lomvara
