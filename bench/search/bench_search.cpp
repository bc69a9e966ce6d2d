// The printer search on pseudo-terminal printers. For N silent ports followed by one printer
// that answers only at 9600, it times the search as the window runs it (worker thread, modal
// progress dialog, ports in parallel) and the same search one port after the other, and prints
//   (a) parallel / one after the other: should fall about as 1/N;
//   (b) parallel / one port's 42 attempts × 200 ms, the least a search with a silent port can
//       take: should stay at or under 1.1;
// with the longest gap between the ticks of a 10 ms timer on the window's event loop during
// the search (goal: at most 50 ms). Then how soon a cancel ends a search of 8 silent ports, and
// the resident memory of a search over 64 silent ports. Then printers answering 250, 600 and
// 900 ms late at 115200, 19200, 9600 and 2400 bit/s (found by their port's patient pass, at
// their settings): the first pass and the whole search against the floor of 8.4 s + the delay
// (goal: at most 1.6 x), and one answering too late for the patient pass. Then 5 silent ports
// with no printer (no patient pass: goal at most 1.05 x 8.4 s), a cancel during the patient
// pass, and the window's offer of the printer last seen from the click to connected (goal:
// 0.5 s).
//
// A pty cannot carry parity or 7 data bits, so the printer answers at the first 9600 attempt
// (9600, no parity, 7 data bits): the 25th of its port's 42.
//
//   QT_QPA_PLATFORM=offscreen bench_search [N...]     (default: 1 4 8)
//   QT_QPA_PLATFORM=offscreen bench_search late [--vs OTHER_BENCH_SEARCH]
// `late` runs the late printers alone; with --vs, another build's bench_search runs the same
// cases side by side (as `OTHER_BENCH_SEARCH late-runs`) and its times are printed beside.

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "serial/serial_port.h"
#include "session/search.h"
#include "main_window.h"
#include "search_dialog.h"
#include "serial/link.h"
#include "window/last_printer.h"
#include "sim/pty_printer.h"

namespace {

using namespace lomvara;
using Clock = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;
using Millis = std::chrono::duration<double, std::milli>;

constexpr int kAnswerSpeed = 9600;
const double kOnePortSeconds = Seconds(kAttemptsPerPort * kReadTimeout).count();

struct Printers {
    std::vector<std::unique_ptr<sim::PtyPrinter>> all;
    std::vector<std::string> paths;
};

Printers makePrinters(int silentCount, bool withAnswering) {
    Printers printers;
    for (int i = 0; i < silentCount + (withAnswering ? 1 : 0); ++i) {
        auto printer = sim::PtyPrinter::create();
        if (!printer.ok()) {
            std::fprintf(stderr, "pty printer: %s\n", printer.error().text().c_str());
            std::exit(1);
        }
        if (i < silentCount)
            (*printer)->answerNever();
        else
            (*printer)->answerAtSpeeds({kAnswerSpeed});
        printers.paths.push_back((*printer)->path());
        printers.all.push_back(std::move(*printer));
    }
    return printers;
}

void expectAnswerFrom(const SearchResult& result, const std::string& path) {
    const auto* found = std::get_if<SearchFound>(&result);
    if (!found || found->address.port != path || found->address.settings.baudRate != kAnswerSpeed) {
        std::fprintf(stderr, "the search did not find the printer on %s at %d\n", path.c_str(),
                     kAnswerSpeed);
        std::exit(1);
    }
}

struct WindowRun {
    double seconds;
    double longestStallMs;
};

// As the window runs it: the search in a worker behind the modal dialog, while a 10 ms timer
// on the event loop notes the longest time between two of its ticks.
WindowRun searchAsTheWindowDoes(QWidget& window, const Printers& printers) {
    SerialPortOpener opener;
    QtSearchRunner runner(&window, {});
    Clock::time_point lastTick = Clock::now();
    Millis longest{0};
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const auto now = Clock::now();
        longest = std::max(longest, Millis(now - lastTick));
        lastTick = now;
    });
    tick.start(10);
    const auto start = Clock::now();
    lastTick = start;
    const SearchResult result = runner.search(printers.paths, opener);
    const auto end = Clock::now();
    longest = std::max(longest, Millis(end - lastTick));
    tick.stop();
    expectAnswerFrom(result, printers.paths.back());
    return {Seconds(end - start).count(), longest.count()};
}

