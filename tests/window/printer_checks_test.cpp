// The Printer menu's proofs and the probe's answer in the status bar, against the printer on a
// pseudo-terminal where its bytes matter and the recording link where a failure is injected.

#include "window/printer_checks.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "serial/serial_port.h"
#include "session/search.h"
#include "sim/pty_printer.h"
#include "support/fake_form.h"
#include "support/fake_link.h"
#include "window/auto_settings.h"
#include "window/connection.h"
#include "window/settings_write.h"
#include "window/states.h"

namespace lomvara::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The upper limit for bytes to cross the pseudo-terminal, wide enough that a slow machine does not
// fail the test.
constexpr auto kGenerous = std::chrono::seconds(20);

// The search itself, on the calling thread, over the ports given.
class PortsSearch final : public SearchRunner {
public:
    explicit PortsSearch(std::vector<std::string> ports) : ports_(std::move(ports)) {}
    Result<std::vector<std::string>> listPorts() override { return ports_; }
    SearchResult search(std::vector<std::string> ports, PortOpener& opener) override {
        return SearchPrinter(std::move(ports), opener, {}, {}, {});
    }

private:
    std::vector<std::string> ports_;
};

// Joins a simulated printer to the real serial opener, so bytes travel through an actual terminal
// device; only the clock is fake. There is no last-printer store, hence the null in the context.
class OnAPtyPrinter : public ::testing::Test {
protected:
    // Throws instead of asserting, because GoogleTest's fatal assertions return from the function
    // and cannot be used in a constructor.
    OnAPtyPrinter() {
        auto made = sim::PtyPrinter::create();
        if (!made.ok()) throw std::runtime_error(made.error().text());
        printer = std::move(*made);
    }

    // Connects at 9600 8-N-1 and clears the log, so a test that follows sees only the messages and
    // results of its own action.
    void connect() {
        ShowConnectionSettings(form, printer->path(), {9600, 8, Parity::None});
        ConnectPrinter(context);
        ASSERT_TRUE(IsConnectedState(form)) << testing::PrintToString(form.messages);
        form.clearLog();
    }

    std::unique_ptr<sim::PtyPrinter> printer;
    FakeForm form;
    SerialPortOpener opener;
    FakeClock clock;
    WindowContext context{form, opener, clock, nullptr};
};

TEST_F(OnAPtyPrinter, ConnectAndTheSearchsFindTellTheProbesAnswerInTheStatusBar) {
    const struct {
        sim::PaperState paper;
        const char* result;
    } cases[] = {
        // 00 claims nothing: the near-end sensor is optional.
        {sim::PaperState::Ok, "Подключено. Ответ принтера: 00"},
        {sim::PaperState::NearEnd,
         "Подключено. Ответ принтера: 03 — бумага заканчивается (если у принтера есть такой датчик)"},
        {sim::PaperState::Out, "Подключено. Ответ принтера: 0C — датчик сообщает, что бумаги нет"},
    };
    // Each paper state is tried twice, by a plain connect and by a search, since both must report
    // the same answer. The paper is set before either, because the probe reads it while
    // connecting.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result);
        printer->setPaper(c.paper);
        form.clearLog();
        // Filled in again on each turn, because the search at the end of the previous one leaves
        // the settings it found in the fields.
        ShowConnectionSettings(form, printer->path(), {9600, 8, Parity::None});
        ConnectPrinter(context);
        ASSERT_FALSE(form.results.empty());
        EXPECT_EQ(form.results.back(), c.result);
        // Releases the port so that the search below opens it afresh.
        DisconnectPrinter(context);

        form.clearLog();
        PortsSearch search({printer->path()});
        DetectAndConnect(context, search);
        EXPECT_TRUE(IsConnectedState(form)) << testing::PrintToString(form.messages);
        // The search's result is compared from its end: the expected text loses its first word,
        // "Подключено", and the rest, such as ". Ответ принтера: 00", must close the message. The
        // length is counted in bytes, 20 for these ten letters in UTF-8, so the cut falls between
        // characters.
        ASSERT_FALSE(form.results.empty());
        // Found at 7 data bits, which a pty does not carry: the result says so before the answer.
        EXPECT_THAT(form.results.back(), testing::EndsWith(std::string(c.result).substr(std::string("Подключено").size())));
        DisconnectPrinter(context);
    }
}

