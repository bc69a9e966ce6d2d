// The window's hold on the printer: an adapter pulled out and plugged in again, the offer of
// one result, and which of the two offers the status bar shows.

#include "window/printer_session.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "support/fake_form.h"
#include "support/fake_link.h"
#include "window/connection.h"
#include "window/last_printer.h"
#include "window/states.h"
#include "window/unplugged_adapter.h"

namespace lomvara::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr const char* kPortName = "/dev/ttyUSB0";
// The printer's address where it answers: the line in Window replies at 9600 only. kMoved is the
// same port at settings that get no reply there.
const PrinterAddress kPrinter{kPortName, {9600, 8, Parity::None}};
const PrinterAddress kMoved{kPortName, {19200, 8, Parity::Even}};
// The two states of the system's port list, with the adapter present and with it missing. Tests
// feed them to adapterBack in turn to play an unplug and a return.
const std::vector<PortInfo> kListed{{kPortName, "USB serial"}};
const std::vector<PortInfo> kNoneListed{};

// A whole window with its fakes, made as a plain struct and not a fixture so that a loop can build
// a fresh one for each case. The context is declared last because it refers to the members above
// it.
struct Window {
    Window() { line->answers = [](const LineSettings& settings) { return settings.baudRate == 9600; }; }

    void connect() {
        ShowConnectionSettings(form, kPrinter.port, kPrinter.settings);
        ConnectPrinter(context);
        ASSERT_TRUE(context.session.connected());
        form.clearLog();
    }
    // Only marks the device as gone. The session still counts as connected until something closes
    // the port.
    void unplug() { line->deviceGone = true; }

    FakeForm form;
    FakePortOpener opener;
    FakeClock clock;
    MemoryLastPrinterStore store;
    std::shared_ptr<FakeLinkState> line = opener.addPort(kPortName);
    WindowContext context{form, opener, clock, &store};
};

TEST(PrinterSession, ClosingAPortWhoseDeviceIsGoneRemembersItsAdapterAndNoOtherClose) {
    for (const bool gone : {false, true}) {
        SCOPED_TRACE(gone);
        Window window;
        window.connect();
        if (gone) window.unplug();
        // The same call in both turns: whether the device is still there when the port closes
        // decides if the session starts waiting for an adapter.
        ClosePort(window.context);
        EXPECT_FALSE(window.context.session.connected());
        EXPECT_EQ(window.context.session.connectedAt(), std::nullopt);
        // Missing from one list, back in the next: only a remembered adapter returns.
        EXPECT_EQ(window.context.session.adapterBack(kNoneListed), std::nullopt);
        const auto back = window.context.session.adapterBack(kListed);
        EXPECT_EQ(back, gone ? std::optional(kPrinter) : std::nullopt);
    }
}

// A listing counts as a return only after a list without the device. Fed listed, listed, missing,
// listed, the session answers on the fourth call; after that it has stopped waiting, so another
// missing and listed pair brings nothing.
TEST(PrinterSession, AListMadeJustAfterTheUnplugThatStillShowsTheDeviceIsNoReturn) {
    Window window;
    window.connect();
    window.unplug();
    DisconnectUnpluggedAdapter(window.context);
    PrinterSession& session = window.context.session;

    EXPECT_EQ(session.adapterBack(kListed), std::nullopt) << "the device on its way out";
    EXPECT_EQ(session.adapterBack(kListed), std::nullopt);
    EXPECT_EQ(session.adapterBack(kNoneListed), std::nullopt);
    EXPECT_EQ(session.adapterBack(kListed), kPrinter);
    EXPECT_EQ(session.adapterBack(kNoneListed), std::nullopt) << "said once";
    EXPECT_EQ(session.adapterBack(kListed), std::nullopt);
}

// A pseudo-terminal or a port the system's list leaves out comes back by its path alone.
TEST(PrinterSession, AnAdapterTheSystemDoesNotListIsBackOnceItsDeviceIsThereAgain) {
    Window window;
    window.connect();
    window.unplug();
    DisconnectUnpluggedAdapter(window.context);
    PrinterSession& session = window.context.session;
    bool present = true;
    // Captures the flag by reference, so changing it below unplugs and replugs the device between
    // calls. The port list stays empty throughout, which leaves this check as the only sign of the
    // adapter.
    const auto isPresent = [&](const std::string& device) { return present && device == kPortName; };

    EXPECT_EQ(session.adapterBack(kNoneListed, isPresent), std::nullopt) << "still on its way out";
    present = false;
    EXPECT_EQ(session.adapterBack(kNoneListed, isPresent), std::nullopt);
    present = true;
    EXPECT_EQ(session.adapterBack(kNoneListed, isPresent), kPrinter);
    EXPECT_EQ(session.adapterBack(kNoneListed, isPresent), std::nullopt) << "said once";
}

