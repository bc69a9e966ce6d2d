// The window ended by Ctrl+C, a kill or a closed terminal: it closes its port as its own close
// does. Left with its exclusive flag, the port would refuse every later open as busy while
// anything else holds the tty, as the simulated printer holds its own end here.

#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "main_window.h"
#include "serial/serial_port.h"
#include "sim/pty_printer.h"
#include "support/child_process.h"
#include "support/exclusive_flag.h"
#include "support/message_check.h"
#include "termination_signals.h"

namespace lomvara::test {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view kHoldPortOption = "--hold-port";
constexpr std::string_view kHolding = "holding";

std::unique_ptr<sim::PtyPrinter> MakePrinter() {
    auto printer = sim::PtyPrinter::create();
    if (!printer.ok()) throw std::runtime_error(printer.error().text());
    return std::move(*printer);
}

// Whether the process has the signal in a mask of /proc/PID/status: "SigCgt" for a handler of
// its own, "SigIgn" for ignored.
bool SignalIn(const std::string& mask, pid_t pid, int signal) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (!line.starts_with(mask + ":")) continue;
        return (std::stoull(line.substr(mask.size() + 1), nullptr, 16) >> (signal - 1) & 1) != 0;
    }
    return false;
}

// This test program, run as the window connected to the printer (see HoldPortInTheWindow).
std::unique_ptr<ChildProcess> StartWindowOnThePort(const sim::PtyPrinter& printer) {
    auto window = std::make_unique<ChildProcess>(std::filesystem::read_symlink("/proc/self/exe"),
                                                 std::vector<std::string>{std::string(kHoldPortOption), printer.path()});
    if (!window->waitForOutput(std::string(kHolding), 30s)) throw std::runtime_error("the window never held the port");
    return window;
}

TEST(WindowEndingSignal, ClosesThePortAsTheWindowsOwnCloseDoes) {
    for (const EndingSignal& signal : kEndingSignals) {
        SCOPED_TRACE(signal.name);
        auto printer = MakePrinter();
        const auto window = StartWindowOnThePort(*printer);
        const auto whileHeld = SerialPort::open(printer->path());
        ASSERT_FALSE(whileHeld.ok());
        EXPECT_EQ(whileHeld.error().kind, ErrorKind::Busy);

        window->sendSignal(signal.number);
        const Finished run = window->wait();
        EXPECT_EQ(run.status, signal.status) << run.err;
        EXPECT_FALSE(run.endedBySignal);
        EXPECT_FALSE(ExclusiveFlagSet(printer->path()));
    }
}

// A fault cannot take the way of the window's close; it clears the port's flag on its way and
// the program ends as the fault ends it.
TEST(WindowEndingSignal, FaultEndsTheProgramButFreesThePort) {
    const NoCoreFiles noCores;
    const FaultSignalsToTheProgram ownHandlers;
    for (const EndingSignal& signal : kFaultSignals) {
        SCOPED_TRACE(signal.name);
        auto printer = MakePrinter();
        const auto window = StartWindowOnThePort(*printer);
        window->sendSignal(signal.number);
        const Finished run = window->wait();
        EXPECT_EQ(run.status, signal.status);
        EXPECT_TRUE(run.endedBySignal);
        EXPECT_FALSE(ExclusiveFlagSet(printer->path()));
    }
}

// The program itself, as installed: main() takes the signals too.
TEST(WindowEndingSignal, TheProgramEndsWithTheSignalsStatus) {
    ChildProcess window(LOMVARA_WINDOW_PATH, {});
    const auto giveUp = std::chrono::steady_clock::now() + 30s;
    while (!SignalIn("SigCgt", window.pid(), SIGTERM) && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(10ms);
    // A write to a pipe whose reader is gone is a failed write, not the end of the program.
    EXPECT_TRUE(SignalIn("SigIgn", window.pid(), SIGPIPE));
    window.sendSignal(SIGTERM);
    const Finished run = window.wait();
    EXPECT_EQ(run.status, 143) << run.err;
    EXPECT_FALSE(run.endedBySignal);
}

// The window as main() makes it, connected to the printer on the port and showing a message
// box: the modal loop a signal meets most often. Says so on standard output once there.
int HoldPortInTheWindow(int argc, char** argv, const std::string& port) {
    QApplication application(argc, argv);
    EndOnTerminationSignals(application);
    SerialPortOpener opener;
    TForm1 window(opener, [] { return Result<std::vector<PortInfo>>(std::vector<PortInfo>{}); });
    window.show();
    QTimer::singleShot(0, &window, [&] {
        window.setText(Control::ComboBoxPorts, port);
        window.setText(Control::ComboBoxBaudRate, "9600");
        window.setText(Control::ComboBoxBitData, "8");
        window.setText(Control::ComboBoxParity, "No");
        window.findChild<QPushButton*>(QStringLiteral("ButtonConnectPrinter"))->click();
        QTimer::singleShot(0, [] {
            std::puts(kHolding.data());
            std::fflush(stdout);
        });
        window.showMessage(Verbatim("Порт открыт"));
    });
    return QApplication::exec();
}

}  // namespace
}  // namespace lomvara::test

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 3 && argv[1] == lomvara::test::kHoldPortOption)
        return lomvara::test::HoldPortInTheWindow(argc, argv, argv[2]);
    ::testing::InitGoogleTest(&argc, argv);
    lomvara::test::FailTestsOnUnfilledPlaceholders();
    return RUN_ALL_TESTS();
}
