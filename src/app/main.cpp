// Lomvara: sets up a thermal receipt printer on a serial port.

#include <QApplication>
#include <QMessageBox>

#include <exception>
#include <string>
#include <string_view>

#include "base/version.h"
#include "i18n/message.h"
#include "language_setup.h"
#include "serial/serial_port.h"
#include "main_window.h"
#include "plain_text.h"
#include "system_ports/system_ports.h"
#include "termination_signals.h"
#include "version_output.h"

int main(int argc, char* argv[]) {
    // Answered before QApplication is made, so neither option needs a display. Each counts only as
    // the sole argument; with another beside it the window opens as usual.
    if (argc == 2 && std::string_view(argv[1]) == "--version") {
        ShowCommandLineAnswer("lomvara " + std::string(lomvara::kVersion));
        return 0;
    }
    if (argc == 2 && std::string_view(argv[1]) == "--help") {
        // The language is passed along because UseLanguage has not run yet.
        ShowCommandLineAnswer(lomvara::Render(lomvara::MessageId::WindowUsage, lomvara::UserLanguage()));
        return 0;
    }
    QApplication application(argc, argv);
    EndOnTerminationSignals(application);
    SetApplicationIdentity();
    UseLanguage(lomvara::UserLanguage());
    try {
        lomvara::SerialPortOpener opener;
        // Must outlive the window, whose destructor still stores the log window's geometry in it.
        WindowMemory memory = WindowMemory::forUser();
        TForm1 Form1(opener, lomvara::ListSystemPorts, memory);
        Form1.show();
        return QApplication::exec();
    } catch (const std::exception& error) {
        // Reached mainly when building the window fails: what a handler throws is already shown by
        // TForm1::runHandler, and the program goes on.
        ShowPlainMessage(nullptr, QString::fromUtf8(error.what()), QMessageBox::Critical);
        return 1;
    }
}
