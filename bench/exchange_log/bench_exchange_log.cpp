// What the exchange log costs, on pseudo-terminal printers and the real serial port code:
//
//  1. The twelve-setting write at 115200, runs alternating without and with the log recording:
//     the time from the start of the write to the last byte's arrival at the printer, and the
//     ratio of the means (goal: at most 1.01).
//  2. The search as the window runs it (worker thread, modal progress dialog) over 4 silent
//     ports and one printer answering at 9600, without the log and then recording with the log
//     window open: its time and the longest gap between the ticks of a 10 ms timer on the event
//     loop (goals: at most 1.1 x 8.4 s and 50 ms).
//  3. The real window connected to a printer that never stops talking, with the log window
//     open, connecting, cutting and disconnecting as fast as the event loop lets it for the given
//     time: resident memory every 10 s and the entries recorded and kept (goal: bounded).
//
//   QT_QPA_PLATFORM=offscreen bench_exchange_log [write runs] [flood seconds]   (default 10 60)

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "exchange_log_window.h"
#include "main_window.h"
#include "protocol/settings_write_plan.h"
#include "search_dialog.h"
#include "serial/serial_port.h"
#include "trace/exchange_log.h"
#include "trace/recording_link.h"
#include "session/search.h"
#include "session/settings_write.h"
#include "sim/pty_printer.h"
#include "support/flooding_pty.h"

namespace {

using namespace lomvara;
using SteadyClock = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;
using Millis = std::chrono::duration<double, std::milli>;

[[noreturn]] void fail(const char* what, const std::string& why) {
    std::fprintf(stderr, "%s: %s\n", what, why.c_str());
    std::exit(1);
}

double residentMiB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident * ::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// ---- 1. The settings write ------------------------------------------------------------

// From the start of the write to the arrival of its last byte at the printer.
Millis timedWrite(PortOpener& opener, Clock& clock) {
    auto printer = sim::PtyPrinter::create();
    if (!printer.ok()) fail("pty printer", printer.error().text());
    auto link = opener.open((*printer)->path());
    if (!link.ok()) fail("open", link.error().text());
    if (auto applied = (*link)->applyLineSettings({115200, 8, Parity::None}); !applied.ok())
        fail("line settings", applied.error().text());
    const auto plan =
        PlanSettingsWrite({"115200", "8", "No", "Hardware", "80", "3", "44", "5", "3", "24", "2550", "1"});
    if (!plan.ok()) fail("plan", plan.error().text());

    const auto start = SteadyClock::now();
    if (const auto outcome = ExecuteSettingsWrite(**link, clock, *plan); !outcome.ok())
        fail("write", outcome.error->text());
    std::size_t expected = plan->batchBytes().size();
    for (const PortSettingStep& step : plan->portSteps) expected += step.frame.size();
    if (!(*printer)->waitForBytes(expected, std::chrono::seconds(5))) fail("printer", "bytes missing");
    return (*printer)->received().back().at - start;
}

void benchWrite(int runs) {
    SerialPortOpener plainOpener;
    SystemClock plainClock;
    ExchangeLog log(plainClock);
    RecordingPortOpener recordingOpener(plainOpener, log);
    RecordingClock recordingClock(plainClock, log);

    std::printf("1. twelve-setting write at 115200, start to last byte at the printer\n");
    std::printf("%4s %14s %14s\n", "run", "plain ms", "recorded ms");
    Millis plain{0};
    Millis recorded{0};
    for (int run = 1; run <= runs; ++run) {
        // Alternating which goes first keeps a drift of the machine out of the ratio.
        Millis withoutLog{0};
        Millis withLog{0};
        if (run % 2) {
            withoutLog = timedWrite(plainOpener, plainClock);
            withLog = timedWrite(recordingOpener, recordingClock);
        } else {
            withLog = timedWrite(recordingOpener, recordingClock);
            withoutLog = timedWrite(plainOpener, plainClock);
        }
        plain += withoutLog;
        recorded += withLog;
        std::printf("%4d %14.3f %14.3f\n", run, withoutLog.count(), withLog.count());
    }
    std::printf("mean: plain %.3f ms, recorded %.3f ms; ratio %.4f (goal <= 1.01); %llu entries "
                "recorded\n\n",
                plain.count() / runs, recorded.count() / runs, recorded / plain,
                static_cast<unsigned long long>(log.lastNumber()));
}

// ---- 2. The search ----------------------------------------------------------------------

struct SearchRun {
    double seconds;
    double longestStallMs;
};

SearchRun timedSearch(QWidget& window, PortOpener& opener, const std::vector<std::string>& paths) {
    QtSearchRunner runner(&window, {});
    auto lastTick = SteadyClock::now();
    Millis longest{0};
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const auto now = SteadyClock::now();
        longest = std::max(longest, Millis(now - lastTick));
        lastTick = now;
    });
    tick.start(10);
    const auto start = SteadyClock::now();
    lastTick = start;
    const SearchResult result = runner.search(paths, opener);
    const auto end = SteadyClock::now();
    longest = std::max(longest, Millis(end - lastTick));
    const auto* found = std::get_if<SearchFound>(&result);
    if (!found || found->address.port != paths.back()) fail("search", "the printer was not found");
    return {Seconds(end - start).count(), longest.count()};
}

