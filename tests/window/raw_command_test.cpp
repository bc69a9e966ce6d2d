/*
 * Runs SendFullCut and SendHexCommand against a fake form and a fake port. The fixture opens the
 * port, hands it to the session and puts the form in its connected state; a test then fills
 * EditCmd, sets how the line behaves and runs the action. The outcome is read from two sides: the
 * line's events for the port, and the form's log, messages and results for the screen. Status-bar
 * results are not part of the log, so a successful send still counts as untouched.
 */
#include "window/raw_command.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "protocol/hex_command.h"
#include "session/messages.h"
#include "support/fake_form.h"
#include "support/fake_link.h"
#include "window/states.h"

namespace lomvara::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

constexpr const char* kPortName = "/dev/ttyUSB0";

class RawCommandClick : public ::testing::Test {
protected:
    // Runs after the members below are built, so the port added for line is there to open. The log
    // is cleared last, so a test sees just what its own action put there.
    RawCommandClick() {
        context.session.hold(std::move(*opener.open(kPortName)), kPortName, std::nullopt);
        form.fill(Control::ComboBoxPorts, kPortName);
        form.fill(Control::ComboBoxSetBaudRate, "19200");
        SetConnectedState(form);
        form.clearLog();
    }

    // Nothing on screen changed and the port is still open.
    void expectUntouched() {
        EXPECT_THAT(form.log, IsEmpty());
        EXPECT_TRUE(IsConnectedState(form));
        EXPECT_TRUE(context.session.connected());
    }

    // The message came first, then the disconnected state; every text is kept.
    void expectDisconnectedAfterMessage(const std::string& commandText) {
        // front() on an empty container is undefined, so the helper stops here when nothing was
        // logged. A log entry carries the prefix "message ", while form.messages holds the bare
        // text.
        ASSERT_FALSE(form.log.empty());
        EXPECT_THAT(form.log.front(), HasSubstr("message "));
        EXPECT_THAT(form.messages.front(), HasSubstr("устройство отключено"));
        EXPECT_FALSE(IsConnectedState(form));
        EXPECT_FALSE(context.session.connected());
        EXPECT_FALSE(line->open);
        EXPECT_EQ(form.text(Control::EditCmd), commandText);
        EXPECT_EQ(form.text(Control::ComboBoxPorts), kPortName);
        EXPECT_EQ(form.text(Control::ComboBoxSetBaudRate), "19200");
    }

    FakeForm form;
    FakePortOpener opener;
    FakeClock clock;
    std::shared_ptr<FakeLinkState> line = opener.addPort(kPortName);
    WindowContext context{form, opener, clock, nullptr};
};

TEST_F(RawCommandClick, CutSendsTheCutFrameWhateverTheCommandFieldHolds) {
    // This text is no valid hex, so SendHexCommand would refuse it; the cut goes out all the same.
    form.fill(Control::EditCmd, "zz 1G");
    SendFullCut(context);

    EXPECT_THAT(line->writes(), ElementsAre(Bytes{0x1B, 0x69}));
    expectUntouched();
}

TEST_F(RawCommandClick, CommandIsSentInOneWriteAndTheFieldKept) {
    form.fill(Control::EditCmd, "FF 00 A5");
    SendHexCommand(context);

    EXPECT_THAT(line->writes(), ElementsAre(Bytes{0xFF, 0x00, 0xA5}));
    EXPECT_EQ(form.text(Control::EditCmd), "FF 00 A5");
    expectUntouched();
}

TEST_F(RawCommandClick, InvalidCommandShowsTextAndFaultAndSendsNothing) {
    // The first text has a letter that is no hex digit, the second a byte with one digit. clearLog
    // empties messages too, which is why the second pass again expects a count of 1.
    for (const std::string text : {"1G 00", "1B 6"}) {
        SCOPED_TRACE(text);
        form.clearLog();
        form.fill(Control::EditCmd, text);
        SendHexCommand(context);

        ASSERT_EQ(form.messages.size(), 1u);
        EXPECT_THAT(form.messages[0], HasSubstr("«" + text + "»"));
        EXPECT_THAT(form.messages[0], HasSubstr(ParseHexCommand(text).error().text()));
        EXPECT_THAT(line->events, IsEmpty());
        EXPECT_TRUE(IsConnectedState(form));
        EXPECT_EQ(form.text(Control::EditCmd), text);
    }
}

TEST_F(RawCommandClick, EmptyCommandAsksForOneAndSendsNothing) {
    for (const std::string text : {"", "   "}) {
        SCOPED_TRACE("«" + text + "»");
        form.clearLog();
        form.fill(Control::EditCmd, text);
        SendHexCommand(context);

        EXPECT_THAT(form.log,
                    ElementsAre("message Введите команду в формате hex, например: 1B 69"));
        EXPECT_THAT(line->events, IsEmpty());
    }
}

TEST_F(RawCommandClick, FailedCutDisconnects) {
    form.fill(Control::EditCmd, "1B 69");
    // Writes are counted from 0, so the very first one fails.
    line->failWriteAt = 0;
    SendFullCut(context);

    EXPECT_THAT(form.messages.front(), HasSubstr("обрезки"));
    expectDisconnectedAfterMessage("1B 69");
}

TEST_F(RawCommandClick, FailedCommandDisconnects) {
    form.fill(Control::EditCmd, "1B 40");
    line->failWriteAt = 0;
    SendHexCommand(context);

    expectDisconnectedAfterMessage("1B 40");
}

// A raw command reads nothing back unless asked to; then the answer, or its absence, is said.
TEST_F(RawCommandClick, ThePrintersAnswerIsReadOnlyWhenAskedFor) {
    // The line's events keep growing through the test, as form.clearLog does not touch them; the
    // count is therefore taken before a read is asked for.
    auto reads = [&] {
        return std::count_if(line->events.begin(), line->events.end(),
                             [](const LinkEvent& event) { return event.kind == LinkEvent::Kind::Read; });
    };
    // The printer is ready to answer from the start, so zero reads shows that the command did not
    // listen, not that there was nothing to hear.
    line->answers = [](const LineSettings&) { return true; };
    form.fill(Control::EditCmd, "1B 76");
    SendHexCommand(context);
    EXPECT_THAT(form.results, ElementsAre("Отправлено байт: 2"));
    EXPECT_EQ(reads(), 0);

    context.readAnswer = true;
    form.clearLog();
    SendHexCommand(context);
    EXPECT_THAT(form.results, ElementsAre("Отправлено байт: 2. Ответ: 12"));

    line->answers = [](const LineSettings&) { return false; };
    form.clearLog();
    SendHexCommand(context);
    EXPECT_THAT(form.results, ElementsAre("Отправлено байт: 2. Ответа нет"));
    EXPECT_TRUE(IsConnectedState(form));

    // 0x0D is not printable and becomes a dot in the brackets, while its hex stays.
    EXPECT_EQ(AnswerText(Bytes{0x41, 0x42, 0x0D}), "41 42 0D (AB.)");
    // Past the bytes kept, the answer says how many more came.
    EXPECT_EQ(Render(AnswerShown({Bytes{0x41}, 44}), Language::Russian), "41 (A) … и ещё 44 байт");
    EXPECT_EQ(Render(AnswerShown({Bytes{0x41}, 44}), Language::English), "41 (A) … and 44 more bytes");
    EXPECT_EQ(Render(AnswerShown({Bytes{0x41}, 0}), Language::English), "41 (A)");
}

}  // namespace
}  // namespace lomvara::test
