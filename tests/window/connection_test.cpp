/*
 * Presses the connect and disconnect buttons by calling ConnectPrinter and DisconnectPrinter, and
 * checks the form, the buttons and the port afterwards. A connect checks the four fields, opens
 * the port, applies the settings and sends a probe; only an answer leaves the port open and
 * switches the buttons. The fake port's state is shared between the opener and the test, so it can
 * be set up before a click and looked at after the port is closed. The order of steps is read from
 * two records, the form's log and the port's events.
 */
#include "window/connection.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/fake_form.h"
#include "support/fake_link.h"
#include "support/link_events.h"
#include "window/states.h"

namespace lomvara::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

constexpr const char* kPortName = "/dev/ttyUSB0";
constexpr const char* kSetPortSettings = "Установите настройки порта!";
// Compared as a whole where the port reports no handshake lines, and as the beginning of a longer
// message where DSR and CTS are reported low.
constexpr const char* kNoAnswer = "Неправильные настройки порта или принтер не подключен!";

// Notes in the form's log whether the port was still open when a message came up, so one
// list shows that the box is dismissed before the port closes.
class LineWatchingForm final : public Form {
public:
    // Keeps references only, so the wrapped form and the port state have to outlive it. Everything
    // but showMessage is passed straight on.
    LineWatchingForm(FakeForm& inner, const FakeLinkState& line) : inner_(inner), line_(line) {}

    std::string text(Control control) const override { return inner_.text(control); }
    void setText(Control control, const std::string& text) override { inner_.setText(control, text); }
    void setEnabled(StateButton button, bool enabled) override { inner_.setEnabled(button, enabled); }
    bool isEnabled(StateButton button) const override { return inner_.isEnabled(button); }
    void showMessage(const Message& message) override {
        // Written before the message is passed on, so in the log the note stands directly above
        // the message it belongs to.
        inner_.log.push_back(line_.open ? "port open" : "port closed");
        inner_.showMessage(message);
    }
    bool confirm(const Message& question, const Message& goAhead) override {
        return inner_.confirm(question, goAhead);
    }
    void showResult(const Message& message) override { inner_.showResult(message); }
    std::optional<std::string> askOpenFileName() override { return inner_.askOpenFileName(); }
    std::optional<std::string> askSaveFileName() override { return inner_.askSaveFileName(); }
    void setBusy(bool busy) override { inner_.setBusy(busy); }
    void runAside(const std::function<void()>& work) override { inner_.runAside(work); }
    void showOffers(const StatusOffers& offers) override { inner_.showOffers(offers); }
    void markDefault(Control field, bool marked) override { inner_.markDefault(field, marked); }
    bool isMarkedDefault(Control field) const override { return inner_.isMarkedDefault(field); }

private:
    FakeForm& inner_;
    const FakeLinkState& line_;
};

class ConnectClick : public ::testing::Test {
protected:
    void fillConnectionFields(const std::string& port, const std::string& baudRate,
                              const std::string& dataBits, const std::string& parity) {
        form.fill(Control::ComboBoxPorts, port);
        form.fill(Control::ComboBoxBaudRate, baudRate);
        form.fill(Control::ComboBoxBitData, dataBits);
        form.fill(Control::ComboBoxParity, parity);
    }

    // Takes only the port and the speed as the caller typed them, since a wrongly typed text has
    // to stay in its field too.
    void expectDisconnectedWithFieldsKept(const std::string& port, const std::string& baudRate) {
        EXPECT_FALSE(IsConnectedState(form));
        EXPECT_FALSE(context.session.connected());
        EXPECT_FALSE(line->open);
        EXPECT_EQ(form.text(Control::ComboBoxPorts), port);
        EXPECT_EQ(form.text(Control::ComboBoxBaudRate), baudRate);
    }

