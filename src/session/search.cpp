#include "session/search.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "session/connection.h"
#include "protocol/command_set.h"

namespace lomvara {

const std::array<LineSettings, kAttemptsPerPort>& SearchAttemptOrder() {
    static const auto order = [] {
        std::array<LineSettings, kAttemptsPerPort> attempts{};
        std::size_t next = 0;
        for (auto speed = kLineSpeeds.rbegin(); speed != kLineSpeeds.rend(); ++speed)
            for (Parity parity : {Parity::None, Parity::Odd, Parity::Even})
                for (int dataBits : kDataBitCounts) attempts[next++] = {*speed, dataBits, parity};
        return attempts;
    }();
    return order;
}

namespace {

enum class PortState { Running, Answered, Silent, Failed, Stopped };

struct PortOutcome {
    PortState state = PortState::Running;
    LineSettings settings{};
    std::size_t attempt = 0;  // 1-based, of the answer
    std::optional<Error> error{};

    static PortOutcome ended(PortState state) { return {state}; }
    static PortOutcome failed(Error error) { return {PortState::Failed, {}, 0, std::move(error)}; }
    static PortOutcome answered(const LineSettings& settings, std::size_t attempt) {
        return {PortState::Answered, settings, attempt};
    }
};

bool finishedWithoutAnswer(const PortOutcome& outcome) {
    return outcome.state == PortState::Silent || outcome.state == PortState::Failed;
}

// Counts attempts over all ports and passes them to the caller's callback.
class ProgressReporter {
public:
    ProgressReporter(const SearchProgressCallback& callback, std::size_t portCount)
        : callback_(callback), total_(portCount * kAttemptsPerPort) {}

