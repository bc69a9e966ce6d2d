// Ports that fail to open, placed before the one printer in the search's list, on a machine
// with many descriptors open (a child process of the benchmark holds them: the walk over the
// processes skips our own). Naming a busy port's holder walks every process's descriptors;
// the search must not pay that per port while it opens them, nor a missing port at all.
//
// For 64 missing ports, and for 64 ports another process holds with a lock, it prints the
// time to the printer against the same search without them (goal: at most 1.05x), the
// median of alternating runs; then what one walk over the processes costs here, which is
// what a reported busy port costs once per report, and a port opened alone once.
//
// First, 64 silent ports before the printer, searched with the descriptors open in another
// process against the same search with none open: every port that opens looks for a live
// holder, which the search leaves to the ports' own workers, sharing walks (goal: 1.05x).
//
//   bench_failed_opens [DESCRIPTORS [RUNS]]     (default: 40000 7)

#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "serial/port_diagnosis_posix.h"
#include "serial/serial_port.h"
#include "session/search.h"
#include "sim/pty_printer.h"

namespace {

using namespace lomvara;
using WallClock = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;

constexpr int kFailedPorts = 64;

// A child that holds `descriptors` descriptors open, and a lock on each of `lockedPorts`,
// until it is ended.
class Holder {
public:
    Holder(int descriptors, const std::vector<std::string>& lockedPorts) {
        int ready[2];
        if (::pipe(ready) != 0) std::exit(1);
        pid_ = ::fork();
        if (pid_ == 0) {
            rlimit limit{};
            ::getrlimit(RLIMIT_NOFILE, &limit);
            limit.rlim_cur = limit.rlim_max;
            ::setrlimit(RLIMIT_NOFILE, &limit);
            int held = 0;
            for (const std::string& port : lockedPorts) {
                const int fd = ::open(port.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
                if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0) ++held;
            }
            const int null = ::open("/dev/null", O_RDONLY);
            while (held < descriptors && ::dup(null) >= 0) ++held;
            [[maybe_unused]] const auto written = ::write(ready[1], &held, sizeof held);
            for (;;) ::pause();
        }
        ::close(ready[1]);
        if (::read(ready[0], &held_, sizeof held_) != sizeof held_) std::exit(1);
        ::close(ready[0]);
    }
    ~Holder() {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    int held() const { return held_; }

private:
    pid_t pid_ = -1;
    int held_ = 0;
};

double searchSeconds(const std::vector<std::string>& ports, const std::string& printer) {
    SerialPortOpener opener;
    const auto start = WallClock::now();
    const SearchResult result = SearchPrinter(ports, opener, {true}, {}, {});
    const double seconds = Seconds(WallClock::now() - start).count();
    const auto* found = std::get_if<SearchFound>(&result);
    if (!found || found->address.port != printer) {
        std::fprintf(stderr, "the search did not find the printer on %s\n", printer.c_str());
        std::exit(1);
    }
    return seconds;
}

// Pseudo-terminals nobody answers on: we keep the master sides, the search opens the slaves.
class SilentPorts {
public:
    explicit SilentPorts(int count) {
        for (int i = 0; i < count; ++i) {
            int master = -1;
            int slave = -1;
            char name[128];
            if (::openpty(&master, &slave, name, nullptr, nullptr) != 0) std::exit(1);
            ::close(slave);
            masters_.push_back(master);
            names_.emplace_back(name);
        }
    }
    ~SilentPorts() {
        for (const int master : masters_) ::close(master);
    }
    const std::vector<std::string>& names() const { return names_; }

private:
    std::vector<int> masters_;
    std::vector<std::string> names_;
};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The printer alone against the printer behind the failing ports, run after run in turn.
void report(const char* what, const std::vector<std::string>& failing, const std::string& printer, int runs) {
    std::vector<double> alone;
    std::vector<double> behind;
    std::vector<std::string> ports = failing;
    ports.push_back(printer);
    for (int run = 0; run < runs; ++run) {
        alone.push_back(searchSeconds({printer}, printer));
        behind.push_back(searchSeconds(ports, printer));
    }
    const double ratio = median(behind) / median(alone);
    std::printf("%-34s %10.3f s %12.3f s %10.3fx  (goal <= 1.05x: %s)\n", what, median(alone), median(behind), ratio,
                ratio <= 1.05 ? "met" : "NOT met");
}

// The same search, run after run in turn, without and with the descriptors held open elsewhere.
void reportSilentPorts(const std::string& printer, int descriptors, int runs) {
    const SilentPorts silent(kFailedPorts);
    std::vector<std::string> ports = silent.names();
    ports.push_back(printer);
    std::vector<double> quiet;
    std::vector<double> busy;
    int held = 0;
    for (int run = 0; run < runs; ++run) {
        quiet.push_back(searchSeconds(ports, printer));
        const Holder holder(descriptors, {});
        held = holder.held();
        busy.push_back(searchSeconds(ports, printer));
    }
    const double ratio = median(busy) / median(quiet);
    std::printf("%d silent ports before the printer, median of %d runs\n", kFailedPorts, runs);
    std::printf("  no descriptors open elsewhere: %.3f s; %d open in another process: %.3f s; %.3fx  (goal <= "
                "1.05x: %s)\n\n",
                median(quiet), held, median(busy), ratio, ratio <= 1.05 ? "met" : "NOT met");
}

}  // namespace

int main(int argc, char** argv) {
    const int descriptors = argc > 1 ? std::atoi(argv[1]) : 40000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 7;

    auto printer = sim::PtyPrinter::create();
    if (!printer.ok()) {
        std::fprintf(stderr, "pty printer: %s\n", printer.error().text().c_str());
        return 1;
    }
    (*printer)->answerAtSpeeds({115200});
    const std::string printerPath = (*printer)->path();

    reportSilentPorts(printerPath, descriptors, runs);

    std::vector<std::string> missing;
    for (int i = 0; i < kFailedPorts; ++i) missing.push_back("/dev/lomvara-missing-" + std::to_string(i));
    // Pseudo-terminals whose slave another process holds with a lock, as a terminal program would.
    std::vector<std::unique_ptr<sim::PtyPrinter>> taken;
    std::vector<std::string> busy;
    for (int i = 0; i < kFailedPorts; ++i) {
        auto made = sim::PtyPrinter::create();
        if (!made.ok()) return 1;
        busy.push_back((*made)->path());
        taken.push_back(std::move(*made));
    }
    const Holder holder(descriptors, busy);

    std::printf("%d descriptors held open by another process; %d ports before the printer; median of %d runs\n\n",
                holder.held(), kFailedPorts, runs);
    std::printf("%-34s %12s %14s %11s\n", "", "printer alone", "behind them", "ratio");
    report("64 missing ports", missing, printerPath, runs);
    report("64 ports another process locked", busy, printerPath, runs);

    std::vector<double> walks;
    for (int run = 0; run < runs; ++run) {
        const auto start = WallClock::now();
        const OpenFiles files = OpenFiles::Read("/proc", static_cast<int>(::getpid()));
        walks.push_back(Seconds(WallClock::now() - start).count());
    }
    std::printf("\none walk over every process's descriptors: %.3f s (once per report of busy ports, once per port "
                "opened alone, and shared by the ports a search claims side by side)\n", median(walks));
    return 0;
}
