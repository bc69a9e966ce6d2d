// lomvara-cli against printers that misbehave: unplugged in the middle of a write or a search,
// answering garbage, flooding the line, or held by another program. Each run ends on its own
// with a status a script can test and a message that names the cause.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>
#include <string>
#include <vector>

#include "cli_process.h"
#include "serial/serial_port.h"
#include "support/exclusive_flag.h"
#include "support/flooding_pty.h"
#include "support/open_descriptors.h"
#include "support/temp_folder.h"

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
    // A flood's answer is cut at 256 bytes, and says so.
    const Finished read = RunCli(Joined({"send", "--read", "1B 40"}, connection));
    EXPECT_EQ(read.status, 0) << read.err;
    EXPECT_THAT(read.out, testing::ContainsRegex("Ответ: [0-9A-F ]+ \\(.*\\) … и ещё [0-9]+ байт\n$")) << read.out;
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
    EXPECT_FALSE(ExclusiveFlagSet(printer.path()));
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
        EXPECT_EQ(search.out, "{\"result\":\"cancelled\",\"kind\":\"cancelled\"}\n");
        EXPECT_THAT(search.err, HasSubstr("Поиск прерван: все порты закрыты."));
    }
}

// A fault of the program cannot take the normal way out; it still clears the port's flag, so
// the next program can open the port.
TEST_F(CliFaultTest, FaultSignalEndsTheProgramAsBeforeButFreesThePort) {
    const NoCoreFiles noCores;
    const FaultSignalsToTheProgram ownHandlers;
    for (const EndingSignal& signal : kFaultSignals) {
        SCOPED_TRACE(signal.name);
        auto silent = MakePrinter();
        silent->answerNever();
        CliProcess detect({"detect", silent->path()});
        ASSERT_TRUE(silent->waitForBytes(2, 10s));
        detect.sendSignal(signal.number);
        const Finished run = detect.wait();
        EXPECT_EQ(run.status, signal.status);
        EXPECT_TRUE(run.endedBySignal);
        EXPECT_FALSE(ExclusiveFlagSet(silent->path()));
    }
}

// `lomvara-cli detect --trace 2>&1 | head -2`: once head has ended, each trace line and the
// result are writes to a pipe without a reader, which fail; the program goes on to its end and
// frees the port rather than dying of SIGPIPE in the middle of the exchange.
TEST_F(CliFaultTest, ReaderThatWentAwayIsAnOutputFailureAndThePortIsFreed) {
    auto printer = MakePrinter();
    const Finished run = CliProcess({"detect", "--trace", printer->path()}, StandardOutput::ReaderGone).wait();
    EXPECT_EQ(run.status, kDeviceFailure);
    EXPECT_FALSE(run.endedBySignal);
    EXPECT_FALSE(ExclusiveFlagSet(printer->path()));
}

bool HoldsTemporaryFile(const TempFolder& folder) {
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        if (entry.path().extension() == ".tmp") return true;
    return false;
}

// A save that an ending signal meets finishes (or removes its temporary file) before the
// program ends: no temporary file is ever left beside the target. The signal is sent the moment
// the temporary file appears.
TEST(CliIniSave, EndingSignalDuringTheSaveLeavesNoTemporaryFile) {
    TempFolder folder;
    const std::string target = folder.file("settings.ini");
    int signalledDuringSave = 0;
    for (int run = 0; run < 20; ++run) {
        CliProcess save({"ini", "save", target, "WidthPaper=80"});
        std::optional<Finished> ended;
        while (!ended && !HoldsTemporaryFile(folder)) ended = save.waitFor(0ms);
        if (ended) continue;  // saved before the folder was looked at
        save.sendSignal(SIGTERM);
        ++signalledDuringSave;
        const Finished finished = save.wait();
        // The signal may also land once the save is over and the program has ended as a save
        // does: the temporary file was already renamed then.
        EXPECT_TRUE(finished.status == 143 || finished.status == 0) << finished.status << ' ' << finished.err;
        EXPECT_FALSE(HoldsTemporaryFile(folder));
    }
    if (signalledDuringSave == 0) GTEST_SKIP() << "every save was over before its temporary file was seen";
}

// ---- Timing: a trace nobody reads must not keep Ctrl+C or a kill from ending the command. ----

// A search over several silent printers, its trace going to a pipe that fills up and is never
// read: SIGTERM ends it in about a second, and every port is free. The time is printed; the
// limit asserted is only there so that a hang fails.
TEST(CliTraceTimingTest, EndingSignalEndsASearchWhoseTraceNobodyReads) {
    std::vector<std::unique_ptr<PtyPrinter>> printers;
    std::vector<std::string> arguments = {"detect", "--trace"};
    for (int i = 0; i < 6; ++i) {
        printers.push_back(MakePrinter());
        printers.back()->answerNever();
        arguments.push_back(printers.back()->path());
    }
    int unread[2];
    ASSERT_EQ(::pipe2(unread, O_CLOEXEC), 0);
    ::fcntl(unread[1], F_SETPIPE_SZ, 4096);  // full after some forty lines
    CliProcess detect(arguments, StandardOutput::Captured, LOMVARA_CLI_PATH, kRussianLocale, unread[1]);
    ::close(unread[1]);
    for (const auto& printer : printers) ASSERT_TRUE(printer->waitForBytes(4, 20s));
    std::this_thread::sleep_for(1s);  // the pipe is full well before this

    const auto signalled = std::chrono::steady_clock::now();
    detect.sendSignal(SIGTERM);
    const auto ended = detect.waitFor(10s);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - signalled);
    std::printf("SIGTERM to the end of a search with an unread trace: %lld ms\n", static_cast<long long>(took.count()));
    ::close(unread[0]);
    ASSERT_TRUE(ended.has_value()) << "still running 10 s after SIGTERM";
    EXPECT_EQ(ended->status, 143);
    for (const auto& printer : printers) EXPECT_FALSE(ExclusiveFlagSet(printer->path()));
}

}  // namespace
}  // namespace lomvara::test
