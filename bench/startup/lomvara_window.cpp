// The window as the program starts it: the same set-up as lomvara's entry point.

#include <QApplication>

#include "first_shown.h"
#include "serial/serial_port.h"
#include "main_window.h"
#include "system_ports/system_ports.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    SetApplicationIdentity();
    lomvara::SerialPortOpener opener;
    TForm1 window(opener, lomvara::ListSystemPorts);
    ReportWhenFirstShown(window);
    window.show();
    return QApplication::exec();
}