TEST(PrinterSession, TheSameAdapterBackReconnectsOnlyWhenAskedAndOffersOtherwise) {
    struct Case {
        bool reconnectAutomatically;
        bool printerAnswers;
        bool connected;
        std::vector<std::string> offers;
    };
    // Without automatic reconnection the window only offers, even though the printer would answer.
    // With it, a printer that answers is connected and nothing is offered, while a silent one
    // falls back to the same offer.
    const Case cases[] = {
        {false, true, false, {"Подключиться на 9600 8-N-1"}},
        {true, true, true, {}},
        {true, false, false, {"Подключиться на 9600 8-N-1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.reconnectAutomatically << c.printerAnswers);
        Window window;
        window.context.reconnectAutomatically = c.reconnectAutomatically;
        window.connect();
        window.unplug();
        DisconnectUnpluggedAdapter(window.context);
        EXPECT_EQ(CurrentOffers(window.context), StatusOffers{})
            << "the awaited adapter is offered by itself";
        // The session has to see the adapter missing before the next list can count as its return.
        ASSERT_EQ(window.context.session.adapterBack(kNoneListed), std::nullopt);
        const auto back = window.context.session.adapterBack(kListed);
        ASSERT_EQ(back, kPrinter);
        // The fake device must be back before the welcome, or the automatic connect would meet a
        // dead line. The third case then makes the line silent, so that connect opens the port and
        // gets no answer.
        window.line->deviceGone = false;
        if (!c.printerAnswers) window.line->answers = [](const LineSettings&) { return false; };
        // Taken after the first connect, so that only opens made by the welcome are counted below.
        const std::size_t opensBefore = window.opener.openedNames.size();
        window.form.offers.clear();
        window.form.clearLog();

        WelcomeBackAdapter(window.context, *back);

        EXPECT_EQ(window.context.session.connected(), c.connected);
        // One attempt and no retries, whether or not the printer answers; with reconnection off
        // the port is not touched.
        const std::size_t opens = c.reconnectAutomatically ? 1 : 0;
        EXPECT_EQ(window.opener.openedNames.size(), opensBefore + opens);
        EXPECT_EQ(window.form.offers, c.offers);
        EXPECT_THAT(window.form.messages, IsEmpty()) << "the user may not be at hand";
        if (!c.reconnectAutomatically) {
            EXPECT_THAT(window.form.results, ElementsAre("Адаптер снова подключён: /dev/ttyUSB0"));
        }
    }
}

TEST(PrinterSession, AnotherResultEndsTheOfferAndTheConnectAtOfferHidesThePrinterLastSeen) {
    Window window;
    window.connect();
    EXPECT_EQ(CurrentOffers(window.context), StatusOffers{}) << "nothing offered while connected";
    DisconnectPrinter(window.context);
    // The first member is the offer to connect at given settings, the second the printer last
    // seen. The connect above stored kPrinter, so it appears once the window is disconnected.
    EXPECT_EQ(CurrentOffers(window.context), (StatusOffers{std::nullopt, kPrinter}));

    // The printer last seen is still in the store, but the two are not shown together: the newer
    // offer takes its place.
    OfferConnect(window.context, kMoved);
    EXPECT_EQ(window.form.shownOffers, (StatusOffers{kMoved, std::nullopt}));
    EXPECT_THAT(window.form.offers, ElementsAre("Подключиться на 19200 8-E-1"));

    // Opening a list, the log or the help has no result: the offer stands, and the printer
    // last seen, at settings it may no longer answer at, does not come back in its place.
    for (int look = 0; look < 3; ++look) {
        // The flag given to EndAction says whether the action had a result. Three rounds show that
        // the offer does not wear out with repeated looks.
        BeginAction(window.context);
        EndAction(window.context, false);
        EXPECT_EQ(window.form.shownOffers, (StatusOffers{kMoved, std::nullopt}));
    }
    // The action that made the offer keeps it, whatever else it said.
    BeginAction(window.context);
    OfferConnect(window.context, kMoved);
    EndAction(window.context, true);
    EXPECT_EQ(window.form.shownOffers, (StatusOffers{kMoved, std::nullopt}));

    // This action has a result and makes no offer of its own, so the earlier offer ends and the
    // printer last seen shows again.
    BeginAction(window.context);
    EndAction(window.context, true);
    EXPECT_EQ(window.form.shownOffers, (StatusOffers{std::nullopt, kPrinter}));
}

// Both turns make an offer and then connect, which must end it. The second goes on to make another
// while connected and then disconnects: that offer must be gone too, leaving only the printer
// stored by the connect.
TEST(PrinterSession, AConnectOrADisconnectEndsTheOffer) {
    for (const bool connectFirst : {true, false}) {
        SCOPED_TRACE(connectFirst);
        Window window;
        OfferConnect(window.context, kMoved);
        window.connect();
        EXPECT_EQ(CurrentOffers(window.context), StatusOffers{});
        if (connectFirst) continue;
        OfferConnect(window.context, kMoved);
        DisconnectPrinter(window.context);
        EXPECT_EQ(CurrentOffers(window.context), (StatusOffers{std::nullopt, kPrinter}));
    }
}

TEST(PrinterSession, AWriteThatMovedThePrinterClosesAndSaysWhereItWent) {
    Window window;
    PrinterSession& session = window.context.session;
    // Hands the link to the session directly, without a connect or its probe. The link works on
    // the window's line, so the line shows below whether the session closed it.
    session.hold(std::make_unique<FakeLink>(window.line), kPortName, kPrinter);

    // The new address joins the port held until now with the settings just written: /dev/ttyUSB0
    // at 19200 8-E-1. It has to be returned by this call, since afterwards the session has neither
    // a port name nor an address.
    EXPECT_EQ(session.closeMoved(kMoved.settings), kMoved);
    EXPECT_FALSE(session.connected());
    EXPECT_FALSE(window.line->open);
    EXPECT_EQ(session.connectedAt(), std::nullopt);
    EXPECT_EQ(session.portName(), "");
}

}  // namespace
}  // namespace lomvara::test