    FakeForm form;
    FakePortOpener opener;
    FakeClock clock;
    // The opener's own state for this port, held here as well, so a test can set how the printer
    // behaves and still read the events once the link is gone. It has to follow the opener and
    // come before the form that watches it.
    std::shared_ptr<FakeLinkState> line = opener.addPort(kPortName);
    LineWatchingForm watched{form, *line};
    // The code under test gets the watching form, while the tests read the fake one inside it,
    // where texts, log and messages end up.
    WindowContext context{watched, opener, clock, nullptr};
};

TEST_F(ConnectClick, AnyEmptyFieldGivesOneMessageAndTouchesNoPort) {
    const std::array<Control, 4> fields = kConnectionFields;
    // The bound is deliberately one past the last field: rounds 0 to 3 empty one field each, and
    // round 4 empties all of them, which must still give a single message.
    for (std::size_t empty = 0; empty <= fields.size(); ++empty) {
        SCOPED_TRACE(empty);
        fillConnectionFields(kPortName, "9600", "8", "No");
        if (empty < fields.size()) form.fill(fields[empty], "");
        else for (Control field : fields) form.fill(field, "");
        form.clearLog();

        ConnectPrinter(context);

        EXPECT_THAT(form.log, ElementsAre("port closed", std::string("message ") + kSetPortSettings));
        // The opened names are not cleared between rounds, so this also covers the rounds before.
        EXPECT_THAT(opener.openedNames, IsEmpty());
    }
}

TEST_F(ConnectClick, UnrecognisedTextNamesItsFieldOpensNothingAndKeepsTheFields) {
    struct Case {
        const char* port;
        const char* baudRate;
        const char* dataBits;
        const char* parity;
        const char* named;
    };
    // Each row has one wrong field: blanks for the port, letters O in place of zeros in "96OO", 9
    // data bits, and "no" where only "No" is known. The last column is the field name that the
    // message has to contain.
    const Case cases[] = {
        {"  ", "9600", "8", "No", "Порт"},  // blanks are not empty, yet name no port
        {kPortName, "96OO", "8", "No", "Скорость"},
        {kPortName, "9600", "9", "No", "Биты данных"},
        {kPortName, "9600", "8", "no", "Четность"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.named);
        fillConnectionFields(c.port, c.baudRate, c.dataBits, c.parity);
        form.clearLog();

        ConnectPrinter(context);

        ASSERT_EQ(form.messages.size(), 1u);
        EXPECT_THAT(form.messages[0], HasSubstr(c.named));
        EXPECT_THAT(opener.openedNames, IsEmpty());
        expectDisconnectedWithFieldsKept(c.port, c.baudRate);
    }
}

TEST_F(ConnectClick, PortThatCannotBeOpenedSaysWhyAndKeepsTheFields) {
    const std::string why = "Нет доступа к /dev/ttyS0: добавьте пользователя в группу dialout";
    // The reason given by the opener has to reach the user word for word, with nothing put around
    // it.
    opener.addBrokenPort("/dev/ttyS0", FakeError(ErrorKind::Permission, why));
    fillConnectionFields("/dev/ttyS0", "9600", "8", "No");

    ConnectPrinter(context);

    EXPECT_THAT(form.messages, ElementsAre(why));
    EXPECT_FALSE(IsConnectedState(form));
    EXPECT_FALSE(context.session.connected());
    EXPECT_EQ(form.text(Control::ComboBoxPorts), "/dev/ttyS0");
    EXPECT_EQ(form.text(Control::ComboBoxParity), "No");
}

