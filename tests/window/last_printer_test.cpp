/*
 * Checks that the window remembers the printer that last answered and offers it again, using a
 * fake line in place of a real port. A connect or a search whose probe is answered puts the
 * address into the store; the offer is read back from there and shows only while disconnected. A
 * test picks the settings that get an answer through line->answers, and the store, line and
 * context live in one fixture, so what one step remembers the next can offer.
 */
#include "window/last_printer.h"

#include <gtest/gtest.h>

#include "session/search.h"
#include "support/fake_form.h"
#include "support/fake_link.h"
#include "window/auto_settings.h"
#include "window/connection.h"
#include "window/states.h"

namespace lomvara::test {
namespace {

constexpr const char* kPortName = "/dev/ttyUSB0";

// Runs the real SearchPrinter on the calling thread, so its result is ready as soon as
// DetectAndConnect returns.
class FoundFirstRunner final : public SearchRunner {
public:
    Result<std::vector<std::string>> listPorts() override { return std::vector<std::string>{kPortName}; }
    SearchResult search(std::vector<std::string> names, PortOpener& opener) override {
        return SearchPrinter(std::move(names), opener, {}, {}, {});
    }
};

class LastPrinterTest : public ::testing::Test {
protected:
    void fillConnectionFields(const std::string& baudRate) {
        form.fill(Control::ComboBoxPorts, kPortName);
        form.fill(Control::ComboBoxBaudRate, baudRate);
        form.fill(Control::ComboBoxBitData, "8");
        form.fill(Control::ComboBoxParity, "No");
    }
    // Goes through CurrentOffers, as the status bar does, so the rule about being disconnected is
    // tested too. "(none)" stands for an empty offer, which lets a single string comparison cover
    // both outcomes.
    std::string offer() const {
        const auto printer = CurrentOffers(context).lastPrinter;
        return printer ? Render(LastPrinterCaption(*printer)) : "(none)";
    }

    FakeForm form;
    FakePortOpener opener;
    FakeClock clock;
    MemoryLastPrinterStore store;
    // Members are built in the order declared: the opener must exist before the port is added, and
    // the context comes last because it refers to the others.
    std::shared_ptr<FakeLinkState> line = opener.addPort(kPortName);
    WindowContext context{form, opener, clock, &store};
};

TEST_F(LastPrinterTest, ConnectionAtWhichThePrinterAnsweredIsOfferedWhileDisconnected) {
    line->answers = [](const LineSettings& settings) { return settings.baudRate == 9600; };
    EXPECT_EQ(offer(), "(none)") << "nothing seen yet";

    // The line answers at 9600 only, so this connect fails and must leave the store empty.
    fillConnectionFields("19200");
    ConnectPrinter(context);
    EXPECT_EQ(store.read(), std::nullopt) << "no answer, nothing remembered";

    fillConnectionFields("9600");
    ConnectPrinter(context);
    ASSERT_TRUE(IsConnectedState(form));
    EXPECT_EQ(store.read(), (PrinterAddress{kPortName, {9600, 8, Parity::None}}));
    EXPECT_EQ(offer(), "(none)") << "not while connected";

    DisconnectPrinter(context);
    EXPECT_EQ(offer(), "Последний принтер: /dev/ttyUSB0 · 9600 8-N-1 — Подключить");
}

TEST_F(LastPrinterTest, ClickFillsTheFourFieldsAndConnectsThroughTheNormalConnect) {
    line->answers = [](const LineSettings& settings) { return settings.baudRate == 4800; };
    store.write({kPortName, {4800, 7, Parity::Even}});
    // Fills in a rate other than the stored one, so the checks below show that the click replaced
    // it.
    fillConnectionFields("115200");

    ConnectAt(context, *LastPrinterNow(context));

    EXPECT_TRUE(IsConnectedState(form));
    EXPECT_EQ(form.text(Control::ComboBoxPorts), kPortName);
    EXPECT_EQ(form.text(Control::ComboBoxBaudRate), "4800");
    EXPECT_EQ(form.text(Control::ComboBoxBitData), "7");
    EXPECT_EQ(form.text(Control::ComboBoxParity), "Even");
    EXPECT_EQ(line->writes(), std::vector<Bytes>{StatusProbeFrame()}) << "the connect's probe";
    EXPECT_EQ(form.results.back(), "Подключено. Ответ принтера: 12");
}

TEST_F(LastPrinterTest, PrinterThatNoLongerAnswersGetsTheConnectsMessageAndStaysOffered) {
    store.write({kPortName, {9600, 8, Parity::None}});

    // No answers are set on this line, so the probe meets silence. The failed connect must not
    // erase the stored address.
    ConnectAt(context, *LastPrinterNow(context));

    EXPECT_FALSE(IsConnectedState(form));
    EXPECT_EQ(form.messages, std::vector<std::string>{Render(MessageId::WrongPortSettings)});
    EXPECT_NE(offer(), "(none)");
}

TEST_F(LastPrinterTest, PrinterFoundByTheSearchIsRemembered) {
    line->answers = [](const LineSettings& settings) { return settings.baudRate == 38400; };
    FoundFirstRunner runner;

    DetectAndConnect(context, runner);

    ASSERT_TRUE(IsConnectedState(form));
    // The line looks at the baud rate alone, so the search stops at its first attempt at 38400,
    // which is made with 7 data bits.
    EXPECT_EQ(store.read(), (PrinterAddress{kPortName, {38400, 7, Parity::None}}));
}

}  // namespace
}  // namespace lomvara::test
