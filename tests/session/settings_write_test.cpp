/*
 * Checks how setting texts become printer commands and how those commands go out.
 * PlanSettingsWrite turns the texts into one frame per port setting, with the change the local
 * line must make to follow it, and a batch for the other settings; ExecuteSettingsWrite sends such
 * a plan and reports what was sent and what was not. A fake link and clock make the order, waits
 * and failures exact, while the last test uses a pseudo-terminal and real time to check speeds and
 * pauses.
 */
#include "protocol/settings_write_plan.h"
#include "session/settings_write.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "serial/serial_port.h"
#include "sim/pty_printer.h"
#include "support/fake_link.h"
#include "support/link_events.h"

namespace lomvara::test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// Settings that are not given keep an empty text, which the plan takes as not chosen.
SettingTexts textsWith(std::initializer_list<std::pair<PrinterSetting, std::string>> chosen) {
    SettingTexts texts;
    for (const auto& [setting, text] : chosen) texts[static_cast<std::size_t>(setting)] = text;
    return texts;
}

// Position decides the meaning: text i belongs to the PrinterSetting whose value is i, BaudRate
// first and IDPrinter last. All must stay acceptable, because tests spoil a few and expect only
// those to be refused.
SettingTexts allTwelve() {
    return {"115200", "7", "Odd", "Hardware", "80", "3", "44", "5", "3", "24", "2550", "1"};
}

TEST(PlanSettingsWrite, PortSettingsTellTheLocalLineWhatToFollow) {
    const auto plan = PlanSettingsWrite(textsWith({{PrinterSetting::BaudRate, "9600 bps"},
                                                   {PrinterSetting::BitData, " 7"},
                                                   {PrinterSetting::Parity, "Even"},
                                                   {PrinterSetting::ControlFlow, "Xon/Xoff"}}));
    ASSERT_TRUE(plan.ok()) << plan.error().text();
    ASSERT_EQ(plan->portSteps.size(), 4u);
    // The last byte of a frame is the coded value and the one before it selects the setting. 9600
    // is coded as 0x60, which is 96, while the step keeps the full 9600 for the local line. Flow
    // control has a frame but LineField::None.
    const std::array<std::tuple<PrinterSetting, Bytes, LineField, int>, 4> expected = {{
        {PrinterSetting::BaudRate, {0x1B, 0x26, 0x50, 0x01, 0x60}, LineField::BaudRate, 9600},
        {PrinterSetting::BitData, {0x1B, 0x26, 0x50, 0x02, 0x07}, LineField::DataBits, 7},
        {PrinterSetting::Parity, {0x1B, 0x26, 0x50, 0x03, 0x02}, LineField::Parity, 2},
        {PrinterSetting::ControlFlow, {0x1B, 0x26, 0x50, 0x04, 0x01}, LineField::None, 1},
    }};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const auto& [setting, frame, field, value] = expected[i];
        const PortSettingStep& step = plan->portSteps[i];
        EXPECT_EQ(step.setting, setting) << i;
        EXPECT_EQ(step.frame, frame) << i;
        EXPECT_EQ(step.field, field) << i;
        EXPECT_EQ(step.value, value) << i;
    }
    EXPECT_THAT(plan->batch, IsEmpty());
    EXPECT_TRUE(plan->anySetting);
    EXPECT_TRUE(plan->portSetting);
}

TEST(PlanSettingsWrite, FlagsFollowWhichFieldsHoldText) {
    const auto none = PlanSettingsWrite(SettingTexts{});
    ASSERT_TRUE(none.ok());
    EXPECT_FALSE(none->anySetting);
    EXPECT_FALSE(none->portSetting);
    EXPECT_TRUE(none->portSteps.empty() && none->batch.empty());

    // IDPrinter is given first, yet the paper width's frame leads the batch (0x3C is 60): the
    // order comes from the table, not from the caller.
    const auto options = PlanSettingsWrite(
        textsWith({{PrinterSetting::IDPrinter, "7"}, {PrinterSetting::WidthPaper, "60"}}));
    ASSERT_TRUE(options.ok());
    EXPECT_TRUE(options->anySetting);
    EXPECT_FALSE(options->portSetting);
    EXPECT_EQ(options->batchBytes(),
              (Bytes{0x1B, 0x26, 0x50, 0x35, 0x3C, 0x1B, 0x26, 0x50, 0x98, 0x07}));
}

TEST(PlanSettingsWrite, RefusalListsEveryUnrecognisedFieldByLabelInTableOrder) {
    // The message lists these three in another order than they are spoiled in. Blanks alone are
    // refused, unlike an empty text, and "10" lies just past the accepted 9.
    SettingTexts texts = allTwelve();
    texts[static_cast<std::size_t>(PrinterSetting::IDPrinter)] = "  ";
    texts[static_cast<std::size_t>(PrinterSetting::BaudRate)] = "1200";
    texts[static_cast<std::size_t>(PrinterSetting::TimePresenting)] = "10";

    const auto plan = PlanSettingsWrite(texts);
    ASSERT_FALSE(plan.ok());
    EXPECT_EQ(plan.error().kind, ErrorKind::InvalidInput);
    EXPECT_EQ(plan.error().text(),
              "Скорость порта: значение «1200» не поддерживается "
              "(допустимо: 2400, 4800, 9600, 19200, 38400, 57600, 115200)\n"
              "Величина длины выброса чека: значение «10» не поддерживается "
              "(допустимо: 0, 1, 2, 3, 4, 5, 6, 7, 8, 9)\n"
              "Код ID принтера: значение состоит из одних пробелов");
}