    void aboutToTry(std::string_view port, const LineSettings& settings) const {
        if (callback_) callback_({port, settings, done_.load(), total_});
    }
    void attemptsDone(std::size_t count) { done_ += count; }

private:
    const SearchProgressCallback& callback_;
    std::size_t total_;
    std::atomic<std::size_t> done_{0};
};

// A line that never falls quiet (a device pouring out bytes) is waited for no longer.
constexpr auto kLongestSettle = std::chrono::seconds(2);

// Reads and drops what arrives until the line has been quiet for two read time-outs, longer
// than the time between two probes of the search: an answer still on its way to any earlier
// probe arrives no later than one such interval after the answer before it, so all of them
// have come and gone when this returns.
Status letLateAnswersPass(Link& link) {
    const auto giveUp = std::chrono::steady_clock::now() + kLongestSettle;
    int quietReads = 0;
    while (quietReads < 2 && std::chrono::steady_clock::now() < giveUp) {
        const auto byte = link.readByte();
        if (!byte.ok()) return byte.error();
        quietReads = byte->has_value() ? 0 : quietReads + 1;
    }
    return {};
}

// A printer that answers late makes the answer to one attempt arrive during the next, at
// other settings. So an answer counts only when a second probe at the same settings, made
// once every late answer has passed, is answered in time too.
Result<ProbeAnswer> answeredTwice(Link& link) {
    Result<ProbeAnswer> first = ProbePrinter(link);
    if (!first.ok() || *first == ProbeAnswer::Silent) return first;
    if (Status settled = letLateAnswersPass(link); !settled.ok()) return settled.error();
    return ProbePrinter(link);
}

// Refused settings skip the attempt: a probe at the settings left in force could credit an
// answer to settings the port is not running at. A device that went away fails the port, so
// the user learns it was unplugged rather than that no printer answered.
PortOutcome attemptAt(Link& link, const LineSettings& settings, std::size_t place) {
    if (Status applied = link.applyLineSettings(settings); !applied.ok()) {
        if (applied.error().kind == ErrorKind::Vanished) return PortOutcome::failed(applied.error());
        return PortOutcome::ended(PortState::Silent);
    }
    Result<ProbeAnswer> answer = answeredTwice(link);
    if (!answer.ok()) return PortOutcome::failed(answer.error());
    if (*answer == ProbeAnswer::Answered) return PortOutcome::answered(settings, place);
    return PortOutcome::ended(PortState::Silent);
}

// Runs the attempts on an open port until one answers, the port fails, or shouldStop says so.
template <class ShouldStop>
PortOutcome tryAttempts(Link& link, std::string_view port, ProgressReporter& progress,
                        const ShouldStop& shouldStop) {
    std::size_t made = 0;
    PortOutcome outcome = PortOutcome::ended(PortState::Silent);
    for (const LineSettings& settings : SearchAttemptOrder()) {
        progress.aboutToTry(port, settings);
        if (shouldStop()) {
            outcome = PortOutcome::ended(PortState::Stopped);
            break;
        }
        outcome = attemptAt(link, settings, ++made);
        progress.attemptsDone(1);
        if (outcome.state != PortState::Silent) break;
    }
    // A port that ends early still counts all its attempts, so the total is reached.
    progress.attemptsDone(kAttemptsPerPort - made);
    return outcome;
}

// The answer a search of one port after the other gives, from every port's outcome.
SearchResult resultFrom(const std::vector<std::string>& ports,
                        const std::vector<PortOutcome>& outcomes) {
    SearchNotFound notFound{ports, {}, {}};
    for (std::size_t i = 0; i < outcomes.size(); ++i) {
        const PortOutcome& outcome = outcomes[i];
        if (outcome.state == PortState::Answered)
            return SearchFound{ports[i], outcome.settings, outcome.attempt};
        if (!finishedWithoutAnswer(outcome)) return SearchCancelled{};
        if (outcome.error) notFound.failedPorts.push_back({ports[i], *outcome.error});
    }
    return notFound;
}

SearchResult searchOneAfterAnother(const std::vector<std::string>& ports, PortOpener& opener,
                                   ProgressReporter& progress, const std::stop_token& cancel) {
    std::vector<PortOutcome> outcomes;
    for (const std::string& port : ports) {
        if (cancel.stop_requested()) return SearchCancelled{};
        Result<std::unique_ptr<Link>> link = opener.open(port);
        if (!link.ok()) {
            progress.attemptsDone(kAttemptsPerPort);
            outcomes.push_back(PortOutcome::failed(link.error()));
            continue;
        }
        outcomes.push_back(
            tryAttempts(**link, port, progress, [&] { return cancel.stop_requested(); }));
        if (!finishedWithoutAnswer(outcomes.back())) break;
    }
    return resultFrom(ports, outcomes);
}

PortSearchEnd endOf(const PortOutcome& outcome) {
    switch (outcome.state) {
    case PortState::Answered: return {PortSearchEnd::Kind::Found, outcome.settings, outcome.attempt};
    case PortState::Silent: return {PortSearchEnd::Kind::Silent};
    case PortState::Failed:
        // A port stopped by the cancel fails its exchange: that is the cancel, not the port.
        if (outcome.error->kind == ErrorKind::Cancelled) break;
        return {PortSearchEnd::Kind::Failed, {}, 0, outcome.error};
    case PortState::Running:
    case PortState::Stopped: break;
    }
    return {PortSearchEnd::Kind::Cancelled};
}

// Every port runs in a worker of its own. A worker stops as soon as a port earlier in the
// list has answered, since its own answer could no longer win; the search ends once the
// earliest port that has not finished silently is one that answered. Given `ended`, every
// port runs to its end instead, and is handed to `ended` there.
class ParallelSearch {
public:
    ParallelSearch(const std::vector<std::string>& ports, ProgressReporter& progress,
                   const PortSearchEndCallback* ended = nullptr)
        : ports_(ports), progress_(progress), ended_(ended), outcomes_(ports.size()) {}

