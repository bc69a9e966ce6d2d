/*
 * Drives WritePrinterSettings from filled fields to the bytes on a fake line and back to the
 * window. Texts are encoded first, and one refusal stops everything; port settings and marked
 * defaults then need a yes to one question. Port settings go out frame by frame, with the line
 * moved after each, and the remaining settings follow in one batch. A port setting ends the
 * connection, clears the fields and has the port opened again to probe the printer, whose new
 * address is then offered. A fake clock stamps the port's events, so waits are checked along with
 * their order.
 */
#include "window/settings_write.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/fake_form.h"
#include "support/fake_link.h"
#include "support/link_events.h"
#include "session/messages.h"
#include "window/connection.h"
#include "window/last_printer.h"
#include "window/states.h"

namespace lomvara::test {
namespace {

using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// The events of a check after a write where the printer stays silent, at one instant of the
// test's clock: the check probes again until kCheckPatience is up, and each probe listens a
// read time-out at a time until kProbePatience is up.
std::vector<std::string> WithSilentCheck(std::vector<std::string> before, const std::string& at) {
    // The number of probes and reads is worked out from the same constants the check uses, so a
    // change of patience moves the expectation with it.
    for (auto probe = 0; probe < kCheckPatience / kProbePatience; ++probe) {
        before.insert(before.end(), {"discard " + at, "write 1B 76 " + at});
        for (auto read = 0; read < kProbePatience / kReadTimeout; ++read) before.push_back("read " + at);
    }
    // The port opened for the check is closed when the patience runs out; the window does not stay
    // connected through it.
    before.push_back("close " + at);
    return before;
}

constexpr const char* kPortName = "/dev/ttyUSB0";

// A window connected at 9600 8 No, with the clock stamping every call on the port.
class SettingsWriteClick : public ::testing::Test {
protected:
    SettingsWriteClick() {
        // Without the clock the events would carry no time of this test, and the "@100" parts of
        // the expectations could not match.
        line->clock = &clock;
        context.session.hold(std::move(*opener.open(kPortName)), kPortName, std::nullopt);
        form.fill(Control::ComboBoxPorts, kPortName);
        form.fill(Control::ComboBoxBaudRate, "9600");
        form.fill(Control::ComboBoxBitData, "8");
        form.fill(Control::ComboBoxParity, "No");
        SetConnectedState(form);
        // Setting the connected state is part of the preparation, so its traces are removed before
        // the action under test.
        form.clearLog();
    }

    // The texts stand in the order of kPrinterSettingsFields: four port settings, then eight
    // others. 2550 is the largest length its one byte can carry here, going out as FF, or 255, a
    // tenth of the text.
    void fillAllTwelve() {
        const std::array<std::string, 12> texts = {"115200", "7", "Odd", "Hardware", "80",   "3",
                                                   "44",     "5", "3",   "24",       "2550", "1"};
        for (std::size_t i = 0; i < texts.size(); ++i)
            form.fill(kPrinterSettingsFields[i], texts[i]);
    }

    // Keeps the entries that begin with "text ", that is, changes of a field. rfind with position
    // 0 looks at the start alone, so the word further along in an entry does not count.
    std::vector<std::string> textChanges() const {
        std::vector<std::string> changes;
        for (const auto& entry : form.log)
            if (entry.rfind("text ", 0) == 0) changes.push_back(entry);
        return changes;
    }

    // Busy cursor around the write, then the disconnected state, then the sixteen fields, then
    // a busy cursor again while the printer is tried at its new settings.
    void expectDisconnectedAndCleared() {
        EXPECT_FALSE(context.session.connected());
        // The log is compared whole, so an unexpected message would fail here too. Questions,
        // offers and status-bar results are recorded elsewhere and do not appear in it, even
        // though such a write produces them.
        EXPECT_THAT(form.log, ElementsAreArray({"busy=1",
                                                "busy=0",
                                                "enable ButtonConnectPrinter=1",
                                                "enable ButtonDisconnectPrinter=0",
                                                "enable ButtonSetCmd=0",
                                                "enable ButtonCut=0",
                                                "enable ButtonSetSettingsPrinter=0",
                                                "enable ButtonAutoSettings=1",
                                                "text ComboBoxSetBaudRate=",
                                                "text ComboBoxSetBitData=",
                                                "text ComboBoxSetParity=",
                                                "text ComboBoxControlFlow=",
                                                "text ComboBoxWidthPaper=",
                                                "text ComboBoxTypePaper=",
                                                "text EditLengthPaperBeforeCut=",
                                                "text EditRetraction=",
                                                "text ComboBoxTimePresenting=",
                                                "text EditHeightPrintedLine=",
                                                "text EditLengthPaperBeforeStop=",
                                                "text EditIDPrinter=",
                                                "text ComboBoxPorts=",
                                                "text ComboBoxBaudRate=",
                                                "text ComboBoxBitData=",
                                                "text ComboBoxParity=",
                                                "busy=1",
                                                "busy=0"}));
    }

