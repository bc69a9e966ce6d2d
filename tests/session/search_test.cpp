/*
 * Runs the printer search over fake ports and checks which port and settings win, what is reported
 * and what each port was sent. A test scripts its ports in a FakePortOpener, runs SearchPrinter or
 * SearchEveryPort, then reads the applied settings, writes, read timeouts and open flag back from
 * the port states it kept. The first-answer tests run both in parallel and one after another; the
 * aimed ones put port and search on one fake clock; the every-port ones collect each port's end in
 * a map under a mutex. Attempts are numbered from 1 within a port, 42 to a pass.
 */
#include "session/search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <mutex>

#include "support/fake_link.h"

namespace lomvara {
namespace {

using test::FakeError;
using test::FakeLinkState;
using test::FakePortOpener;
using namespace std::chrono_literals;

// The settings are captured by value, so the predicate can stay in a port's state after the
// argument is gone. Speed, data bits and parity must all match for the port to answer.
auto answersOnlyAt(LineSettings settings) {
    return [settings](const LineSettings& inForce) { return inForce == settings; };
}
bool answersAlways(const LineSettings&) { return true; }

// Null when the search ended in another way, so tests assert on it before reading through it. The
// pointer leads into the result passed in and is good only as long as that result lives.
const SearchFound* found(const SearchResult& result) { return std::get_if<SearchFound>(&result); }

// Every behaviour of the search must hold in both modes: the parallel one gives the answer
// the one-after-another order gives.
class SearchTest : public ::testing::TestWithParam<bool> {
protected:
    // Only the mode is set here, from the test parameter; the other search options keep their
    // defaults. Tests that need an address to try first or a clock call SearchPrinter themselves.
    SearchResult search(std::vector<std::string> ports, const SearchProgressCallback& progress = {},
                        std::stop_token cancel = {}) {
        return SearchPrinter(std::move(ports), opener, {GetParam()}, progress, std::move(cancel));
    }
    bool parallel() const { return GetParam(); }

