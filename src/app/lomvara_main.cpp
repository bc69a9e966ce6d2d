// Lomvara: sets up a thermal receipt printer on a serial port.

#include <QApplication>
#include <QMessageBox>

#include <exception>

#include "language_setup.h"
#include "link/serial_port.h"
#include "main.h"
#include "system_ports.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    SetApplicationIdentity();
    UseLanguage(lomvara::UserLanguage());
    try {
        lomvara::SerialPortOpener opener;
        // With no memory passed in, the window uses its own ownMemory_. Declared after the opener,
        // it is destroyed before it.
        TForm1 Form1(opener, lomvara::ListSystemPorts);
        Form1.show();
        return QApplication::exec();
    } catch (const std::exception& error) {
        // The window is already destroyed by the time an exception arrives here, so the message
        // has no parent.
        QMessageBox::critical(nullptr, QApplication::applicationDisplayName(),
                              QString::fromUtf8(error.what()));
        return 1;
    }
}
