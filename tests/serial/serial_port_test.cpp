// The serial port on real pseudo-terminals, with the pty printer on the other side.

#include <fcntl.h>
#include <grp.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "session/connection.h"
#include "trace/recording_link.h"
#include "session/search.h"
#include "serial/serial_port.h"
#include "protocol/command_set.h"
#include "sim/pty_printer.h"

namespace lomvara {
namespace {

using namespace std::chrono_literals;
using sim::PtyPrinter;

constexpr auto kPatience = 5s;  // how long a test waits for the printer's thread, never a goal

class SerialPortOnPty : public ::testing::Test {
protected:
    void SetUp() override {
        auto created = PtyPrinter::create();
        ASSERT_TRUE(created.ok()) << created.error().text();
        printer = std::move(created.value());
    }

    std::unique_ptr<SerialPort> openAt(LineSettings settings) {
        auto port = SerialPort::open(printer->path());
        EXPECT_TRUE(port.ok()) << port.error().text();
        if (!port.ok()) return nullptr;
        const auto applied = port.value()->applyLineSettings(settings);
        EXPECT_TRUE(applied.ok()) << applied.error().text();
        return std::move(port.value());
    }

    std::unique_ptr<PtyPrinter> printer;
};

// Ports opened through the exchange log, as the window and --trace open them.
struct RecordedPorts {
    SerialPortOpener ports;
    SystemClock clock;
    ExchangeLog log{clock};
    RecordingPortOpener opener{ports, log};
};

TEST_F(SerialPortOnPty, IsExclusiveWhileOpenAndFreeAfterClose) {
    auto first = SerialPort::open(printer->path());
    ASSERT_TRUE(first.ok()) << first.error().text();

    const auto second = SerialPort::open(printer->path());
    ASSERT_FALSE(second.ok());
    EXPECT_EQ(second.error().kind, ErrorKind::Busy);
    EXPECT_EQ(second.error().text(), "Порт " + printer->path() + " занят другой программой");

    first.value().reset();
    const auto again = SerialPort::open(printer->path());
    EXPECT_TRUE(again.ok()) << again.error().text();
}

std::string OpenAsNobody(const std::string& path);

// Terminal programs such as minicom take a port with TIOCEXCL alone, without a lock. The
// system keeps every user but root out; root is seen from a child that drops to "nobody".
TEST_F(SerialPortOnPty, IsBusyWhileAnotherProgramHoldsItExclusively) {
    const int other = ::open(printer->path().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::ioctl(other, TIOCEXCL), 0);

    if (::geteuid() == 0) {
        ASSERT_EQ(::chmod(printer->path().c_str(), 0666), 0);
        const std::string outcome = OpenAsNobody(printer->path());
        if (outcome == "cannot drop privileges") GTEST_SKIP() << "setuid is not allowed here";
        EXPECT_EQ(outcome, std::to_string(static_cast<int>(ErrorKind::Busy)) + "|Порт " + printer->path() +
                               " занят другой программой");
    } else {
        const auto port = SerialPort::open(printer->path());
        ASSERT_FALSE(port.ok());
        EXPECT_EQ(port.error().kind, ErrorKind::Busy);
    }
    int stillExclusive = 0;
    ASSERT_EQ(::ioctl(other, TIOCGEXCL, &stillExclusive), 0);
    EXPECT_TRUE(stillExclusive);
    ::close(other);
}

// A program killed outright leaves the flag on a tty that the other side keeps open. Root,
// which alone still opens it, takes the port when no program holds its lock, and the exchange
// log says so.
TEST_F(SerialPortOnPty, RootClearsTheFlagAKilledProgramLeftAndSaysSo) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root opens a port past its exclusive flag";
    const int killed = ::open(printer->path().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(killed, 0);
    ASSERT_EQ(::ioctl(killed, TIOCEXCL), 0);
    ::close(killed);

    RecordedPorts recorded;
    auto port = recorded.opener.open(printer->path());
    ASSERT_TRUE(port.ok()) << port.error().text();
    const auto entries = recorded.log.entriesAfter(0);
    ASSERT_EQ(entries.size(), 2u);  // the open, then its handshake lines
    EXPECT_TRUE(entries[0].clearedAbandonedFlag);
    port.value().reset();

    const int afterwards = ::open(printer->path().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(afterwards, 0);
    int exclusive = 1;
    EXPECT_EQ(::ioctl(afterwards, TIOCGEXCL, &exclusive), 0);
    EXPECT_FALSE(exclusive);
    ::close(afterwards);
    auto again = SerialPort::open(printer->path());
    ASSERT_TRUE(again.ok());
    EXPECT_FALSE(again.value()->clearedAbandonedFlag());
}

// A pty has no modem lines: the kernel refuses TIOCMGET, and the log says the port cannot tell.
TEST_F(SerialPortOnPty, HasNoHandshakeLinesToReportAndTheLogSaysSo) {
    RecordedPorts recorded;
    auto port = recorded.opener.open(printer->path());
    ASSERT_TRUE(port.ok()) << port.error().text();
    EXPECT_EQ((*port)->handshakeLines(), std::nullopt);
    const auto entries = recorded.log.entriesAfter(0);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].event, ExchangeEvent::Lines);
    EXPECT_THAT(FormatExchangeEntry(entries[1])[0], testing::EndsWith("  lines    not reported by the port"));
}

TEST(SerialPortOpen, TellsWhyAPathIsNoPort) {
    const auto folder = std::filesystem::temp_directory_path() /
                        ("lomvara-port-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string file = (folder / "not-a-port").string();
    std::FILE* created = std::fopen(file.c_str(), "w");
    ASSERT_NE(created, nullptr);
    std::fclose(created);

    struct Case {
        std::string name;
        ErrorKind kind;
        std::string message;
    };
    const Case cases[] = {
        {"/dev/lomvara-no-such-port", ErrorKind::NotFound, "Порт /dev/lomvara-no-such-port не найден"},
        {"lomvara-no-such-port", ErrorKind::NotFound, "Порт /dev/lomvara-no-such-port не найден"},
        {file, ErrorKind::NotSerial, file + " не является последовательным портом"},
        {folder.string(), ErrorKind::NotSerial, folder.string() + " не является последовательным портом"},
        {"null", ErrorKind::NotSerial, "/dev/null не является последовательным портом"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto port = SerialPort::open(c.name);
        ASSERT_FALSE(port.ok());
        EXPECT_EQ(port.error().kind, c.kind);
        EXPECT_EQ(port.error().text(), c.message);
    }
    std::filesystem::remove_all(folder);
}

// Root opens every device, so the refusal is seen from a child that drops to "nobody".
// The error's kind and message, "opened", or "cannot drop privileges".
std::string OpenAsNobody(const std::string& path) {
    int report[2];
    if (::pipe(report) != 0) return "no pipe";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(report[0]);
        std::string outcome = "cannot drop privileges";
        if (::setgroups(0, nullptr) == 0 && ::setgid(65534) == 0 && ::setuid(65534) == 0) {
            const auto port = SerialPort::open(path);
            outcome = port.ok() ? "opened"
                                : std::to_string(static_cast<int>(port.error().kind)) + "|" +
                                      port.error().text();
        }
        [[maybe_unused]] const auto written = ::write(report[1], outcome.data(), outcome.size());
        ::_exit(0);
    }
    ::close(report[1]);
    std::string outcome;
    char buffer[512];
    for (ssize_t n; (n = ::read(report[0], buffer, sizeof buffer)) > 0;) outcome.append(buffer, n);
    ::close(report[0]);
    ::waitpid(child, nullptr, 0);
    return outcome;
}

// A group is named only when joining it would help: not root, and with read and write.
TEST_F(SerialPortOnPty, AdvisesOnAccessOnlyWhatWouldLetTheUserIn) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to hand the pty to a group and drop to nobody";
    // getgrnam answers in one static entry: each id is copied before the next call.
    const group* entry = ::getgrnam("dialout");
    if (!entry) GTEST_SKIP() << "no group dialout on this system";
    const gid_t dialout = entry->gr_gid;
    entry = ::getgrnam("tty");
    if (!entry) GTEST_SKIP() << "no group tty on this system";
    const gid_t tty = entry->gr_gid;
    const std::string denied = std::to_string(static_cast<int>(ErrorKind::Permission)) +
                               "|Нет доступа к порту " + printer->path() + ". ";
    const struct {
        gid_t group;
        mode_t mode;
        std::string message;
    } cases[] = {
        {dialout, 0660,
         "Добавьте пользователя в группу «dialout» (sudo usermod -aG dialout $USER) и войдите в "
         "систему заново"},
        {0, 0660, "Открыть его может только администратор (root)"},
        {0, 0600, "Открыть его может только администратор (root)"},
        // A terminal's own group may only write to it.
        {tty, 0620, "Открыть его может только администратор (root)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.group) + " " + std::to_string(c.mode));
        ASSERT_EQ(::chown(printer->path().c_str(), 0, c.group), 0);
        ASSERT_EQ(::chmod(printer->path().c_str(), c.mode), 0);
        const std::string outcome = OpenAsNobody(printer->path());
        if (outcome == "cannot drop privileges") GTEST_SKIP() << "setuid is not allowed here";
        EXPECT_EQ(outcome, denied + c.message);
    }
}

// A printer that stops reading fills the tty until the write blocks: the write gives up in the
// time its bytes would take on the line, not in hours.
TEST_F(SerialPortOnPty, WriteToAPrinterThatStoppedReadingFailsWithATimeout) {
    printer->stopReadingAfter(0);
    auto port = openAt({115200, 8, Parity::None});
    ASSERT_TRUE(port);
    const Status written = port->write(Bytes(25000, 0x20));
    ASSERT_FALSE(written.ok());
    EXPECT_EQ(written.error().kind, ErrorKind::Timeout);
    EXPECT_EQ(written.error().text(),
              "Порт " + printer->path() + " не отправил данные за 6 с: принтер перестал их принимать");
}

TEST_F(SerialPortOnPty, BytesLeaveAtTheAppliedSpeed) {
    auto port = openAt({19200, 8, Parity::None});
    ASSERT_TRUE(port);
    const Bytes frame = SetParameterFrame(0x01, 0x0B);
    ASSERT_TRUE(port->write(frame).ok());

    ASSERT_TRUE(printer->waitForBytes(frame.size(), kPatience));
    EXPECT_EQ(printer->receivedBytes(), frame);
    for (const auto& chunk : printer->received()) EXPECT_EQ(chunk.baudRate, 19200);
    const auto reported = port->lineSettings();
    ASSERT_TRUE(reported.ok());
    EXPECT_EQ(reported->baudRate, 19200);
}

// A pty keeps 8 data bits and no parity whatever it is told, and refuses a request that
// changes nothing else; refusing those would fail every attempt at 7 bits or with parity
// against the simulated printer.
TEST_F(SerialPortOnPty, TakesDataBitsAndParityAPtyCannotShow) {
    auto port = openAt({9600, 8, Parity::None});
    ASSERT_TRUE(port);
    for (const LineSettings settings : {LineSettings{9600, 7, Parity::None},
                                        LineSettings{9600, 7, Parity::Odd},
                                        LineSettings{4800, 7, Parity::Odd}}) {
        const auto applied = port->applyLineSettings(settings);
        EXPECT_TRUE(applied.ok()) << applied.error().text();
    }
    EXPECT_EQ(port->lineSettings()->baudRate, 4800);
}

TEST_F(SerialPortOnPty, RefusedSettingsLeaveThePortAsItWas) {
    auto port = openAt({9600, 8, Parity::None});
    ASSERT_TRUE(port);
    const LineSettings refused[] = {{12345, 8, Parity::None}, {0, 8, Parity::None},
                                    {-9600, 8, Parity::None}, {19200, 9, Parity::None},
                                    {19200, 4, Parity::None}};
    for (const auto& settings : refused) {
        SCOPED_TRACE(settings.baudRate);
        const auto applied = port->applyLineSettings(settings);
        ASSERT_FALSE(applied.ok());
        EXPECT_EQ(applied.error().kind, ErrorKind::InvalidInput);
        EXPECT_EQ(port->lineSettings()->baudRate, 9600);
    }
    ASSERT_TRUE(port->write(StatusProbeFrame()).ok());
    ASSERT_TRUE(printer->waitForBytes(2, kPatience));
    EXPECT_EQ(printer->received().back().baudRate, 9600);
}

TEST_F(SerialPortOnPty, ProbeIsAnsweredOnlyWhenThePrinterAnswersAtThatSpeed) {
    printer->answerAtSpeeds({9600});
    auto port = openAt({19200, 8, Parity::None});
    ASSERT_TRUE(port);

    const auto unanswered = ProbePrinter(*port);
    ASSERT_TRUE(unanswered.ok()) << unanswered.error().text();
    EXPECT_EQ(*unanswered, ProbeAnswer::Silent);

    ASSERT_TRUE(port->applyLineSettings({9600, 8, Parity::None}).ok());
    printer->setAnswerByte(0x00);  // any byte answers, zero included
    const auto answered = ProbePrinter(*port);
    ASSERT_TRUE(answered.ok()) << answered.error().text();
    EXPECT_EQ(*answered, ProbeAnswer::Answered);
    EXPECT_EQ(printer->receivedBytes(), (Bytes{0x1B, 0x76, 0x1B, 0x76}));
}

TEST_F(SerialPortOnPty, ReadWaitsTheFullTimeoutBeforeReportingNoAnswer) {
    printer->answerNever();
    auto port = openAt({9600, 8, Parity::None});
    ASSERT_TRUE(port);
    const auto start = std::chrono::steady_clock::now();
    const auto byte = port->readByte();
    const auto waited = std::chrono::steady_clock::now() - start;
    ASSERT_TRUE(byte.ok());
    EXPECT_FALSE(byte->has_value());
    EXPECT_GE(waited, kReadTimeout);
}

TEST_F(SerialPortOnPty, LateAnswerIsNotCreditedToTheNextProbe) {
    printer->setAnswerDelay(kProbePatience + 300ms);
    auto port = openAt({9600, 8, Parity::None});
    ASSERT_TRUE(port);
    EXPECT_EQ(*ProbePrinter(*port), ProbeAnswer::Silent);

    ASSERT_TRUE(printer->waitForAnswers(1, kPatience));  // the late byte is now on its way
    printer->answerNever();
    const auto next = ProbePrinter(*port);
    ASSERT_TRUE(next.ok()) << next.error().text();
    EXPECT_EQ(*next, ProbeAnswer::Silent);
}

TEST_F(SerialPortOnPty, UnpluggedDeviceIsAnErrorNotASilentPrinter) {
    auto port = openAt({9600, 8, Parity::None});
    ASSERT_TRUE(port);
    printer->vanish();

    const auto read = port->readByte();
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error().kind, ErrorKind::Vanished);
    EXPECT_EQ(read.error().text(), "Устройство порта " + printer->path() + " отключено");

    const auto probe = ProbePrinter(*port);
    ASSERT_FALSE(probe.ok());
    EXPECT_EQ(probe.error().kind, ErrorKind::Vanished);

    const auto written = port->write(FullCutFrame());
    ASSERT_FALSE(written.ok());
    EXPECT_EQ(written.error().kind, ErrorKind::Vanished);
}

// Asked while the printer's answer waits to be read: the question must not take it.
TEST_F(SerialPortOnPty, AGoneDeviceIsNoticedWithoutReadingAnything) {
    auto port = openAt({9600, 8, Parity::None});
    ASSERT_TRUE(port);
    ASSERT_TRUE(port->write(StatusProbeFrame()).ok());
    ASSERT_TRUE(printer->waitForAnswers(1, kPatience));
    // Asked over and over while the answer reaches our side of the line.
    for (int i = 0; i < 20; ++i) {
        EXPECT_FALSE(port->deviceGone());
        std::this_thread::sleep_for(5ms);
    }
    const auto answer = port->readByte();
    ASSERT_TRUE(answer.ok() && answer->has_value());
    EXPECT_EQ(**answer, 0x12);
    EXPECT_FALSE(port->deviceGone());

    printer->vanish();
    EXPECT_TRUE(port->deviceGone());
}

TEST_F(SerialPortOnPty, OpensFromTheConnectionFields) {
    SerialPortOpener opener;
    auto link = OpenPortFromFields(opener, {printer->path(), "38400", "8", "No"});
    ASSERT_TRUE(link.ok()) << link.error().text();
    ASSERT_TRUE(link.value()->write(FullCutFrame()).ok());
    ASSERT_TRUE(printer->waitForBytes(2, kPatience));
    EXPECT_EQ(printer->received().back().baudRate, 38400);
}

}  // namespace
}  // namespace lomvara
