// The window as the technician meets it, under Qt's offscreen platform.

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QtTest>

#include <functional>
#include <map>
#include <memory>

#include "about_program.h"
#include "language_setup.h"
#include "main_window.h"
#include "modal_widget.h"
#include "serial/serial_port.h"
#ifndef _WIN32
#include "sim/pty_printer.h"
#endif
#include "system_ports/system_ports.h"
#include "window/states.h"

namespace {

using lomvara::PortInfo;

const QStringList kBaudRates = {"2400", "4800", "9600", "19200", "38400", "57600", "115200"};

// What a modal box showed before the test pressed its OK.
struct SeenBox {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttonCount = 0;
};

// The dialog lists its folder in the background and may clear the typed name until the
// listing is done; so type it again until it holds, then accept at once.
void chooseFile(QFileDialog* dialog, const QString& path, int triesLeft = 250) {
    dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(path);
    const QString chosen = dialog->selectedFiles().value(0);
    if (QFileInfo(chosen).completeBaseName() == QFileInfo(path).completeBaseName() || triesLeft == 0) {
        static_cast<QDialog*>(dialog)->accept();  // QFileDialog hides it
        return;
    }
    QTimer::singleShot(20, dialog, [=] { chooseFile(dialog, path, triesLeft - 1); });
}

void answerNextBox(std::vector<SeenBox>& seen) {
    whenModalShows<QMessageBox>([&seen](QMessageBox* box) {
        seen.push_back({box->windowTitle(), box->text(), box->icon(),
                        static_cast<int>(box->buttons().size())});
        box->button(QMessageBox::Ok)->click();
    });
}

class ListedPorts {
public:
    std::vector<PortInfo> ports;
    bool fails = false;
    TForm1::PortLister lister() {
        return [this]() -> lomvara::Result<std::vector<PortInfo>> {
            if (fails) return lomvara::Error{lomvara::ErrorKind::Io, {lomvara::MessageId::PortListError}};
            return ports;
        };
    }
};

QStringList itemsOf(const QComboBox* combo) {
    QStringList items;
    for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
    return items;
}

QString focusedName() {
    QWidget* focused = QApplication::focusWidget();
    if (focused && focused->objectName().isEmpty() && focused->parentWidget())
        focused = focused->parentWidget();  // the edit line inside a combo box
    return focused ? focused->objectName() : QString();
}

}  // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    // The captions below are the Russian ones, whatever the locale of whoever runs the tests.
    void initTestCase() {
        SetApplicationIdentity();
        UseLanguage(lomvara::Language::Russian);
    }

    void init() {
        listed = std::make_unique<ListedPorts>();
        listed->ports = {{"/dev/ttyS2", "16550A"}, {"/dev/ttyUSB0", "FT232R USB UART, USB 0403:6001"}};
    }

    void cleanup() {
        form.reset();
        QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);
    }

    void everyNamedControlHasItsKindCaptionItemsAndInitialState();
    void tabGoesThroughTheControlsInTheOrderOfTheForm();
    void portListIsRefreshedOnDropDownAndKeepsTheTypedText();
    void failedPortListingIsReportedAndTheWindowStillOpens();
#ifndef _WIN32  // Windows has no pseudo-terminals: com_port_window_test.cpp does it on a COM port
    void connectAndDisconnectAgainstThePseudoTerminalPrinter();
#endif
    void fileDialogsFilterAndReopenWhereLastChosen();
    void aboutBoxShowsItsTextsAndReopensWhereItWasClosed();
    void helpOpensTheDocumentFromTheCurrentDirectoryAndIsSilentWhenMissing();
    void exitClosesTheWindow();

public slots:
    void openUrl(const QUrl& url) { openedUrls << url; }

private:
    // As the program starts it: the port list arrives in the first turn of the event loop.
    TForm1& makeForm() {
        form = std::make_unique<TForm1>(opener, listed->lister());
        QCoreApplication::processEvents();
        return *form;
    }
    template <class T>
    T* named(const char* name) const {
        auto* widget = form->findChild<T*>(QLatin1String(name));
        if (!widget) qWarning() << "missing" << name;
        return widget;
    }

    lomvara::SerialPortOpener opener;
    std::unique_ptr<ListedPorts> listed;
    std::unique_ptr<TForm1> form;
    QList<QUrl> openedUrls;
};

