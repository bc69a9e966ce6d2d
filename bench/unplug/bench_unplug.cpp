// Connects the window to a pseudo-terminal printer, makes the printer vanish as an unplugged
// adapter does, and measures the time until the window is in the disconnected state, with no
// action of the user. Prints one line per run, then the median and the worst; the goal is
// under 1 s.
//
//   QT_QPA_PLATFORM=offscreen bench_unplug [runs]

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "main_window.h"
#include "serial/serial_port.h"
#include "sim/pty_printer.h"
#include "window/states.h"

namespace {

using namespace lomvara;

constexpr qint64 kGiveUpMs = 10000;

// Milliseconds from the vanish to the disconnected state; negative when it never came.
double unplugOnce() {
    auto printer = sim::PtyPrinter::create();
    if (!printer.ok()) return -1;
    SerialPortOpener opener;
    TForm1 window(opener, [] { return Result<std::vector<PortInfo>>(std::vector<PortInfo>{}); });
    window.show();
    QCoreApplication::processEvents();
    ShowConnectionSettings(window, (*printer)->path(), {9600, 8, Parity::None});
    window.findChild<QPushButton*>(QStringLiteral("ButtonConnectPrinter"))->click();
    if (!IsConnectedState(window)) return -1;
    // A moment connected, so the vanish falls anywhere in the window's watch.
    const qint64 connectedFor = 100 + std::rand() % 250;
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < connectedFor) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);

    const auto unplugged = std::chrono::steady_clock::now();
    (*printer)->vanish();
    QElapsedTimer waited;
    waited.start();
    while (IsConnectedState(window) && waited.elapsed() < kGiveUpMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    if (IsConnectedState(window)) return -1;
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - unplugged).count();
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    SetApplicationIdentity();
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    std::vector<double> times;
    for (int run = 1; run <= runs; ++run) {
        const double ms = unplugOnce();
        if (ms < 0) {
            std::printf("run %d: the window never left the connected state\n", run);
            return 1;
        }
        std::printf("run %d: unplug to disconnected %.1f ms\n", run, ms);
        times.push_back(ms);
    }
    std::sort(times.begin(), times.end());
    std::printf("median %.1f ms, worst %.1f ms over %d runs (goal: under 1000 ms)\n", times[times.size() / 2],
                times.back(), runs);
    return 0;
}
