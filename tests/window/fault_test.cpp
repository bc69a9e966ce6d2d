// The window's handlers against printers that misbehave on real pseudo-terminals: unplugged
// at every step, answering garbage, flooding the line, or held by another program. Whatever
// happens, the handler returns with a message the user can act on, the window disconnected
// whenever the port failed, every field as it was, and no descriptor left open.

#include <atomic>
#include <functional>
#include <map>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "serial/serial_port.h"
#include "session/messages.h"
#include "sim/pty_printer.h"
#include "support/fake_form.h"
#include "support/fake_link.h"
#include "support/flooding_pty.h"
#include "support/forwarding_link.h"
#include "support/open_descriptors.h"
#include "window/auto_settings.h"
#include "window/connection.h"
#include "window/raw_command.h"
#include "window/settings_write.h"
#include "window/states.h"

namespace lomvara {
namespace {

using ::testing::HasSubstr;
using test::FakeClock;
using test::FakeForm;
using test::FloodingPty;
using test::OpenDescriptorCount;

// Runs an action once, at the n-th call of whatever counts it (a write, a wait).
class Trigger {
public:
    // Set before the handler runs: calls are counted from here.
    void arm(int callNumber, std::function<void()> action) {
        calls_ = 0;
        callNumber_ = callNumber;
        action_ = std::move(action);
    }
    void count() {
        if (++calls_ == callNumber_ && action_) action_();
    }

private:
    int callNumber_ = 0;
    std::atomic<int> calls_{0};
    std::function<void()> action_;
};

// The real port, with a trigger after each write: the device can vanish exactly between the
// probe going out and its answer being read.
class TriggeringLink final : public test::ForwardingLink {
public:
    TriggeringLink(std::unique_ptr<Link> port, Trigger& afterWrite)
        : ForwardingLink(std::move(port)), afterWrite_(afterWrite) {}
    Status write(std::span<const std::uint8_t> bytes) override {
        Status written = ForwardingLink::write(bytes);
        afterWrite_.count();
        return written;
    }

private:
    Trigger& afterWrite_;
};

class TriggeringOpener final : public PortOpener {
public:
    Result<std::unique_ptr<Link>> openLink(const std::string& portName,
                                           const LinkOptions& options) override {
        auto port = real_.openLink(portName, options);
        if (!port.ok()) return port.error();
        return std::unique_ptr<Link>(new TriggeringLink(std::move(*port), afterWrite));
    }
    Trigger afterWrite;

private:
    SerialPortOpener real_;
};

// Waits take no time; the trigger fires at the n-th wait of the settings write.
class TriggeringClock final : public Clock {
public:
    void sleepFor(std::chrono::milliseconds duration) override {
        clock_.sleepFor(duration);
        atSleep.count();
    }
    std::chrono::steady_clock::time_point now() const override { return clock_.now(); }
    Trigger atSleep;

private:
    FakeClock clock_;
};

class InlineRunner final : public SearchRunner {
public:
    Result<std::vector<std::string>> listPorts() override { return ports; }
    SearchResult search(std::vector<std::string> names, PortOpener& opener) override {
        return SearchPrinter(std::move(names), opener, {}, progress, {});
    }
    std::vector<std::string> ports;
    SearchProgressCallback progress;
};

const std::array<std::string, 12> kSettingTexts = {"115200", "7", "Odd", "Hardware", "80", "3",
                                                   "44",     "5", "3",   "24",       "2550", "1"};

class FaultTest : public ::testing::Test {
protected:
    void SetUp() override {
        descriptorsBefore_ = OpenDescriptorCount();
        auto created = sim::PtyPrinter::create();
        ASSERT_TRUE(created.ok());
        printer = std::move(*created);
        fillFields(printer->path());
    }

    void TearDown() override {
        if (IsConnectedState(form)) DisconnectPrinter(context);
        printer.reset();
        EXPECT_EQ(OpenDescriptorCount(), descriptorsBefore_) << "a descriptor was left open";
    }

    void fillFields(const std::string& port) {
        form.fill(Control::ComboBoxPorts, port);
        form.fill(Control::ComboBoxBaudRate, "9600");
        form.fill(Control::ComboBoxBitData, "8");
        form.fill(Control::ComboBoxParity, "No");
        for (std::size_t i = 0; i < kSettingTexts.size(); ++i)
            form.fill(kPrinterSettingsFields[i], kSettingTexts[i]);
        form.fill(Control::EditCmd, "1B 69");
    }

    std::map<Control, std::string> allTexts() const {
        std::map<Control, std::string> texts;
        for (Control field : kConnectionFields) texts[field] = form.text(field);
        for (Control field : kPrinterSettingsFields) texts[field] = form.text(field);
        texts[Control::EditCmd] = form.text(Control::EditCmd);
        return texts;
    }

    void connect() {
        ConnectPrinter(context);
        ASSERT_TRUE(IsConnectedState(form)) << ::testing::PrintToString(form.messages);
        form.clearLog();
    }

