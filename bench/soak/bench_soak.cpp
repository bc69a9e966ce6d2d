// A long day on a service laptop, compressed: connect, write the settings, disconnect, over and
// over, then search again and again, all through the window's handlers against pseudo-terminal
// printers on the real serial port code. Prints the failures (goal 0), the open descriptors
// and the resident memory at the start and the end (goal: no growth beyond noise), and the time
// per cycle and per search.
//
// The printer's settle waits are cut a hundredfold (1 ms instead of 100 ms), so the run takes
// seconds rather than minutes; everything else is as in the program. The printer answers the
// probe at once, so a search ends at its first attempt.
//
//   bench_soak [cycles] [searches]     (default 1000 and 100)

#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "session/search.h"
#include "serial/serial_port.h"
#include "sim/pty_printer.h"
#include "support/fake_form.h"
#include "support/open_descriptors.h"
#include "window/auto_settings.h"
#include "window/connection.h"
#include "window/raw_command.h"
#include "window/settings_write.h"
#include "window/states.h"

namespace {

using namespace lomvara;
using Millis = std::chrono::duration<double, std::milli>;

// A fresh printer now and then, so its record of every byte it received does not pass for
// growth of the program's own memory.
constexpr int kCyclesPerPrinter = 100;

// The line stays at 9600 8N1 whatever is written, so the next connect finds the printer.
constexpr std::array<const char*, 12> kAllTwelve = {"9600", "8",  "No", "No", "80",   "3",
                                                   "44",   "5",  "3",  "24", "2550", "1"};

class ShortClock final : public Clock {
public:
    void sleepFor(std::chrono::milliseconds duration) override { real_.sleepFor(duration / 100); }
    std::chrono::steady_clock::time_point now() const override { return real_.now(); }

private:
    SystemClock real_;
};

class ParallelSearchRunner final : public SearchRunner {
public:
    explicit ParallelSearchRunner(std::vector<std::string> ports) : ports_(std::move(ports)) {}
    Result<std::vector<std::string>> listPorts() override { return ports_; }
    SearchResult search(std::vector<std::string> names, PortOpener& opener) override {
        return SearchPrinter(std::move(names), opener, {}, {}, {});
    }

private:
    std::vector<std::string> ports_;
};

long ResidentKiB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

struct Tally {
    int failures = 0;
    std::vector<Millis> times;