TEST_F(ConnectClick, AnsweredProbeLeavesThePortOpenAtTheChosenSettingsAndConnects) {
    line->answers = [](const LineSettings&) { return true; };
    fillConnectionFields(kPortName, "19200", "7", "Even");

    ConnectPrinter(context);

    // The busy state spans the probe and ends before the buttons change. No "port open" note
    // appears because a successful connect shows no message box.
    EXPECT_THAT(form.log, ElementsAre("busy=1", "busy=0", "enable ButtonConnectPrinter=0",
                                      "enable ButtonDisconnectPrinter=1", "enable ButtonSetCmd=1",
                                      "enable ButtonCut=1", "enable ButtonSetSettingsPrinter=1",
                                      "enable ButtonAutoSettings=0"));
    // One probe is enough: the settings are applied and old input is discarded before the single
    // write, and the first read brings the answer.
    EXPECT_THAT(DescribeLinkEvents(*line),
                ElementsAre("apply 19200 7 Even @0", "discard @0", "write 1B 76 @0", "read @0"));
    EXPECT_TRUE(context.session.connected());
    EXPECT_TRUE(line->open);
    EXPECT_EQ(form.text(Control::ComboBoxBaudRate), "19200");
}

// A printer answering after the first read time-out, as one the search finds only by waiting
// for it, is connected too: the answer is the printer's.
TEST_F(ConnectClick, LateAnswerWithinTheProbesPatienceConnects) {
    line->answers = [](const LineSettings&) { return true; };
    // One millisecond longer than a single read waits, so the first read ends empty and the second
    // gets the answer. The events therefore show two reads after one write: the probe goes on
    // listening and does not send again.
    line->answerDelay = kReadTimeout + std::chrono::milliseconds{1};
    fillConnectionFields(kPortName, "19200", "8", "No");

    ConnectPrinter(context);

    EXPECT_THAT(DescribeLinkEvents(*line),
                ElementsAre("apply 19200 8 No @0", "discard @0", "write 1B 76 @0", "read @0", "read @0"));
    EXPECT_TRUE(context.session.connected());
    EXPECT_THAT(form.messages, IsEmpty());
}

// The port is closed before the box, which may stand for long: 2.7 s with the port held was seen.
TEST_F(ConnectClick, UnansweredProbeClosesThePortThenShowsTheMessageAndEmptiesTheConnectionFields) {
    fillConnectionFields(kPortName, "9600", "8", "No");
    // These two are not connection fields. They are filled to show that the emptying after a
    // failed probe stops at the four fields that describe the port.
    form.fill(Control::ComboBoxSetBaudRate, "115200");
    form.fill(Control::EditCmd, "1B 69");

    ConnectPrinter(context);

    // The order is the point: the busy state ends and the port is closed before the message comes
    // up, and the fields are emptied only after it has been shown.
    EXPECT_THAT(form.log, ElementsAre("busy=1", "busy=0", "port closed",
                                      std::string("message ") + kNoAnswer,
                                      "text ComboBoxPorts=", "text ComboBoxBaudRate=",
                                      "text ComboBoxBitData=", "text ComboBoxParity="));
    EXPECT_FALSE(line->open);
    EXPECT_FALSE(context.session.connected());
    EXPECT_EQ(form.text(Control::ComboBoxSetBaudRate), "115200");
    EXPECT_EQ(form.text(Control::EditCmd), "1B 69");
}

// A port that kept other framing than asked (a pty keeps 8-N-1) is connected, and the result
// says what the line really carries, as the connection status shows it.
TEST_F(ConnectClick, APortThatKeepsOtherLineSettingsIsNamedWithWhatItCarries) {
    line->keepsFraming = true;
    line->answers = [](const LineSettings&) { return true; };
    fillConnectionFields(kPortName, "19200", "7", "Even");

    ConnectPrinter(context);

    EXPECT_TRUE(context.session.connected());
    EXPECT_EQ(form.results,
              std::vector<std::string>{"Подключено: порт работает на 8-N-1, а не на 7-E-1. Ответ принтера: 12"});
    EXPECT_EQ(Render(ConnectionStatus(context)), "/dev/ttyUSB0 · 19200 8-N-1 · подключено");
    EXPECT_EQ(Render({MessageId::ResultConnectedOtherLine, {{"carried", "8-N-1"}, {"asked", "7-E-1"}}},
                     Language::English),
              "Connected: the port runs at 8-N-1, not 7-E-1");

    // The second half is the contrast: the same fields on a port that now takes 7-E-1 as asked
    // must give the plain result without the framing note.
    form.results.clear();
    DisconnectPrinter(context);
    line->keepsFraming = false;
    // Cleared once more after the disconnect, so that only the result of the reconnect is left to
    // compare.
    form.results.clear();
    ConnectPrinter(context);
    EXPECT_EQ(form.results, std::vector<std::string>{"Подключено. Ответ принтера: 12"});
}