void MainWindowTest::everyNamedControlHasItsKindCaptionItemsAndInitialState() {
    makeForm();
    QCOMPARE(form->windowTitle(), QStringLiteral("Настройки принтера серии VLX-58** и VLX-80**"));
    QCOMPARE(form->minimumSize(), form->maximumSize());  // not resizable by dragging

    const std::map<const char*, std::pair<QString, bool>> buttons = {
        {"ButtonAutoSettings", {"Автоопределить настройки порта", true}},
        {"ButtonConnectPrinter", {"Подключить принтер", true}},
        {"ButtonDisconnectPrinter", {"Отключить принтер", false}},
        {"ButtonSetCmd", {"Послать команду", false}},
        {"ButtonCut", {"Полная обрезка чека", false}},
        {"ButtonSetSettingsPrinter", {"Прошить настройки принтера", false}},
    };
    for (const auto& [name, expected] : buttons) {
        auto* button = named<QPushButton>(name);
        QVERIFY2(button, name);
        QCOMPARE(button->text(), expected.first);
        QCOMPARE(button->isEnabled(), expected.second);
    }

    const std::map<const char*, QStringList> combos = {
        {"ComboBoxPorts", {"/dev/ttyS2", "/dev/ttyUSB0"}},
        {"ComboBoxBaudRate", kBaudRates},
        {"ComboBoxBitData", {"7", "8"}},
        {"ComboBoxParity", {"No", "Odd", "Even"}},
        {"ComboBoxSetBaudRate", kBaudRates},
        {"ComboBoxSetBitData", {"7", "8"}},
        {"ComboBoxSetParity", {"No", "Odd", "Even"}},
        {"ComboBoxControlFlow", {"No", "Xon/Xoff", "Hardware"}},
        {"ComboBoxWidthPaper", {"60", "80"}},
        {"ComboBoxTypePaper", {"0", "1", "2", "3", "4", "5"}},
        {"ComboBoxTimePresenting", {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}},
    };
    for (const auto& [name, items] : combos) {
        auto* combo = named<QComboBox>(name);
        QVERIFY2(combo, name);
        QVERIFY2(combo->isEditable(), name);
        QCOMPARE(itemsOf(combo), items);
        QCOMPARE(combo->currentIndex(), -1);
        QCOMPARE(combo->currentText(), QString());
    }
    QCOMPARE(named<QComboBox>("ComboBoxPorts")->itemData(1, Qt::ToolTipRole).toString(),
             QStringLiteral("FT232R USB UART, USB 0403:6001"));

    for (const char* name : {"EditLengthPaperBeforeCut", "EditRetraction", "EditHeightPrintedLine",
                             "EditLengthPaperBeforeStop", "EditIDPrinter", "EditCmd"}) {
        auto* edit = named<QLineEdit>(name);
        QVERIFY2(edit, name);
        QCOMPARE(edit->text(), QString());
    }

    // Each label with the field it names.
    const std::map<int, std::pair<QString, const char*>> labels = {
        {1, {"Порт:", "ComboBoxPorts"}},
        {2, {"Скорость:", "ComboBoxBaudRate"}},
        {3, {"Ретракция, (0-255) ,сек.", "EditRetraction"}},
        {4, {"Скорость порта:", "ComboBoxSetBaudRate"}},
        {5, {"Величина длины выброса чека:", "ComboBoxTimePresenting"}},
        {6, {"Биты данных:", "ComboBoxSetBitData"}},
        {7, {"Четность:", "ComboBoxSetParity"}},
        {8, {"Управление потоком:", "ComboBoxControlFlow"}},
        {9, {"Контрастность печати:", "ComboBoxTypePaper"}},
        {10, {"Длина перед отрезкой (0-255), мм.:", "EditLengthPaperBeforeCut"}},
        {11, {"Команда принтера в формате hex:", "EditCmd"}},
        {12, {"00 00 00 ...", "EditCmd"}},
        {13, {"Высота печатной строки (0-255),", "EditHeightPrintedLine"}},
        {14, {" в линиях ,1 линия = 0.125 мм.:", "EditHeightPrintedLine"}},
        {15, {"Длина бумаги до полной", "EditLengthPaperBeforeStop"}},
        {16, {"остановки, (0-2550) , см.:", "EditLengthPaperBeforeStop"}},
        {17, {"Код ID принтера, (0-255):", "EditIDPrinter"}},
        {18, {"Ширина рулона бумаги:", "ComboBoxWidthPaper"}},
        {19, {"Четность:", "ComboBoxParity"}},
        {20, {"Биты данных:", "ComboBoxBitData"}},
        {21, {"(0 - отключить ретракцию):", "EditRetraction"}},
    };
    auto* group = named<QGroupBox>("GroupBox1");
    QVERIFY(group);
    QCOMPARE(group->title(), QStringLiteral("Настройки принтера"));
    for (const auto& [number, expected] : labels) {
        const QByteArray name = "StaticText" + QByteArray::number(number);
        auto* label = named<QLabel>(name.constData());
        QVERIFY2(label, name.constData());
        QCOMPARE(label->text(), expected.first);
        QCOMPARE(label->buddy(), named<QWidget>(expected.second));
        QVERIFY2(label->buddy()->accessibleName().contains(expected.first.trimmed()), name.constData());
        // The right column lives inside the group, the left column outside it.
        const bool leftColumn = number == 1 || number == 2 || number == 11 || number == 12 ||
                                number == 19 || number == 20;
        QCOMPARE(group->isAncestorOf(label->buddy()), !leftColumn);
    }
    QVERIFY(group->isAncestorOf(named<QWidget>("ButtonSetSettingsPrinter")));
    QCOMPARE(named<QWidget>("ComboBoxPorts")->accessibleName(), QStringLiteral("Порт:"));

    // Nothing clips, whatever font the system gives.
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    for (QWidget* widget : form->findChildren<QWidget*>()) {
        if (!widget->isVisible()) continue;  // the hidden About box
        if (!qobject_cast<QLabel*>(widget) && !qobject_cast<QPushButton*>(widget)) continue;
        QVERIFY2(widget->width() >= widget->sizeHint().width(), qPrintable(widget->objectName()));
    }

    QCOMPARE(named<QMenuBar>("MainMenu1"), form->menuBar());
    const std::map<const char*, QString> menus = {{"N4", "Файл"}, {"N1", "Справка"}};
    // Compared as shown: the "&" before each Alt letter is not drawn.
    for (const auto& [name, title] : menus) QCOMPARE(named<QMenu>(name)->title().remove(QLatin1Char('&')), title);
    const std::map<const char*, std::pair<QString, QKeySequence>> actions = {
        {"N5", {"Открыть файл настроек...", QKeySequence("Ctrl+O")}},
        {"N6", {"Сохранить настройки в файл...", QKeySequence("Ctrl+S")}},
        {"N7", {"Выход", QKeySequence("Alt+F4")}},
        {"N3", {"Справка", QKeySequence("F1")}},
        {"N2", {"О программе...", QKeySequence()}},
    };
    for (const auto& [name, expected] : actions) {
        auto* action = named<QAction>(name);
        QVERIFY2(action, name);
        QCOMPARE(action->text().remove(QLatin1Char('&')), expected.first);
        QCOMPARE(action->shortcut(), expected.second);
        QVERIFY(action->isEnabled());
    }
    QCOMPARE(named<QMenu>("N4")->actions(), (QList<QAction*>{named<QAction>("N5"), named<QAction>("N6"), named<QAction>("N7")}));
    QCOMPARE(named<QMenu>("N1")->actions(), (QList<QAction*>{named<QAction>("N3"), named<QAction>("N2")}));
}

