// Connect's probe and the check after a write, against printers on pseudo-terminals that
// answer late or stay busy for a while after a line change.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "base/clock.h"
#include "protocol/command_set.h"
#include "serial/serial_port.h"
#include "session/connection.h"
#include "sim/pty_printer.h"

namespace lomvara {
namespace {

using namespace std::chrono_literals;

// The printer's own thread may be slow to read on a starved machine.
constexpr auto kPatience = 10s;

class LatePrinter : public ::testing::Test {
protected:
    void SetUp() override {
        auto created = sim::PtyPrinter::create();
        ASSERT_TRUE(created.ok()) << created.error().text();
        printer = std::move(*created);
    }

    std::unique_ptr<Link> openAt(const LineSettings& settings) {
        auto port = SerialPort::open(printer->path());
        if (!port.ok()) {
            ADD_FAILURE() << port.error().text();
            return nullptr;
        }
        if (auto applied = (*port)->applyLineSettings(settings); !applied.ok()) {
            ADD_FAILURE() << applied.error().text();
            return nullptr;
        }
        return std::move(*port);
    }

    std::unique_ptr<sim::PtyPrinter> printer;
};

// Each answer is credited to its own probe: the second probe is not passed by a byte left
// over from the first.
TEST_F(LatePrinter, AnAnswerWithinTheProbesPatienceIsThePrintersEachTime) {
    printer->setAnswerDelay(400ms);
    auto port = openAt({19200, 8, Parity::None});
    ASSERT_TRUE(port);
    for (int probe = 1; probe <= 2; ++probe) {
        SCOPED_TRACE(probe);
        const auto answer = ProbePrinter(*port);
        ASSERT_TRUE(answer.ok()) << answer.error().text();
        EXPECT_EQ(*answer, ProbeAnswer::Answered);
        EXPECT_TRUE(printer->waitForAnswers(static_cast<std::size_t>(probe), kPatience));
    }
}

TEST_F(LatePrinter, AByteLeftFromAnEarlierRequestIsNoAnswer) {
    auto port = openAt({19200, 8, Parity::None});
    ASSERT_TRUE(port);
    ASSERT_TRUE(port->write(StatusProbeFrame()).ok());  // a request nobody listens to
    ASSERT_TRUE(printer->waitForAnswers(1, kPatience));
    printer->answerNever();
    const auto answer = ProbePrinter(*port);
    ASSERT_TRUE(answer.ok()) << answer.error().text();
    EXPECT_EQ(*answer, ProbeAnswer::Silent);
}

// The check after a write opens the port at the new settings, which the printer is still
// busy taking: the first probe goes unanswered, a later one is answered.
TEST_F(LatePrinter, TheCheckAfterAWriteWaitsForABusyPrinter) {
    printer->setBusyAfterLineChange(300ms);
    SerialPortOpener opener;
    SystemClock clock;
    const auto answer = CheckPrinterAt(opener, clock, printer->path(), {57600, 8, Parity::None});
    ASSERT_TRUE(answer.ok()) << answer.error().text();
    EXPECT_EQ(*answer, ProbeAnswer::Answered);
    const Bytes probe = StatusProbeFrame();
    EXPECT_EQ(printer->receivedBytes().size(), 2 * probe.size());
}

TEST_F(LatePrinter, TheCheckSaysSilentOnceItsPatienceIsUp) {
    printer->answerNever();
    SerialPortOpener opener;
    SystemClock clock;
    const auto answer = CheckPrinterAt(opener, clock, printer->path(), {57600, 8, Parity::None});
    ASSERT_TRUE(answer.ok()) << answer.error().text();
    EXPECT_EQ(*answer, ProbeAnswer::Silent);
    EXPECT_TRUE(printer->waitForBytes(4, kPatience));
    EXPECT_EQ(printer->receivedBytes(), (Bytes{0x1B, 0x76, 0x1B, 0x76}));
}

}  // namespace
}  // namespace lomvara