    // gtest builds a new fixture for each test, so ports and records start empty. Within one test
    // they add up over several searches, which is why some tests clear a record in between.
    FakePortOpener opener;
};

TEST_P(SearchTest, TriesFortyTwoSettingsInOrderAtASilentPortAndClosesIt) {
    auto port = opener.addPort("/dev/ttyS0");

    const SearchResult result = search({"/dev/ttyS0"});

    std::vector<LineSettings> expected;
    // The innermost loop changes fastest: 115200 with no parity is tried at 7 bits, then at 8,
    // then odd parity at 7. Seven speeds, three parities and two lengths make 42.
    for (int speed : {115200, 57600, 38400, 19200, 9600, 4800, 2400})
        for (Parity parity : {Parity::None, Parity::Odd, Parity::Even})
            for (int dataBits : {7, 8}) expected.push_back({speed, dataBits, parity});
    EXPECT_EQ(port->appliedSettings(), expected);
    // One write for each attempt: settings that bring no answer get no second, confirming probe.
    EXPECT_EQ(port->writes(), std::vector<Bytes>(42, StatusProbeFrame()));
    EXPECT_FALSE(port->open);
    ASSERT_TRUE(std::holds_alternative<SearchNotFound>(result));
    // A port that stayed silent was tried in full, so it is not among the failed ones.
    EXPECT_TRUE(std::get<SearchNotFound>(result).failedPorts.empty());
}

TEST_P(SearchTest, PrinterAt9600NoParity8BitsIsFoundAtAttempt26) {
    auto port = opener.addPort("/dev/ttyUSB0");
    port->answers = answersOnlyAt({9600, 8, Parity::None});

    const SearchResult result = search({"/dev/ttyUSB0"});

    ASSERT_TRUE(found(result));
    EXPECT_EQ(found(result)->address.port, "/dev/ttyUSB0");
    EXPECT_EQ(found(result)->address.settings, (LineSettings{9600, 8, Parity::None}));
    // Four faster speeds take six attempts each, 24 in all; 9600 without parity is then the 25th
    // at 7 bits and the 26th at 8.
    EXPECT_EQ(found(result)->attempt, 26u);
    // The confirming probe goes out at the settings already in force, so it adds no entry to the
    // applied settings.
    EXPECT_EQ(port->appliedSettings().size(), 26u) << "no attempt after the answer";
    EXPECT_FALSE(port->open);
}

TEST_P(SearchTest, FirstAnsweringCombinationWins) {
    auto port = opener.addPort("/dev/ttyUSB0");
    port->answers = [](const LineSettings& settings) { return settings.baudRate <= 38400; };

    const SearchResult result = search({"/dev/ttyUSB0"});

    ASSERT_TRUE(found(result));
    EXPECT_EQ(found(result)->address.settings, (LineSettings{38400, 7, Parity::None}));
    // 115200 and 57600 use up attempts 1 to 12, and 38400 starts with no parity and 7 bits, the
    // 13th. The port would answer at all later ones too, but the first one ends its search.
    EXPECT_EQ(found(result)->attempt, 13u);
}

TEST_P(SearchTest, EarlierPortInTheListWinsEvenWhenALaterOneAnswersFirst) {
    auto slowEarlier = opener.addPort("/dev/ttyS0");
    slowEarlier->answers = answersOnlyAt({2400, 8, Parity::Even});
    // Slows the earlier port, which answers only at its last attempt, so that in parallel mode the
    // later port has its answer long before.
    slowEarlier->readDelay = 2ms;
    auto quickLater = opener.addPort("/dev/ttyS1");
    quickLater->answers = answersAlways;

    const SearchResult result = search({"/dev/ttyS0", "/dev/ttyS1"});

    ASSERT_TRUE(found(result));
    EXPECT_EQ(found(result)->address.port, "/dev/ttyS0");
    EXPECT_EQ(found(result)->attempt, 42u);
    // In parallel the later port answers at its first attempt and stops there, but its answer has
    // to wait until the earlier port has ended. One after another, the later port is not even
    // opened.
    if (parallel()) {
        EXPECT_EQ(quickLater->appliedSettings().size(), 1u) << "the later port did answer";
    } else {
        EXPECT_EQ(opener.openedNames, std::vector<std::string>{"/dev/ttyS0"});
    }
    EXPECT_FALSE(quickLater->open);
}

TEST_P(SearchTest, LaterPortStopsOnceAnEarlierOneAnswers) {
    auto earlier = opener.addPort("/dev/ttyS0");
    earlier->answers = answersAlways;
    auto later = opener.addPort("/dev/ttyS1");
    later->readDelay = 20ms;

    const SearchResult result = search({"/dev/ttyS0", "/dev/ttyS1"});

    ASSERT_TRUE(found(result));
    EXPECT_EQ(found(result)->address.port, "/dev/ttyS0");
    // Holds in both modes for different reasons: one after another the later port is never reached
    // and the count is 0, while in parallel its 20 ms reads leave time to stop it midway.
    EXPECT_LT(later->appliedSettings().size(), 42u);
    EXPECT_FALSE(later->open);
}

TEST_P(SearchTest, LaterPortIsTakenWhenEveryEarlierOneEndedWithoutAnswer) {
    opener.addPort("/dev/ttyS0");
    opener.addBrokenPort("/dev/ttyS1", FakeError(ErrorKind::Busy, "занят"));
    // The winner answers at its 33rd attempt, behind one silent port and one that does not open.
    // The port after it would answer at once and still must not win.
    opener.addPort("/dev/ttyUSB0")->answers = answersOnlyAt({4800, 7, Parity::Odd});
    opener.addPort("/dev/ttyUSB1")->answers = answersAlways;

    const SearchResult result =
        search({"/dev/ttyS0", "/dev/ttyS1", "/dev/ttyUSB0", "/dev/ttyUSB1"});

    ASSERT_TRUE(found(result));
    EXPECT_EQ(found(result)->address.port, "/dev/ttyUSB0");
    EXPECT_EQ(found(result)->address.settings, (LineSettings{4800, 7, Parity::Odd}));
}

TEST_P(SearchTest, PortsThatCannotBeTriedAreSkippedAndReportedInListOrder) {
    opener.addBrokenPort("/dev/ttyS0", FakeError(ErrorKind::Permission, "нет прав: группа dialout"));
    auto silent = opener.addPort("/dev/ttyS1");
    auto unplugged = opener.addPort("/dev/ttyUSB0");
    // Counted from 0: writes 0, 1 and 2 go through and the fourth fails. The failing write is
    // recorded as well, hence the four writes expected below.
    unplugged->failWriteAt = 3;

    // /dev/ttyS4 was never added to the opener, so opening it fails with NotFound. The four ports
    // cover a refused open, silence, a missing port and one lost during its attempts.
    const SearchResult result = search({"/dev/ttyS0", "/dev/ttyS1", "/dev/ttyS4", "/dev/ttyUSB0"});

    ASSERT_TRUE(std::holds_alternative<SearchNotFound>(result));
    const auto& failed = std::get<SearchNotFound>(result).failedPorts;
    ASSERT_EQ(failed.size(), 3u);
    EXPECT_EQ(failed[0].port, "/dev/ttyS0");
    EXPECT_EQ(failed[0].error.kind, ErrorKind::Permission);
    EXPECT_EQ(failed[1].port, "/dev/ttyS4");
    EXPECT_EQ(failed[1].error.kind, ErrorKind::NotFound);
    EXPECT_EQ(failed[2].port, "/dev/ttyUSB0");
    EXPECT_EQ(failed[2].error.kind, ErrorKind::Vanished);
    EXPECT_EQ(silent->appliedSettings().size(), 42u);
    EXPECT_EQ(unplugged->writes().size(), 4u) << "a failed port is not tried further";
    EXPECT_FALSE(unplugged->open);
}

// Naming what holds a busy port walks every process: done once, for all of them, when the
// search reports them, never while the ports are opened one after the other.
TEST_P(SearchTest, HoldersOfBusyPortsAreNamedOnceWhenTheFailuresAreReported) {
    opener.addBrokenPort("/dev/ttyS0", FakeError(ErrorKind::Busy, "занят"));
    opener.addPort("/dev/ttyS1");
    opener.addBrokenPort("/dev/ttyUSB0", FakeError(ErrorKind::Busy, "занят"));

    const SearchResult result = search({"/dev/ttyS0", "/dev/ttyS1", "/dev/ttyUSB0", "/dev/ttyS4"});

    ASSERT_TRUE(std::holds_alternative<SearchNotFound>(result));
    ASSERT_EQ(opener.namings.size(), 1u);
    // The whole list of failed ports is handed over in one call, the missing /dev/ttyS4 along with
    // the two busy ones; the silent /dev/ttyS1 is not in it.
    EXPECT_EQ(opener.namings[0].ports, (std::vector<std::string>{"/dev/ttyS0", "/dev/ttyUSB0", "/dev/ttyS4"}));
    // The number of opens made before the naming equals the number made in all, so no port was
    // opened after it.
    EXPECT_EQ(opener.namings[0].opensBefore, opener.openedNames.size());

    // A printer found reports no failure, and nothing is named.
    opener.addPort("/dev/ttyS4")->answers = answersAlways;
    opener.namings.clear();
    // /dev/ttyS0 is still busy in this second search, so a port did fail; it is the found printer
    // that makes the naming needless.
    ASSERT_TRUE(found(search({"/dev/ttyS0", "/dev/ttyS4"})));
    EXPECT_TRUE(opener.namings.empty());
}

// Stricter than looking for writes: applied settings count as an event too, and only Close is let
// through. A port without any events passes as well, as all_of is true for an empty range.
bool NeverProbed(const FakeLinkState& port) {
    return std::all_of(port.events.begin(), port.events.end(),
                       [](const test::LinkEvent& event) { return event.kind == test::LinkEvent::Kind::Close; });
}

// Looking for another program that holds a port walks every process: the search's opens leave
// it to each port's claim, before its first attempt. A port found held there is a port that
// would not open, reported as such and never probed.
TEST_P(SearchTest, APortWhoseClaimIsRefusedFailsAsIfItsOpenHadAndIsNeverProbed) {
    auto held = opener.addPort("/dev/ttyS0");
    // The open itself succeeds and the refusal comes only with the claim, so there is a link to
    // let go of, which the check of the open flag covers.
    held->claimRefusal = FakeError(ErrorKind::Busy, "занят программой cashdesk");
    auto silent = opener.addPort("/dev/ttyS1");

    const SearchResult result = search({"/dev/ttyS0", "/dev/ttyS1"});

    ASSERT_TRUE(std::holds_alternative<SearchNotFound>(result));
    const auto& failed = std::get<SearchNotFound>(result).failedPorts;
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].port, "/dev/ttyS0");
    EXPECT_EQ(failed[0].error.text(), "занят программой cashdesk");
    EXPECT_TRUE(NeverProbed(*held));
    EXPECT_FALSE(held->open);
    EXPECT_EQ(silent->appliedSettings().size(), 42u);

