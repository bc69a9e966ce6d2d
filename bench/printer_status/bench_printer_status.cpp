// From the click on «Принтер → Состояние принтера» to the answer's box on screen, with the
// window connected at 115200 bit/s to an idle printer on a pseudo-terminal. Goal: 300 ms.
//
//     QT_QPA_PLATFORM=offscreen build/dev/bench/printer_status/bench_printer_status [RUNS]

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "main_window.h"
#include "serial/serial_port.h"
#include "sim/pty_printer.h"

namespace {

constexpr double kGoalMs = 300;

// Notes when a message box is first shown, and closes it as a user reading it would.
class BoxWatch final : public QObject {
public:
    explicit BoxWatch(QElapsedTimer& clock) : clock_(clock) {}
    // Microseconds since the clock's start, despite the name: 12345 means 12.345 ms. -1 means no
    // box has been shown yet in this run.
    qint64 shownAtMs = -1;

protected:
    // Installed on the application, so it sees the events of every widget; returning false lets
    // each event go on to its receiver.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show)
            if (auto* box = qobject_cast<QMessageBox*>(watched); box && shownAtMs < 0) {
                shownAtMs = clock_.nsecsElapsed() / 1000;
                // The zero timer closes the box from the event loop, after this Show event has
                // been handled. With the box as context, the call is dropped if the box is
                // destroyed first.
                QTimer::singleShot(0, box, &QMessageBox::accept);
            }
        return false;
    }

private:
    // Not owned: the clock must outlive the watch, so main declares it first.
    QElapsedTimer& clock_;
};

}  // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    SetApplicationIdentity();
    // A count that is zero, negative or not a number becomes 1, so the sorted times below are
    // never empty.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;

    auto printer = lomvara::sim::PtyPrinter::create();
    if (!printer.ok()) {
        std::fprintf(stderr, "no pseudo-terminal printer: %s\n", printer.error().text().c_str());
        return 1;
    }
    lomvara::SerialPortOpener opener;
    // The port list is empty, so the printer's path is typed into the box instead.
    TForm1 window(opener, [] { return lomvara::Result<std::vector<lomvara::PortInfo>>(std::vector<lomvara::PortInfo>{}); });
    window.show();
    window.setText(lomvara::Control::ComboBoxPorts, (*printer)->path());
    window.setText(lomvara::Control::ComboBoxBaudRate, "115200");
    window.setText(lomvara::Control::ComboBoxBitData, "8");
    window.setText(lomvara::Control::ComboBoxParity, "No");
    window.findChild<QPushButton*>(QStringLiteral("ButtonConnectPrinter"))->click();
    auto* status = window.findChild<QAction*>(QStringLiteral("PrinterStatus"));
    if (!status || !status->isEnabled()) {
        std::fprintf(stderr, "the window did not connect to %s\n", (*printer)->path().c_str());
        return 1;
    }

    QElapsedTimer clock;
    BoxWatch watch(clock);
    application.installEventFilter(&watch);
    std::vector<double> shownMs;
    for (int run = 0; run < runs; ++run) {
        // Without this reset the filter would ignore the next box, leaving it open with the
        // trigger below still waiting.
        watch.shownAtMs = -1;
        clock.start();
        status->trigger();  // returns once the box is closed
        if (watch.shownAtMs < 0) {
            std::fprintf(stderr, "run %d: no box shown\n", run + 1);
            return 1;
        }
        shownMs.push_back(static_cast<double>(watch.shownAtMs) / 1000.0);
    }
    std::sort(shownMs.begin(), shownMs.end());
    // For an even count this is the upper middle value: of 30 runs, the 16th fastest.
    const double median = shownMs[shownMs.size() / 2];
    std::printf("Printer status, click to answer shown, idle simulated printer at 115200 bit/s, %d runs:\n", runs);
    // The goal is judged on the slowest run, not the median.
    std::printf("  median %.1f ms, fastest %.1f ms, slowest %.1f ms (goal <= %.0f ms: %s)\n", median, shownMs.front(),
                shownMs.back(), kGoalMs, shownMs.back() <= kGoalMs ? "met" : "NOT met");
    return 0;
}
