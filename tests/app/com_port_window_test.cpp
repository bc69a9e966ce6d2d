// The window on Windows, with the system's own port list and serial port, against a printer on
// a COM port. The harness (tests/windows/window_under_wine.sh) runs the printer on the Linux
// side, maps it to the port LOMVARA_TEST_COM_PORT names, lists it in the registry and checks,
// after this program ends, every byte the printer received and the speed it came at.

#include <QApplication>
#include <QComboBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <memory>

#include "main_window.h"
#include "serial/serial_port.h"
#include "system_ports/system_ports.h"

class ComPortWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        SetApplicationIdentity();
        port = qEnvironmentVariable("LOMVARA_TEST_COM_PORT");
        if (port.isEmpty()) QSKIP("no printer on a COM port (LOMVARA_TEST_COM_PORT)");
        // The question before a port-settings write is answered "Write"; any other message box
        // is a failure here: it is recorded and closed, so it cannot hang the test.
        connect(&boxWatch, &QTimer::timeout, this, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                if (auto* goAhead = box->findChild<QPushButton*>(QStringLiteral("ButtonGoAhead"))) {
                    goAhead->click();
                    return;
                }
                boxes << box->text();
                box->done(QMessageBox::Ok);
            }
        });
        boxWatch.start(20);
    }

    void searchesConnectsWritesAndSendsThroughTheComPort();

private:
    template <class T>
    T* named(const char* name) const {
        return form->findChild<T*>(QLatin1String(name));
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
    QTimer boxWatch;
    QStringList boxes;
    lomvara::SerialPortOpener opener;
    std::unique_ptr<TForm1> form;
};

void ComPortWindowTest::searchesConnectsWritesAndSendsThroughTheComPort() {
    form = std::make_unique<TForm1>(opener, lomvara::ListSystemPorts);
    form->show();
    QCoreApplication::processEvents();  // the port list arrives in the first turn of the loop
    auto* ports = named<QComboBox>("ComboBoxPorts");
    QVERIFY2(ports->findText(port) >= 0, qPrintable(port + " is not in the window's list"));

    // The search goes over the listed ports and stops at the first answer: the fastest speed.
    click("ButtonAutoSettings");
    QTRY_VERIFY_WITH_TIMEOUT(connected(), 60000);
    QCOMPARE(ports->currentText(), port);
    QCOMPARE(named<QComboBox>("ComboBoxBaudRate")->currentText(), QStringLiteral("115200"));
    click("ButtonDisconnectPrinter");

    // A write that moves the printer to another speed: the window follows it, then lets go.
    connectAt("9600");
    QVERIFY(connected());
    form->setText(lomvara::Control::ComboBoxSetBaudRate, "19200");
    form->setText(lomvara::Control::ComboBoxWidthPaper, "80");
    form->setText(lomvara::Control::EditIDPrinter, "7");
    click("ButtonSetSettingsPrinter");
    QVERIFY(!connected());

    connectAt("19200");
    QVERIFY(connected());
    form->setText(lomvara::Control::EditCmd, "1B 40");
    click("ButtonSetCmd");
    click("ButtonCut");
    click("ButtonDisconnectPrinter");
    QVERIFY(!connected());
    QCOMPARE(boxes, QStringList());
}

QTEST_MAIN(ComPortWindowTest)
#include "com_port_window_test.moc"
