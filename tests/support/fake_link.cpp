/*
 * Plays a serial port in memory. The opener looks a port up by name and hands out a link bound to
 * that port's state, which the test sets up beforehand and inspects afterwards. A probe written
 * while the settings in force suit it makes one answer byte due. A later read gets that byte by
 * counting reads or, with a timeline set, by comparing clock times. The state outlives the link,
 * so settings carry over to the next open.
 */
#include "support/fake_link.h"

#include <algorithm>
#include <thread>
#include <utility>

namespace lomvara::test {

std::vector<Bytes> FakeLinkState::writes() const {
    std::vector<Bytes> result;
    for (const auto& event : events)
        if (event.kind == LinkEvent::Kind::Write) result.push_back(event.bytes);
    return result;
}

std::vector<LineSettings> FakeLinkState::appliedSettings() const {
    std::vector<LineSettings> result;
    for (const auto& event : events)
        if (event.kind == LinkEvent::Kind::Apply) result.push_back(event.settings);
    return result;
}

FakeLink::FakeLink(std::shared_ptr<FakeLinkState> state, std::chrono::milliseconds readTimeout)
    : state_(std::move(state)), readTimeout_(readTimeout) {
    state_->open = true;
    state_->readTimeouts.push_back(readTimeout);
}

FakeLink::~FakeLink() {
    record({LinkEvent::Kind::Close});
    state_->open = false;
}

void FakeLink::record(LinkEvent event) {
    if (state_->clock) event.at = state_->clock->now();
    state_->events.push_back(std::move(event));
}

Result<LineSettings> FakeLink::lineSettings() { return state_->settings; }

Status FakeLink::applyLineSettings(const LineSettings& settings) {
    // Recorded before the refusal is decided, so appliedSettings() also lists settings the port
    // turned down, which never come into force.
    record({LinkEvent::Kind::Apply, settings});
    if (state_->refuseSettings)
        return FakeError(ErrorKind::InvalidInput, "порт не принимает эти настройки");
    if (state_->keepsFraming)
        state_->settings.baudRate = settings.baudRate;
    else
        state_->settings = settings;
    return {};
}

Status FakeLink::write(std::span<const std::uint8_t> bytes) {
    // Counted before this write is recorded, which makes the first write number 0. A write that
    // fails stays in the record but earns no answer.
    const std::size_t index = state_->writes().size();
    record({LinkEvent::Kind::Write, {}, Bytes(bytes.begin(), bytes.end())});
    if (state_->failWriteAt && *state_->failWriteAt == index)
        return state_->writeError.value_or(FakeError(ErrorKind::Vanished, "устройство отключено"));
    // Without a timeline, a delay equal to the read time-out still counts as on time: with both at
    // 200 ms the next read gets the byte, with a delay of 201 ms the one after it.
    if (bytes.size() == 2 && bytes[0] == 0x1B && bytes[1] == 0x76 &&
        state_->answers(state_->settings)) {
        if (state_->timeline)
            arrivals_.push_back(state_->timeline->now() + state_->answerDelay);
        else if (state_->answerDelay > readTimeout_)
            lateAnswer_ = true;
        else
            ++queued_;
    }
    return {};
}

Result<std::optional<std::uint8_t>> FakeLink::readByte() {
    record({LinkEvent::Kind::Read});
    if (state_->readDelay.count() > 0) std::this_thread::sleep_for(state_->readDelay);
    if (state_->timeline) return readOnTheTimeline();
    std::optional<std::uint8_t> byte;
    if (queued_ > 0 || onTheWay_ > 0) {
        --(queued_ > 0 ? queued_ : onTheWay_);
        byte = 0x12;
    }
    // Comes after this read's byte is settled, so a late answer can only go to a following read,
    // even if discardInput() runs in between.
    if (std::exchange(lateAnswer_, false)) ++onTheWay_;
    return byte;
}

std::optional<std::uint8_t> FakeLink::readOnTheTimeline() {
    FakeClock& timeline = *state_->timeline;
    const auto now = timeline.now();
    // With the clock at 100 and a time-out of 50, a byte due at 150 is still read; one due at 151
    // costs the whole 50 and stays for a later read.
    if (arrivals_.empty() || arrivals_.front() > now + readTimeout_) {
        timeline.sleepFor(readTimeout_);
        return std::nullopt;
    }
    // A byte that came before this read costs no waiting, though a sleep of zero is still logged.
    const auto came = std::max(now, arrivals_.front());
    arrivals_.pop_front();
    timeline.sleepFor(std::chrono::duration_cast<std::chrono::milliseconds>(came - now));
    return 0x12;
}

Status FakeLink::discardInput() {
    record({LinkEvent::Kind::Discard});
    queued_ = 0;
    if (state_->timeline)
        while (!arrivals_.empty() && arrivals_.front() <= state_->timeline->now()) arrivals_.pop_front();
    return {};
}

Status FakeLink::claim() {
    if (state_->claimRefusal) return *state_->claimRefusal;
    return {};
}

Status FakeLink::drainOutput() {
    record({LinkEvent::Kind::Drain});
    return {};
}

std::shared_ptr<FakeLinkState> FakePortOpener::addPort(const std::string& name) {
    auto state = std::make_shared<FakeLinkState>();
    // A new state starts out open; the port counts as closed until a link is made on it.
    state->open = false;
    ports_[name] = state;
    return state;
}

void FakePortOpener::addBrokenPort(const std::string& name, Error error) {
    broken_.insert_or_assign(name, std::move(error));
}

Result<std::unique_ptr<Link>> FakePortOpener::openLink(const std::string& portName,
                                                       const LinkOptions& options) {
    std::lock_guard lock(mutex_);
    openedNames.push_back(portName);
    if (auto broken = broken_.find(portName); broken != broken_.end()) return broken->second;
    auto port = ports_.find(portName);
    if (port == ports_.end())
        return FakeError(ErrorKind::NotFound, "порт " + portName + " не найден");
    // Fails before a link exists, so the port's state gains no event and no read time-out.
    if (port->second->claimRefusal && options.holderCheck == HolderCheck::AtOpen) return *port->second->claimRefusal;
    return std::unique_ptr<Link>(std::make_unique<FakeLink>(port->second, options.readTimeout));
}

void FakePortOpener::nameHolders(std::span<const FailedOpen> failures) {
    Naming naming{{}, openedNames.size()};
    for (const FailedOpen& failure : failures) naming.ports.emplace_back(failure.port);
    namings.push_back(std::move(naming));
}

void FakeClock::sleepFor(std::chrono::milliseconds duration) {
    sleeps.push_back(duration);
    now_ += duration;
}

std::chrono::steady_clock::time_point FakeClock::now() const { return now_; }

}  // namespace lomvara::test