    SearchResult run(PortOpener& opener, const std::stop_token& cancel) {
        startWorkers(opener, cancel);
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, cancel, [&] { return decided(); });
        }
        stopAll_ = true;
        workers_.clear();  // joins: every port is closed from here on
        if (cancel.stop_requested()) return SearchCancelled{};
        return resultFrom(ports_, outcomes_);
    }

private:
    static constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

    // Opening is quick and stays on this thread, so the opener need not be thread-safe.
    void startWorkers(PortOpener& opener, const std::stop_token& cancel) {
        workers_.reserve(ports_.size());
        for (std::size_t index = 0; index < ports_.size(); ++index) {
            if (cancel.stop_requested() || outrun(index)) {
                finish(index, PortOutcome::ended(PortState::Stopped), nullptr);
                continue;
            }
            Result<std::unique_ptr<Link>> link = opener.open(ports_[index]);
            if (!link.ok()) {
                progress_.attemptsDone(kAttemptsPerPort);
                finish(index, PortOutcome::failed(link.error()), nullptr);
                continue;
            }
            workers_.emplace_back([this, index, &cancel, port = std::move(*link)]() mutable {
                PortOutcome outcome = tryAttempts(*port, ports_[index], progress_, [&] {
                    return stopAll_.load() || cancel.stop_requested() || outrun(index);
                });
                finish(index, std::move(outcome), std::move(port));
            });
        }
    }

    // A port whose answer can no longer win, once one earlier in the list has answered.
    bool outrun(std::size_t index) const { return !ended_ && firstAnswer_.load() < index; }

    void finish(std::size_t index, PortOutcome outcome, std::unique_ptr<Link> port) {
        if (ended_) {
            const bool found = outcome.state == PortState::Answered;
            (*ended_)(index, endOf(outcome), found ? std::move(port) : nullptr);
        }
        {
            std::lock_guard lock(mutex_);
            if (outcome.state == PortState::Answered && index < firstAnswer_) firstAnswer_ = index;
            outcomes_[index] = std::move(outcome);
        }
        changed_.notify_all();
    }

    bool decided() const {
        if (ended_)
            return std::ranges::none_of(outcomes_, [](const PortOutcome& outcome) { return outcome.state == PortState::Running; });
        for (const PortOutcome& outcome : outcomes_)
            if (!finishedWithoutAnswer(outcome)) return outcome.state != PortState::Running;
        return true;
    }

    const std::vector<std::string>& ports_;
    ProgressReporter& progress_;
    const PortSearchEndCallback* ended_;
    std::vector<PortOutcome> outcomes_;
    std::atomic<std::size_t> firstAnswer_{kNone};
    std::atomic<bool> stopAll_{false};
    std::mutex mutex_;
    std::condition_variable_any changed_;
    std::vector<std::jthread> workers_;
};

}  // namespace

SearchResult SearchPrinter(std::vector<std::string> ports, PortOpener& opener,
                           const SearchOptions& options, const SearchProgressCallback& progress,
                           std::stop_token cancel) {
    std::vector<std::string> untried;
    if (ports.size() > kMaxSearchPorts) {
        untried.assign(ports.begin() + kMaxSearchPorts, ports.end());
        ports.resize(kMaxSearchPorts);
    }
    ProgressReporter reporter(progress, ports.size());
    SearchResult result = options.parallel ? ParallelSearch(ports, reporter).run(opener, cancel)
                                           : searchOneAfterAnother(ports, opener, reporter, cancel);
    if (auto* notFound = std::get_if<SearchNotFound>(&result)) notFound->untriedPorts = std::move(untried);
    return result;
}

void SearchEveryPort(const std::vector<std::string>& ports, PortOpener& opener,
                     const SearchProgressCallback& progress, const PortSearchEndCallback& ended,
                     std::stop_token cancel) {
    ProgressReporter reporter(progress, ports.size());
    // Which port "wins" means nothing here: every port was handed to `ended`.
    static_cast<void>(ParallelSearch(ports, reporter, &ended).run(opener, cancel));
}

}  // namespace lomvara