void MainWindowTest::tabGoesThroughTheControlsInTheOrderOfTheForm() {
    TForm1& window = makeForm();
    window.show();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));

    auto walk = [&](const char* first) {
        named<QWidget>(first)->setFocus(Qt::TabFocusReason);
        QStringList visited{focusedName()};
        for (int step = 0; step < 40; ++step) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            if (focusedName() == first) break;
            visited << focusedName();
        }
        return visited;
    };

    QCOMPARE(walk("ButtonConnectPrinter"),
             (QStringList{"ButtonConnectPrinter", "ButtonAutoSettings", "ComboBoxPorts",
                          "ComboBoxBaudRate", "ComboBoxSetBaudRate", "ComboBoxSetBitData",
                          "ComboBoxSetParity", "ComboBoxControlFlow", "ComboBoxTypePaper",
                          "EditLengthPaperBeforeCut", "ComboBoxTimePresenting", "EditRetraction",
                          "EditHeightPrintedLine", "EditLengthPaperBeforeStop", "EditIDPrinter",
                          "ComboBoxWidthPaper", "EditCmd", "ComboBoxParity", "ComboBoxBitData"}));

    lomvara::SetConnectedState(window);
    QCOMPARE(walk("ComboBoxPorts"),
             (QStringList{"ComboBoxPorts", "ComboBoxBaudRate", "ComboBoxSetBaudRate",
                          "ComboBoxSetBitData", "ComboBoxSetParity", "ComboBoxControlFlow",
                          "ComboBoxTypePaper", "EditLengthPaperBeforeCut", "ComboBoxTimePresenting",
                          "ButtonSetSettingsPrinter", "EditRetraction", "EditHeightPrintedLine",
                          "EditLengthPaperBeforeStop", "EditIDPrinter", "ComboBoxWidthPaper",
                          "ButtonSetCmd", "EditCmd", "ButtonCut", "ButtonDisconnectPrinter",
                          "ComboBoxParity", "ComboBoxBitData"}));
}

