/*
 * Presses the automatic settings button by calling DetectAndConnect and checks what the window
 * shows afterwards. The click lists the ports through the runner, adds the typed port when the
 * list lacks it, and has them searched. A found printer fills the four connection fields and is
 * then connected, a failure ends in a message, and a cancel is reported as a result only. Most
 * tests use a fake form, opener and clock, and a canned result where the search itself is not the
 * point. The last two open real pseudo-terminals served by a simulated printer.
 */
#include "window/auto_settings.h"

#include <gtest/gtest.h>

#include "serial/serial_port.h"
#include "session/messages.h"
#include "sim/pty_printer.h"
#include "support/fake_form.h"
#include "support/fake_link.h"
#include "window/states.h"

namespace lomvara {
namespace {

using test::FakeClock;
using test::FakeError;
using test::FakeForm;
using test::FakePortOpener;

// Runs the search on the calling thread; a canned result stands in for what happened
// meanwhile (a cancel, or a port taken by another program after the search closed it).
class InlineRunner final : public SearchRunner {
public:
    Result<std::vector<std::string>> listPorts() override {
        // An error set by a test takes precedence over the list, even when ports are filled in.
        if (listError) return *listError;
        return ports;
    }
    SearchResult search(std::vector<std::string> names, PortOpener& opener) override {
        // Noted before the canned result is considered and before the names are moved away, so a
        // test can check which ports were to be searched even when no search is run.
        searched = names;
        if (canned) return *canned;
        return SearchPrinter(std::move(names), opener, {}, {}, {});
    }

    std::vector<std::string> ports;
    std::vector<std::string> searched;
    std::optional<Error> listError;
    std::optional<SearchResult> canned;
};

class AutoSettingsTest : public ::testing::Test {
protected:
    // None of these values is one that a search in these tests would write, so any field that is
    // touched shows up. Filling does not go into form.log, which therefore holds only what the
    // click did. COM1 is unknown to the fake opener and counts as a typed port the system does not
    // list.
    void fillConnectionFields() {
        form.fill(Control::ComboBoxPorts, "COM1");
        form.fill(Control::ComboBoxBaudRate, "1234");
        form.fill(Control::ComboBoxBitData, "x");
        form.fill(Control::ComboBoxParity, "odd");
    }
    void expectFieldsUnchanged() const {
        EXPECT_EQ(form.text(Control::ComboBoxPorts), "COM1");
        EXPECT_EQ(form.text(Control::ComboBoxBaudRate), "1234");
        EXPECT_EQ(form.text(Control::ComboBoxBitData), "x");
        EXPECT_EQ(form.text(Control::ComboBoxParity), "odd");
    }
    void click() { DetectAndConnect(context, runner); }