    void fail(const char* what, int index, const std::string& why) {
        if (++failures <= 5) std::fprintf(stderr, "%s %d failed: %s\n", what, index, why.c_str());
    }
    void print(const char* what) const {
        Millis total{0};
        for (const Millis& time : times) total += time;
        const Millis worst = times.empty() ? Millis{0} : *std::max_element(times.begin(), times.end());
        std::printf("%-9s %5zu runs  failures %d  mean %.2f ms  worst %.2f ms\n", what, times.size(),
                    failures, times.empty() ? 0.0 : total.count() / static_cast<double>(times.size()),
                    worst.count());
    }
};

std::string Messages(const test::FakeForm& form) {
    std::string all;
    for (const std::string& message : form.messages) all += message + " | ";
    return all.empty() ? "no message" : all;
}

void FillFields(test::FakeForm& form, const std::string& port, bool allTwelve) {
    form.fill(Control::ComboBoxPorts, port);
    form.fill(Control::ComboBoxBaudRate, "9600");
    form.fill(Control::ComboBoxBitData, "8");
    form.fill(Control::ComboBoxParity, "No");
    // Without the four port settings the window stays connected after the write.
    for (std::size_t i = 0; i < kAllTwelve.size(); ++i)
        form.fill(kPrinterSettingsFields[i], allTwelve || i >= 4 ? kAllTwelve[i] : "");
}

// Even cycles write all twelve, after which the window disconnects itself; odd ones write the
// eight option settings, cut, and disconnect with the button.
std::string Cycle(WindowContext& context, test::FakeForm& form, const std::string& port,
                  bool allTwelve) {
    FillFields(form, port, allTwelve);
    form.clearLog();
    ConnectPrinter(context);
    if (!IsConnectedState(form)) return "connect: " + Messages(form);
    WritePrinterSettings(context);
    if (!form.messages.empty()) return "write: " + Messages(form);
    if (allTwelve) {
        if (IsConnectedState(form) || context.session.connected()) return "still connected after the port settings";
        return {};
    }
    SendFullCut(context);
    DisconnectPrinter(context);
    if (!form.messages.empty()) return "cut: " + Messages(form);
    if (IsConnectedState(form) || context.session.connected()) return "still connected after disconnect";
    return {};
}

std::string Search(WindowContext& context, test::FakeForm& form, SearchRunner& runner,
                   const std::string& port) {
    form.clearLog();
    DetectAndConnect(context, runner);
    if (!IsConnectedState(form)) return "search: " + Messages(form);
    if (form.text(Control::ComboBoxPorts) != port) return "found on " + form.text(Control::ComboBoxPorts);
    DisconnectPrinter(context);
    return {};
}

std::unique_ptr<sim::PtyPrinter> NewPrinter() {
    auto printer = sim::PtyPrinter::create();
    if (!printer.ok()) {
        std::fprintf(stderr, "%s\n", printer.error().text().c_str());
        std::exit(2);
    }
    return std::move(*printer);
}

template <class Step>
void Run(int count, const char* what, Tally& tally, const Step& step) {
    std::unique_ptr<sim::PtyPrinter> printer;
    for (int i = 0; i < count; ++i) {
        if (i % kCyclesPerPrinter == 0) printer = NewPrinter();
        const auto start = std::chrono::steady_clock::now();
        const std::string failure = step(*printer, i);
        tally.times.push_back(std::chrono::steady_clock::now() - start);
        if (!failure.empty()) tally.fail(what, i, failure);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const int cycles = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int searches = argc > 2 ? std::atoi(argv[2]) : 100;

    test::FakeForm form;
    SerialPortOpener opener;
    ShortClock clock;
    WindowContext context{form, opener, clock, nullptr};

    // One cycle and one search first, so that what the libraries allocate once is in the
    // starting figures.
    {
        auto printer = NewPrinter();
        (void)Cycle(context, form, printer->path(), true);
        ParallelSearchRunner runner({printer->path()});
        (void)Search(context, form, runner, printer->path());
    }
    Tally cycleTally;
    Tally searchTally;
    cycleTally.times.reserve(static_cast<std::size_t>(std::max(cycles, 0)));
    searchTally.times.reserve(static_cast<std::size_t>(std::max(searches, 0)));
    const std::size_t descriptorsAtStart = test::OpenDescriptorCount();
    const long residentAtStart = ResidentKiB();

    Run(cycles, "cycle", cycleTally, [&](sim::PtyPrinter& printer, int i) {
        return Cycle(context, form, printer.path(), i % 2 == 0);
    });
    Run(searches, "search", searchTally, [&](sim::PtyPrinter& printer, int) {
        // A port that is gone comes first: its failure is part of every search.
        ParallelSearchRunner runner({"/dev/lomvara-soak-missing", printer.path()});
        return Search(context, form, runner, printer.path());
    });

    const std::size_t descriptorsAtEnd = test::OpenDescriptorCount();
    const long residentAtEnd = ResidentKiB();

    std::printf("soak: connect-write-disconnect cycles and searches on pseudo-terminal printers\n"
                "(settle waits 1 ms instead of 100 ms; the printer answers the first probe)\n");
    cycleTally.print("cycles");
    searchTally.print("searches");
    std::printf("descriptors      start %zu  end %zu\n", descriptorsAtStart, descriptorsAtEnd);
    std::printf("resident memory  start %ld KiB  end %ld KiB  (%+ld KiB)\n", residentAtStart,
                residentAtEnd, residentAtEnd - residentAtStart);
    const int failures = cycleTally.failures + searchTally.failures;
    std::printf("failures %d (goal 0)\n", failures);
    return failures == 0 && descriptorsAtEnd == descriptorsAtStart ? 0 : 1;
}
