// The window on Windows, with the system's own port list and serial port, against a printer on
// a COM port. The harness (tests/windows/window_under_wine.sh) runs the printer on the Linux
// side, maps it to the port LOMVARA_TEST_COM_PORT names, lists it in the registry and checks,
// after this program ends, every byte the printer received and the speed it came at.

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTest>

#include <memory>

#include <gtest/gtest.h>

#include "main_window.h"
#include "modal_driver.h"
#include "serial/serial_port.h"
#include "system_ports/system_ports.h"
#include "window_test_support.h"

namespace {

class ComPortWindow : public ::testing::Test {
protected:
    void SetUp() override {
        SetApplicationIdentity();
        port = qEnvironmentVariable("LOMVARA_TEST_COM_PORT");
        if (port.isEmpty()) GTEST_SKIP() << "no printer on a COM port (LOMVARA_TEST_COM_PORT)";
    }

    template <class T>
    T* named(const char* name) const {
        return Named<T>(*form, name);
    }
    void click(const char* button) { QTest::mouseClick(named<QPushButton>(button), Qt::LeftButton); }
    void connectAt(const char* speed) {
        form->setText(lomvara::Control::ComboBoxPorts, port.toStdString());
        form->setText(lomvara::Control::ComboBoxBaudRate, speed);
        form->setText(lomvara::Control::ComboBoxBitData, "8");
        form->setText(lomvara::Control::ComboBoxParity, "No");
        click("ButtonConnectPrinter");
    }
    bool connected() const { return named<QPushButton>("ButtonDisconnectPrinter")->isEnabled(); }

    QString port;
    // Any message box is a failure here: the driver closes it and keeps its text, so it
    // cannot hang the test.
    ModalDriver modals;
    lomvara::SerialPortOpener opener;
    std::unique_ptr<TForm1> form;
};

TEST_F(ComPortWindow, SearchesConnectsWritesAndSendsThroughTheComPort) {
    form = std::make_unique<TForm1>(opener, lomvara::ListSystemPorts);
    form->show();
    QCoreApplication::processEvents();  // the port list arrives in the first turn of the loop
    auto* ports = named<QComboBox>("ComboBoxPorts");
    ASSERT_GE(ports->findText(port), 0) << port.toStdString() << " is not in the window's list";

    // The search goes over the listed ports and stops at the first answer: the fastest speed.
    click("ButtonAutoSettings");
    ASSERT_TRUE(QTest::qWaitFor([this] { return connected(); }, 60000));
    EXPECT_EQ(ports->currentText(), port);
    EXPECT_EQ(named<QComboBox>("ComboBoxBaudRate")->currentText(), QStringLiteral("115200"));
    click("ButtonDisconnectPrinter");

    // A write that moves the printer to another speed: the window follows it, then lets go.
    connectAt("9600");
    ASSERT_TRUE(connected());
    form->setText(lomvara::Control::ComboBoxSetBaudRate, "19200");
    form->setText(lomvara::Control::ComboBoxWidthPaper, "80");
    form->setText(lomvara::Control::EditIDPrinter, "7");
    modals.answerBox(QMessageBox::Ok);  // "Write": the question before the printer's port moves
    click("ButtonSetSettingsPrinter");
    ASSERT_FALSE(connected());

    connectAt("19200");
    ASSERT_TRUE(connected());
    form->setText(lomvara::Control::EditCmd, "1B 40");
    click("ButtonSetCmd");
    click("ButtonCut");
    click("ButtonDisconnectPrinter");
    EXPECT_FALSE(connected());
    EXPECT_EQ(modals.strayBoxes(), QStringList());
}

}  // namespace
