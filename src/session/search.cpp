#include "session/search.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <thread>

#include "base/stop_wait.h"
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
    bool strayHeard = false;  // a byte came that was no confirmed answer

    static PortOutcome ended(PortState state) { return {state}; }
    static PortOutcome failed(Error error) { return {PortState::Failed, {}, 0, std::move(error)}; }
    static PortOutcome answered(const LineSettings& settings, std::size_t attempt) {
        return {PortState::Answered, settings, attempt};
    }
};

bool finishedWithoutAnswer(const PortOutcome& outcome) {
    return outcome.state == PortState::Silent || outcome.state == PortState::Failed;
}

// Counts attempts over the ports of one pass and passes them to the caller's callback.
class ProgressReporter {
public:
    ProgressReporter(const SearchProgressCallback& callback, std::size_t portCount,
                     std::span<const std::string> patientPorts)
        : callback_(callback), total_(portCount * kAttemptsPerPort), patientPorts_(patientPorts) {}

    void aboutToTry(std::string_view port, const LineSettings& settings) const {
        if (callback_) callback_({port, settings, done_.load(), total_, patientPorts_});
    }
    void attemptsDone(std::size_t count) { done_ += count; }

private:
    const SearchProgressCallback& callback_;
    std::size_t total_;
    std::span<const std::string> patientPorts_;
    std::atomic<std::size_t> done_{0};
};

// A line that never falls quiet (a device pouring out bytes) is waited for no longer than
// this many read time-outs.
constexpr int kLongestSettleReads = 10;

// Reads and drops what arrives until the line has been quiet for two read time-outs, longer
// than the time between two probes of the search: an answer still on its way to any earlier
// probe arrives no later than one such interval after the answer before it, so all of them
// have come and gone when this returns. True when a byte came meanwhile.
Result<bool> letLateAnswersPass(Link& link) {
    const auto giveUp = std::chrono::steady_clock::now() + kLongestSettleReads * link.readTimeout();
    int quietReads = 0;
    bool heard = false;
    while (quietReads < 2 && std::chrono::steady_clock::now() < giveUp) {
        const auto byte = link.readByte();
        if (!byte.ok()) return byte.error();
        heard = heard || byte->has_value();
        quietReads = byte->has_value() ? 0 : quietReads + 1;
    }
    return heard;
}

// A printer that answers late makes the answer to one attempt arrive during the next, at
// other settings. So an answer counts only when a second probe at the same settings, made
// once every late answer has passed, is answered in time too. Any byte heard on the way
// that did not end up confirmed is noted.
Result<ProbeAnswer> answeredTwice(Link& link, bool& strayHeard) {
    const Result<ProbeHearing> first = ListenToProbe(link);
    if (!first.ok()) return first.error();
    if (first->answer == ProbeAnswer::Silent) {
        strayHeard = strayHeard || first->byteHeard;
        return ProbeAnswer::Silent;
    }
    const Result<bool> settling = letLateAnswersPass(link);
    if (!settling.ok()) return settling.error();
    const Result<ProbeHearing> second = ListenToProbe(link);
    if (!second.ok()) return second.error();
    if (second->answer == ProbeAnswer::Silent) strayHeard = true;
    return second->answer;
}

// Refused settings skip the attempt: a probe at the settings left in force could credit an
// answer to settings the port is not running at. A device that went away fails the port, so
// the user learns it was unplugged rather than that no printer answered.
PortOutcome attemptAt(Link& link, const LineSettings& settings, std::size_t place,
                      bool& strayHeard) {
    if (Status applied = link.applyLineSettings(settings); !applied.ok()) {
        if (applied.error().kind == ErrorKind::Vanished) return PortOutcome::failed(applied.error());
        return PortOutcome::ended(PortState::Silent);
    }
    Result<ProbeAnswer> answer = answeredTwice(link, strayHeard);
    if (!answer.ok()) return PortOutcome::failed(answer.error());
    if (*answer == ProbeAnswer::Answered) return PortOutcome::answered(settings, place);
    return PortOutcome::ended(PortState::Silent);
}