    opener.addPort("/dev/ttyS4")->answers = answersAlways;
    const SearchResult behind = search({"/dev/ttyS0", "/dev/ttyS4"});
    ASSERT_TRUE(found(behind));
    EXPECT_EQ(found(behind)->address.port, "/dev/ttyS4");
    // Events add up over both searches, so this covers the second one too: the held port comes
    // first in the list and is passed over without a probe.
    EXPECT_TRUE(NeverProbed(*held));
}

TEST_P(SearchTest, RefusedSettingsSkipTheAttemptInsteadOfProbingAtOldSettings) {
    auto port = opener.addPort("/dev/ttyS0");
    port->refuseSettings = true;
    // The port would answer any probe, so a single one sent after refused settings would turn the
    // result into a find at settings that are not in force.
    port->answers = answersAlways;

    const SearchResult result = search({"/dev/ttyS0"});

    EXPECT_TRUE(std::holds_alternative<SearchNotFound>(result));
    EXPECT_TRUE(port->writes().empty());
}

TEST_P(SearchTest, SearchesAtMost254PortsAndNamesTheRest) {
    std::vector<std::string> ports;
    for (int i = 0; i < 300; ++i) ports.push_back("/dev/ttyX" + std::to_string(i));

    // None of the 300 names was added to the opener, so each port tried fails to open. Indexes 0
    // to 253 are tried and reported as failed; the 46 from 254 to 299 are only listed as untried.
    const SearchResult result = search(ports);

    EXPECT_EQ(opener.openedNames.size(), 254u);
    const auto& notFound = std::get<SearchNotFound>(result);
    EXPECT_EQ(notFound.failedPorts.size(), 254u);
    EXPECT_EQ(notFound.triedPorts, std::vector<std::string>(ports.begin(), ports.begin() + 254));
    EXPECT_EQ(notFound.untriedPorts, std::vector<std::string>(ports.begin() + 254, ports.end()));
}