// The rule a file is checked by when it is made: the write's, setting by setting, with the text
// as it stands.
TEST(RefusedSettings, NamesEachRefusedTextWithItsSettingAndSkipsEmptyOnes) {
    EXPECT_THAT(RefusedSettings(allTwelve()), IsEmpty());
    EXPECT_THAT(RefusedSettings(SettingTexts{}), IsEmpty());

    // Three texts change but two are refused: matching minds the case, so "hardware" fails, while
    // the empty Retraction is skipped.
    SettingTexts texts = allTwelve();
    texts[static_cast<std::size_t>(PrinterSetting::ControlFlow)] = "hardware";
    texts[static_cast<std::size_t>(PrinterSetting::WidthPaper)] = "99";
    texts[static_cast<std::size_t>(PrinterSetting::Retraction)] = "";
    const auto refused = RefusedSettings(texts);
    ASSERT_EQ(refused.size(), 2u);
    EXPECT_EQ(refused[0].setting, PrinterSetting::ControlFlow);
    EXPECT_EQ(refused[0].text, "hardware");
    EXPECT_EQ(refused[1].setting, PrinterSetting::WidthPaper);
    EXPECT_EQ(Render(refused[1].reason, Language::English), "the value \"99\" is not supported (accepted: 60, 80)");
    EXPECT_EQ(Render(RefusalLines(refused)), PlanSettingsWrite(texts).error().text());
}

// A port connected at 9600 8 No, with every call stamped by the test's clock.
class ExecuteSettingsWriteTest : public ::testing::Test {
protected:
    ExecuteSettingsWriteTest() { line->clock = &clock; }

    SettingsWriteOutcome execute(const SettingTexts& texts) {
        const auto plan = PlanSettingsWrite(texts);
        EXPECT_TRUE(plan.ok());
        return ExecuteSettingsWrite(link, clock, *plan);
    }

    FakeClock clock;
    // Must stay declared before link, which is built from it.
    std::shared_ptr<FakeLinkState> line = std::make_shared<FakeLinkState>();
    FakeLink link{line};
};

TEST_F(ExecuteSettingsWriteTest, CompleteWriteReportsEverySettingSent) {
    const auto outcome = execute(allTwelve());
    EXPECT_TRUE(outcome.ok());
    EXPECT_EQ(outcome.sent.size(), kPrinterSettingCount);
    EXPECT_THAT(outcome.notSent, IsEmpty());
    // Five waits: one for each of the four port frames and one more before the batch.
    EXPECT_THAT(clock.sleeps,
                ElementsAreArray(std::vector<std::chrono::milliseconds>(5, kPrinterSettleTime)));
}

TEST_F(ExecuteSettingsWriteTest, WithoutBatchThereIsNoFinalWaitAndNoEmptyWrite) {
    const auto outcome = execute(textsWith({{PrinterSetting::BaudRate, "2400"}}));
    EXPECT_TRUE(outcome.ok());
    // The wait falls between the write and the drain, and the local line changes only after both,
    // so the frame goes out at the old speed. The 8 and No are kept from the connection; 2400 is
    // coded as 0x18, which is 24.
    EXPECT_THAT(DescribeLinkEvents(*line),
                ElementsAre("write 1B 26 50 01 18 @0", "drain @100", "apply 2400 8 No @100"));
    EXPECT_THAT(clock.sleeps, ElementsAre(kPrinterSettleTime));
}