// Runs the attempts on an open port until one answers, the port fails, or shouldStop says so.
template <class ShouldStop>
PortOutcome tryAttempts(Link& link, std::string_view port, ProgressReporter& progress,
                        const ShouldStop& shouldStop) {
    std::size_t made = 0;
    bool strayHeard = false;
    PortOutcome outcome = PortOutcome::ended(PortState::Silent);
    for (const LineSettings& settings : SearchAttemptOrder()) {
        progress.aboutToTry(port, settings);
        if (shouldStop()) {
            outcome = PortOutcome::ended(PortState::Stopped);
            break;
        }
        outcome = attemptAt(link, settings, ++made, strayHeard);
        progress.attemptsDone(1);
        if (outcome.state != PortState::Silent) break;
    }
    // A port that ends early still counts all its attempts, so the total is reached.
    progress.attemptsDone(kAttemptsPerPort - made);
    outcome.strayHeard = strayHeard;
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

// What one pass over the ports needs besides them.
struct Pass {
    PortOpener& opener;
    LinkOptions link;
    ProgressReporter& progress;
    const std::stop_token& cancel;
};

// Every port's outcome, in list order; a port not reached stays Running.
std::vector<PortOutcome> searchOneAfterAnother(const std::vector<std::string>& ports,
                                               const Pass& pass) {
    std::vector<PortOutcome> outcomes(ports.size());
    for (std::size_t index = 0; index < ports.size(); ++index) {
        if (pass.cancel.stop_requested()) break;
        Result<std::unique_ptr<Link>> link = pass.opener.openLink(ports[index], pass.link);
        if (!link.ok()) {
            pass.progress.attemptsDone(kAttemptsPerPort);
            outcomes[index] = PortOutcome::failed(link.error());
            continue;
        }
        outcomes[index] = tryAttempts(**link, ports[index], pass.progress,
                                      [&] { return pass.cancel.stop_requested(); });
        if (!finishedWithoutAnswer(outcomes[index])) break;
    }
    return outcomes;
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
// port runs to its end instead, its patient pass included, and is handed to `ended` there.
class ParallelSearch {
public:
    ParallelSearch(const std::vector<std::string>& ports, const Pass& pass,
                   const PortSearchEndCallback* ended = nullptr)
        : ports_(ports), pass_(pass), ended_(ended), outcomes_(ports.size()) {}

    std::vector<PortOutcome> run() {
        startWorkers();
        {
            std::unique_lock lock(mutex_);
            WaitUnlessStopped(changed_, lock, pass_.cancel, [&] { return decided(); });
        }
        stopAll_ = true;
        workers_.clear();  // joins: every port is closed from here on
        return std::move(outcomes_);
    }

private:
    static constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

    // Opening is quick and stays on this thread, so the opener need not be thread-safe.
    void startWorkers() {
        workers_.reserve(ports_.size());
        for (std::size_t index = 0; index < ports_.size(); ++index) {
            if (pass_.cancel.stop_requested() || outrun(index)) {
                finish(index, PortOutcome::ended(PortState::Stopped), nullptr);
                continue;
            }
            Result<std::unique_ptr<Link>> link = pass_.opener.openLink(ports_[index], pass_.link);
            if (!link.ok()) {
                pass_.progress.attemptsDone(kAttemptsPerPort);
                finish(index, PortOutcome::failed(link.error()), nullptr);
                continue;
            }
            workers_.emplace_back([this, index, port = std::move(*link)]() mutable {
                PortOutcome outcome = attempts(index, *port);
                if (ended_ && outcome.state == PortState::Silent && outcome.strayHeard)
                    outcome = patiently(index, port);
                finish(index, std::move(outcome), std::move(port));
            });
        }
    }

    PortOutcome attempts(std::size_t index, Link& port) {
        return tryAttempts(port, ports_[index], pass_.progress,
                           [&] { return stopAll_.load() || pass_.cancel.stop_requested() || outrun(index); });
    }

    // The port's own patient pass, on a link opened again with the patient read time-out.
    PortOutcome patiently(std::size_t index, std::unique_ptr<Link>& port) {
        port.reset();
        Result<std::unique_ptr<Link>> again =
            pass_.opener.openLink(ports_[index], {kPatientReadTimeout, pass_.cancel});
        if (!again.ok()) return PortOutcome::failed(again.error());
        port = std::move(*again);
        return attempts(index, *port);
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
    const Pass& pass_;
    const PortSearchEndCallback* ended_;
    std::vector<PortOutcome> outcomes_;
    std::atomic<std::size_t> firstAnswer_{kNone};
    std::atomic<bool> stopAll_{false};
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::jthread> workers_;
};

std::vector<PortOutcome> searchPorts(const std::vector<std::string>& ports,
                                     const SearchOptions& options, const Pass& pass) {
    return options.parallel ? ParallelSearch(ports, pass).run() : searchOneAfterAnother(ports, pass);
}

// The ports the first pass heard a byte on that was no confirmed answer, by list index.
std::vector<std::size_t> portsThatSpoke(const std::vector<PortOutcome>& outcomes) {
    std::vector<std::size_t> spoke;
    for (std::size_t index = 0; index < outcomes.size(); ++index)
        if (outcomes[index].state == PortState::Silent && outcomes[index].strayHeard)
            spoke.push_back(index);
    return spoke;
}

// A printer that answers later than the first pass waits is heard there only as late bytes,
// which the confirmation rightly refuses. Its port, and only such a port, is searched again
// in the same way with a read time-out long enough for it; its outcome replaces the first.
void searchAgainWhereBytesCame(const std::vector<std::string>& ports,
                               std::vector<PortOutcome>& outcomes, PortOpener& opener,
                               const SearchOptions& options,
                               const SearchProgressCallback& progress,
                               const std::stop_token& cancel) {
    const std::vector<std::size_t> again = portsThatSpoke(outcomes);
    if (again.empty()) return;
    std::vector<std::string> names;
    for (std::size_t index : again) names.push_back(ports[index]);
    ProgressReporter reporter(progress, names.size(), names);
    const Pass pass{opener, {kPatientReadTimeout, cancel}, reporter, cancel};
    std::vector<PortOutcome> patient = searchPorts(names, options, pass);
    for (std::size_t k = 0; k < again.size(); ++k) outcomes[again[k]] = std::move(patient[k]);
}

// The settings the caller names are tried alone, before the search, at its first read time-out.
std::optional<SearchFound> answersFirst(const SearchAttempt& first, PortOpener& opener,
                                        const std::stop_token& cancel) {
    Result<std::unique_ptr<Link>> link = opener.openLink(first.port, {kReadTimeout, cancel});
    if (!link.ok()) return std::nullopt;
    bool strayHeard = false;
    const PortOutcome outcome = attemptAt(**link, first.settings, 0, strayHeard);
    if (outcome.state != PortState::Answered) return std::nullopt;
    return SearchFound{first.port, first.settings, 0};
}

}  // namespace

SearchResult SearchPrinter(std::vector<std::string> ports, PortOpener& opener,
                           const SearchOptions& options, const SearchProgressCallback& progress,
                           std::stop_token cancel) {
    std::vector<std::string> untried;
    if (ports.size() > kMaxSearchPorts) {
        untried.assign(ports.begin() + kMaxSearchPorts, ports.end());
        ports.resize(kMaxSearchPorts);
    }
    if (options.first) {
        if (auto found = answersFirst(*options.first, opener, cancel)) return *found;
        if (cancel.stop_requested()) return SearchCancelled{};
    }
    ProgressReporter reporter(progress, ports.size(), {});
    std::vector<PortOutcome> outcomes =
        searchPorts(ports, options, {opener, {kReadTimeout, cancel}, reporter, cancel});
    if (!cancel.stop_requested() && std::holds_alternative<SearchNotFound>(resultFrom(ports, outcomes)))
        searchAgainWhereBytesCame(ports, outcomes, opener, options, progress, cancel);
    if (cancel.stop_requested()) return SearchCancelled{};
    SearchResult result = resultFrom(ports, outcomes);
    if (auto* notFound = std::get_if<SearchNotFound>(&result)) {
        notFound->untriedPorts = std::move(untried);
        std::vector<FailedOpen> failures;
        for (PortFailure& failure : notFound->failedPorts) failures.push_back({failure.port, &failure.error});
        opener.nameHolders(failures);
    }
    return result;
}

void SearchEveryPort(const std::vector<std::string>& ports, PortOpener& opener,
                     const PortSearchEndCallback& ended, std::stop_token cancel) {
    const SearchProgressCallback noProgress;
    ProgressReporter reporter(noProgress, ports.size(), {});
    // Which port "wins" means nothing here: every port was handed to `ended`.
    static_cast<void>(ParallelSearch(ports, {opener, {kReadTimeout, cancel}, reporter, cancel}, &ended).run());
}

}  // namespace lomvara