double searchOneAfterAnother(const Printers& printers) {
    SerialPortOpener opener;
    const auto start = Clock::now();
    const SearchResult result = SearchPrinter(printers.paths, opener, {false}, {}, {});
    const double seconds = Seconds(Clock::now() - start).count();
    expectAnswerFrom(result, printers.paths.back());
    return seconds;
}

double residentMiB() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            double kib = 0;
            status >> kib;
            return kib / 1024.0;
        }
        status.ignore(1 << 16, '\n');
    }
    return 0;
}

// The time from the cancel to the search's return, cancelling at offsets spread over an attempt.
void reportCancel(int portCount) {
    const Printers printers = makePrinters(portCount, false);
    SerialPortOpener opener;
    Millis longest{0};
    for (int offsetMs : {500, 540, 580, 620, 660}) {
        std::stop_source stop;
        Clock::time_point cancelledAt;
        std::thread canceller([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(offsetMs));
            cancelledAt = Clock::now();
            stop.request_stop();
        });
        const SearchResult result =
            SearchPrinter(printers.paths, opener, {true}, {}, stop.get_token());
        const auto returned = Clock::now();
        canceller.join();
        if (!std::holds_alternative<SearchCancelled>(result)) {
            std::fprintf(stderr, "the search was not cancelled\n");
            std::exit(1);
        }
        longest = std::max(longest, Millis(returned - cancelledAt));
    }
    std::printf("\ncancel of a search over %d silent ports: returned at most %.0f ms after the "
                "cancel (5 cancels spread over one attempt)\n",
                portCount, longest.count());
}

