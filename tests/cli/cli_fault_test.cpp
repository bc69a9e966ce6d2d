// lomvara-cli against printers that misbehave: unplugged in the middle of a write or a search,
// answering garbage, flooding the line, or held by another program. Each run ends on its own
// with a status a script can test and a message that names the cause.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "cli_process.h"
#include "serial/serial_port.h"
#include "support/flooding_pty.h"
#include "support/open_descriptors.h"

namespace lomvara::test {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;

constexpr int kDeviceFailure = 1;

class CliFaultTest : public ::testing::Test {
protected:
    void SetUp() override { descriptorsBefore_ = OpenDescriptorCount(); }
    void TearDown() override { EXPECT_EQ(OpenDescriptorCount(), descriptorsBefore_); }

    static std::string vanished(const PtyPrinter& printer) {
        return "Устройство порта " + printer.path() + " отключено";
    }

private:
    std::size_t descriptorsBefore_ = 0;
};

TEST_F(CliFaultTest, DeviceGoneDuringTheSettingsWriteSaysWhatArrived) {
    auto printer = MakePrinter();
    CliProcess process(Joined({"write", "BaudRate=9600", "BitData=8", "Parity=No", "ControlFlow=No",
                               "WidthPaper=80"},
                              Connection(*printer, "9600")));
    // The probe and the first port frame: the program now waits before its side follows, and
    // three more port frames and their waits stand between it and the batch.
    ASSERT_TRUE(printer->waitForBytes(7, 10s));
    printer->vanish();
    const Finished run = process.wait();
    EXPECT_EQ(run.status, kDeviceFailure) << run.out;
    EXPECT_THAT(run.err, HasSubstr(vanished(*printer)));
    EXPECT_THAT(run.err, HasSubstr("Принтер получил: Скорость порта"));
    EXPECT_THAT(run.err, HasSubstr("Ширина рулона бумаги"));  // among the settings not sent
}

TEST_F(CliFaultTest, DeviceGoneDuringTheSearchIsListedWithItsReason) {
    auto printer = MakePrinter();
    printer->answerNever();
    CliProcess process({"detect", printer->path()});
    ASSERT_TRUE(printer->waitForBytes(2, 10s));
    printer->vanish();
    const Finished run = process.wait();
    EXPECT_EQ(run.status, kDeviceFailure) << run.out;
    EXPECT_THAT(run.err, HasSubstr(vanished(*printer)));
}

TEST_F(CliFaultTest, GarbageAnswerAndFloodAreAnswersAndNothingHangs) {
    auto printer = MakePrinter();
    printer->setAnswerByte(0xFF);
    EXPECT_EQ(RunCli(Joined({"probe"}, Connection(*printer, "9600"))).status, 0);

    FloodingPty flood;
    const std::vector<std::string> connection = {"--port", flood.path(), "--speed", "9600",
                                                 "--parity", "No", "--bits", "8"};
    for (const auto& command : {std::vector<std::string>{"probe"}, {"cut"}, {"send", "1B 40"},
                                {"write", "BaudRate=9600", "WidthPaper=80"}}) {
        SCOPED_TRACE(command.front());
        const Finished run = RunCli(Joined(command, connection));
        EXPECT_EQ(run.status, 0) << run.err;
    }
    const Finished detect = RunCli({"detect", flood.path()});
    EXPECT_EQ(detect.status, 0) << detect.err;
    EXPECT_EQ(detect.out, flood.path() + " 115200 No 7\n");  // the first attempt "answered"
}

// The program that holds it is this test: /proc shows its own processes to every user.
TEST_F(CliFaultTest, PortHeldByAnotherProgramIsNamedWithItsProcess) {
    auto printer = MakePrinter();
    auto other = SerialPort::open(printer->path());
    ASSERT_TRUE(other.ok());
    std::string program;
    std::getline(std::ifstream("/proc/self/comm"), program);
    const std::string busy = "Порт " + printer->path() + " занят программой " + program + " (процесс " +
                             std::to_string(::getpid()) + "). Закройте её и подключитесь снова.";

    const Finished probe = RunCli(Joined({"probe"}, Connection(*printer, "9600")));
    EXPECT_EQ(probe.status, kDeviceFailure);
    EXPECT_THAT(probe.err, HasSubstr(busy));

    const Finished detect = RunCli({"detect", printer->path()});
    EXPECT_EQ(detect.status, kDeviceFailure);
    EXPECT_THAT(detect.err, HasSubstr(busy));
    EXPECT_TRUE(printer->receivedBytes().empty());
}

// ---- Ctrl+C, a kill or a closed terminal in the middle of an exchange. A port left with its
// exclusive flag refuses every later open as busy while anything else holds the tty, here the
// simulated printer its own end, so each run ends with the port opened again. ----

std::string Stopped(const PtyPrinter& printer) {
    return "Обмен с портом " + printer.path() + " остановлен: программа завершается";
}

void ExpectEndedAfterClosingThePort(const Finished& run, const EndingSignal& signal, const PtyPrinter& printer) {
    EXPECT_EQ(run.status, signal.status) << run.err;
    EXPECT_FALSE(run.endedBySignal);
    const auto port = SerialPort::open(printer.path());
    EXPECT_TRUE(port.ok()) << port.error().text();
}

TEST_F(CliFaultTest, EndingSignalDuringTheSettingsWriteSaysWhatArrivedAndFreesThePort) {
    for (const EndingSignal& signal : kEndingSignals) {
        SCOPED_TRACE(signal.name);
        auto printer = MakePrinter();
        CliProcess process(Joined({"write", "BaudRate=9600", "BitData=8", "Parity=No",
                                   "ControlFlow=No", "WidthPaper=80"},
                                  Connection(*printer, "9600")));
        // The probe and the first port frame; three more port frames and their waits stand
        // between the program and the batch.
        ASSERT_TRUE(printer->waitForBytes(7, 10s));
        process.sendSignal(signal.number);
        const Finished run = process.wait();
        ExpectEndedAfterClosingThePort(run, signal, *printer);
        EXPECT_THAT(run.err, HasSubstr("Запись настроек прервана: " + Stopped(*printer) + "."));
        EXPECT_THAT(run.err, HasSubstr("Принтер получил: Скорость порта"));
        EXPECT_THAT(run.err, HasSubstr("Ширина рулона бумаги"));  // among the settings not sent
    }
}

// A printer that stopped reading holds a long write for many seconds, a silent one the search.
TEST_F(CliFaultTest, EndingSignalStopsAStuckWriteAndTheSearchAndFreesThePort) {
    for (const EndingSignal& signal : kEndingSignals) {
        SCOPED_TRACE(signal.name);
        auto stuck = MakePrinter();
        stuck->stopReadingAfter(2);  // the probe, which it answers
        CliProcess send(Joined(Joined({"send"}, std::vector<std::string>(25000, "20")),
                               Connection(*stuck, "9600")));
        ASSERT_TRUE(stuck->waitForAnswers(1, 10s));
        send.sendSignal(signal.number);
        const Finished sent = send.wait();
        ExpectEndedAfterClosingThePort(sent, signal, *stuck);
        EXPECT_THAT(sent.err, HasSubstr(Stopped(*stuck)));

        auto silent = MakePrinter();
        silent->answerNever();
        CliProcess detect({"detect", "--json", silent->path()});
        ASSERT_TRUE(silent->waitForBytes(2, 10s));  // the search is under way
        detect.sendSignal(signal.number);
        const Finished search = detect.wait();
        ExpectEndedAfterClosingThePort(search, signal, *silent);
        EXPECT_EQ(search.out, "{\"result\":\"cancelled\"}\n");
        EXPECT_THAT(search.err, HasSubstr("Поиск прерван: все порты закрыты."));
    }
}

}  // namespace
}  // namespace lomvara::test