// Each failure stops the sequence at once: nothing is written after it.
TEST_F(ExecuteSettingsWriteTest, FailureStopsAtOnceAndSplitsSentFromNotSent) {
    // failWriteAt counts writes from 0. The events include the failing call: for the second port
    // frame they are the write, drain and apply of the first step and then the failed write, 4 in
    // all. When the local line refuses, the frame has already gone out, so its setting counts as
    // sent. The batch is write 4, after port frames 0 to 3, and fails as a whole: 4 sent, 8 not.
    struct Case {
        const char* name;
        std::optional<std::size_t> failWriteAt;
        bool refuseSettings;
        std::size_t sentCount;
        std::size_t eventCount;
    };
    const Case cases[] = {
        {"first frame", 0, false, 0, 1},
        {"second port frame", 1, false, 1, 4},
        {"local line refuses to follow", std::nullopt, true, 1, 3},
        {"batch", 4, false, 4, 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto state = std::make_shared<FakeLinkState>();
        state->failWriteAt = c.failWriteAt;
        state->refuseSettings = c.refuseSettings;
        FakeLink failing(state);
        const auto plan = PlanSettingsWrite(allTwelve());
        ASSERT_TRUE(plan.ok());

        const auto outcome = ExecuteSettingsWrite(failing, clock, *plan);
        ASSERT_FALSE(outcome.ok());
        EXPECT_EQ(outcome.sent.size(), c.sentCount);
        EXPECT_EQ(outcome.sent.size() + outcome.notSent.size(), kPrinterSettingCount);
        if (!outcome.notSent.empty()) {
            // Settings go out in table order, so the first one not sent has the count of those
            // sent as its value: after one success it is BitData, 1.
            EXPECT_EQ(static_cast<std::size_t>(outcome.notSent.front()), c.sentCount);
        }
        EXPECT_EQ(state->events.size(), c.eventCount);
    }
}

// Remembers when each wait began, so the arrival of the next frame can be held against it.
class WaitRecordingClock final : public Clock {
public:
    void sleepFor(std::chrono::milliseconds duration) override {
        // Stamped before the sleep, so that the span from here to the next frame covers the whole
        // wait.
        waitStarts.push_back(system_.now());
        system_.sleepFor(duration);
    }
    std::chrono::steady_clock::time_point now() const override { return system_.now(); }

    std::vector<std::chrono::steady_clock::time_point> waitStarts;

private:
    SystemClock system_;
};

struct Arrival {
    std::uint8_t byte;
    int baudRate;
    std::chrono::steady_clock::time_point at;
};

// Flattens the chunks into single bytes that can be looked up by position; the bytes of one chunk
// share its speed and time.
std::vector<Arrival> arrivals(const sim::PtyPrinter& printer) {
    std::vector<Arrival> result;
    for (const auto& chunk : printer.received())
        for (std::uint8_t byte : chunk.bytes) result.push_back({byte, chunk.baudRate, chunk.at});
    return result;
}

// A pty shows only the line speed, so the data bits and parity stay as they are here.
TEST(SettingsWriteOnPtyPrinter, AllTwelveArriveInOrderAtTheirSpeedsAfterEachWait) {
    auto printer = sim::PtyPrinter::create();
    ASSERT_TRUE(printer.ok()) << printer.error().text();
    SerialPortOpener opener;
    auto link = opener.open((*printer)->path());
    ASSERT_TRUE(link.ok()) << link.error().text();
    ASSERT_TRUE((*link)->applyLineSettings({9600, 8, Parity::None}).ok());

    SettingTexts texts = allTwelve();
    texts[static_cast<std::size_t>(PrinterSetting::BitData)] = "8";
    texts[static_cast<std::size_t>(PrinterSetting::Parity)] = "No";
    const auto plan = PlanSettingsWrite(texts);
    ASSERT_TRUE(plan.ok());
    WaitRecordingClock clock;
    const auto outcome = ExecuteSettingsWrite(**link, clock, *plan);
    ASSERT_TRUE(outcome.ok()) << outcome.error->text();

    // Twelve frames of 5 bytes, the port frames first. The coding differs by setting: 115200 goes
    // out as 0x0B, 80 as 0x50 and 2550 as 0xFF, a tenth of it.
    const Bytes expected = {0x1B, 0x26, 0x50, 0x01, 0x0B,  // speed, still at 9600
                            0x1B, 0x26, 0x50, 0x02, 0x08, 0x1B, 0x26, 0x50, 0x03, 0x00, 0x1B,
                            0x26, 0x50, 0x04, 0x02, 0x1B, 0x26, 0x50, 0x35, 0x50, 0x1B, 0x26,
                            0x50, 0x05, 0x03, 0x1B, 0x26, 0x50, 0x2F, 0x2C, 0x1B, 0x26, 0x50,
                            0x2D, 0x05, 0x1B, 0x26, 0x50, 0x34, 0x03, 0x1B, 0x26, 0x50, 0x7E,
                            0x18, 0x1B, 0x26, 0x50, 0x7F, 0xFF, 0x1B, 0x26, 0x50, 0x98, 0x01};
    ASSERT_TRUE((*printer)->waitForBytes(expected.size(), std::chrono::seconds(5)));
    EXPECT_EQ((*printer)->receivedBytes(), expected);

    const auto received = arrivals(**printer);
    ASSERT_EQ(received.size(), expected.size());
    // The local line changes speed only once the first frame is out, so bytes 0 to 4 come at 9600
    // and the rest at 115200.
    for (std::size_t i = 0; i < received.size(); ++i)
        EXPECT_EQ(received[i].baudRate, i < 5 ? 9600 : 115200) << "byte " << i;

    // Frames start at bytes 0, 5, 10, 15 and the batch at 20; before each but the first the
    // sequence waited, and the frame may not arrive before that wait has run in full.
    ASSERT_EQ(clock.waitStarts.size(), 5u);
    // Waits 3 and 4 both come before the batch, one belonging to the last port frame and one to
    // the batch itself, so byte 20 is held against each.
    const std::array<std::size_t, 5> firstByteAfterWait = {5, 10, 15, 20, 20};
    for (std::size_t wait = 0; wait < clock.waitStarts.size(); ++wait) {
        EXPECT_GE(received[firstByteAfterWait[wait]].at - clock.waitStarts[wait],
                  kPrinterSettleTime)
            << "wait " << wait;
    }
}

}  // namespace
}  // namespace lomvara::test