TEST_P(SearchTest, CancelStopsBetweenAttemptsAndClosesEveryPort) {
    auto first = opener.addPort("/dev/ttyS0");
    auto second = opener.addPort("/dev/ttyS1");
    // Each read takes a while, so the stop request arrives with most of the attempts still to
    // come.
    first->readDelay = second->readDelay = 5ms;
    std::stop_source stop;

    const SearchResult result = search(
        {"/dev/ttyS0", "/dev/ttyS1"},
        [&](const SearchProgress& progress) {
            // The count runs over both ports, so in parallel mode the reports may not come in
            // order of count; hence "at least 3" rather than "exactly 3". Asking again for a stop
            // already requested changes nothing.
            if (progress.attemptsDone >= 3) stop.request_stop();
        },
        stop.get_token());

    EXPECT_TRUE(std::holds_alternative<SearchCancelled>(result));
    EXPECT_LT(first->appliedSettings().size(), 42u);
    EXPECT_FALSE(first->open);
    EXPECT_FALSE(second->open);
}

TEST_P(SearchTest, ProgressNamesEachAttemptAndCountsOverAllPorts) {
    opener.addPort("/dev/ttyS0");
    opener.addBrokenPort("/dev/ttyS1", FakeError(ErrorKind::Busy, "занят"));
    // In parallel mode the progress callback can run on a port's worker, so what it collects is
    // guarded.
    std::mutex mutex;
    std::vector<SearchProgress> reports;
    std::vector<std::string> names;

    (void)search({"/dev/ttyS0", "/dev/ttyS1"}, [&](const SearchProgress& progress) {
        std::lock_guard lock(mutex);
        reports.push_back(progress);
        // The name is copied while the callback runs, and the checks below read this copy instead
        // of the port field of the stored report.
        names.emplace_back(progress.port);
    });

    // The port that does not open gives no report of its own, though its 42 attempts are part of
    // the total of 84.
    ASSERT_EQ(reports.size(), 42u);
    for (std::size_t i = 0; i < reports.size(); ++i) {
        EXPECT_EQ(names[i], "/dev/ttyS0");
        EXPECT_EQ(reports[i].settings, SearchAttemptOrder()[i]);
        EXPECT_EQ(reports[i].attemptsTotal, 84u);
    }
    // A report comes before its attempt counts as done: the last one sees 41 of its own port, plus
    // at most the 42 of the broken port if that has already ended, which makes 83. One after
    // another the broken port comes later, so exactly 41 are done.
    EXPECT_LE(reports.back().attemptsDone, 83u);
    if (!parallel()) {
        EXPECT_EQ(reports.back().attemptsDone, 41u);
    }
}

// A printer answering later than the first pass waits is heard there only as a late byte.
TEST_P(SearchTest, LatePrinterIsFoundAtItsOwnSettingsBySearchingItsPortAgainPatiently) {
    auto silent = opener.addPort("/dev/ttyS0");
    auto late = opener.addPort("/dev/ttyUSB0");
    late->answers = answersOnlyAt({9600, 8, Parity::None});
    late->answerDelay = 600ms;
    std::mutex mutex;
    std::vector<std::string> patientPorts;

    const SearchResult result = search({"/dev/ttyS0", "/dev/ttyUSB0"}, [&](const SearchProgress& progress) {
        std::lock_guard lock(mutex);
        // The list is empty during the first pass. Only filled ones are copied, so an empty list
        // in some report cannot wipe out what the patient pass named.
        if (!progress.patientPorts.empty())
            patientPorts.assign(progress.patientPorts.begin(), progress.patientPorts.end());
    });

    ASSERT_TRUE(found(result));
    EXPECT_EQ(found(result)->address.port, "/dev/ttyUSB0");
    EXPECT_EQ(found(result)->address.settings, (LineSettings{9600, 8, Parity::None}));
    // The place within the port that answered, not a count over the search: the 42 attempts at the
    // silent port ahead of it are left out, as is the first pass.
    EXPECT_EQ(found(result)->attempt, 26u);
    // One entry for each pass, in order: the short timeout of the first, then the long one of the
    // patient pass.
    EXPECT_EQ(late->readTimeouts, (std::vector{kReadTimeout, kPatientReadTimeout}));
    EXPECT_EQ(silent->readTimeouts, std::vector{kReadTimeout}) << "a silent port is not searched again";
    EXPECT_EQ(patientPorts, std::vector<std::string>{"/dev/ttyUSB0"});
    EXPECT_FALSE(late->open);
}

