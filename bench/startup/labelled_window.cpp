// The floor for any window that shows text: a Qt Widgets program with one label, which has
// Qt set up its fonts (fontconfig) and its style as every window with words must.

#include <QApplication>
#include <QLabel>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QLabel window(QStringLiteral("Lomvara"));
    window.show();
    return QApplication::exec();
}
