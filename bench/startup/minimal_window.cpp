// The yardstick: a Qt Widgets program with one empty window.

#include <QApplication>
#include <QWidget>

#include "first_shown.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QWidget window;
    ReportWhenFirstShown(window);
    window.show();
    return QApplication::exec();
}