TEST_P(SearchTest, PrinterLaterThanThePatientPassIsNotFoundAtAnySettings) {
    auto late = opener.addPort("/dev/ttyUSB0");
    late->answers = answersOnlyAt({9600, 8, Parity::None});
    // The answer comes 1 ms after even the long wait is over. It is still heard as a late byte, so
    // the second pass runs, but no attempt in it is confirmed.
    late->answerDelay = kPatientReadTimeout + 1ms;

    const SearchResult result = search({"/dev/ttyUSB0"});

    ASSERT_TRUE(std::holds_alternative<SearchNotFound>(result));
    EXPECT_EQ(late->readTimeouts.size(), 2u);
}

TEST_P(SearchTest, SettingsGivenFirstAreTriedBeforeTheSearchWithTheSameConfirmation) {
    auto port = opener.addPort("/dev/ttyUSB0");
    port->answers = answersOnlyAt({9600, 8, Parity::None});
    const SearchOptions given{parallel(), PrinterAddress{"/dev/ttyUSB0", {9600, 8, Parity::None}}};

    const SearchResult result = SearchPrinter({"/dev/ttyUSB0"}, opener, given, {}, {});

    ASSERT_TRUE(found(result));
    EXPECT_EQ(found(result)->address.settings, (LineSettings{9600, 8, Parity::None}));
    // Attempt 0 marks an answer at the settings given first, before the numbered attempts begin at
    // 1.
    EXPECT_EQ(found(result)->attempt, 0u);
    // Settings applied once and two probes written: the confirmation repeats the probe without
    // setting the line again.
    EXPECT_EQ(port->appliedSettings(), (std::vector<LineSettings>{{9600, 8, Parity::None}}));
    EXPECT_EQ(port->writes().size(), 2u) << "answered twice";

    // At 19200 the printer is silent, so the given address costs one extra try and the normal
    // order follows. The extra try does not shift the numbering: 9600 with 8 bits and no parity is
    // still the 26th.
    const SearchOptions wrong{parallel(), PrinterAddress{"/dev/ttyUSB0", {19200, 8, Parity::None}}};
    const SearchResult searched = SearchPrinter({"/dev/ttyUSB0"}, opener, wrong, {}, {});
    ASSERT_TRUE(found(searched));
    EXPECT_EQ(found(searched)->attempt, 26u) << "the search runs as usual";
}

TEST_P(SearchTest, CancelStopsThePatientPass) {
    auto late = opener.addPort("/dev/ttyUSB0");
    late->answers = answersOnlyAt({9600, 8, Parity::None});
    late->answerDelay = 300ms;
    std::stop_source stop;

    const SearchResult result = search(
        {"/dev/ttyUSB0"},
        [&](const SearchProgress& progress) {
            // Without the test for patient ports the stop would already come in the first pass,
            // and the patient one would never begin.
            if (!progress.patientPorts.empty() && progress.attemptsDone >= 2) stop.request_stop();
        },
        stop.get_token());

    EXPECT_TRUE(std::holds_alternative<SearchCancelled>(result));
    // The second timeout shows that the patient pass had begun before the cancel took effect.
    EXPECT_EQ(late->readTimeouts.size(), 2u);
    // The first pass applies 42 settings, so the patient one must have applied fewer than 26 when
    // it stopped.
    EXPECT_LT(late->appliedSettings().size(), 42u + 26u);
    EXPECT_FALSE(late->open);
}

// A port on its own time, where attempt k of the first pass begins (k − 1) × 200 ms in: which
// attempts the patient pass tries, in what order, by their places in the search order. Every
// other place is tried again only when none of the first ones is confirmed.
struct AimedCase {
    const char* name;
    std::function<bool(const LineSettings&)> answers;
    std::chrono::milliseconds delay;
    // Places count from 1 and stand in the order tried, ending with the confirmed one if there is
    // one.
    std::vector<std::size_t> patientAttempts;
    std::size_t found;  // 0: nothing
};

// Both ends are included: 28 to 32 gives five places.
std::vector<std::size_t> Places(std::size_t from, std::size_t to) {
    std::vector<std::size_t> places;
    for (std::size_t place = from; place <= to; ++place) places.push_back(place);
    return places;
}

std::vector<std::size_t> Joined(std::initializer_list<std::vector<std::size_t>> parts) {
    std::vector<std::size_t> joined;
    for (const auto& part : parts) joined.insert(joined.end(), part.begin(), part.end());
    return joined;
}