void MainWindowTest::portListIsRefreshedOnDropDownAndKeepsTheTypedText() {
    makeForm();
    auto* ports = named<QComboBox>("ComboBoxPorts");
    ports->setEditText(QStringLiteral("/dev/ttyACM7"));
    listed->ports.push_back({"/dev/ttyUSB1", "CH340"});

    form->show();
    ports->showPopup();
    ports->hidePopup();

    QCOMPARE(itemsOf(ports), (QStringList{"/dev/ttyS2", "/dev/ttyUSB0", "/dev/ttyUSB1"}));
    QCOMPARE(ports->itemData(2, Qt::ToolTipRole).toString(), QStringLiteral("CH340"));
    QCOMPARE(ports->currentText(), QStringLiteral("/dev/ttyACM7"));
}

void MainWindowTest::failedPortListingIsReportedAndTheWindowStillOpens() {
    listed->fails = true;
    std::vector<SeenBox> seen;
    answerNextBox(seen);
    makeForm();

    QCOMPARE(seen.size(), 1u);
    QCOMPARE(seen[0].text, QStringLiteral("Ошибка: Невозможно получить информацию о последовательных портах."));
    QCOMPARE(named<QComboBox>("ComboBoxPorts")->count(), 0);
    QVERIFY(named<QPushButton>("ButtonConnectPrinter")->isEnabled());
}

#ifndef _WIN32
void MainWindowTest::connectAndDisconnectAgainstThePseudoTerminalPrinter() {
    auto created = lomvara::sim::PtyPrinter::create();
    QVERIFY(created.ok());
    lomvara::sim::PtyPrinter& printer = **created;
    TForm1& window = makeForm();
    window.show();
    auto* connect = named<QPushButton>("ButtonConnectPrinter");
    auto fill = [&] {
        window.setText(lomvara::Control::ComboBoxPorts, printer.path());
        window.setText(lomvara::Control::ComboBoxBaudRate, "19200");
        window.setText(lomvara::Control::ComboBoxBitData, "8");
        window.setText(lomvara::Control::ComboBoxParity, "No");
    };

    // A silent printer: the box, then the fields are emptied.
    printer.answerNever();
    fill();
    std::vector<SeenBox> seen;
    answerNextBox(seen);
    QTest::mouseClick(connect, Qt::LeftButton);
    QCOMPARE(seen.size(), 1u);
    QCOMPARE(seen[0].text, QStringLiteral("Неправильные настройки порта или принтер не подключен!"));
    QCOMPARE(seen[0].title, QStringLiteral("Lomvara"));
    QCOMPARE(seen[0].icon, QMessageBox::NoIcon);
    QCOMPARE(seen[0].buttonCount, 1);
    QCOMPARE(named<QComboBox>("ComboBoxPorts")->currentText(), QString());
    QVERIFY(connect->isEnabled());
    QCOMPARE(window.context().port, nullptr);

    // An answering printer: connected, the port kept open.
    printer.answerAlways();
    fill();
    QTest::mouseClick(connect, Qt::LeftButton);
    QVERIFY(!connect->isEnabled());
    QVERIFY(!named<QPushButton>("ButtonAutoSettings")->isEnabled());
    for (const char* name : {"ButtonDisconnectPrinter", "ButtonSetCmd", "ButtonCut", "ButtonSetSettingsPrinter"})
        QVERIFY2(named<QPushButton>(name)->isEnabled(), name);
    QVERIFY(window.context().port != nullptr);
    QCOMPARE(printer.received().back().baudRate, 19200);
    const lomvara::Bytes received = printer.receivedBytes();
    QVERIFY(received.size() >= 2);
    QCOMPARE(lomvara::Bytes(received.end() - 2, received.end()), (lomvara::Bytes{0x1B, 0x76}));

    QTest::mouseClick(named<QPushButton>("ButtonDisconnectPrinter"), Qt::LeftButton);
    QVERIFY(connect->isEnabled());
    QVERIFY(!named<QPushButton>("ButtonCut")->isEnabled());
    QCOMPARE(window.context().port, nullptr);
    QCOMPARE(named<QComboBox>("ComboBoxBaudRate")->currentText(), QStringLiteral("19200"));
}
#endif