// Both lines low: the same message and the same closing, with the likelier cause added.
TEST_F(ConnectClick, UnansweredProbeOnAPortWithDsrAndCtsLowAddsThatThePrinterMayBeOff) {
    // Only DCD is named, so DSR and CTS are reported as low. That is not the same as a port that
    // reports no lines, where the message stays without the added cause.
    line->handshakeLines = HandshakeLines{.dcd = true};
    fillConnectionFields(kPortName, "9600", "8", "No");

    ConnectPrinter(context);

    ASSERT_EQ(form.messages.size(), 1u);
    EXPECT_THAT(form.messages[0], testing::StartsWith(std::string(kNoAnswer) + "\n"));
    EXPECT_THAT(form.messages[0], HasSubstr("принтер выключен"));
    EXPECT_FALSE(line->open);
    EXPECT_EQ(form.text(Control::ComboBoxPorts), "");
}

// An unplugged adapter is not a wrong setting: say what happened and keep what was typed.
TEST_F(ConnectClick, DeviceFailingDuringTheProbeIsReportedAndTheFieldsStay) {
    // The first write on the port is the probe itself, so the open and the settings still succeed
    // and the failure falls in the middle of the probe.
    line->failWriteAt = 0;
    fillConnectionFields(kPortName, "9600", "8", "No");

    ConnectPrinter(context);

    EXPECT_THAT(form.messages, ElementsAre("устройство отключено"));
    // The busy state has to be taken back on the failing path too, or the window would stay
    // blocked after the message.
    EXPECT_FALSE(form.busy);
    expectDisconnectedWithFieldsKept(kPortName, "9600");
}

TEST_F(ConnectClick, DisconnectClosesThePortKeepsEveryTextAndAllowsReconnectingAsBefore) {
    line->answers = [](const LineSettings&) { return true; };
    fillConnectionFields(kPortName, "9600", "8", "Odd");
    ConnectPrinter(context);
    // Drops what the connect logged, so the list below holds the six button changes of the
    // disconnect alone, each the reverse of the one made on connecting.
    form.clearLog();

    DisconnectPrinter(context);

    EXPECT_THAT(form.log, ElementsAre("enable ButtonConnectPrinter=1",
                                      "enable ButtonDisconnectPrinter=0", "enable ButtonSetCmd=0",
                                      "enable ButtonCut=0", "enable ButtonSetSettingsPrinter=0",
                                      "enable ButtonAutoSettings=1"));
    EXPECT_FALSE(line->open);
    EXPECT_FALSE(context.session.connected());
    EXPECT_EQ(form.text(Control::ComboBoxParity), "Odd");
    // The one write is the probe of the connect above.
    EXPECT_EQ(line->writes().size(), 1u);  // nothing sent on the way out

    // Nothing is filled in again: the reconnect works from the texts that the disconnect kept,
    // which is why 9600 8-O-1 is applied a second time.
    ConnectPrinter(context);
    EXPECT_TRUE(IsConnectedState(form));
    // The name appears twice because the port is opened anew for each connect and no closed link
    // is used again.
    EXPECT_THAT(opener.openedNames, ElementsAre(kPortName, kPortName));
    EXPECT_EQ(line->appliedSettings().back(), (LineSettings{9600, 8, Parity::Odd}));
}

}  // namespace
}  // namespace lomvara::test