const std::vector<AimedCase>& AimedCases() {
    static const std::vector<AimedCase> cases = {
        // 26's answer comes at 5.65 s, during 29: 25 to 29 began within a second before it.
        {"OwnSettingsOnly", answersOnlyAt({9600, 8, Parity::None}), 650ms, {25, 26}, 26},
        // Every attempt at 9600 is answered, as on a pty: 25's answer comes first, at 5.45 s,
        // during 28, so 24 to 28 are tried and the first of them that is confirmed wins.
        {"EveryAttemptAtItsSpeed", [](const LineSettings& at) { return at.baudRate == 9600; },
         650ms, {24, 25}, 25},
        // Too late for the patient pass: 26's answer comes at 6.3 s, during 32; none of 28 to 32
        // is confirmed, so the rest follow in search order, and nothing is found.
        {"LaterThanThePatientPass", answersOnlyAt({9600, 8, Parity::None}), 1300ms,
         Joined({Places(28, 32), Places(1, 27), Places(33, 42)}), 0},
    };
    return cases;
}

// The patient pass's attempts, by place: a silent first pass applies all 42 settings first.
std::vector<std::size_t> PatientAttempts(const FakeLinkState& port) {
    std::vector<std::size_t> places;
    const std::vector<LineSettings> applied = port.appliedSettings();
    // Starts behind the first pass, so a port that never got a patient pass yields an empty list.
    for (std::size_t i = kAttemptsPerPort; i < applied.size(); ++i) {
        const auto& order = SearchAttemptOrder();
        // The index in the search order plus 1: 9600 with 8 bits and no parity is at index 25 and
        // becomes place 26. Settings outside the order would show up as 43, which no case expects.
        places.push_back(static_cast<std::size_t>(
            std::find(order.begin(), order.end(), applied[i]) - order.begin() + 1));
    }
    return places;
}

// The case's printer, on a port that keeps time on a clock of its own.
struct TimedPort {
    // The state comes from the opener, so the opener must be declared before it: members are built
    // in the order of declaration, whatever the initializer list says.
    explicit TimedPort(const AimedCase& aimed) : state(opener.addPort("/dev/ttyUSB0")) {
        state->answers = aimed.answers;
        state->answerDelay = aimed.delay;
        // The port's state keeps a pointer to this object's clock, so the object has to stay where
        // it was built for as long as the state is used.
        state->timeline = &timeline;
    }
    FakePortOpener opener;
    test::FakeClock timeline;
    std::shared_ptr<FakeLinkState> state;
};

TEST(AimedPatientPassTest, TriesFirstTheAttemptsTheLateByteCanHaveAnswered) {
    for (const AimedCase& aimed : AimedCases()) {
        SCOPED_TRACE(aimed.name);
        for (const bool parallel : {true, false}) {
            SCOPED_TRACE(parallel ? "parallel" : "one after another");
            // Built anew for each mode, as applied settings and read timeouts would otherwise add
            // up over the two runs and the clock would not start afresh.
            TimedPort port(aimed);

            // The search reads the same clock the port keeps its delays on, so the times worked
            // out in the cases do not depend on how fast the machine is.
            const SearchOptions options{parallel, std::nullopt, &port.timeline};
            const SearchResult result = SearchPrinter({"/dev/ttyUSB0"}, port.opener, options, {}, {});

            EXPECT_EQ(port.state->readTimeouts, (std::vector{kReadTimeout, kPatientReadTimeout}));
            EXPECT_EQ(PatientAttempts(*port.state), aimed.patientAttempts);
            // A search that found nothing is compared as 0, which no found attempt in these cases
            // uses.
            EXPECT_EQ(found(result) ? found(result)->attempt : 0u, aimed.found);
        }
    }
}

// Setting up every printer attached searches each port the same way.
TEST(AimedPatientPassTest, EveryPortSearchAimsEachPortsPatientPassAlike) {
    for (const AimedCase& aimed : AimedCases()) {
        SCOPED_TRACE(aimed.name);
        TimedPort port(aimed);
        std::optional<PortSearchEnd> ended;

        // With a single port the callback has no other port's call to share the result with, so it
        // takes no lock. The link it is handed is not kept and is destroyed with the parameter.
        SearchEveryPort(
            {"/dev/ttyUSB0"}, port.opener,
            [&](std::size_t, const PortSearchEnd& end, std::unique_ptr<Link>) { ended = end; }, {},
            &port.timeline);

        ASSERT_TRUE(ended);
        EXPECT_EQ(PatientAttempts(*port.state), aimed.patientAttempts);
        EXPECT_EQ(ended->kind, aimed.found ? PortSearchEnd::Kind::Found : PortSearchEnd::Kind::Silent);
        // Holds for the silent case too: a port that ended without an answer reports attempt 0.
        EXPECT_EQ(ended->attempt, aimed.found);
    }
}

