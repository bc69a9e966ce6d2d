// An adapter pulled out while connected, and the same adapter plugged in again, against the
// pseudo-terminal printer. A pty cannot come back at its path, so the adapter's stable name is
// a link the test points at a new printer, and the port list is the test's own.

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "language_setup.h"
#include "main_window.h"
#include "modal_driver.h"
#include "serial/serial_port.h"
#include "sim/pty_printer.h"
#include "support/temp_folder.h"
#include "window/states.h"
#include "window_test_support.h"

namespace lomvara {
namespace {

constexpr int kPatienceMs = 20000;  // a starved machine still notices within it; never a goal

class UnpluggedAdapter : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        SetApplicationIdentity();
        ASSERT_TRUE(UseLanguage(Language::Russian));
    }
    void SetUp() override { plugInPrinter(true); }
    void TearDown() override {
        window.reset();
        EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }));
        EXPECT_EQ(modals.strayBoxes(), QStringList());
    }

    // An adapter with a printer behind it, as another device behind the same stable name.
    void plugInPrinter(bool printerAnswers) {
        auto created = sim::PtyPrinter::create();
        ASSERT_TRUE(created.ok());
        printers.push_back(std::move(*created));
        if (!printerAnswers) printers.back()->answerNever();
        std::filesystem::remove(adapter);
        std::filesystem::create_symlink(printers.back()->path(), adapter);
        plugged = true;
    }

    void openWindow() {
        window = std::make_unique<TForm1>(opener, [this] {
            ++listings;
            std::vector<PortInfo> ports;
            if (plugged && listed) ports.push_back({adapter, "USB serial"});
            return Result<std::vector<PortInfo>>(ports);
        });
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    void connectAt(const std::string& port) {
        ShowConnectionSettings(*window, port, {19200, 8, Parity::None});
        window->setText(Control::EditIDPrinter, "7");
        QTest::mouseClick(Named<QPushButton>(*window, "ButtonConnectPrinter"), Qt::LeftButton);
        ASSERT_TRUE(IsConnectedState(*window));
    }
    // Pulls the adapter out and waits until the window has seen it gone, in the list too.
    void unplug() {
        plugged = false;
        printers.back()->vanish();
        ASSERT_TRUE(QTest::qWaitFor([this] { return !IsConnectedState(*window); }, kPatienceMs));
        const int seen = listings;
        ASSERT_TRUE(QTest::qWaitFor([&] { return listings > seen; }, kPatienceMs));
    }
    QString result() const { return Named<QLabel>(*window, "StatusResult")->text(); }
    bool resultEndsWith(const std::string& text) const {
        return result().endsWith(QStringLiteral("  ") + QString::fromStdString(text));
    }
    std::vector<std::string> connectionFields() const {
        std::vector<std::string> texts;
        for (Control field : kConnectionFields) texts.push_back(window->text(field));
        return texts;
    }

    test::TempFolder folder;
    const std::string adapter = folder.file("usb-adapter");
    std::vector<std::unique_ptr<sim::PtyPrinter>> printers;  // a vanished pty stays taken
    bool plugged = true;
    bool listed = true;  // by the system's list of ports
    int listings = 0;
    ModalDriver modals;
    SerialPortOpener opener;
    std::unique_ptr<TForm1> window;
};

TEST_F(UnpluggedAdapter, IsNoticedWithoutAnyActionAndEveryFieldStays) {
    openWindow();
    const std::string port = printers.back()->path();
    connectAt(port);
    printers.back()->vanish();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !IsConnectedState(*window); }, kPatienceMs));

    EXPECT_TRUE(resultEndsWith("Адаптер порта " + port + " отключён от компьютера")) << result().toStdString();
    EXPECT_EQ(Named<QLabel>(*window, "StatusConnection")->text(), QStringLiteral("Не подключено"));
    EXPECT_EQ(connectionFields(), (std::vector<std::string>{port, "19200", "8", "No"}));
    EXPECT_EQ(window->text(Control::EditIDPrinter), "7");
    EXPECT_TRUE(window->isEnabled(StateButton::ButtonConnectPrinter));
    // The printer last seen is the adapter just pulled out: offered once it is back.
    EXPECT_FALSE(Named<QPushButton>(*window, "ButtonLastPrinter")->isVisible());
}

TEST_F(UnpluggedAdapter, SameAdapterBackIsOfferedOrConnectedAgainByItself) {
    struct Case {
        bool automatically;
        bool printerAnswers;
        bool connected;  // at the end, by itself
        std::string result;
    };
    const std::string fields = adapter + " · 19200 8-N-1";
    const Case cases[] = {
        {false, true, false, "Адаптер снова подключён: " + adapter},
        {true, true, true, "Подключено. Ответ принтера: 12"},
        {true, false, false, "Адаптер снова подключён, но принтер не отвечает на " + fields},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "automatically " << c.automatically << ", answers " << c.printerAnswers);
        openWindow();
        auto* option = Named<QAction>(*window, "ReconnectAutomatically");
        EXPECT_FALSE(option->isChecked());
        if (c.automatically) option->trigger();
        connectAt(adapter);
        unplug();
        plugInPrinter(c.printerAnswers);
        ASSERT_TRUE(QTest::qWaitFor([&] { return resultEndsWith(c.result); }, kPatienceMs)) << result().toStdString();
        EXPECT_EQ(IsConnectedState(*window), c.connected);
        EXPECT_EQ(connectionFields(), (std::vector<std::string>{adapter, "19200", "8", "No"}));
        EXPECT_EQ(window->text(Control::EditIDPrinter), "7");

        // Unless connected, one press tries it (again) as the connect button does.
        auto* offer = Named<QPushButton>(*window, "ButtonConnectAtOffer");
        EXPECT_EQ(offer->isVisible(), !c.connected);
        EXPECT_FALSE(Named<QPushButton>(*window, "ButtonLastPrinter")->isVisible());
        if (!c.connected) {
            EXPECT_EQ(offer->text(), QStringLiteral("Подключиться на 19200 8-N-1"));
        }
        if (!c.automatically) {
            QTest::mouseClick(offer, Qt::LeftButton);
            EXPECT_TRUE(IsConnectedState(*window));
            EXPECT_TRUE(resultEndsWith("Подключено. Ответ принтера: 12"));
        }
        window.reset();
        plugInPrinter(true);
    }
}

// A port the system's list leaves out (the simulator's, a link of the user's own) comes back
// by its path, and is reconnected as a listed one is.
TEST_F(UnpluggedAdapter, AnAdapterTheSystemNeverListsIsReconnectedWhenItsPathIsBack) {
    listed = false;
    openWindow();
    Named<QAction>(*window, "ReconnectAutomatically")->trigger();
    connectAt(adapter);
    unplug();
    std::filesystem::remove(adapter);  // the device node goes with the adapter
    const int seen = listings;
    ASSERT_TRUE(QTest::qWaitFor([&] { return listings > seen; }, kPatienceMs));
    plugInPrinter(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return IsConnectedState(*window); }, kPatienceMs)) << result().toStdString();
    EXPECT_TRUE(resultEndsWith("Подключено. Ответ принтера: 12")) << result().toStdString();
}

}  // namespace
}  // namespace lomvara