void MainWindowTest::fileDialogsFilterAndReopenWhereLastChosen() {
    TForm1& window = makeForm();
    QTemporaryDir folder;
    const QString settings = folder.filePath(QStringLiteral("printer.ini"));
    QFile(settings).open(QIODevice::WriteOnly);

    // Each answer chooses a file (or cancels) and reports what the dialog offered; the checks
    // run after it closed, so a failed one cannot leave a modal dialog behind.
    struct Offered {
        QString name;
        QStringList filters;
        QString selected;
        QString suffix;
        bool confirmsOverwrite = true;
    };
    auto answer = [](Offered& offered, const QString& choice) {
        whenModalShows<QFileDialog>([&offered, choice](QFileDialog* dialog) {
            offered = {dialog->objectName(), dialog->nameFilters(), dialog->selectedFiles().value(0),
                       dialog->defaultSuffix(), !dialog->testOption(QFileDialog::DontConfirmOverwrite)};
            if (choice.isEmpty()) {
                dialog->reject();
                return;
            }
            chooseFile(dialog, choice);
        });
    };

    Offered first;
    answer(first, settings);
    QCOMPARE(window.askOpenFileName(), std::optional<std::string>(settings.toStdString()));
    QCOMPARE(first.name, QStringLiteral("OpenDialog1"));
    QCOMPARE(first.filters, (QStringList{"INI files (*.ini)", "All files (*)"}));

    Offered second;
    answer(second, QString());
    QCOMPARE(window.askOpenFileName(), std::nullopt);
    QCOMPARE(second.selected, settings);

    Offered save;
    answer(save, folder.filePath(QStringLiteral("copy")));
    QCOMPARE(window.askSaveFileName(), std::optional<std::string>(folder.filePath("copy.ini").toStdString()));
    QCOMPARE(save.name, QStringLiteral("SaveDialog1"));
    QCOMPARE(save.filters, QStringList{"INI files (*.ini)"});
    QCOMPARE(save.suffix, QStringLiteral("ini"));
    QVERIFY(!save.confirmsOverwrite);
}

void MainWindowTest::aboutBoxShowsItsTextsAndReopensWhereItWasClosed() {
    makeForm();
    QString title;
    QStringList texts;
    QSize logoSize;
    bool staysOnEsc = false;
    QPoint closedAt;
    whenModalShows<TForm2>([&](TForm2* box) {
        title = box->windowTitle();
        for (int i = 1; i <= 4; ++i)
            texts << box->findChild<QLabel*>(QStringLiteral("StaticText%1").arg(i))->text();
        logoSize = box->findChild<QLabel*>(QStringLiteral("Image1"))->pixmap().size();
        QTest::keyClick(box, Qt::Key_Escape);  // no button answers to Esc
        staysOnEsc = box->isVisible();
        box->move(box->pos() + QPoint(40, 30));
        closedAt = box->pos();
        QTest::keyClick(box->focusWidget(), Qt::Key_Return);
    });
    named<QAction>("N2")->trigger();
    auto* about = form->findChild<TForm2*>();
    QVERIFY(about);
    QVERIFY(about->isHidden());
    QCOMPARE(title, QStringLiteral("О программе"));
    QCOMPARE(texts, (QStringList{"Имя продукта: Lomvara", "Версия продукта: 1.0.0",
                                 "По всем вопросам обращаться по адресу:", "support@lomvara.example"}));
    QCOMPARE(logoSize, QSize(179, 100));
    QVERIFY(staysOnEsc);

    QPoint reopenedAt;
    whenModalShows<TForm2>([&](TForm2* box) {
        reopenedAt = box->pos();
        QTest::keyClick(box->focusWidget(), Qt::Key_Space);
    });
    named<QAction>("N2")->trigger();
    QVERIFY(about->isHidden());
    QCOMPARE(reopenedAt, closedAt);
}

void MainWindowTest::helpOpensTheDocumentFromTheCurrentDirectoryAndIsSilentWhenMissing() {
    makeForm();
    QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "openUrl");
    const QString previous = QDir::currentPath();
    QTemporaryDir folder;
    QDir::setCurrent(folder.path());

    named<QAction>("N3")->trigger();
    QVERIFY(openedUrls.isEmpty());
    QCOMPARE(QApplication::activeModalWidget(), nullptr);

    QFile(folder.filePath(QStringLiteral("help.html"))).open(QIODevice::WriteOnly);
    named<QAction>("N3")->trigger();
    QCOMPARE(openedUrls, QList<QUrl>{QUrl::fromLocalFile(folder.filePath(QStringLiteral("help.html")))});

    QDir::setCurrent(previous);
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

void MainWindowTest::exitClosesTheWindow() {
    TForm1& window = makeForm();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    named<QAction>("N7")->trigger();
    QVERIFY(!window.isVisible());
}

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