    // Suits writes that leave the connection alone: refused, cancelled, or made of settings that
    // do not move the port. It does not look at the whole log.
    void expectStillConnectedAndUntouched() {
        EXPECT_TRUE(IsConnectedState(form));
        EXPECT_TRUE(context.session.connected());
        EXPECT_THAT(textChanges(), IsEmpty());
        EXPECT_EQ(form.text(Control::ComboBoxPorts), kPortName);
    }

    FakeForm form;
    FakePortOpener opener;
    FakeClock clock;
    // Must follow opener, which it is made from. The constructor then opens the port of the same
    // name, so what the session writes is seen through line.
    std::shared_ptr<FakeLinkState> line = opener.addPort(kPortName);
    WindowContext context{form, opener, clock, nullptr};
};

TEST_F(SettingsWriteClick, OnlyAnOptionIsWrittenAfterTheWaitAndTheWindowStaysConnected) {
    form.fill(Control::ComboBoxTimePresenting, "3");
    WritePrinterSettings(context);

    // The wait of 100 comes before the write. There is no drain, apply or close, as this setting
    // leaves the port as it is.
    EXPECT_THAT(DescribeLinkEvents(*line), ElementsAreArray({"write 1B 26 50 34 03 @100"}));
    EXPECT_THAT(form.messages, IsEmpty());
    expectStillConnectedAndUntouched();
    EXPECT_EQ(form.text(Control::ComboBoxTimePresenting), "3");
}

// Then the port is opened again where the printer went, for one probe after its settle time.
TEST_F(SettingsWriteClick, SpeedChangeLandsBetweenTheTwoFrames) {
    // The fake form answers yes to a question unless told otherwise, so the question about the
    // port does not stop this write.
    form.fill(Control::ComboBoxSetBaudRate, "115200");
    form.fill(Control::ComboBoxWidthPaper, "80");
    WritePrinterSettings(context);

    // The speed frame leaves at 0 at the old speed. After a wait of 100 the line is drained and
    // only then moved to 115200, as bytes still under way would be garbled by the change. The
    // width, 80 or hex 50, goes at 200 at the new speed. The port is then closed and opened again,
    // and the probe starts at 300.
    EXPECT_THAT(DescribeLinkEvents(*line),
                ElementsAreArray(WithSilentCheck({"write 1B 26 50 01 0B @0", "drain @100", "apply 115200 8 No @100",
                                                  "write 1B 26 50 35 50 @200", "close @200",
                                                  "apply 115200 8 No @200"},
                                                 "@300")));
    EXPECT_THAT(form.messages, IsEmpty());
    expectDisconnectedAndCleared();
    // Flow control was not written, so it is no suspect.
    EXPECT_THAT(form.results, ElementsAreArray({"Записано настроек: 2. Принтер не ответил на 115200 "
                                                "8-N-1: проверьте кабель"}));
}

TEST_F(SettingsWriteClick, PrinterAnsweringAtItsNewSettingsIsToldSo) {
    // The fake printer replies only when the line runs at 2400, so an answer shows that the check
    // used the new speed and not the old 9600.
    line->answers = [](const LineSettings& settings) { return settings.baudRate == 2400; };
    form.fill(Control::ComboBoxSetBaudRate, "2400");
    form.fill(Control::ComboBoxSetParity, "Even");
    WritePrinterSettings(context);
    // Two settings were written, speed and parity. The 8 data bits were not, so they are carried
    // over from the line into 2400 8-E-1.
    EXPECT_THAT(form.results,
                ElementsAreArray({"Записано настроек: 2. Принтер отвечает на 2400 8-E-1 (ответ 12) — подключитесь заново"}));

    // A port another program took meanwhile: the write is done, the check could not be made.
    context.session.hold(std::move(*opener.open(kPortName)), kPortName, std::nullopt);
    // Comes after the port was opened for the session: the write itself must go through, and the
    // opening for the check is the one that fails.
    opener.addBrokenPort(kPortName, test::FakeError(ErrorKind::Busy, "Порт занят другой программой"));
    form.fill(Control::ComboBoxSetBaudRate, "9600");
    form.clearLog();
    WritePrinterSettings(context);
    // Only the speed was written this time. Even parity is what the first write left on the line,
    // though the connection fields are empty by now, so the settings named come from the port and
    // not from the form.
    EXPECT_THAT(form.results, ElementsAreArray({"Записано настроек: 1. Принтер не проверен на 9600 "
                                                "8-E-1: Порт занят другой программой"}));
}

TEST_F(SettingsWriteClick, AllTwelveSendPortFramesOneByOneThenTheBatchInTableOrder) {
    // Gives the fullest sequence: four port frames, then one write with the eight others.
    fillAllTwelve();
    WritePrinterSettings(context);

    EXPECT_THAT(
        DescribeLinkEvents(*line),
        ElementsAreArray(WithSilentCheck({"write 1B 26 50 01 0B @0", "drain @100", "apply 115200 8 No @100",
                          "write 1B 26 50 02 07 @100", "drain @200", "apply 115200 7 No @200",
                          "write 1B 26 50 03 01 @200", "drain @300", "apply 115200 7 Odd @300",
                          "write 1B 26 50 04 02 @300", "drain @400", "apply 115200 7 Odd @400",
                          "write 1B 26 50 35 50 1B 26 50 05 03 1B 26 50 2F 2C 1B 26 50 2D 05 "
                          "1B 26 50 34 03 1B 26 50 7E 18 1B 26 50 7F FF 1B 26 50 98 01 @500",
                          "close @500", "apply 115200 7 Odd @500"},
                                         "@600")));
    EXPECT_THAT(form.messages, IsEmpty());
    expectDisconnectedAndCleared();
}

TEST_F(SettingsWriteClick, FlowControlAloneReappliesTheLineUnchangedAndDisconnects) {
    // Flow control counts as a port setting although speed, bits and parity stay the same, so the
    // window disconnects here as well.
    form.fill(Control::ComboBoxControlFlow, "Hardware");
    WritePrinterSettings(context);

    EXPECT_THAT(DescribeLinkEvents(*line),
                ElementsAreArray(WithSilentCheck({"write 1B 26 50 04 02 @0", "drain @100", "apply 9600 8 No @100",
                                                  "close @100", "apply 9600 8 No @100"},
                                                 "@200")));
    expectDisconnectedAndCleared();
    // Flow control was written, so the report adds it as a possible cause of the silence.
    EXPECT_THAT(form.results, ElementsAreArray({"Записано настроек: 1. Принтер не ответил на 9600 "
                                                "8-N-1: проверьте кабель (управление потоком?)"}));
}

TEST_F(SettingsWriteClick, AllEmptyAsksForASettingAndSendsNothing) {
    WritePrinterSettings(context);

    // The message is the only entry: the busy cursor is not even switched on.
    EXPECT_THAT(form.log, ElementsAreArray({"message Измените хотя бы одну настройку!"}));
    EXPECT_THAT(line->events, IsEmpty());
    expectStillConnectedAndUntouched();
}

TEST_F(SettingsWriteClick, UnrecognisedTextsAreAllListedAndNothingIsSentOrCleared) {
    fillAllTwelve();
    // Three different refusals: a speed that is not accepted, a word in the wrong letter case, and
    // a space, which is not treated as an empty field and so is not skipped.
    form.fill(Control::ComboBoxSetBaudRate, "1200");
    form.fill(Control::ComboBoxSetParity, "odd");
    form.fill(Control::EditIDPrinter, " ");
    WritePrinterSettings(context);

    ASSERT_EQ(form.messages.size(), 1u);
    // The reasons are taken from EncodeSettingValue, so this checks that they are passed on
    // complete and in table order, while their wording may change.
    EXPECT_EQ(
        form.messages[0],
        "Настройки не записаны, ничего не отправлено:\n"
        "Скорость порта: " +
            EncodeSettingValue(PrinterSetting::BaudRate, "1200").error().text() +
            "\nЧетность: " + EncodeSettingValue(PrinterSetting::Parity, "odd").error().text() +
            "\nКод ID принтера: " +
            EncodeSettingValue(PrinterSetting::IDPrinter, " ").error().text());
    // The other nine texts are valid, yet none is sent: a printer with half of the settings would
    // be harder to put right than one left alone.
    EXPECT_THAT(line->events, IsEmpty());
    expectStillConnectedAndUntouched();
    EXPECT_EQ(form.text(Control::ComboBoxSetBaudRate), "1200");
}

TEST_F(SettingsWriteClick, FailureAmongPortSettingsSaysWhatReachedThePrinterAndKeepsTheFields) {
    fillAllTwelve();
    // Writes are counted from 0: speed is 0, data bits 1, parity 2.
    line->failWriteAt = 2;  // the parity frame
    WritePrinterSettings(context);

    EXPECT_THAT(
        DescribeLinkEvents(*line),
        ElementsAreArray({"write 1B 26 50 01 0B @0", "drain @100", "apply 115200 8 No @100",
                          "write 1B 26 50 02 07 @100", "drain @200", "apply 115200 7 No @200",
                          "write 1B 26 50 03 01 @200", "close @200"}));
    ASSERT_EQ(form.messages.size(), 1u);
    EXPECT_THAT(form.messages[0], HasSubstr("устройство отключено"));
    // Speed and data bits went through before the failure. Parity is listed with the unsent ones,
    // as its own frame is the one that failed.
    EXPECT_THAT(form.messages[0], HasSubstr("Принтер получил: Скорость порта, Биты данных."));
    EXPECT_THAT(form.messages[0], HasSubstr("Не отправлены: Четность, Управление потоком, "));
    // The printer has already moved to the new speed and bits, so the user must be told to connect
    // with the new settings.
    EXPECT_THAT(form.messages[0], HasSubstr("с новыми настройками"));
    EXPECT_FALSE(IsConnectedState(form));
    EXPECT_FALSE(context.session.connected());
    EXPECT_THAT(textChanges(), IsEmpty());
    // Keeping the settings lets the user try again without typing them anew. The connection field
    // still shows 9600, the speed from before the write.
    EXPECT_EQ(form.text(Control::ComboBoxSetBaudRate), "115200");
    EXPECT_EQ(form.text(Control::ComboBoxBaudRate), "9600");
}

TEST_F(SettingsWriteClick, FailedBatchWithNoPortSettingSaysNothingArrived) {
    form.fill(Control::ComboBoxWidthPaper, "60");
    // The batch is the first write here, because no port setting goes before it.
    line->failWriteAt = 0;
    WritePrinterSettings(context);

    ASSERT_EQ(form.messages.size(), 1u);
    EXPECT_THAT(form.messages[0], HasSubstr("Принтер не получил ни одной настройки."));
    // Nothing arrived and no port setting was involved, so advice to connect with new settings
    // would mislead.
    EXPECT_THAT(form.messages[0], ::testing::Not(HasSubstr("с новыми настройками")));
    EXPECT_FALSE(IsConnectedState(form));
    EXPECT_FALSE(context.session.connected());
    EXPECT_EQ(form.text(Control::ComboBoxWidthPaper), "60");
}

// The printer took the last frame, then the port could not follow it: nothing is left unsent,
// and the report has no empty list for it.
TEST_F(SettingsWriteClick, FailureAfterTheLastFrameListsNoEmptyNotSent) {
    form.fill(Control::ComboBoxSetBaudRate, "115200");
    // The write succeeds and the change of the line after it fails, so the speed counts as
    // received and the list of unsent settings would be empty.
    line->refuseSettings = true;
    WritePrinterSettings(context);

    ASSERT_EQ(form.messages.size(), 1u);
    EXPECT_THAT(form.messages[0], HasSubstr("Принтер получил: Скорость порта."));
    EXPECT_THAT(form.messages[0], ::testing::Not(HasSubstr("Не отправлены")));
    EXPECT_FALSE(IsConnectedState(form));
}

// The printer's own port moves only once the user has seen where to; a paper setting, or a
// refused text, asks nothing.
TEST_F(SettingsWriteClick, PortSettingsAreWrittenOnlyAfterTheUserHasSeenWhereThePrinterGoes) {
    struct Case {
        // An empty text means that this setting is not written, and the question then leaves it
        // out.
        std::array<const char*, 4> portTexts;  // speed, data bits, parity, flow control
        const char* question;
        const char* english;
    };
    // The first case has all four settings, the others show that parts left out leave no stray
    // commas. Hardware flow control adds the demand on the cable, Xon/Xoff the one on the printing
    // program, and "No" adds neither.
    const Case cases[] = {
        {{"115200", "8", "No", "Hardware"},
         "Принтер перейдёт на 115200 бит/с, 8 бит, без чётности, управление потоком Hardware. "
         "Кабель должен иметь линии RTS/CTS. Записать? [Записать]",
         "The printer will switch to 115200 bit/s, 8 bits, no parity, flow control Hardware. "
         "The cable must carry the RTS/CTS lines. Write?"},
        {{"19200", "", "", ""}, "Принтер перейдёт на 19200 бит/с. Записать? [Записать]",
         "The printer will switch to 19200 bit/s. Write?"},
        {{"", "7", "Odd", "No"},
         "Принтер перейдёт на 7 бит, чётность Odd, без управления потоком. Записать? [Записать]",
         "The printer will switch to 7 bits, parity Odd, no flow control. Write?"},
        {{"", "", "", "Xon/Xoff"},
         "Принтер перейдёт на управление потоком Xon/Xoff. Программа, которая печатает, должна "
         "понимать XON/XOFF. Записать? [Записать]",
         "The printer will switch to flow control Xon/Xoff. The program that prints must honour "
         "XON/XOFF. Write?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.question);
        // Starts with twelve empty texts, and the loop fills the four port settings in both the
        // form and this copy.
        SettingTexts texts{};
        for (std::size_t i = 0; i < c.portTexts.size(); ++i) {
            form.fill(kPrinterSettingsFields[i], c.portTexts[i]);
            texts[i] = c.portTexts[i];
        }
        // The width would be written too, but the question must not mention it, as it does not
        // move the port.
        form.fill(Control::ComboBoxWidthPaper, "80");
        form.questions.clear();
        form.confirmAnswer = false;
        WritePrinterSettings(context);

        EXPECT_THAT(form.questions, ElementsAreArray({c.question}));
        // Both dereferences rely on the case having valid texts and at least one port setting;
        // otherwise there would be no plan or no question to render.
        EXPECT_EQ(Render(*PortSettingsQuestion(*PlanSettingsWrite(texts)), Language::English), c.english);
        // Cancel: nothing sent, nothing cleared, nothing said.
        EXPECT_THAT(line->events, IsEmpty());
        EXPECT_THAT(form.messages, IsEmpty());
        EXPECT_THAT(form.results, IsEmpty());
        expectStillConnectedAndUntouched();
    }

    // The cancelled attempts cleared nothing, so the fields still hold the last case, Xon/Xoff
    // with width 80.
    form.confirmAnswer = true;
    WritePrinterSettings(context);
    // The stamp @0 also tells that the four cancelled attempts let no time pass on the clock: the
    // question comes before the waiting.
    EXPECT_THAT(DescribeLinkEvents(*line), ::testing::Contains("write 1B 26 50 04 01 @0"));
    expectDisconnectedAndCleared();

    // After that write every field is empty: paper alone, or a refused speed, asks nothing.
    for (const char* speed : {"", "1200"}) {
        // The write above ended the connection, so the session gets a newly opened port.
        context.session.hold(std::move(*opener.open(kPortName)), kPortName, std::nullopt);
        SetConnectedState(form);
        form.questions.clear();
        form.fill(Control::ComboBoxSetBaudRate, speed);
        form.fill(Control::ComboBoxWidthPaper, "80");
        WritePrinterSettings(context);
        EXPECT_THAT(form.questions, IsEmpty()) << speed;
    }
}

// A partial file's defaults would replace what the printer holds without the user having seen
// them: one question names them (and where the port goes, when it does), Cancel sends nothing.
TEST_F(SettingsWriteClick, AWriteThatWouldSendAMarkedDefaultAsksFirstInOneQuestion) {
    struct Case {
        const char* what;
        // These are filled and then marked, as loading a partial file would leave them.
        std::vector<std::pair<Control, const char*>> marked;  // every other field empty
        std::vector<std::pair<Control, const char*>> typed;
        const char* question;
    };
    const char* const kPrefix = "Из файла не взяты и будут записаны значения по умолчанию: ";
    // The width 60 equals its default but is typed, so the question does not name it: the mark
    // decides, not the value. In the second case the speed and flow control appear twice, once as
    // defaults and once as the place the port moves to.
    const Case cases[] = {
        {"no port setting",
         {{Control::EditLengthPaperBeforeStop, "90"}, {Control::EditIDPrinter, "74"}},
         {{Control::ComboBoxWidthPaper, "60"}},
         "Длина бумаги до полной остановки 90, Код ID принтера 74. Записать? [Записать]"},
        {"the port's defaults, with the cable's need",
         {{Control::ComboBoxSetBaudRate, "115200"}, {Control::ComboBoxControlFlow, "Hardware"}},
         {{Control::ComboBoxWidthPaper, "60"}},
         "Скорость порта 115200, Управление потоком Hardware. Принтер перейдёт на 115200 бит/с, "
         "управление потоком Hardware. Кабель должен иметь линии RTS/CTS. Записать? [Записать]"},
        {"a typed port setting beside a default",
         {{Control::EditIDPrinter, "74"}},
         {{Control::ComboBoxSetBaudRate, "19200"}},
         "Код ID принтера 74. Принтер перейдёт на 19200 бит/с. Записать? [Записать]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the texts and marks of the case before, which Cancel left in place.
        ClearPrinterSettingsFields(form);
        for (const auto& [field, text] : c.marked) {
            form.fill(field, text);
            form.markDefault(field, true);
        }
        for (const auto& [field, text] : c.typed) form.fill(field, text);
        form.clearLog();
        form.questions.clear();
        form.confirmAnswer = false;
        WritePrinterSettings(context);

        // Exactly one question is expected, even when both reasons for asking apply.
        EXPECT_THAT(form.questions, ElementsAreArray({std::string(kPrefix) + c.question}));
        EXPECT_THAT(line->events, IsEmpty());
        EXPECT_THAT(form.results, IsEmpty());
        expectStillConnectedAndUntouched();
    }

    // The eight texts after these four are empty, so the plan holds speed and flow control alone.
    // The ID is named in the separate list, which shows that the two parts of the question come
    // from different arguments.
    SettingsWritePlan plan = *PlanSettingsWrite({"115200", "", "", "Hardware"});
    EXPECT_EQ(Render(UnseenDefaultsQuestion({SettingValueNamed(PrinterSetting::IDPrinter, "74")}, plan),
                     Language::English),
              "Not taken from the file, these default values will be written: Printer ID code 74. The printer "
              "will switch to 115200 bit/s, flow control Hardware. The cable must carry the RTS/CTS lines. Write?");

    // A marked field the user has since edited is his own value; a marked field left empty
    // sends nothing: neither is asked about.
    ClearPrinterSettingsFields(form);
    form.fill(Control::EditIDPrinter, "74");
    form.markDefault(Control::EditIDPrinter, true);
    // The edit drops the mark, so 75 goes out without a question.
    form.userEdits(Control::EditIDPrinter, "75");
    form.markDefault(Control::EditRetraction, true);
    form.questions.clear();
    form.confirmAnswer = true;
    WritePrinterSettings(context);
    EXPECT_THAT(form.questions, IsEmpty());
    // One setting is counted, the ID. Retraction is marked but empty and adds nothing to the
    // write.
    EXPECT_THAT(form.results, ElementsAreArray({"Записано настроек: 1"}));

    // The ID does not move the port, so the window is still connected and can write again without
    // a new link.
    form.fill(Control::EditIDPrinter, "74");
    form.markDefault(Control::EditIDPrinter, true);
    WritePrinterSettings(context);
    // The list was emptied before the previous write, which asked nothing, so this one question
    // belongs to the write just made.
    EXPECT_EQ(form.questions.size(), 1u);
    EXPECT_THAT(DescribeLinkEvents(*line), ::testing::Contains(::testing::HasSubstr("write ")))
        << "going ahead sends it";
}

// After a write that moved the printer, the printer last seen is where it answered; a printer
// that did not answer there leaves it where it was, as the window cannot tell where it is.
TEST_F(SettingsWriteClick, ThePrinterLastSeenFollowsAPrinterThatAnsweredAtItsNewSettings) {
    const PrinterAddress before{kPortName, {9600, 8, Parity::None}};
    for (const bool answers : {true, false}) {
        SCOPED_TRACE(answers);
        // A new store for each pass, so the address saved in the first cannot pass for a result of
        // the second.
        MemoryLastPrinterStore store;
        store.write(before);
        context.lastPrinter = &store;
        context.session.hold(std::move(*opener.open(kPortName)), kPortName, before);
        // The pass before left the line at 38400, so it is put back to where the printer is said
        // to be.
        line->settings = before.settings;
        SetConnectedState(form);
        // The flag is captured by value because line keeps the function after the loop's variable
        // is gone.
        line->answers = [answers](const LineSettings& settings) { return answers && settings.baudRate == 38400; };
        form.fill(Control::ComboBoxSetBaudRate, "38400");
        WritePrinterSettings(context);
        const PrinterAddress moved{kPortName, {38400, 8, Parity::None}};
        // An answer at 38400 moves the stored address there; silence leaves it at 9600.
        EXPECT_EQ(store.read(), answers ? moved : before);
        // Once another result has ended the offer to follow, the one left is the printer last seen.
        EXPECT_EQ(context.session.offers(LastPrinterNow(context)), (StatusOffers{moved, std::nullopt}));
        BeginAction(context);
        EndAction(context, true);
        EXPECT_EQ(form.shownOffers, (StatusOffers{std::nullopt, answers ? moved : before}));
        // The store dies at the end of this pass while the context lives on, so the pointer must
        // not be left behind.
        context.lastPrinter = nullptr;
    }
}

// The fields are cleared as before; the window still knows where the printer went.
TEST_F(SettingsWriteClick, AfterAPortSettingsWriteOnePressConnectsWhereThePrinterWent) {
    for (const bool answers : {true, false}) {
        SCOPED_TRACE(answers);
        context.session.hold(std::move(*opener.open(kPortName)), kPortName, std::nullopt);
        // The first pass ended at 19200 Even; without this the second would not start from a
        // printer that has yet to move.
        line->settings = {9600, 8, Parity::None};
        SetConnectedState(form);
        form.offers.clear();
        line->answers = [answers](const LineSettings& settings) { return answers && settings.baudRate == 19200; };
        form.fill(Control::ComboBoxSetBaudRate, "19200");
        form.fill(Control::ComboBoxSetParity, "Even");
        WritePrinterSettings(context);
        // The offer appears whether or not the printer answered. Its 8 data bits were not written
        // and come from the line.
        EXPECT_THAT(form.offers, ElementsAreArray({"Подключиться на 19200 8-E-1"}));
        const auto offer = context.session.offers(std::nullopt).connectAt;
        ASSERT_TRUE(offer.has_value());
        // The port field is empty after the write, so the connection below must take the port's
        // name from the offer.
        EXPECT_EQ(form.text(Control::ComboBoxPorts), "");

        form.clearLog();
        ConnectAt(context, *offer);
        // Connecting succeeds only when the printer answers at the offered address, so the silent
        // pass ends disconnected.
        EXPECT_EQ(IsConnectedState(form), answers);
        if (!answers) continue;  // a silent printer: the connect's own message, as ever
        // The connection fields are filled again from the offer, so the form and the line agree on
        // where the window is connected.
        EXPECT_EQ(form.text(Control::ComboBoxPorts), kPortName);
        EXPECT_EQ(form.text(Control::ComboBoxBaudRate), "19200");
        EXPECT_EQ(form.text(Control::ComboBoxBitData), "8");
        EXPECT_EQ(form.text(Control::ComboBoxParity), "Even");
        EXPECT_EQ(line->settings, (LineSettings{19200, 8, Parity::Even}));
    }
}

}  // namespace
}  // namespace lomvara::test