    // The one message names the failure; the window holds no port and lost no text.
    void expectFailedAndDisconnected(const std::map<Control, std::string>& textsBefore,
                                     const std::string& failure) {
        ASSERT_EQ(form.messages.size(), 1u) << ::testing::PrintToString(form.messages);
        EXPECT_THAT(form.messages[0], HasSubstr(failure));
        EXPECT_FALSE(IsConnectedState(form));
        EXPECT_FALSE(context.session.connected());
        EXPECT_EQ(allTexts(), textsBefore);
        EXPECT_FALSE(form.busy);
    }

    std::string vanishedMessage() const { return "Устройство порта " + printer->path() + " отключено"; }

    FakeForm form;
    TriggeringOpener opener;
    TriggeringClock clock;
    InlineRunner runner;
    WindowContext context{form, opener, clock, nullptr};
    std::unique_ptr<sim::PtyPrinter> printer;

private:
    std::size_t descriptorsBefore_ = 0;
};

TEST_F(FaultTest, DeviceGoneBeforeConnectIsNamedAndNothingChanges) {
    printer->vanish();
    const auto texts = allTexts();
    ConnectPrinter(context);
    expectFailedAndDisconnected(texts, "Порт " + printer->path() + " не найден");
}

TEST_F(FaultTest, DeviceGoneDuringTheProbeIsNotTakenForSilence) {
    printer->answerNever();
    opener.afterWrite.arm(1, [this] { printer->vanish(); });
    const auto texts = allTexts();
    ConnectPrinter(context);
    // "No answer" would empty the connection fields; an unplugged device must not.
    expectFailedAndDisconnected(texts, vanishedMessage());
}

// Waits of a write with all twelve: one after each of the four port frames, one before the batch.
TEST_F(FaultTest, DeviceGoneDuringTheSettingsWriteKeepsEveryFieldAndSaysWhatArrived) {
    struct Case {
        int vanishAtWait;
        const char* arrived;
    };
    const Case cases[] = {
        {1, "Принтер получил: Скорость порта."},  // before our side follows the first frame
        {2, "Принтер получил: Скорость порта, Биты данных."},  // between two port frames
        {5, "Принтер получил: Скорость порта, Биты данных, Четность, Управление потоком."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vanishAtWait);
        auto created = sim::PtyPrinter::create();
        ASSERT_TRUE(created.ok());
        printer = std::move(*created);
        fillFields(printer->path());
        connect();
        clock.atSleep.arm(c.vanishAtWait, [this] { printer->vanish(); });
        const auto texts = allTexts();

        WritePrinterSettings(context);

        expectFailedAndDisconnected(texts, vanishedMessage());
        EXPECT_THAT(form.messages[0], HasSubstr(c.arrived));
        EXPECT_THAT(form.messages[0], HasSubstr("поля сохранены"));
        form.clearLog();
    }
}

TEST_F(FaultTest, DeviceGoneBeforeACommandDisconnectsAndKeepsTheCommand) {
    connect();
    printer->vanish();
    const auto texts = allTexts();
    SendHexCommand(context);
    expectFailedAndDisconnected(texts, vanishedMessage());
}

TEST_F(FaultTest, DeviceGoneDuringTheSearchIsListedWithItsReason) {
    runner.ports = {printer->path()};
    runner.progress = [this, attempts = std::make_shared<std::atomic<int>>(0)](const SearchProgress&) {
        if (++*attempts == 3) printer->vanish();
    };
    printer->answerNever();
    const auto texts = allTexts();
    DetectAndConnect(context, runner);
    expectFailedAndDisconnected(texts, vanishedMessage());
    EXPECT_THAT(form.messages[0], HasSubstr(Render(MessageId::PrinterNotConnected)));
}

TEST_F(FaultTest, AnyAnswerByteIsAPrinterAndTheWriteStillGoesOut) {
    printer->setAnswerByte(0xFF);
    connect();
    WritePrinterSettings(context);
    EXPECT_TRUE(form.messages.empty()) << ::testing::PrintToString(form.messages);
    EXPECT_FALSE(IsConnectedState(form));  // the printer's port settings changed
}

TEST_F(FaultTest, FloodingPrinterNeitherHangsNorLeaks) {
    FloodingPty flood;
    fillFields(flood.path());
    runner.ports = {flood.path()};

    DetectAndConnect(context, runner);
    ASSERT_TRUE(IsConnectedState(form)) << ::testing::PrintToString(form.messages);
    EXPECT_EQ(form.text(Control::ComboBoxBaudRate), "115200");  // the first attempt "answered"
    SendFullCut(context);
    SendHexCommand(context);
    WritePrinterSettings(context);
    EXPECT_TRUE(form.messages.empty()) << ::testing::PrintToString(form.messages);
    EXPECT_FALSE(IsConnectedState(form));
    EXPECT_FALSE(context.session.connected());
}

TEST_F(FaultTest, PortHeldByAnotherProgramIsNamedAsBusy) {
    auto other = SerialPort::open(printer->path());
    ASSERT_TRUE(other.ok());
    const std::string busy = "Порт " + printer->path() + " занят другой программой";

    auto texts = allTexts();
    ConnectPrinter(context);
    expectFailedAndDisconnected(texts, busy);
    form.clearLog();

    runner.ports = {printer->path()};
    DetectAndConnect(context, runner);
    expectFailedAndDisconnected(texts, busy);
    EXPECT_EQ(printer->receivedBytes(), Bytes{});  // not a byte reached the other program's line
}

}  // namespace
}  // namespace lomvara