void benchSearch(QWidget& window) {
    std::vector<std::unique_ptr<sim::PtyPrinter>> printers;
    std::vector<std::string> paths;
    for (int i = 0; i < 5; ++i) {
        auto printer = sim::PtyPrinter::create();
        if (!printer.ok()) fail("pty printer", printer.error().text());
        if (i < 4)
            (*printer)->answerNever();
        else
            (*printer)->answerAtSpeeds({9600});
        paths.push_back((*printer)->path());
        printers.push_back(std::move(*printer));
    }
    SerialPortOpener plainOpener;
    SystemClock clock;
    ExchangeLog log(clock);
    RecordingPortOpener recordingOpener(plainOpener, log);
    ExchangeLogWindow logWindow(log, &window);

    const SearchRun plain = timedSearch(window, plainOpener, paths);
    logWindow.show();
    const SearchRun recorded = timedSearch(window, recordingOpener, paths);
    const double onePort = Seconds(kAttemptsPerPort * kReadTimeout).count();
    std::printf("2. search over 4 silent ports and a printer at 9600 (one port: %.1f s)\n", onePort);
    std::printf("%-30s %10s %12s %20s\n", "", "seconds", "/ 8.4 s", "longest stall ms");
    std::printf("%-30s %10.2f %12.3f %20.1f\n", "without the log", plain.seconds,
                plain.seconds / onePort, plain.longestStallMs);
    std::printf("%-30s %10.2f %12.3f %20.1f\n", "recording, log window open", recorded.seconds,
                recorded.seconds / onePort, recorded.longestStallMs);
    std::printf("%llu entries recorded by the search\n\n",
                static_cast<unsigned long long>(log.lastNumber()));
}

// ---- 3. A flooding printer --------------------------------------------------------------

template <class T>
T* child(QWidget& parent, const char* name) {
    auto* found = parent.findChild<T*>(QLatin1String(name));
    if (!found) fail("window", std::string("no ") + name);
    return found;
}

void benchFlood(int seconds) {
    test::FloodingPty printer;
    SerialPortOpener opener;
    TForm1 form(opener, [] { return Result<std::vector<PortInfo>>(std::vector<PortInfo>{}); });
    form.show();
    child<QComboBox>(form, "ComboBoxPorts")->setEditText(QString::fromStdString(printer.path()));
    child<QComboBox>(form, "ComboBoxBaudRate")->setEditText(QStringLiteral("115200"));
    child<QComboBox>(form, "ComboBoxBitData")->setEditText(QStringLiteral("8"));
    child<QComboBox>(form, "ComboBoxParity")->setEditText(QStringLiteral("No"));
    child<QAction>(form, "N9")->trigger();
    auto* connect = child<QPushButton>(form, "ButtonConnectPrinter");
    auto* cut = child<QPushButton>(form, "ButtonCut");
    auto* disconnect = child<QPushButton>(form, "ButtonDisconnectPrinter");

    std::printf("3. the window on a flooding printer, log window open, connect + cut + disconnect "
                "over and over for %d s\n",
                seconds);
    std::printf("%6s %10s %12s %14s %12s\n", "s", "RSS MiB", "cycles", "entries", "log lines");
    long cycles = 0;
    QTimer press;
    QObject::connect(&press, &QTimer::timeout, [&] {
        connect->click();
        if (!cut->isEnabled()) fail("connect", "the flooding printer did not count as an answer");
        cut->click();
        disconnect->click();
        ++cycles;
    });
    QElapsedTimer elapsed;
    auto* logText = child<QPlainTextEdit>(form, "LogText");
    const auto reportNow = [&] {
        std::printf("%6.0f %10.1f %12ld %14llu %12d\n", elapsed.elapsed() / 1000.0, residentMiB(),
                    cycles, static_cast<unsigned long long>(form.exchangeLog().lastNumber()),
                    logText->blockCount());
        std::fflush(stdout);
    };
    QTimer report;
    QObject::connect(&report, &QTimer::timeout, reportNow);
    QTimer::singleShot(seconds * 1000, [&] {
        press.stop();
        reportNow();
        QApplication::quit();
    });
    elapsed.start();
    reportNow();
    press.start(0);
    report.start(10'000);
    QApplication::exec();
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    const int floodSeconds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 60;

    benchWrite(runs);
    {
        QWidget window;
        window.resize(632, 509);
        window.show();
        benchSearch(window);
    }
    benchFlood(floodSeconds);
    return 0;
}
