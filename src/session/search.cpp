#include "session/search.h"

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
            for (Parity parity : kParities)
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
    std::optional<std::uint8_t> answerByte{};  // the confirming probe's byte

    static PortOutcome ended(PortState state) { return {state}; }
    static PortOutcome failed(Error error) { return {PortState::Failed, {}, 0, std::move(error)}; }
    static PortOutcome answered(const LineSettings& settings, std::size_t attempt,
                                std::optional<std::uint8_t> answerByte) {
        return {PortState::Answered, settings, attempt, std::nullopt, answerByte};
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

using TimePoint = std::chrono::steady_clock::time_point;

// When the first byte came that was no confirmed answer; nothing while none came.
class StrayByte {
public:
    void heardAt(TimePoint at) {
        if (!at_) at_ = at;
    }
    const std::optional<TimePoint>& at() const { return at_; }

private:
    std::optional<TimePoint> at_;
};

// A printer that answers late makes the answer to one attempt arrive during the next, at
// other settings. So an answer counts only when a second probe at the same settings, made
// once every late answer has passed, is answered in time too. The first byte of an attempt
// that did not end up confirmed is noted, with the time it came: a probe returns as soon as
// its one byte is read.
Result<ProbeHearing> answeredTwice(Link& link, const Clock& clock, StrayByte& stray) {
    const Result<ProbeHearing> first = ListenToProbe(link);
    if (!first.ok()) return first.error();
    const TimePoint firstHeardAt = clock.now();
    if (first->answer == ProbeAnswer::Silent) {
        if (first->byteHeard) stray.heardAt(firstHeardAt);
        return ProbeHearing{};
    }
    const Result<bool> settling = letLateAnswersPass(link);
    if (!settling.ok()) return settling.error();
    const Result<ProbeHearing> second = ListenToProbe(link);
    if (!second.ok()) return second.error();
    if (second->answer == ProbeAnswer::Silent) stray.heardAt(firstHeardAt);
    return *second;
}

// Refused settings skip the attempt: a probe at the settings left in force could credit an
// answer to settings the port is not running at. A device that went away fails the port, so
// the user learns it was unplugged rather than that no printer answered.
PortOutcome attemptAt(Link& link, const LineSettings& settings, std::size_t place,
                      const Clock& clock, StrayByte& stray) {
    if (Status applied = link.applyLineSettings(settings); !applied.ok()) {
        if (applied.error().kind == ErrorKind::Vanished) return PortOutcome::failed(applied.error());
        return PortOutcome::ended(PortState::Silent);
    }
    Result<ProbeHearing> heard = answeredTwice(link, clock, stray);
    if (!heard.ok()) return PortOutcome::failed(heard.error());
    if (heard->answer == ProbeAnswer::Answered) return PortOutcome::answered(settings, place, heard->answerByte);
    return PortOutcome::ended(PortState::Silent);
}

enum class SearchPass { First, Patient };

// Whether a port should give up before its next attempt.
using StopCheck = std::function<bool()>;

// The places in SearchAttemptOrder (0-based) in the order a pass tries them.
using AttemptPlaces = std::vector<std::size_t>;

AttemptPlaces searchOrder() {
    AttemptPlaces places(kAttemptsPerPort);
    for (std::size_t place = 0; place < places.size(); ++place) places[place] = place;
    return places;
}

// A byte that came late can answer only a probe sent within kPatientReadTimeout before it,
// and only a printer answering within that time can be confirmed by the patient pass: those
// attempts come first, in search order. When none of them is confirmed, the rest follow in
// search order, so the first confirmed attempt in the order is found all the same.
AttemptPlaces patientOrder(const std::vector<TimePoint>& firstPassBegan, TimePoint strayAt) {
    AttemptPlaces aimed;
    AttemptPlaces rest;
    for (std::size_t place = 0; place < kAttemptsPerPort; ++place) {
        const bool couldHaveBeenAnswered = place < firstPassBegan.size() &&
                                           firstPassBegan[place] <= strayAt &&
                                           strayAt - firstPassBegan[place] <= kPatientReadTimeout;
        (couldHaveBeenAnswered ? aimed : rest).push_back(place);
    }
    aimed.insert(aimed.end(), rest.begin(), rest.end());
    return aimed;
}

// One port's search: a first pass at kReadTimeout and, when the first heard a byte that was
// no confirmed answer and the coordinator asks for it, a patient pass at kPatientReadTimeout,
// aimed at the attempts that byte can have answered (patientOrder). A printer answering later
// than the first pass waits is heard there only as such bytes, which the confirmation rightly
// refuses; a port that stayed silent has no patient pass. Opening stands apart from searching,
// so that a coordinator can open its ports in turn on a thread of its own and search them on
// others.
class SearchOnePort {
public:
    SearchOnePort(std::string port, PortOpener& opener, std::stop_token cancel, const Clock& clock)
        : port_(std::move(port)), opener_(&opener), cancel_(std::move(cancel)), clock_(&clock) {}

    // False when the port cannot be opened; search() then ends at once with the reason.
    bool open(SearchPass pass) {
        pass_ = pass;
        const auto readTimeout = pass == SearchPass::First ? kReadTimeout : kPatientReadTimeout;
        Result<std::unique_ptr<Link>> link =
            opener_->openLink(port_, {readTimeout, cancel_, HolderCheck::AtClaim});
        if (!link.ok()) {
            openError_ = link.error();
            return false;
        }
        link_ = std::move(*link);
        return true;
    }

    // The attempts of SearchAttemptOrder on the open port, in the pass's order, until one
    // answers, the port fails or `stop` says so. The port closes here unless it answered. The
    // port is claimed here, on the thread that searches it: looking for another program that
    // holds it walks every process, which the thread opening port after port cannot wait for.
    PortOutcome search(ProgressReporter& progress, const StopCheck& stop) {
        if (link_) {
            if (Status claimed = link_->claim(); !claimed.ok()) {
                openError_ = claimed.error();
                link_.reset();
            }
        }
        if (!link_) {
            progress.attemptsDone(kAttemptsPerPort);
            return PortOutcome::failed(*openError_);
        }
        const bool first = pass_ == SearchPass::First;
        StrayByte stray;
        const PortOutcome outcome =
            tryAttempts(first ? searchOrder() : patientOrder(firstPassBegan_, *strayAt_), progress,
                        stop, stray);
        if (first) strayAt_ = outcome.state == PortState::Silent ? stray.at() : std::nullopt;
        if (outcome.state != PortState::Answered) link_.reset();
        return outcome;
    }

    bool wantsPatientPass() const { return strayAt_.has_value(); }
    const std::string& port() const { return port_; }
    // The port, still open at the answering settings; nothing when it did not answer.
    std::unique_ptr<Link> takeLink() { return std::move(link_); }

private:
    PortOutcome tryAttempts(const AttemptPlaces& places, ProgressReporter& progress,
                            const StopCheck& stop, StrayByte& stray) {
        std::size_t made = 0;
        PortOutcome outcome = PortOutcome::ended(PortState::Silent);
        for (const std::size_t place : places) {
            const LineSettings& settings = SearchAttemptOrder()[place];
            progress.aboutToTry(port_, settings);
            if (stop()) {
                outcome = PortOutcome::ended(PortState::Stopped);
                break;
            }
            if (pass_ == SearchPass::First) firstPassBegan_.push_back(clock_->now());
            ++made;
            outcome = attemptAt(*link_, settings, place + 1, *clock_, stray);
            progress.attemptsDone(1);
            if (outcome.state != PortState::Silent) break;
        }
        // A port that ends early still counts all its attempts, so the total is reached.
        progress.attemptsDone(kAttemptsPerPort - made);
        return outcome;
    }

    std::string port_;
    PortOpener* opener_;
    std::stop_token cancel_;
    SearchPass pass_ = SearchPass::First;
    std::unique_ptr<Link> link_;
    const Clock* clock_;
    std::optional<Error> openError_;
    // What aims the patient pass: when each attempt of the first pass began, in search order,
    // and when its first byte came that was no confirmed answer (nothing: no patient pass).
    std::vector<TimePoint> firstPassBegan_;
    std::optional<TimePoint> strayAt_;
};

std::vector<SearchOnePort> SearchesOf(const std::vector<std::string>& ports, PortOpener& opener,
                                      const std::stop_token& cancel, const Clock& clock) {
    std::vector<SearchOnePort> searches;
    searches.reserve(ports.size());
    for (const std::string& port : ports) searches.emplace_back(port, opener, cancel, clock);
    return searches;
}

const Clock& clockOrTheSystems(const Clock* clock) {
    static const SystemClock system;
    return clock ? *clock : system;
}

// The answer a search of one port after the other gives, from every port's outcome.
SearchResult resultFrom(const std::vector<std::string>& ports,
                        const std::vector<PortOutcome>& outcomes) {
    SearchNotFound notFound{ports, {}, {}};
    for (std::size_t i = 0; i < outcomes.size(); ++i) {
        const PortOutcome& outcome = outcomes[i];
        if (outcome.state == PortState::Answered)
            return SearchFound{{ports[i], outcome.settings}, outcome.attempt, outcome.answerByte};
        if (!finishedWithoutAnswer(outcome)) return SearchCancelled{};
        if (outcome.error) notFound.failedPorts.push_back({ports[i], *outcome.error});
    }
    return notFound;
}

// The ports' outcomes, in list order, as the workers of a first-answer-wins pass record them.
class OutcomeBoard {
public:
    explicit OutcomeBoard(std::size_t portCount) : outcomes_(portCount) {}

    void record(std::size_t index, PortOutcome outcome) {
        {
            std::lock_guard lock(mutex_);
            if (outcome.state == PortState::Answered && index < firstAnswer_) firstAnswer_ = index;
            outcomes_[index] = std::move(outcome);
        }
        changed_.notify_all();
    }

    // A port whose answer can no longer win, once one earlier in the list has answered.
    bool outrun(std::size_t index) const { return firstAnswer_.load() < index; }

    // Until the earliest port that has not ended without an answer is one that answered (or
    // every port ended so), or the cancel.
    void waitUntilDecided(const std::stop_token& cancel) {
        std::unique_lock lock(mutex_);
        WaitUnlessStopped(changed_, lock, cancel, [&] { return decided(); });
    }

    // Once the pass's workers have ended.
    const std::vector<PortOutcome>& outcomes() const { return outcomes_; }

private:
    static constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

    bool decided() const {
        for (const PortOutcome& outcome : outcomes_)
            if (!finishedWithoutAnswer(outcome)) return outcome.state != PortState::Running;
        return true;
    }

    std::vector<PortOutcome> outcomes_;
    std::atomic<std::size_t> firstAnswer_{kNone};
    std::mutex mutex_;
    std::condition_variable changed_;
};

// The ports whose first pass asks for a patient one, in list order.
std::vector<std::string> PatientPorts(const std::vector<SearchOnePort>& searches) {
    std::vector<std::string> names;
    for (const SearchOnePort& search : searches)
        if (search.wantsPatientPass()) names.push_back(search.port());
    return names;
}

// First answer wins. Every port runs in a worker of its own and stops as soon as a port
// earlier in the list has answered, since its own answer could no longer win; a pass ends
// once the earliest port that has not ended without an answer is one that answered. When no
// port answered, the ports that heard late bytes run their patient pass the same way. Ports
// are opened in turn on this thread, so the opener need not be thread-safe; one after
// another, each is searched here too before the next is opened.
class FirstAnswerSearch {
public:
    FirstAnswerSearch(const std::vector<std::string>& ports, PortOpener& opener,
                      const SearchOptions& options, const SearchProgressCallback& progress,
                      const std::stop_token& cancel)
        : ports_(ports),
          searches_(SearchesOf(ports, opener, cancel, clockOrTheSystems(options.clock))),
          parallel_(options.parallel),
          onProgress_(progress), cancel_(cancel), board_(ports.size()) {}

    SearchResult run() {
        runPass(SearchPass::First, {});
        const std::vector<std::string> patient = PatientPorts(searches_);
        if (!cancel_.stop_requested() && !patient.empty() &&
            std::holds_alternative<SearchNotFound>(resultFrom(ports_, board_.outcomes())))
            runPass(SearchPass::Patient, patient);
        if (cancel_.stop_requested()) return SearchCancelled{};
        return resultFrom(ports_, board_.outcomes());
    }

private:
    void runPass(SearchPass pass, std::span<const std::string> patient) {
        const bool first = pass == SearchPass::First;
        ProgressReporter progress(onProgress_, first ? ports_.size() : patient.size(), patient);
        for (std::size_t index = 0; index < searches_.size(); ++index)
            if (first || searches_[index].wantsPatientPass()) start(index, pass, progress);
        board_.waitUntilDecided(cancel_);
        workers_.clear();  // joins: no port is searched from here on
    }

    void start(std::size_t index, SearchPass pass, ProgressReporter& progress) {
        const StopCheck stop = [this, index] {
            return cancel_.stop_requested() || board_.outrun(index);
        };
        if (stop()) return board_.record(index, PortOutcome::ended(PortState::Stopped));
        board_.record(index, {});  // running again: what an earlier pass found no longer counts
        const bool opened = searches_[index].open(pass);
        auto search = [this, index, &progress, stop] {
            board_.record(index, searches_[index].search(progress, stop));
        };
        if (parallel_ && opened)
            workers_.emplace_back(search);
        else
            search();
    }

    const std::vector<std::string>& ports_;
    std::vector<SearchOnePort> searches_;
    const bool parallel_;
    const SearchProgressCallback& onProgress_;
    std::stop_token cancel_;
    OutcomeBoard board_;
    std::vector<std::jthread> workers_;
};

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

// Every port to its end. Each port runs in a worker of its own, its patient pass at once when
// its first pass heard late bytes, and is handed to `ended` there. The first pass opens the
// ports in turn on this thread; a patient pass opens its port again on its own worker.
class EveryPortSearch {
public:
    EveryPortSearch(const std::vector<std::string>& ports, PortOpener& opener,
                    const PortSearchEndCallback& ended, const std::stop_token& cancel,
                    const Clock& clock)
        : searches_(SearchesOf(ports, opener, cancel, clock)), ended_(ended), cancel_(cancel),
          progress_(noProgress_, ports.size(), {}) {}

    // Returns once every port has ended and been handed to `ended`.
    void run() {
        std::vector<std::jthread> workers;
        for (std::size_t index = 0; index < searches_.size(); ++index) {
            if (cancel_.stop_requested()) {
                ended_(index, {PortSearchEnd::Kind::Cancelled}, nullptr);
                continue;
            }
            searches_[index].open(SearchPass::First);
            workers.emplace_back([this, index] { searchToTheEnd(searches_[index], index); });
        }
    }

private:
    void searchToTheEnd(SearchOnePort& port, std::size_t index) {
        const StopCheck stop = [this] { return cancel_.stop_requested(); };
        PortOutcome outcome = port.search(progress_, stop);
        if (port.wantsPatientPass()) {
            port.open(SearchPass::Patient);
            outcome = port.search(progress_, stop);
        }
        ended_(index, endOf(outcome), port.takeLink());
    }

    std::vector<SearchOnePort> searches_;
    const PortSearchEndCallback& ended_;
    std::stop_token cancel_;
    const SearchProgressCallback noProgress_;
    ProgressReporter progress_;
};

// The settings the caller names are tried alone, before the search, at its first read time-out.
std::optional<SearchFound> answersFirst(const PrinterAddress& first, PortOpener& opener,
                                        const Clock& clock, const std::stop_token& cancel) {
    Result<std::unique_ptr<Link>> link = opener.openLink(first.port, {kReadTimeout, cancel});
    if (!link.ok()) return std::nullopt;
    StrayByte ignored;
    const PortOutcome outcome = attemptAt(**link, first.settings, 0, clock, ignored);
    if (outcome.state != PortState::Answered) return std::nullopt;
    return SearchFound{first, 0, outcome.answerByte};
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
        if (auto found = answersFirst(*options.first, opener, clockOrTheSystems(options.clock), cancel))
            return *found;
        if (cancel.stop_requested()) return SearchCancelled{};
    }
    SearchResult result = FirstAnswerSearch(ports, opener, options, progress, cancel).run();
    if (auto* notFound = std::get_if<SearchNotFound>(&result)) {
        notFound->untriedPorts = std::move(untried);
        std::vector<FailedOpen> failures;
        for (PortFailure& failure : notFound->failedPorts) failures.push_back({failure.port, &failure.error});
        opener.nameHolders(failures);
    }
    return result;
}

void SearchEveryPort(const std::vector<std::string>& ports, PortOpener& opener,
                     const PortSearchEndCallback& ended, std::stop_token cancel,
                     const Clock* clock) {
    EveryPortSearch(ports, opener, ended, cancel, clockOrTheSystems(clock)).run();
}

}  // namespace lomvara