    FakeForm form;
    FakePortOpener opener;
    FakeClock clock;
    InlineRunner runner;
    // Declared last because it is built from the form, the opener and the clock above.
    WindowContext context{form, opener, clock, nullptr};
};

TEST_F(AutoSettingsTest, FoundPrinterFillsTheFieldsInOrderAndConnectsAtThem) {
    opener.addPort("/dev/ttyS0");
    auto printer = opener.addPort("/dev/ttyUSB0");
    // Only this one combination is answered, and /dev/ttyS0 is given no answers at all, so the
    // search has to pass over the silent port and stop at exactly 9600 8-N-1.
    printer->answers = [](const LineSettings& s) { return s == LineSettings{9600, 8, Parity::None}; };
    runner.ports = {"/dev/ttyS0", "/dev/ttyUSB0"};

    click();

    // The first four log entries have to be the fields, which shows that they are filled before
    // the connect switches any button.
    const std::vector<std::string> fieldsFirst(form.log.begin(), form.log.begin() + 4);
    EXPECT_EQ(fieldsFirst, (std::vector<std::string>{
                               "text ComboBoxPorts=/dev/ttyUSB0", "text ComboBoxBaudRate=9600",
                               "text ComboBoxParity=No", "text ComboBoxBitData=8"}));
    EXPECT_TRUE(form.messages.empty());
    EXPECT_TRUE(IsConnectedState(form));
    ASSERT_TRUE(context.session.connected());
    EXPECT_TRUE(printer->open);
    EXPECT_EQ(printer->settings, (LineSettings{9600, 8, Parity::None}));
    // The search opens ports too; the last opening is the one made to connect, after the search is
    // over.
    EXPECT_EQ(opener.openedNames.back(), "/dev/ttyUSB0");
}

TEST_F(AutoSettingsTest, PortTakenAfterTheSearchLeavesTheWindowDisconnectedAndSaysWhy) {
    opener.addBrokenPort("/dev/ttyUSB0", FakeError(ErrorKind::Busy, "порт /dev/ttyUSB0 занят другой программой"));
    runner.ports = {"/dev/ttyUSB0"};
    // The search claims to have found the printer on a port that the opener reports as busy. This
    // plays out another program taking the port between the end of the search and the connect.
    runner.canned = SearchFound{{"/dev/ttyUSB0", {19200, 7, Parity::Even}}, 17};

    click();

    ASSERT_EQ(form.messages.size(), 1u);
    EXPECT_NE(form.messages[0].find("занят другой программой"), std::string::npos);
    EXPECT_FALSE(IsConnectedState(form));
    EXPECT_FALSE(context.session.connected());
    // The fields keep the settings found although the connect failed, since they are filled before
    // the port is opened again. A later press of the connect button can use them as they are.
    EXPECT_EQ(form.text(Control::ComboBoxPorts), "/dev/ttyUSB0");
    EXPECT_EQ(form.text(Control::ComboBoxBaudRate), "19200");
    EXPECT_EQ(form.text(Control::ComboBoxParity), "Even");
    EXPECT_EQ(form.text(Control::ComboBoxBitData), "7");
}

TEST_F(AutoSettingsTest, NothingFoundShowsOneMessageAndChangesNothingElse) {
    fillConnectionFields();
    opener.addPort("/dev/ttyS0");
    opener.addPort("/dev/ttyS1");
    runner.ports = {"/dev/ttyS0", "/dev/ttyS1"};

    click();

    // The whole log is compared, so besides the single message there may be no field write and no
    // button change. COM1 could not be opened, so it is not among the two ports counted as
    // searched but is listed below with its reason.
    EXPECT_EQ(form.log, std::vector<std::string>{
                            "message Принтер не подключен\n\n"
                            "Поиск шёл на портах (2): /dev/ttyS0, /dev/ttyS1; на каждом — 42 сочетания "
                            "скорости, чётности и битов данных.\n"
                            "Проверьте, что принтер включён, кабель подключён к принтеру и к компьютеру, "
                            "а принтер подключён к одному из этих портов.\n\n"
                            // The port typed in the field is searched too, though the system lists no such port.
                            "Не удалось проверить порты:\nпорт COM1 не найден"});
    expectFieldsUnchanged();
    EXPECT_FALSE(context.session.connected());
}

TEST_F(AutoSettingsTest, NothingFoundNamesThePortsThatCouldNotBeTriedAndWhy) {
    opener.addBrokenPort("/dev/ttyS0", FakeError(ErrorKind::Permission,
                                                 "Нет доступа к порту /dev/ttyS0: войдите в группу dialout"));
    opener.addPort("/dev/ttyS1");
    // Three ports are listed, but one is refused and /dev/ttyUSB3 was never added to the opener,
    // so it is not found. Only /dev/ttyS1 counts as searched, and the two failures follow in the
    // order of the list.
    runner.ports = {"/dev/ttyS0", "/dev/ttyS1", "/dev/ttyUSB3"};

    click();

    ASSERT_EQ(form.messages.size(), 1u);
    EXPECT_EQ(form.messages[0],
              "Принтер не подключен\n\n"
              // The ports that did not open were not searched, and are told apart.
              "Поиск шёл на портах (1): /dev/ttyS1; на каждом — 42 сочетания "
              "скорости, чётности и битов данных.\n"
              "Проверьте, что принтер включён, кабель подключён к принтеру и к компьютеру, а принтер "
              "подключён к одному из этих портов.\n\n"
              "Не удалось проверить порты:\n"
              "Нет доступа к порту /dev/ttyS0: войдите в группу dialout\n"
              "порт /dev/ttyUSB3 не найден");
}

TEST_F(AutoSettingsTest, NothingFoundSaysWhenThereWasNoPortAndWhichPortsWereNotTried) {
    // The port field is empty in this test as well, so there is neither a listed nor a typed port
    // to search.
    runner.ports = {};
    click();
    ASSERT_EQ(form.messages.size(), 1u);
    EXPECT_EQ(form.messages[0], "Принтер не подключен\n\nПоследовательных портов не найдено. Проверьте, "
                                "что кабель или адаптер подключён к компьютеру.");

    SearchNotFound many;
    // The message is rendered directly from a result made by hand. Of the 256 names, numbers 0 to
    // 253 count as tried and 254 and 255 as left out, which gives the "(2)" and the two names at
    // its end.
    for (int i = 0; i < 256; ++i) {
        (i < 254 ? many.triedPorts : many.untriedPorts).push_back("/dev/ttyX" + std::to_string(i));
    }
    EXPECT_TRUE(Render(SearchNotFoundMessage(many)).ends_with(
        "\n\nПоиск идёт не более чем на 254 портах; не проверены (2): /dev/ttyX254, /dev/ttyX255."));
}

TEST_F(AutoSettingsTest, CancelChangesNoFieldAndSaysSoInTheStatusBar) {
    fillConnectionFields();
    runner.ports = {"/dev/ttyS0"};
    runner.canned = SearchCancelled{};

    click();

    // The note about the cancel goes to form.results and not to form.log, so an empty log means no
    // message, no field write and no button change.
    EXPECT_TRUE(form.log.empty());
    expectFieldsUnchanged();
    EXPECT_EQ(form.results, std::vector<std::string>{"Поиск отменён"}) << "the previous result no longer stands";
    EXPECT_EQ(Render(MessageId::ResultSearchCancelled, Language::English), "Search cancelled");
}

// A port the system does not list (a pseudo-terminal, a link of the user's own) is searched
// when typed, after the listed ones, so that a printer on a listed port still wins.
TEST_F(AutoSettingsTest, ThePortTypedIsSearchedAfterTheListedOnesWhenTheSystemDoesNotListIt) {
    // A typed port that is already listed is not searched twice, and an empty or blank field adds
    // nothing.
    const struct {
        const char* typed;
        std::vector<std::string> searched;
    } cases[] = {
        {"/dev/pts/7", {"/dev/ttyS0", "/dev/ttyUSB0", "/dev/pts/7"}},
        {"/dev/ttyUSB0", {"/dev/ttyS0", "/dev/ttyUSB0"}},
        {"", {"/dev/ttyS0", "/dev/ttyUSB0"}},
        {"  ", {"/dev/ttyS0", "/dev/ttyUSB0"}},
    };
    for (const auto& c : cases) {
        runner.ports = {"/dev/ttyS0", "/dev/ttyUSB0"};
        // A cancelled search neither fills fields nor connects, so each round starts from the same
        // window with only the typed port changed.
        runner.canned = SearchCancelled{};
        form.fill(Control::ComboBoxPorts, c.typed);
        click();
        EXPECT_EQ(runner.searched, c.searched) << c.typed;
    }
}

TEST_F(AutoSettingsTest, PortsAreListedAtThePressAndAFailedListingIsShown) {
    runner.ports = {"/dev/ttyACM0"};
    opener.addPort("/dev/ttyACM0");
    click();
    EXPECT_EQ(runner.searched, std::vector<std::string>{"/dev/ttyACM0"});

    // Emptied so that the check after the second click proves that no search was started. The list
    // of ports is still filled, so it is the listing error alone that stops the click.
    runner.searched.clear();
    runner.listError = FakeError(ErrorKind::Io, "не удалось получить список портов");
    // The first click ended with a message that nothing was found; without this it would still be
    // among the messages compared below.
    form.clearLog();
    click();
    EXPECT_TRUE(runner.searched.empty());
    EXPECT_EQ(form.messages, std::vector<std::string>{"не удалось получить список портов"});
}

// The simulator's pty is never listed by the system: typed into the port field, it is found.
TEST(AutoSettingsOnPseudoTerminals, APrinterOnlyTypedIntoThePortFieldIsFound) {
    auto printer = sim::PtyPrinter::create();
    ASSERT_TRUE(printer.ok());
    (*printer)->answerAtSpeeds({19200});
    FakeForm form;
    SerialPortOpener opener;
    FakeClock clock;
    WindowContext context{form, opener, clock, nullptr};
    InlineRunner runner;  // the system lists no port at all
    form.fill(Control::ComboBoxPorts, (*printer)->path());

    DetectAndConnect(context, runner);

    EXPECT_EQ(runner.searched, std::vector<std::string>{(*printer)->path()});
    EXPECT_TRUE(context.session.connected());
    EXPECT_EQ(form.text(Control::ComboBoxBaudRate), "19200");
}

// The whole path on real pseudo-terminals: a pty carries only the speed, so that is what shows
// the window connected at the printer's settings. The silent port before the printer must
// finish its 42 attempts before the later answer may be taken.
TEST(AutoSettingsOnPseudoTerminals, PrinterAt19200AmongSilentPortsIsFoundAndConnected) {
    // Keeps the simulated printers alive until the end of the test. The runner holds only their
    // paths, which would lead nowhere once the printers were destroyed.
    std::vector<std::unique_ptr<sim::PtyPrinter>> printers;
    InlineRunner runner;
    for (int i = 0; i < 3; ++i) {
        auto printer = sim::PtyPrinter::create();
        ASSERT_TRUE(printer.ok()) << printer.error().text();
        // The printer that answers is the middle one of three, with a silent port on either side
        // of it.
        if (i == 1)
            (*printer)->answerAtSpeeds({19200});
        else
            (*printer)->answerNever();
        runner.ports.push_back((*printer)->path());
        printers.push_back(std::move(*printer));
    }
    FakeForm form;
    SerialPortOpener opener;
    FakeClock clock;
    WindowContext context{form, opener, clock, nullptr};

    DetectAndConnect(context, runner);

    EXPECT_EQ(form.messages, std::vector<std::string>{});
    EXPECT_EQ(form.text(Control::ComboBoxPorts), printers[1]->path());
    EXPECT_EQ(form.text(Control::ComboBoxBaudRate), "19200");
    EXPECT_TRUE(IsConnectedState(form));
    ASSERT_TRUE(context.session.connected());
    // Asked of the open link and not of the form, so this checks what the port runs at and not
    // just what was written into the field.
    auto settings = context.session.link().lineSettings();
    ASSERT_TRUE(settings.ok());
    EXPECT_EQ(settings->baudRate, 19200);
}

}  // namespace
}  // namespace lomvara