void reportMemory(int portCount) {
    const Printers printers = makePrinters(portCount, false);
    const double before = residentMiB();
    std::atomic<bool> searching{true};
    std::atomic<double> peak{before};
    std::thread sampler([&] {
        while (searching) {
            peak = std::max(peak.load(), residentMiB());
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    SerialPortOpener opener;
    const auto start = Clock::now();
    const SearchResult result = SearchPrinter(printers.paths, opener, {true}, {}, {});
    const double seconds = Seconds(Clock::now() - start).count();
    searching = false;
    sampler.join();
    const auto* notFound = std::get_if<SearchNotFound>(&result);
    std::printf("\n%d silent ports searched in parallel: %.2f s, not found: %s\n", portCount,
                seconds, notFound && notFound->failedPorts.empty() ? "yes" : "NO");
    std::printf("resident memory: %.1f MiB with the %d pty printers ready, %.1f MiB at the peak "
                "of the search (+%.1f MiB; the simulators run a thread per printer too)\n",
                before, portCount, peak.load(), peak.load() - before);
}

// Printers answering later than the first pass waits, each at one speed (a pty answers every
// attempt at that speed alike, so the first of them is its own), found by the first pass and
// their port's patient pass; every port is searched on its own, all at once. The least such a
// search can take is one first pass and one answer: 8.4 s + the delay. The last case answers
// later than the patient pass waits, so nothing is confirmed and every attempt is tried again.
struct LateCase {
    int speed;
    int delayMs;
};
struct LateRun {
    double firstPassSeconds = 0;  // until the patient pass began
    double seconds = 0;
    std::size_t attempt = 0;      // of the settings found; 0: nothing found
};

const std::vector<LateCase>& lateCases() {
    static const std::vector<LateCase> cases = [] {
        std::vector<LateCase> all;
        for (int speed : {115200, 19200, 9600, 2400})
            for (int delayMs : {250, 600, 900}) all.push_back({speed, delayMs});
        all.push_back({9600, 1200});
        return all;
    }();
    return cases;
}

bool confirmable(const LateCase& late) {
    return std::chrono::milliseconds(late.delayMs) < kPatientReadTimeout;
}

// The place of the first attempt at the case's speed, or 0 when the printer answers too late
// to be confirmed.
std::size_t expectedAttempt(const LateCase& late) {
    if (!confirmable(late)) return 0;
    const auto& order = SearchAttemptOrder();
    const auto own = std::find_if(order.begin(), order.end(),
                                  [&](const LineSettings& at) { return at.baudRate == late.speed; });
    return static_cast<std::size_t>(own - order.begin() + 1);
}

std::vector<LateRun> runLateCases() {
    const std::vector<LateCase>& cases = lateCases();
    const Printers printers = makePrinters(static_cast<int>(cases.size()), false);
    SerialPortOpener opener;
    std::vector<LateRun> runs(cases.size());
    std::vector<std::jthread> searches;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        printers.all[i]->answerAtSpeeds({cases[i].speed});
        printers.all[i]->setAnswerDelay(std::chrono::milliseconds(cases[i].delayMs));
        searches.emplace_back([&, i] {
            const auto start = Clock::now();
            std::atomic<bool> patient{false};
            const SearchResult result = SearchPrinter(
                {printers.paths[i]}, opener, {true},
                [&](const SearchProgress& progress) {
                    if (!progress.patientPorts.empty() && !patient.exchange(true))
                        runs[i].firstPassSeconds = Seconds(Clock::now() - start).count();
                },
                {});
            runs[i].seconds = Seconds(Clock::now() - start).count();
            if (const auto* found = std::get_if<SearchFound>(&result)) runs[i].attempt = found->attempt;
        });
    }
    searches.clear();
    return runs;
}

// For --vs: the same cases, one line each, for the bench of another build to read.
void printLateRuns() {
    const std::vector<LateRun> runs = runLateCases();
    for (const LateRun& run : runs)
        std::printf("%.3f %.3f %zu\n", run.firstPassSeconds, run.seconds, run.attempt);
}

// The other build's runs, read from its `late-runs` output (empty when it fails).
std::vector<LateRun> readLateRuns(std::FILE* other) {
    std::vector<LateRun> runs;
    LateRun run;
    while (std::fscanf(other, "%lf %lf %zu", &run.firstPassSeconds, &run.seconds, &run.attempt) == 3)
        runs.push_back(run);
    return runs;
}

std::string foundText(const LateCase& late, const LateRun& run) {
    if (run.attempt == expectedAttempt(late))
        return run.attempt == 0 ? "not found, rightly" : "attempt " + std::to_string(run.attempt);
    return run.attempt == 0 ? "NOT FOUND" : "WRONG: attempt " + std::to_string(run.attempt);
}

// `vsBench`: another build's bench_search, run side by side with this one's cases.
void reportLatePrinters(const char* vsBench = nullptr) {
    std::FILE* other = nullptr;
    if (vsBench) {
        other = popen((std::string("'") + vsBench + "' late-runs").c_str(), "r");
        if (!other) std::fprintf(stderr, "cannot run %s\n", vsBench);
    }
    const std::vector<LateRun> runs = runLateCases();
    const std::vector<LateRun> theirs = other ? readLateRuns(other) : std::vector<LateRun>{};
    if (other) pclose(other);
    const bool compared = theirs.size() == runs.size();
    if (vsBench && !compared) std::fprintf(stderr, "%s gave no figures to compare with\n", vsBench);

    std::printf("\nprinters answering late, at one speed each (the first attempt at it is their own);\n"
                "each port searched on its own, all at once; floor = %.1f s + the delay\n",
                kOnePortSeconds);
    std::printf("%7s %6s %20s %11s %8s %8s %14s", "bit/s", "ms", "found", "first pass", "total",
                "floor", "total/floor");
    if (compared) std::printf(" %14s %12s %12s", "other's found", "other's total", "other/this");
    std::printf("\n");
    double worst = 0;
    const std::vector<LateCase>& cases = lateCases();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const double floor = kOnePortSeconds + cases[i].delayMs / 1000.0;
        std::printf("%7d %6d %20s %11.2f %8.2f", cases[i].speed, cases[i].delayMs,
                    foundText(cases[i], runs[i]).c_str(), runs[i].firstPassSeconds, runs[i].seconds);
        if (confirmable(cases[i])) {
            std::printf(" %8.2f %14.2f", floor, runs[i].seconds / floor);
            worst = std::max(worst, runs[i].seconds / floor);
        } else {
            std::printf(" %8s %14s", "-", "-");
        }
        if (compared)
            std::printf(" %14s %12.2f %12.2f", foundText(cases[i], theirs[i]).c_str(), theirs[i].seconds,
                        theirs[i].seconds / runs[i].seconds);
        std::printf("\n");
    }
    std::printf("worst total/floor up to 900 ms: %.2f (goal: at most 1.6)\n", worst);
}

// No printer anywhere: no byte is heard, so no patient pass runs.
void reportSilentPorts(int portCount) {
    const Printers printers = makePrinters(portCount, false);
    SerialPortOpener opener;
    const auto start = Clock::now();
    const SearchResult result = SearchPrinter(printers.paths, opener, {true}, {}, {});
    const double seconds = Seconds(Clock::now() - start).count();
    std::printf("\nno printer on %d silent ports: %.2f s = %.3f x %.1f s (%s)\n", portCount, seconds,
                seconds / kOnePortSeconds, kOnePortSeconds,
                std::holds_alternative<SearchNotFound>(result) ? "not found" : "UNEXPECTED");
}

// A cancel during the patient pass of a printer answering after 900 ms.
void reportPatientCancel() {
    const Printers printers = makePrinters(0, true);
    printers.all[0]->setAnswerDelay(std::chrono::milliseconds(900));
    SerialPortOpener opener;
    Millis longest{0};
    for (int offsetMs : {300, 700, 1100}) {
        std::stop_source stop;
        std::atomic<bool> patient{false};
        std::atomic<bool> searched{false};  // a search that ended before its patient pass is reported below
        Clock::time_point cancelledAt;
        std::jthread canceller([&] {
            while (!patient && !searched) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            std::this_thread::sleep_for(std::chrono::milliseconds(offsetMs));
            cancelledAt = Clock::now();
            stop.request_stop();
        });
        const SearchResult result = SearchPrinter(
            printers.paths, opener, {true},
            [&](const SearchProgress& progress) { patient = patient || !progress.patientPorts.empty(); },
            stop.get_token());
        const auto returned = Clock::now();
        searched = true;
        canceller.join();
        if (!std::holds_alternative<SearchCancelled>(result)) {
            std::fprintf(stderr, "the patient pass was not cancelled\n");
            std::exit(1);
        }
        longest = std::max(longest, Millis(returned - cancelledAt));
    }
    std::printf("\ncancel during the patient pass: returned at most %.0f ms after the cancel "
                "(3 cancels)\n", longest.count());
}

// The window's offer of the printer last seen, the simulator answering at once.
void reportLastPrinter() {
    const Printers printers = makePrinters(0, true);
    SerialPortOpener opener;
    MemoryLastPrinterStore store;
    store.write({printers.paths[0], {kAnswerSpeed, 8, Parity::None}});
    TForm1 form(opener, [] { return Result<std::vector<PortInfo>>(std::vector<PortInfo>{}); }, store);
    auto* offer = form.findChild<QPushButton*>(QStringLiteral("ButtonLastPrinter"));
    const auto start = Clock::now();
    offer->click();
    const double seconds = Seconds(Clock::now() - start).count();
    std::printf("\nthe printer last seen, from the click to connected: %.3f s (%s)\n", seconds,
                form.context().session.connected() ? "connected" : "NOT connected");
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QWidget window;
    window.resize(632, 509);
    window.show();

    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "late") {
        reportLatePrinters(argc > 3 && std::string(argv[2]) == "--vs" ? argv[3] : nullptr);
        return 0;
    }
    if (mode == "late-runs") {
        printLateRuns();
        return 0;
    }
    std::vector<int> counts;
    for (int i = 1; i < argc; ++i) counts.push_back(std::atoi(argv[i]));
    if (counts.empty()) counts = {1, 4, 8};

    std::printf("N silent pty ports, then one printer answering at %d (its attempt 25 of %zu);\n"
                "one port's attempts take %zu x %lld ms = %.1f s\n\n",
                kAnswerSpeed, kAttemptsPerPort, kAttemptsPerPort,
                static_cast<long long>(kReadTimeout.count()), kOnePortSeconds);
    std::printf("%4s %12s %16s %14s %16s %16s\n", "N", "parallel s", "one by one s",
                "(a) par/seq", "(b) par/8.4 s", "longest stall ms");
    for (int silent : counts) {
        const Printers printers = makePrinters(silent, true);
        const WindowRun parallel = searchAsTheWindowDoes(window, printers);
        const double sequential = searchOneAfterAnother(printers);
        std::printf("%4d %12.2f %16.2f %14.3f %16.3f %16.1f\n", silent, parallel.seconds,
                    sequential, parallel.seconds / sequential, parallel.seconds / kOnePortSeconds,
                    parallel.longestStallMs);
        std::fflush(stdout);
    }
    reportCancel(8);
    reportMemory(64);
    reportLatePrinters();
    reportSilentPorts(5);
    reportPatientCancel();
    reportLastPrinter();
    return 0;
}