// Runs each SearchTest twice, with false and true, and puts the mode's name at the end of the
// test's name, so a failure tells which mode broke.
INSTANTIATE_TEST_SUITE_P(Modes, SearchTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Parallel" : "OneAfterAnother"; });

// Every port runs to its end, for setting up every printer attached: what each port's end
// was handed, by list index.
class EveryPortSearchTest : public ::testing::Test {
protected:
    struct Ended {
        PortSearchEnd end;
        std::optional<LineSettings> linkAt;  // the link's settings while it was held; none: no link
        // Counts how often the port's end was reported; a second report would overwrite the others
        // but raise this.
        int calls = 0;
    };

    void searchEveryPort(const std::vector<std::string>& ports, std::stop_token cancel = {},
                         const std::function<void(std::size_t)>& thenAlso = {}) {
        SearchEveryPort(
            ports, opener,
            [&](std::size_t index, const PortSearchEnd& end, std::unique_ptr<Link> link) {
                std::optional<LineSettings> at;
                // Read from the link while the callback still holds it. Only the settings are
                // kept: the link goes away when the callback returns, which is why tests can then
                // expect a found port to be closed.
                if (link) at = link->lineSettings().value();
                {
                    // Ports can end on different threads, so the map is locked, but only for the
                    // update: the extra action runs after the entry is stored and the lock
                    // released.
                    std::lock_guard lock(mutex);
                    ended[index] = {end, at, ended[index].calls + 1};
                }
                if (thenAlso) thenAlso(index);
            },
            std::move(cancel));
    }

    FakePortOpener opener;
    std::mutex mutex;
    std::map<std::size_t, Ended> ended;
};

TEST_F(EveryPortSearchTest, EveryPortRunsToItsEndAfterAnEarlierOneAnswered) {
    auto quick = opener.addPort("/dev/ttyS0");
    quick->answers = answersAlways;
    auto slowest = opener.addPort("/dev/ttyS1");
    slowest->answers = answersOnlyAt({2400, 8, Parity::Even});
    slowest->readDelay = 1ms;
    auto silent = opener.addPort("/dev/ttyS2");

    searchEveryPort({"/dev/ttyS0", "/dev/ttyS1", "/dev/ttyS2"});

    ASSERT_EQ(ended.size(), 3u);
    EXPECT_EQ(ended[0].end.kind, PortSearchEnd::Kind::Found);
    // The first port ends at once, while the second needs all 42 attempts: an answer on one port
    // must not stop the others, unlike in the first-answer search.
    EXPECT_EQ(ended[0].end.attempt, 1u);
    EXPECT_EQ(ended[1].end.kind, PortSearchEnd::Kind::Found);
    EXPECT_EQ(ended[1].end.settings, (LineSettings{2400, 8, Parity::Even}));
    EXPECT_EQ(ended[1].end.attempt, 42u);
    EXPECT_EQ(ended[2].end.kind, PortSearchEnd::Kind::Silent);
    EXPECT_EQ(silent->appliedSettings().size(), 42u);
    for (const auto& [index, end] : ended) EXPECT_EQ(end.calls, 1) << index;
}

TEST_F(EveryPortSearchTest, OnlyAFoundPortComesWithItsLinkOpenAtTheAnsweringSettings) {
    auto printer = opener.addPort("/dev/ttyUSB0");
    printer->answers = answersOnlyAt({19200, 8, Parity::Odd});
    opener.addBrokenPort("/dev/ttyS0", FakeError(ErrorKind::Busy, "занят"));
    auto silent = opener.addPort("/dev/ttyS1");
    auto unplugged = opener.addPort("/dev/ttyUSB1");
    unplugged->failWriteAt = 3;

    searchEveryPort({"/dev/ttyUSB0", "/dev/ttyS0", "/dev/ttyS1", "/dev/ttyUSB1"});

    ASSERT_EQ(ended.size(), 4u);
    EXPECT_EQ(ended[0].end.kind, PortSearchEnd::Kind::Found);
    // Taken from the open link, not from the reported end, so it shows that the line really was
    // left at the answering settings.
    EXPECT_EQ(ended[0].linkAt, (LineSettings{19200, 8, Parity::Odd}));
    EXPECT_EQ(ended[1].end.kind, PortSearchEnd::Kind::Failed);
    EXPECT_EQ(ended[1].end.error->kind, ErrorKind::Busy);
    EXPECT_EQ(ended[2].end.kind, PortSearchEnd::Kind::Silent);
    EXPECT_EQ(ended[3].end.kind, PortSearchEnd::Kind::Failed);
    EXPECT_EQ(ended[3].end.error->kind, ErrorKind::Vanished);
    for (std::size_t index : {1u, 2u, 3u}) EXPECT_EQ(ended[index].linkAt, std::nullopt) << index;
    EXPECT_FALSE(printer->open) << "the port closes once the caller lets its link go";
    EXPECT_FALSE(silent->open);
    EXPECT_FALSE(unplugged->open);
}

// Unlike the first-answer search, whose patient pass waits for every port's first pass to
// find nothing.
TEST_F(EveryPortSearchTest, APortThatHeardALateByteGetsItsOwnPatientPass) {
    auto quick = opener.addPort("/dev/ttyS0");
    quick->answers = answersAlways;
    auto late = opener.addPort("/dev/ttyUSB0");
    late->answers = answersOnlyAt({9600, 8, Parity::None});
    late->answerDelay = 600ms;
    auto tooLate = opener.addPort("/dev/ttyUSB1");
    tooLate->answers = answersOnlyAt({9600, 8, Parity::None});
    // Heard late in the first pass, this port earns a second one, but answers after that wait too
    // and ends as Silent rather than Failed.
    tooLate->answerDelay = kPatientReadTimeout + 1ms;
    auto silent = opener.addPort("/dev/ttyS1");

    searchEveryPort({"/dev/ttyS0", "/dev/ttyUSB0", "/dev/ttyUSB1", "/dev/ttyS1"});

    ASSERT_EQ(ended.size(), 4u);
    EXPECT_EQ(ended[1].end.kind, PortSearchEnd::Kind::Found);
    EXPECT_EQ(ended[1].end.settings, (LineSettings{9600, 8, Parity::None}));
    EXPECT_EQ(ended[1].end.attempt, 26u);
    EXPECT_EQ(ended[1].linkAt, (LineSettings{9600, 8, Parity::None}));
    EXPECT_EQ(late->readTimeouts, (std::vector{kReadTimeout, kPatientReadTimeout}));
    EXPECT_EQ(ended[2].end.kind, PortSearchEnd::Kind::Silent);
    EXPECT_EQ(tooLate->readTimeouts, (std::vector{kReadTimeout, kPatientReadTimeout}));
    // An answer in the first pass leaves no reason for a patient one, so only the short timeout
    // was ever set.
    EXPECT_EQ(quick->readTimeouts, std::vector{kReadTimeout});
    EXPECT_EQ(silent->readTimeouts, std::vector{kReadTimeout}) << "a silent port is not searched again";
}

TEST_F(EveryPortSearchTest, APortWhoseClaimIsRefusedFailsWithTheRefusalAndIsNeverProbed) {
    auto held = opener.addPort("/dev/ttyS0");
    held->claimRefusal = FakeError(ErrorKind::Busy, "занят программой cashdesk");
    opener.addPort("/dev/ttyS1")->answers = answersAlways;

    searchEveryPort({"/dev/ttyS0", "/dev/ttyS1"});

    ASSERT_EQ(ended.size(), 2u);
    EXPECT_EQ(ended[0].end.kind, PortSearchEnd::Kind::Failed);
    EXPECT_EQ(ended[0].end.error->text(), "занят программой cashdesk");
    EXPECT_TRUE(NeverProbed(*held));
    // The refusal ends only the port it concerns; the next one is searched and found.
    EXPECT_EQ(ended[1].end.kind, PortSearchEnd::Kind::Found);
}

TEST_F(EveryPortSearchTest, ACancelEndsThePortsStillSearchingAsCancelled) {
    opener.addPort("/dev/ttyS0")->answers = answersAlways;
    auto slow = opener.addPort("/dev/ttyS1");
    auto slower = opener.addPort("/dev/ttyS2");
    slow->readDelay = slower->readDelay = 50ms;
    std::stop_source stop;

    searchEveryPort({"/dev/ttyS0", "/dev/ttyS1", "/dev/ttyS2"}, stop.get_token(),
                    [&](std::size_t index) {
                        // The stop is requested from the callback of the port that answers at
                        // once, while the other two, at 50 ms a read, are still far from their
                        // last attempt.
                        if (index == 0) stop.request_stop();
                    });

    ASSERT_EQ(ended.size(), 3u);
    EXPECT_EQ(ended[0].end.kind, PortSearchEnd::Kind::Found);
    EXPECT_EQ(ended[1].end.kind, PortSearchEnd::Kind::Cancelled);
    EXPECT_EQ(ended[2].end.kind, PortSearchEnd::Kind::Cancelled);
    EXPECT_LT(slow->appliedSettings().size(), 42u);
    EXPECT_FALSE(slow->open);
    EXPECT_FALSE(slower->open);

    // The old ends are removed so that the size check counts only the second search. The stop
    // source is used again on purpose: a requested stop cannot be taken back, so this search
    // starts out cancelled.
    ended.clear();
    opener.openedNames.clear();
    searchEveryPort({"/dev/ttyS0", "/dev/ttyS1"}, stop.get_token());
    // Even with nothing opened, each port gets its end reported, so a caller can count on one for
    // every port in the list.
    ASSERT_EQ(ended.size(), 2u);
    EXPECT_EQ(ended[0].end.kind, PortSearchEnd::Kind::Cancelled);
    EXPECT_EQ(ended[1].end.kind, PortSearchEnd::Kind::Cancelled);
    EXPECT_TRUE(opener.openedNames.empty()) << "a search cancelled before it began opens nothing";
}

}  // namespace
}  // namespace lomvara
