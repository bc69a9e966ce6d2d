// The port steps against the recording fake, where the exact settings and order show
// (a pty cannot show data bits or parity, nor whether output was drained).

#include <gtest/gtest.h>

#include "session/connection.h"
#include "session/messages.h"
#include "support/fake_link.h"

namespace lomvara {
namespace {

using test::FakeLink;
using test::FakeError;
using test::FakeLinkState;
using test::FakePortOpener;
using test::LinkEvent;
using Kind = LinkEvent::Kind;

// Reduces the recorded events to their kinds, in order, so a test can compare the whole sequence
// at once. Comparing whole vectors also catches an extra, missing or swapped call, which separate
// checks for each event could let through.
std::vector<Kind> Kinds(const FakeLinkState& state) {
    std::vector<Kind> kinds;
    for (const auto& event : state.events) kinds.push_back(event.kind);
    return kinds;
}

TEST(ParseConnectionSettings, AcceptsWhatTheLineCanTake) {
    struct Case {
        ConnectionTexts texts;
        LineSettings expected;
    };
    // The second row shows how lenient the number fields are: " 115200 bps" gives 115200 despite
    // the leading space and the unit after it, and "+7" gives 7. The port name plays no part in
    // the result, so only speed, data bits and parity are compared.
    const Case cases[] = {
        {{"ttyUSB0", "9600", "8", "No"}, {9600, 8, Parity::None}},
        {{"/dev/ttyS0", " 115200 bps", "+7", "Odd"}, {115200, 7, Parity::Odd}},
        {{"ttyS1", "2400", "5", "Even"}, {2400, 5, Parity::Even}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.texts.baudRate);
        const auto settings = ParseConnectionSettings(c.texts);
        ASSERT_TRUE(settings.ok()) << settings.error().text();
        EXPECT_EQ(*settings, c.expected);
    }
}

TEST(ParseConnectionSettings, NamesTheFieldThatCannotBeUsed) {
    struct Case {
        ConnectionTexts texts;
        std::string message;
    };
    // Each row spoils one field and keeps the others valid, so the message can only name that
    // field. A port name of blanks counts as empty. "1200" is a proper number but not an accepted
    // speed. "264" would become 8 if it were cut down to one byte (264 - 256), so the range has to
    // be checked on the full value. Parity is matched exactly: a lower-case "no" or a trailing
    // space is refused, unlike the spaces the number fields tolerate.
    const Case cases[] = {
        {{"", "9600", "8", "No"}, "Порт: не указан"},
        {{" \t", "9600", "8", "No"}, "Порт: не указан"},
        {{"ttyS0", "abc", "8", "No"}, "Скорость: значение «abc» не поддерживается"},
        {{"ttyS0", "1200", "8", "No"}, "Скорость: значение «1200» не поддерживается"},
        {{"ttyS0", "", "8", "No"}, "Скорость: значение «» не поддерживается"},
        {{"ttyS0", "9600", "264", "No"}, "Биты данных: значение «264» не поддерживается"},
        {{"ttyS0", "9600", "4", "No"}, "Биты данных: значение «4» не поддерживается"},
        {{"ttyS0", "9600", "x", "No"}, "Биты данных: значение «x» не поддерживается"},
        {{"ttyS0", "9600", "8", "no"}, "Четность: значение «no» не поддерживается"},
        {{"ttyS0", "9600", "8", "Odd "}, "Четность: значение «Odd » не поддерживается"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const auto settings = ParseConnectionSettings(c.texts);
        ASSERT_FALSE(settings.ok());
        EXPECT_EQ(settings.error().kind, ErrorKind::InvalidInput);
        EXPECT_EQ(settings.error().text(), c.message);
    }
}

TEST(OpenPortFromFields, AppliesExactlyTheFieldsSettings) {
    FakePortOpener opener;
    const auto state = opener.addPort("ttyUSB0");
    const auto link = OpenPortFromFields(opener, {"ttyUSB0", "19200", "7", "Even"});
    ASSERT_TRUE(link.ok()) << link.error().text();
    // A list of one element also checks that the settings are applied once, with no default
    // settings tried first.
    EXPECT_EQ(state->appliedSettings(), (std::vector<LineSettings>{{19200, 7, Parity::Even}}));
}

// The port exists in the fake and would open, so an empty openedNames shows that the fields are
// checked before the opener is asked. The wrong field is the parity: "none" is not "No".
TEST(OpenPortFromFields, OpensNothingWhenAFieldIsWrong) {
    FakePortOpener opener;
    opener.addPort("ttyUSB0");
    const auto link = OpenPortFromFields(opener, {"ttyUSB0", "9600", "8", "none"});
    ASSERT_FALSE(link.ok());
    EXPECT_TRUE(opener.openedNames.empty());
}

TEST(OpenPortFromFields, ClosesThePortWhenItRefusesTheSettings) {
    FakePortOpener opener;
    // The test shares this state with the fake port, so it can still look at it after
    // OpenPortFromFields has given up the link.
    const auto state = opener.addPort("ttyUSB0");
    state->refuseSettings = true;
    const auto link = OpenPortFromFields(opener, {"ttyUSB0", "9600", "8", "No"});
    ASSERT_FALSE(link.ok());
    EXPECT_FALSE(state->open);
}

// The fields are all valid here, so the failure can only come from the opener, and its kind must
// reach the caller unchanged.
TEST(OpenPortFromFields, PassesOnWhyThePortDidNotOpen) {
    FakePortOpener opener;
    opener.addBrokenPort("ttyUSB0", FakeError(ErrorKind::Busy, "Порт /dev/ttyUSB0 занят другой программой"));
    const auto link = OpenPortFromFields(opener, {"ttyUSB0", "9600", "8", "No"});
    ASSERT_FALSE(link.ok());
    EXPECT_EQ(link.error().kind, ErrorKind::Busy);
}

// A silent printer is listened for a read time-out at a time until kProbePatience is up; a
// late answer (one read time-out late, here) is the printer's.
TEST(ProbePrinter, DiscardsStaleInputThenWritesTheProbeAndListensForOneByte) {
    // Dividing one duration by another gives a plain count, with any remainder dropped.
    constexpr auto kSilentReads = kProbePatience / kReadTimeout;
    struct Case {
        const char* name;
        bool answers;
        std::chrono::milliseconds answerDelay;
        ProbeAnswer expected;
        long long reads;
    };
    // In the "late" row the byte comes 1 ms after the first read has timed out, so the second read
    // gets it: two reads. The "silent" row uses up every read that fits in the patience.
    const Case cases[] = {
        {"in time", true, std::chrono::milliseconds{0}, ProbeAnswer::Answered, 1},
        {"late", true, kReadTimeout + std::chrono::milliseconds{1}, ProbeAnswer::Answered, 2},
        {"silent", false, std::chrono::milliseconds{0}, ProbeAnswer::Silent, kSilentReads},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto state = std::make_shared<FakeLinkState>();
        // The lambda holds c by reference, which is sound because the state and the link are used
        // only within this pass of the loop.
        state->answers = [&](const LineSettings&) { return c.answers; };
        state->answerDelay = c.answerDelay;
        FakeLink link(state);
        const auto answered = ProbePrinter(link);
        ASSERT_TRUE(answered.ok());
        EXPECT_EQ(*answered, c.expected);
        // The order matters: discarding after the write could throw away the real answer, and not
        // discarding at all could take an old byte for it. The "late" row expects Discard, Write,
        // Read, Read.
        std::vector<Kind> expected{Kind::Discard, Kind::Write};
        expected.insert(expected.end(), static_cast<std::size_t>(c.reads), Kind::Read);
        EXPECT_EQ(Kinds(*state), expected);
        // One write in every row: the probe goes on listening but does not send its two bytes
        // again between reads.
        EXPECT_EQ(state->writes(), (std::vector<Bytes>{{0x1B, 0x76}}));
    }
}

// A link opened with a read time-out past kProbePatience is read once, for all of it.
TEST(ProbePrinter, ALongReadTimeoutIsReadOnce) {
    auto state = std::make_shared<FakeLinkState>();
    // With a time-out twice the patience, kProbePatience / timeout is 0 in whole numbers, so a
    // loop run that many times would never read. One read must still take place.
    FakeLink link(state, kProbePatience * 2);
    const auto answered = ProbePrinter(link);
    ASSERT_TRUE(answered.ok());
    EXPECT_EQ(*answered, ProbeAnswer::Silent);
    EXPECT_EQ(Kinds(*state), (std::vector<Kind>{Kind::Discard, Kind::Write, Kind::Read}));
}

TEST(ProbePrinter, AFailedWriteIsAnErrorNotASilentPrinter) {
    auto state = std::make_shared<FakeLinkState>();
    // Write numbers start at 0, so this fails the probe's first and only write.
    state->failWriteAt = 0;
    FakeLink link(state);
    const auto answered = ProbePrinter(link);
    ASSERT_FALSE(answered.ok());
    EXPECT_EQ(answered.error().kind, ErrorKind::Vanished);
}

// A printer that is on raises DSR and CTS; only both low points away from wrong settings.
TEST(NoAnswerMessage, AddsThatThePrinterMayBeOffOnlyWhenDsrAndCtsAreBothLow) {
    const std::string noAnswer = Render(MessageId::WrongPortSettings, Language::English);
    // The hint goes on a new line after the usual message, which stays whole.
    const std::string linesLow = noAnswer +
        "\nThe port's DSR and CTS lines are both low: the printer may be off, or the cable or adapter "
        "carries no handshake lines.";
    struct Case {
        std::optional<HandshakeLines> lines;
        std::string message;
    };
    // No value and all lines low are different cases: std::nullopt means the state is unknown and
    // adds no hint, while HandshakeLines{} means every line was read as low. DCD and RI do not
    // count, so the third row still gets the hint, and either DSR or CTS alone is enough to
    // withhold it.
    const Case cases[] = {
        {std::nullopt, noAnswer},  // a pty, or an adapter that cannot tell
        {HandshakeLines{}, linesLow},
        {HandshakeLines{.dcd = true, .ri = true}, linesLow},
        {HandshakeLines{.dsr = true}, noAnswer},
        {HandshakeLines{.cts = true}, noAnswer},
        {HandshakeLines{true, true, true, true}, noAnswer},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(Render(NoAnswerMessage(c.lines), Language::English), c.message);
    }
    EXPECT_EQ(Render(NoAnswerMessage(HandshakeLines{}), Language::Russian),
              "Неправильные настройки порта или принтер не подключен!\n"
              "Линии DSR и CTS порта обе неактивны: возможно, принтер выключен или кабель либо адаптер не "
              "передаёт линии квитирования.");
}

// The first two checks use opposite states, CTS and DCD on and then DSR and RI on, so each line is
// seen once on and once off. The third keeps an unknown state from being shown as four lines that
// are off.
TEST(HandshakeLinesMessage, NamesEachLineOrSaysThePortCannotTell) {
    EXPECT_EQ(Render(HandshakeLinesMessage("/dev/ttyUSB0", HandshakeLines{.cts = true, .dcd = true}),
                     Language::English),
              "Lines of port /dev/ttyUSB0: CTS on, DSR off, DCD on, RI off");
    EXPECT_EQ(Render(HandshakeLinesMessage("COM3", HandshakeLines{.dsr = true, .ri = true}), Language::Russian),
              "Линии порта COM3: CTS выкл, DSR вкл, DCD выкл, RI вкл");
    EXPECT_EQ(Render(HandshakeLinesMessage("/dev/pts/3", std::nullopt), Language::English),
              "Port /dev/pts/3 does not report the state of its CTS, DSR, DCD and RI lines "
              "(pseudo-terminals and some adapters do not).");
}

// Bytes still waiting for output would leave at the new settings if the change came first, and the
// printer would misread them. Hence Drain has to come before Apply.
TEST(ChangeLineSetting, DrainsFirstThenChangesOneField) {
    struct Case {
        LineField field;
        int value;
        LineSettings expected;
    };
    // Each row starts from 9600, 7, Even, so a field that fell back to 8 or None would show up.
    // For parity the value is a code: 1 gives Odd and 0 gives None. LineField::None changes no
    // field, yet the port is still drained and the same settings are applied again.
    const Case cases[] = {
        {LineField::BaudRate, 115200, {115200, 7, Parity::Even}},
        {LineField::DataBits, 8, {9600, 8, Parity::Even}},
        {LineField::Parity, 1, {9600, 7, Parity::Odd}},
        {LineField::Parity, 0, {9600, 7, Parity::None}},
        {LineField::None, 0, {9600, 7, Parity::Even}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        auto state = std::make_shared<FakeLinkState>();
        // ChangeLineSetting gets only the link, one field and its value, so the two fields it
        // keeps have to come from the link's current settings, set here.
        state->settings = {9600, 7, Parity::Even};
        FakeLink link(state);
        ASSERT_TRUE(ChangeLineSetting(link, c.field, c.value).ok());
        EXPECT_EQ(Kinds(*state), (std::vector<Kind>{Kind::Drain, Kind::Apply}));
        EXPECT_EQ(state->appliedSettings(), std::vector<LineSettings>{c.expected});
    }
}

// The refusal by the link must come back as the result, or the caller would go on as if the new
// speed were in force.
TEST(ChangeLineSetting, RefusedSettingIsReported) {
    auto state = std::make_shared<FakeLinkState>();
    state->refuseSettings = true;
    FakeLink link(state);
    EXPECT_FALSE(ChangeLineSetting(link, LineField::BaudRate, 12345).ok());
}

}  // namespace
}  // namespace lomvara
