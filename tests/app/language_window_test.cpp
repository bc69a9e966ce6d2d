// The window in each language: English captions and help under an English locale, and no
// text, in either language, wider than the widget that shows it.

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QtTest>

#include <memory>

#include "about_program.h"
#include "language_setup.h"
#include "main_window.h"
#include "modal_widget.h"
#include "serial/serial_port.h"

namespace {

lomvara::Result<std::vector<lomvara::PortInfo>> NoPorts() { return std::vector<lomvara::PortInfo>{}; }

// Widgets whose text the layout must make room for, with what each needs and has.
QStringList TooNarrow(QWidget& window) {
    QStringList faults;
    const auto check = [&](QWidget* widget, const QString& text) {
        if (widget->isVisible() && widget->minimumSizeHint().width() > widget->width())
            faults << QStringLiteral("%1 \"%2\": needs %3, has %4")
                          .arg(widget->objectName(), text)
                          .arg(widget->minimumSizeHint().width())
                          .arg(widget->width());
    };
    for (QLabel* label : window.findChildren<QLabel*>()) check(label, label->text());
    for (QAbstractButton* button : window.findChildren<QAbstractButton*>()) check(button, button->text());
    for (QGroupBox* group : window.findChildren<QGroupBox*>()) check(group, group->title());
    return faults;
}

}  // namespace

class LanguageWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { SetApplicationIdentity(); }
    void cleanupTestCase() { UseLanguage(lomvara::Language::Russian); }

    void englishLocaleGivesEnglishCaptionsAndHelp();
    void messageBoxInTheWindowsLanguage_data();
    void messageBoxInTheWindowsLanguage();
    void noTextIsWiderThanItsWidget_data();
    void noTextIsWiderThanItsWidget();

public slots:
    void openUrl(const QUrl& url) { openedUrls << url; }

private:
    lomvara::SerialPortOpener opener;
    QList<QUrl> openedUrls;
};

void LanguageWindowTest::englishLocaleGivesEnglishCaptionsAndHelp() {
    qputenv("LANG", "en_US.UTF-8");
    qunsetenv("LC_ALL");
    qunsetenv("LC_MESSAGES");
    UseLanguage(lomvara::UserLanguage());
    TForm1 form(opener, NoPorts);

    QCOMPARE(form.windowTitle(), QStringLiteral("VLX-58** and VLX-80** printer settings"));
    QCOMPARE(form.findChild<QPushButton*>(QStringLiteral("ButtonConnectPrinter"))->text(),
             QStringLiteral("Connect printer"));
    QCOMPARE(form.findChild<QLabel*>(QStringLiteral("StaticText1"))->text(), QStringLiteral("Port:"));
    QCOMPARE(form.findChild<QGroupBox*>(QStringLiteral("GroupBox1"))->title(),
             QStringLiteral("Printer settings"));
    QCOMPARE(form.findChild<QMenu*>(QStringLiteral("N4"))->title(), QStringLiteral("&File"));
    QCOMPARE(form.findChild<QAction*>(QStringLiteral("N5"))->text(), QStringLiteral("&Open settings file..."));

    TForm2 about;
    QCOMPARE(about.windowTitle(), QStringLiteral("About"));
    QCOMPARE(about.findChild<QLabel*>(QStringLiteral("StaticText1"))->text(),
             QStringLiteral("Product name: Lomvara"));

    // Both pages lie side by side; the English window opens the English one.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "openUrl");
    const QString previous = QDir::currentPath();
    QTemporaryDir folder;
    QDir::setCurrent(folder.path());
    for (const char* page : {"help.html", "help.en.html"})
        QFile(folder.filePath(QLatin1String(page))).open(QIODevice::WriteOnly);
    form.findChild<QAction*>(QStringLiteral("N3"))->trigger();
    QDir::setCurrent(previous);
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QCOMPARE(openedUrls, QList<QUrl>{QUrl::fromLocalFile(folder.filePath(QStringLiteral("help.en.html")))});
}

void LanguageWindowTest::messageBoxInTheWindowsLanguage_data() {
    QTest::addColumn<bool>("english");
    QTest::addColumn<QString>("expected");
    QTest::newRow("Russian") << false << QStringLiteral("Порт /dev/lomvara-no-such-port не найден");
    QTest::newRow("English") << true << QStringLiteral("Port /dev/lomvara-no-such-port not found");
}

// A message from the serial layer, rendered where the window shows it.
void LanguageWindowTest::messageBoxInTheWindowsLanguage() {
    QFETCH(bool, english);
    QFETCH(QString, expected);
    UseLanguage(english ? lomvara::Language::English : lomvara::Language::Russian);
    TForm1 form(opener, NoPorts);
    form.show();
    form.setText(lomvara::Control::ComboBoxPorts, "/dev/lomvara-no-such-port");
    form.setText(lomvara::Control::ComboBoxBaudRate, "9600");
    form.setText(lomvara::Control::ComboBoxBitData, "8");
    form.setText(lomvara::Control::ComboBoxParity, "No");
    QString shown;
    dismissNextBox(shown);
    QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("ButtonConnectPrinter")), Qt::LeftButton);
    QCOMPARE(shown, expected);
}

void LanguageWindowTest::noTextIsWiderThanItsWidget_data() {
    QTest::addColumn<bool>("english");
    QTest::newRow("Russian") << false;
    QTest::newRow("English") << true;
}

void LanguageWindowTest::noTextIsWiderThanItsWidget() {
    QFETCH(bool, english);
    UseLanguage(english ? lomvara::Language::English : lomvara::Language::Russian);
    TForm1 form(opener, NoPorts);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    TForm2 about;
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    QCOMPARE(TooNarrow(form), QStringList());
    QCOMPARE(TooNarrow(about), QStringList());
}

QTEST_MAIN(LanguageWindowTest)
#include "language_window_test.moc"
