#pragma once
// A recording stand-in for the serial port, for tests that check the exact order of line
// settings and frames (a pty cannot show data bits or parity), and an opener that hands
// such links out by port name.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/clock.h"
#include "serial/link.h"
#include "protocol/command_set.h"

namespace lomvara::test {

// An error of a fake, its text shown as written: the fakes stand in for failures the
// catalogue words elsewhere.
inline Error FakeError(ErrorKind kind, std::string text, int systemError = 0) {
    return {kind, Verbatim(std::move(text)), systemError};
}

// One call on the link, in the order it was made.
struct LinkEvent {
    enum class Kind { Apply, Write, Read, Discard, Drain, Close } kind;
    LineSettings settings{};  // Apply: what was asked for
    Bytes bytes{};            // Write: the bytes
    std::chrono::steady_clock::time_point at{};  // when, by the test's clock (if any)
    friend bool operator==(const LinkEvent&, const LinkEvent&) = default;
};

class FakeClock;

// Shared between the fake and the test, so the test can still look after the link closed.
struct FakeLinkState {
    LineSettings settings{9600, 8, Parity::None};
    std::vector<LinkEvent> events;
    bool open = true;

    // Answers the probe with one byte when this says so for the settings in force.
    std::function<bool(const LineSettings&)> answers = [](const LineSettings&) { return false; };
    // Failures to inject: the n-th write (0-based) fails, applyLineSettings refuses, ...
    std::optional<std::size_t> failWriteAt;
    std::optional<Error> writeError;
    bool refuseSettings = false;
    // Takes the speed and keeps its data bits and parity without a word, as a pty does.
    bool keepsFraming = false;
    // Each read first waits this long in real time, to make one port slower than another.
    std::chrono::milliseconds readDelay{0};
    // An answer later than the link's read time-out is not read by the probe's own read but
    // by the next one, as a late byte is.
    std::chrono::milliseconds answerDelay{0};
    // What the link reports of its handshake lines; none: it cannot tell, as a pty.
    std::optional<HandshakeLines> handshakeLines;
    // The claim's refusal, as of a port another live program holds: an open that looks at once
    // (HolderCheck::AtOpen) fails with it, a link opened to look at its claim fails that.
    std::optional<Error> claimRefusal;
    // Set when the test pulls the adapter out: the link then says its device is gone.
    bool deviceGone = false;
    // Of every open, in order.
    std::vector<std::chrono::milliseconds> readTimeouts;
    const Clock* clock = nullptr;  // stamps events when set
    // When set, the link keeps time on this clock instead of counting reads: each read waits
    // on it until a byte comes or its read time-out has passed, and an answer comes
    // answerDelay after its probe, to be read by whichever read waits then, or dropped by a
    // discard once it has come. One thread at a time may use a clock.
    FakeClock* timeline = nullptr;

    std::vector<Bytes> writes() const;
    std::vector<LineSettings> appliedSettings() const;
};

class FakeLink final : public Link {
public:
    explicit FakeLink(std::shared_ptr<FakeLinkState> state,
                      std::chrono::milliseconds readTimeout = kReadTimeout);
    ~FakeLink() override;

    Result<LineSettings> lineSettings() override;
    Status applyLineSettings(const LineSettings& settings) override;
    Status write(std::span<const std::uint8_t> bytes) override;
    Result<std::optional<std::uint8_t>> readByte() override;
    std::chrono::milliseconds readTimeout() const override { return readTimeout_; }
    Status discardInput() override;
    Status drainOutput() override;
    // A fake has no exclusive flag that a killed program could leave behind.
    bool clearedAbandonedFlag() const override { return false; }
    bool deviceGone() const override { return state_->deviceGone; }
    std::optional<HandshakeLines> handshakeLines() override { return state_->handshakeLines; }
    Status claim() override;

private:
    void record(LinkEvent event);
    std::optional<std::uint8_t> readOnTheTimeline();
    std::shared_ptr<FakeLinkState> state_;
    std::chrono::milliseconds readTimeout_;
    int queued_ = 0;        // bytes a discard drops
    int onTheWay_ = 0;      // bytes that land after the next discard
    bool lateAnswer_ = false;  // lands once the probe's own read is over
    std::deque<std::chrono::steady_clock::time_point> arrivals_;  // on the timeline, in order
};

// Opens from several threads at once, as the every-port search's patient passes do; each
// port's state is still the one thread's that holds its link.
class FakePortOpener final : public PortOpener {
public:
    // A port that opens and behaves as its state says.
    std::shared_ptr<FakeLinkState> addPort(const std::string& name);
    // A port whose open fails with this error.
    void addBrokenPort(const std::string& name, Error error);

    Result<std::unique_ptr<Link>> openLink(const std::string& portName,
                                           const LinkOptions& options) override;

    // Names nothing: records which failures it was given (namings).
    void nameHolders(std::span<const FailedOpen> failures) override;

    std::vector<std::string> openedNames;  // every open attempt, in order
    // Each call of nameHolders: the ports it was given, and how many opens came before it.
    struct Naming {
        std::vector<std::string> ports;
        std::size_t opensBefore;
    };
    std::vector<Naming> namings;

private:
    std::mutex mutex_;
    std::map<std::string, std::shared_ptr<FakeLinkState>> ports_;
    std::map<std::string, Error> broken_;
};

// A clock that never sleeps: waits only move its time forward.
class FakeClock final : public Clock {
public:
    void sleepFor(std::chrono::milliseconds duration) override;
    std::chrono::steady_clock::time_point now() const override;
    std::vector<std::chrono::milliseconds> sleeps;

private:
    std::chrono::steady_clock::time_point now_{};
};

}  // namespace lomvara::test