TEST_F(OnAPtyPrinter, TheCheckAfterAPortSettingsWriteTellsTheAnswerWithTheSettings) {
    printer->setPaper(sim::PaperState::Out);
    connect();
    // The one field filled in, which is why the result counts one setting. It names the rate
    // already in use, so the check after the write finds the printer at 9600 8-N-1, and its
    // answer, 0C, reports the missing paper.
    form.fill(Control::ComboBoxSetBaudRate, "9600");
    WritePrinterSettings(context);
    ASSERT_FALSE(form.results.empty());
    EXPECT_EQ(form.results.back(),
              "Записано настроек: 1. Принтер отвечает на 9600 8-N-1 (ответ 0C — датчик сообщает, что бумаги нет) — "
              "подключитесь заново");
}

TEST_F(OnAPtyPrinter, StatusSendsTheThreeRequestsAndShowsWhatThePrinterSays) {
    // Three requests of three bytes in the order they are sent: 10 04 followed by 01, 02 and 04.
    const Bytes kAllThree = {0x10, 0x04, 0x01, 0x10, 0x04, 0x02, 0x10, 0x04, 0x04};
    const struct {
        const char* name;
        std::function<void(sim::PtyPrinter&)> make;
        const char* shown;
        Bytes sent;
    } cases[] = {
        {"idle", [](sim::PtyPrinter&) {},
         "Принтер на связи (online)\nКрышка закрыта, ошибок нет, датчики бумаги не сообщают о её конце", kAllThree},
        {"cover", [](sim::PtyPrinter& p) { p.setCoverOpen(true); }, "Принтер не на связи (offline)\nКрышка открыта",
         kAllThree},
        // A byte outside the fixed bits is no status at all, and nothing more is asked.
        {"stranger", [](sim::PtyPrinter& p) { p.answerRealTimeWith(0x00); },
         "Принтер не ответил на запрос состояния реального времени", {0x10, 0x04, 0x01}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new printer for each case, so an open cover or a forced answer does not carry over. It
        // is prepared before the connect, which fills the fields with the new device's path.
        auto made = sim::PtyPrinter::create();
        ASSERT_TRUE(made.ok());
        printer = std::move(*made);
        c.make(*printer);
        connect();
        // The printer keeps what it received since it was created, the connect's probe included.
        // This count marks where the status requests begin.
        const std::size_t probe = printer->receivedBytes().size();

        ShowPrinterStatus(context);

        EXPECT_EQ(form.results.front(), "Запрос состояния принтера…");
        EXPECT_THAT(form.messages, ElementsAre(c.shown));
        // Holds for the unanswered request as well: a printer that gives no usable status has not
        // lost its port, so the connection stays.
        EXPECT_TRUE(IsConnectedState(form));
        const Bytes received = printer->receivedBytes();
        // Compares only the bytes after the mark. For "stranger" that is 10 04 01 alone, which
        // proves that the second and third requests were not sent.
        EXPECT_EQ(Bytes(received.begin() + static_cast<std::ptrdiff_t>(probe), received.end()), c.sent);
        DisconnectPrinter(context);
    }
}

TEST_F(OnAPtyPrinter, TestReceiptGoesOutWholeAndIsSaidSent) {
    connect();
    const auto receipt = BuildTestReceipt(TestReceiptInputFor(context, kCyrillicCodePage, Language::Russian));
    ASSERT_TRUE(receipt);
    const std::size_t probe = printer->receivedBytes().size();

    PrintTestReceipt(context, *receipt, kCyrillicCodePage);

    // Printing does not wait for a reply, so the call can return before the other end has read the
    // last bytes. Without this wait the comparison below could see a receipt cut short.
    ASSERT_TRUE(printer->waitForBytes(probe + receipt->bytes.size(), kGenerous));
    const Bytes received = printer->receivedBytes();
    EXPECT_EQ(Bytes(received.begin() + static_cast<std::ptrdiff_t>(probe), received.end()), receipt->bytes);
    // The progress text comes first and the outcome second. The size reported is that of the whole
    // receipt, the same bytes compared above.
    EXPECT_THAT(form.results, ElementsAre("Печать пробного чека…",
                                          "Пробный чек отправлен: " + std::to_string(receipt->bytes.size()) +
                                              " байт, таблица символов 17"));
    EXPECT_TRUE(IsConnectedState(form));
}

// Starts each test already connected, over a link that records its writes and can be told to fail
// one. The line answers at whatever settings are tried, and the log is cleared after the connect.
class PrinterChecksOnARecordingLink : public ::testing::Test {
protected:
    PrinterChecksOnARecordingLink() {
        line->answers = [](const LineSettings&) { return true; };
        form.fill(Control::ComboBoxPorts, "/dev/ttyUSB0");
        form.fill(Control::ComboBoxBaudRate, "9600");
        form.fill(Control::ComboBoxBitData, "8");
        form.fill(Control::ComboBoxParity, "No");
        ConnectPrinter(context);
        form.clearLog();
    }

    FakeForm form;
    FakePortOpener opener;
    FakeClock clock;
    std::shared_ptr<FakeLinkState> line = opener.addPort("/dev/ttyUSB0");
    WindowContext context{form, opener, clock, nullptr};
};

TEST_F(PrinterChecksOnARecordingLink, ReceiptHeaderNamesTheConnectionAndWhatWasWrittenInIt) {
    TestReceiptInput input = TestReceiptInputFor(context, 0, Language::English);
    EXPECT_EQ(input.port, "/dev/ttyUSB0");
    EXPECT_EQ(input.lineSettings, "9600 8-N-1");
    EXPECT_TRUE(input.written.empty());
    EXPECT_EQ(input.paperColumns, std::nullopt) << "an empty width field: both papers";
    EXPECT_EQ(input.codePage, 0);
    EXPECT_EQ(input.language, Language::English);

    // The first write sends width 80 and ID 7. The second finds the width field empty and sends
    // only ID 9, so the record must keep 80 from the first write and replace 7 with 9. Neither
    // setting concerns the port, so the connection outlives both writes.
    form.fill(Control::ComboBoxWidthPaper, "80");
    form.fill(Control::EditIDPrinter, "7");
    WritePrinterSettings(context);
    form.fill(Control::ComboBoxWidthPaper, "");
    form.fill(Control::EditIDPrinter, "9");
    WritePrinterSettings(context);
    // Back in the field but not written again. With 80 there the receipt is laid out for one
    // paper, 48 columns wide, and so has one preview instead of one for each paper.
    form.fill(Control::ComboBoxWidthPaper, "80");
    ASSERT_TRUE(IsConnectedState(form)) << testing::PrintToString(form.messages);

    input = TestReceiptInputFor(context, kCyrillicCodePage, Language::Russian);
    // Each setting once, with the text it was last written with.
    EXPECT_THAT(input.written, ElementsAre(std::pair{PrinterSetting::WidthPaper, std::string("80")},
                                           std::pair{PrinterSetting::IDPrinter, std::string("9")}));
    EXPECT_EQ(input.paperColumns, 48);
    const auto receipt = BuildTestReceipt(input);
    ASSERT_TRUE(receipt);
    // Fatal, because the next check reads the first preview by index.
    ASSERT_EQ(receipt->previews.size(), 1u);
    EXPECT_THAT(receipt->previews[0].text, HasSubstr("Записано в этом подключении:"));

    // A new connection has written nothing yet.
    DisconnectPrinter(context);
    // The connection fields kept their texts through the disconnect, so the same printer is
    // reached again and only the record of written settings starts empty.
    ConnectPrinter(context);
    EXPECT_TRUE(TestReceiptInputFor(context, kCyrillicCodePage, Language::Russian).written.empty());
}

TEST_F(PrinterChecksOnARecordingLink, APortThatFailsIsClosedWithTheReasonAndEveryTextKept) {
    line->writeError = FakeError(ErrorKind::Vanished, "устройство отключено");
    // Writes are numbered from zero, so the number made so far selects the next one: the connect
    // made one, its probe, and the receipt's write is number 1.
    line->failWriteAt = line->writes().size();
    const auto receipt = BuildTestReceipt(TestReceiptInputFor(context, kCyrillicCodePage, Language::Russian));
    PrintTestReceipt(context, *receipt, kCyrillicCodePage);
    EXPECT_THAT(form.messages,
                ElementsAre("Пробный чек не отправлен: устройство отключено\nПорт закрыт: подключитесь и повторите."));
    EXPECT_FALSE(IsConnectedState(form));
    EXPECT_FALSE(line->open);
    EXPECT_EQ(form.text(Control::ComboBoxPorts), "/dev/ttyUSB0");

    ConnectPrinter(context);
    // Set again after the reconnect, whose own probe had to get through; now the first status
    // request is the write that fails.
    line->failWriteAt = line->writes().size();
    form.clearLog();
    ShowPrinterStatus(context);
    EXPECT_THAT(form.messages, ElementsAre("Состояние принтера не прочитано: устройство отключено\n"
                                           "Порт закрыт: подключитесь и повторите."));
    EXPECT_FALSE(IsConnectedState(form));
}

}  // namespace
}  // namespace lomvara::test
