// The window as the technician meets it, under Qt's offscreen platform.

#include <QAction>
#include <QApplication>
#include <QComboBox>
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
#include <QTest>
#include <QUrl>

#include <map>
#include <memory>
#include <optional>

#include <gtest/gtest.h>

#include "about_program.h"
#include "language_setup.h"
#include "help_document.h"
#include "main_window.h"
#include "modal_driver.h"
#include "serial/serial_port.h"
#ifndef _WIN32
#include "sim/pty_printer.h"
#endif
#include "system_ports/system_ports.h"
#include "window/states.h"
#include "window_test_support.h"

namespace {

using lomvara::PortInfo;

// Drives the main form through its object names: captions and initial states, Tab order, port
// list, connection, dialogs, help and exit. The MainWindow fixture holds a modal driver, a serial
// opener and a changeable port list, and makeForm builds the window from the last two. Boxes and
// dialogs block the call that opens them, so each answer is queued first and what was shown is
// checked after the call returns. TearDown destroys the form, then fails the test if a box
// appeared that no answer was waiting for. The expected captions are Russian, so the help page
// test, which switches the language, switches it back at its end.
const QStringList kBaudRates = {"2400", "4800", "9600", "19200", "38400", "57600", "115200"};

class ListedPorts {
public:
    // Public so that a test can change the list after the form was built; the next listing returns
    // the new content.
    std::vector<PortInfo> ports;
    bool fails = false;
    // The returned function captures this and reads both fields at each call, so the object must
    // stay in place for as long as a form may list ports.
    TForm1::PortLister lister() {
        return [this]() -> lomvara::Result<std::vector<PortInfo>> {
            // The failure flag wins over the list: with fails set, the ports are not returned even
            // if there are some.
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

// Gives the object name of the widget that has the focus, taking the parent's name when the widget
// has none of its own. With no focus at all the result is an empty string, so a walk over the
// controls does not crash on it.
QString focusedName() {
    QWidget* focused = QApplication::focusWidget();
    if (focused && focused->objectName().isEmpty() && focused->parentWidget())
        focused = focused->parentWidget();  // the edit line inside a combo box
    return focused ? focused->objectName() : QString();
}

class MainWindow : public ::testing::Test {
protected:
    // The captions below are the Russian ones, whatever the locale of whoever runs the tests.
    static void SetUpTestSuite() {
        SetApplicationIdentity();
        UseLanguage(lomvara::Language::Russian);
    }

    void SetUp() override {
        // The second value of each entry is the description that the window offers as the item's
        // tool tip; the first test reads it back at index 1, for /dev/ttyUSB0.
        listed.ports = {{"/dev/ttyS2", "16550A"}, {"/dev/ttyUSB0", "FT232R USB UART, USB 0403:6001"}};
    }

    void TearDown() override {
        // The form goes first, so that nothing it does while closing escapes the two checks below.
        form.reset();
        // The wait runs the event loop, which lets the driver's timer close a box that is still
        // open. Stray boxes are compared only afterwards, so that a late one is counted too.
        EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }));
        EXPECT_EQ(modals.strayBoxes(), QStringList());
    }

    // As the program starts it: the port list arrives in the first turn of the event loop.
    TForm1& makeForm() {
        form = std::make_unique<TForm1>(opener, listed.lister());
        // A failed listing opens its error box inside this call, so a test that expects the box
        // must queue the answer before makeForm.
        QCoreApplication::processEvents();
        return *form;
    }
    // Looks up a child of the form by object name. makeForm must have run, because the form
    // pointer is empty until then.
    template <class T>
    T* named(const char* name) const {
        return Named<T>(*form, name);
    }

    ModalDriver modals;
    lomvara::SerialPortOpener opener;
    ListedPorts listed;
    // Declared last and so destroyed first, before the opener and the port list that the form was
    // built from.
    std::unique_ptr<TForm1> form;
};

TEST_F(MainWindow, EveryNamedControlHasItsKindCaptionItemsAndInitialState) {
    makeForm();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Настройки принтера серии VLX-58** и VLX-80**"));
    EXPECT_EQ(form->minimumSize(), form->maximumSize());  // not resizable by dragging

    // The bool is the enabled state before any connection: only the two ways to reach a printer
    // are open. The keys compare as pointers, so the order of iteration means nothing; the loop
    // just visits each entry.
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
        // Stops the test here on a missing button, since the next lines dereference it.
        ASSERT_TRUE(button) << name;
        EXPECT_EQ(button->text(), expected.first);
        EXPECT_EQ(button->isEnabled(), expected.second) << name;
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
        ASSERT_TRUE(combo) << name;
        EXPECT_TRUE(combo->isEditable()) << name;
        EXPECT_EQ(itemsOf(combo), items) << name;
        // Qt makes the first item current when an empty combo box is filled, so a blank start
        // needs the index set back to -1. Without that, a field would show a value that nobody
        // chose.
        EXPECT_EQ(combo->currentIndex(), -1) << name;
        EXPECT_EQ(combo->currentText(), QString()) << name;
    }
    EXPECT_EQ(named<QComboBox>("ComboBoxPorts")->itemData(1, Qt::ToolTipRole).toString(),
              QStringLiteral("FT232R USB UART, USB 0403:6001"));

    for (const char* name : {"EditLengthPaperBeforeCut", "EditRetraction", "EditHeightPrintedLine",
                             "EditLengthPaperBeforeStop", "EditIDPrinter", "EditCmd"}) {
        auto* edit = named<QLineEdit>(name);
        ASSERT_TRUE(edit) << name;
        EXPECT_EQ(edit->text(), QString()) << name;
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
    // The group is needed below to tell the two columns apart, so the test stops if it is missing.
    auto* group = named<QGroupBox>("GroupBox1");
    ASSERT_TRUE(group);
    EXPECT_EQ(group->title(), QStringLiteral("Настройки принтера"));
    for (const auto& [number, expected] : labels) {
        // Turns the map's key into the object name, 7 into "StaticText7". The byte array is a
        // named variable because constData points into it for the rest of the loop body.
        const QByteArray name = "StaticText" + QByteArray::number(number);
        auto* label = named<QLabel>(name.constData());
        ASSERT_TRUE(label) << name.constData();
        EXPECT_EQ(label->text(), expected.first);
        // Compares the widgets themselves, so a label tied to the wrong field of the same kind
        // fails: label 7 belongs to ComboBoxSetParity, while label 19, with the same caption,
        // belongs to ComboBoxParity.
        ASSERT_EQ(label->buddy(), named<QWidget>(expected.second)) << name.constData();
        // Contains rather than equals, because one field can have two labels: 13 and 14 both name
        // EditHeightPrintedLine, and its accessible name must hold both texts. The caption is
        // trimmed first, as that of label 14 starts with a space.
        EXPECT_TRUE(label->buddy()->accessibleName().contains(expected.first.trimmed())) << name.constData();
        // The right column lives inside the group, the left column outside it.
        const bool leftColumn = number == 1 || number == 2 || number == 11 || number == 12 ||
                                number == 19 || number == 20;
        // The buddy field is tested, not the label. For label 20 leftColumn is true, so
        // ComboBoxBitData must lie outside the group; for label 6 it is false, so
        // ComboBoxSetBitData must lie inside.
        EXPECT_EQ(group->isAncestorOf(label->buddy()), !leftColumn) << name.constData();
    }
    EXPECT_TRUE(group->isAncestorOf(named<QWidget>("ButtonSetSettingsPrinter")));
    // Port has a single label, so here the accessible name has to equal the caption exactly.
    EXPECT_EQ(named<QWidget>("ComboBoxPorts")->accessibleName(), QStringLiteral("Порт:"));

    // Nothing clips, whatever font the system gives.
    form->show();
    // Before the window is exposed the layout may not have set the final widths, and the
    // comparison below would measure the wrong ones.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    for (QWidget* widget : form->findChildren<QWidget*>()) {
        if (!widget->isVisible()) continue;  // the hidden About box
        if (!qobject_cast<QLabel*>(widget) && !qobject_cast<QPushButton*>(widget)) continue;
        EXPECT_GE(widget->width(), widget->sizeHint().width()) << widget->objectName().toStdString();
    }

    // Checks that the bar found by name is the very one installed in the form, not a second bar
    // beside it.
    EXPECT_EQ(named<QMenuBar>("MainMenu1"), form->menuBar());
    const std::map<const char*, QString> menus = {{"N4", "Файл"}, {"N1", "Справка"}};
    // Compared as shown: the "&" before each Alt letter is not drawn.
    for (const auto& [name, title] : menus) EXPECT_EQ(named<QMenu>(name)->title().remove(QLatin1Char('&')), title);
    // An empty key sequence states that the action has no shortcut, so one added to N2 fails the
    // test.
    const std::map<const char*, std::pair<QString, QKeySequence>> actions = {
        {"N5", {"Открыть файл настроек...", QKeySequence("Ctrl+O")}},
        {"N6", {"Сохранить настройки в файл...", QKeySequence("Ctrl+S")}},
        {"N7", {"Выход", QKeySequence("Alt+F4")}},
        {"N3", {"Справка", QKeySequence("F1")}},
        {"N2", {"О программе...", QKeySequence()}},
    };
    for (const auto& [name, expected] : actions) {
        auto* action = named<QAction>(name);
        ASSERT_TRUE(action) << name;
        EXPECT_EQ(action->text().remove(QLatin1Char('&')), expected.first);
        EXPECT_EQ(action->shortcut(), expected.second) << name;
        EXPECT_TRUE(action->isEnabled()) << name;
    }
    // The recent settings files between the save and the exit, then the commands file.
    EXPECT_EQ(named<QMenu>("N4")->actions(), (QList<QAction*>{named<QAction>("N5"), named<QAction>("N6"),
                                                              named<QMenu>("RecentFiles")->menuAction(),
                                                              named<QAction>("OpenCommandsFile"),
                                                              named<QAction>("N7")}));
    EXPECT_EQ(named<QMenu>("N1")->actions(), (QList<QAction*>{named<QAction>("N3"), named<QAction>("N2")}));
}

TEST_F(MainWindow, TabGoesThroughTheControlsInTheOrderOfTheForm) {
    TForm1& window = makeForm();
    window.show();
    // Key focus follows the active window, so the form is activated and waited for before any Tab
    // is sent.
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    // Collects the names met from the given control until Tab comes back to it. The limit of 40
    // steps ends the walk if focus never returns; the result then has 41 names and fails the
    // comparison instead of looping for ever.
    auto walk = [&](const char* first) {
        named<QWidget>(first)->setFocus(Qt::TabFocusReason);
        QStringList visited{focusedName()};
        for (int step = 0; step < 40; ++step) {
            // The receiver is looked up anew at each step, because the previous Tab has moved the
            // focus.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            if (focusedName() == first) break;
            visited << focusedName();
        }
        return visited;
    };

    // Tab skips disabled controls, so the four buttons that need a connection are absent and 19
    // names remain.
    EXPECT_EQ(walk("ButtonConnectPrinter"),
              (QStringList{"ButtonConnectPrinter", "ButtonAutoSettings", "ComboBoxPorts",
                           "ComboBoxBaudRate", "ComboBoxSetBaudRate", "ComboBoxSetBitData",
                           "ComboBoxSetParity", "ComboBoxControlFlow", "ComboBoxTypePaper",
                           "EditLengthPaperBeforeCut", "ComboBoxTimePresenting", "EditRetraction",
                           "EditHeightPrintedLine", "EditLengthPaperBeforeStop", "EditIDPrinter",
                           "ComboBoxWidthPaper", "EditCmd", "ComboBoxParity", "ComboBoxBitData"}));

    // Puts the window into its connected state without a printer. Two buttons drop out of the walk
    // and four come in, so 21 names are expected, and the walk starts at ComboBoxPorts because
    // ButtonConnectPrinter can no longer take the focus.
    lomvara::SetConnectedState(window);
    EXPECT_EQ(walk("ComboBoxPorts"),
              (QStringList{"ComboBoxPorts", "ComboBoxBaudRate", "ComboBoxSetBaudRate",
                           "ComboBoxSetBitData", "ComboBoxSetParity", "ComboBoxControlFlow",
                           "ComboBoxTypePaper", "EditLengthPaperBeforeCut", "ComboBoxTimePresenting",
                           "ButtonSetSettingsPrinter", "EditRetraction", "EditHeightPrintedLine",
                           "EditLengthPaperBeforeStop", "EditIDPrinter", "ComboBoxWidthPaper",
                           "ButtonSetCmd", "EditCmd", "ButtonCut", "ButtonDisconnectPrinter",
                           "ComboBoxParity", "ComboBoxBitData"}));
}

TEST_F(MainWindow, PortListIsRefreshedOnDropDownAndKeepsTheTypedText) {
    makeForm();
    auto* ports = named<QComboBox>("ComboBoxPorts");
    // This text matches no listed port, so the last check can tell a kept text from one that the
    // refill put there.
    ports->setEditText(QStringLiteral("/dev/ttyACM7"));
    // Added after the form took its first list, so it can appear only if the list is read again.
    listed.ports.push_back({"/dev/ttyUSB1", "CH340"});

    form->show();
    // Opening the drop-down is what triggers the new listing; the popup is closed at once because
    // only the items matter.
    ports->showPopup();
    ports->hidePopup();

    EXPECT_EQ(itemsOf(ports), (QStringList{"/dev/ttyS2", "/dev/ttyUSB0", "/dev/ttyUSB1"}));
    EXPECT_EQ(ports->itemData(2, Qt::ToolTipRole).toString(), QStringLiteral("CH340"));
    EXPECT_EQ(ports->currentText(), QStringLiteral("/dev/ttyACM7"));
}

TEST_F(MainWindow, FailedPortListingIsReportedAndTheWindowStillOpens) {
    // Both the failure and the answer are set before makeForm, since the listing runs and its box
    // opens inside that call.
    listed.fails = true;
    modals.answerBox();
    makeForm();

    ASSERT_EQ(modals.boxes().size(), 1u);
    EXPECT_EQ(modals.boxes()[0].text, QStringLiteral("Ошибка: Невозможно получить информацию о последовательных портах."));
    EXPECT_EQ(named<QComboBox>("ComboBoxPorts")->count(), 0);
    // A port can still be typed by hand, so an empty list must not block connecting.
    EXPECT_TRUE(named<QPushButton>("ButtonConnectPrinter")->isEnabled());
}

#ifndef _WIN32  // Windows has no pseudo-terminals: com_port_window_test.cpp does it on a COM port
TEST_F(MainWindow, ConnectAndDisconnectAgainstThePseudoTerminalPrinter) {
    auto created = lomvara::sim::PtyPrinter::create();
    ASSERT_TRUE(created.ok());
    lomvara::sim::PtyPrinter& printer = **created;
    TForm1& window = makeForm();
    window.show();
    auto* connect = named<QPushButton>("ButtonConnectPrinter");
    // Kept as a function because a failed connection empties the fields, and the second attempt
    // has to fill them again.
    auto fill = [&] {
        window.setText(lomvara::Control::ComboBoxPorts, printer.path());
        window.setText(lomvara::Control::ComboBoxBaudRate, "19200");
        window.setText(lomvara::Control::ComboBoxBitData, "8");
        window.setText(lomvara::Control::ComboBoxParity, "No");
    };

    // A silent printer: the box, then the fields are emptied.
    printer.answerNever();
    fill();
    modals.answerBox();
    QTest::mouseClick(connect, Qt::LeftButton);
    ASSERT_EQ(modals.boxes().size(), 1u);
    const SeenBox& seen = modals.boxes()[0];
    EXPECT_EQ(seen.text, QStringLiteral("Неправильные настройки порта или принтер не подключен!"));
    EXPECT_EQ(seen.title, QStringLiteral("Lomvara"));
    EXPECT_EQ(seen.icon, QMessageBox::NoIcon);
    EXPECT_EQ(seen.buttons.size(), 1);
    EXPECT_EQ(named<QComboBox>("ComboBoxPorts")->currentText(), QString());
    EXPECT_TRUE(connect->isEnabled());
    // The session is checked apart from the buttons, so that the two cannot disagree unnoticed.
    EXPECT_FALSE(window.context().session.connected());

    // An answering printer: connected, the port kept open.
    printer.answerAlways();
    fill();
    // No answer is queued for this click: a box shown here would be closed as a stray one and fail
    // the test in TearDown.
    QTest::mouseClick(connect, Qt::LeftButton);
    EXPECT_FALSE(connect->isEnabled());
    EXPECT_FALSE(named<QPushButton>("ButtonAutoSettings")->isEnabled());
    for (const char* name : {"ButtonDisconnectPrinter", "ButtonSetCmd", "ButtonCut", "ButtonSetSettingsPrinter"})
        EXPECT_TRUE(named<QPushButton>(name)->isEnabled()) << name;
    EXPECT_TRUE(window.context().session.connected());
    // The rate is read on the printer's side, which shows that the 19200 typed in the window
    // reached the port.
    EXPECT_EQ(printer.received().back().baudRate, 19200);
    const lomvara::Bytes received = printer.receivedBytes();
    // The next line steps back two bytes from the end, which needs at least two received. Only
    // this tail is compared, so bytes that arrived earlier do not matter.
    ASSERT_GE(received.size(), 2u);
    EXPECT_EQ(lomvara::Bytes(received.end() - 2, received.end()), (lomvara::Bytes{0x1B, 0x76}));

    QTest::mouseClick(named<QPushButton>("ButtonDisconnectPrinter"), Qt::LeftButton);
    EXPECT_TRUE(connect->isEnabled());
    EXPECT_FALSE(named<QPushButton>("ButtonCut")->isEnabled());
    EXPECT_FALSE(window.context().session.connected());
    // Disconnecting keeps the fields as typed, unlike the failed attempt above, which cleared
    // them.
    EXPECT_EQ(named<QComboBox>("ComboBoxBaudRate")->currentText(), QStringLiteral("19200"));
}
#endif

TEST_F(MainWindow, FileDialogsFilterAndReopenWhereLastChosen) {
    TForm1& window = makeForm();
    QTemporaryDir folder;
    const QString settings = folder.filePath(QStringLiteral("printer.ini"));
    // Creates an empty file, so that the open dialog has an existing one to accept.
    QFile(settings).open(QIODevice::WriteOnly);

    // What each dialog offered is checked after it closed, so a failed check cannot leave a
    // modal dialog behind.
    modals.chooseFile(settings);
    EXPECT_EQ(window.askOpenFileName(), std::optional<std::string>(settings.toStdString()));
    modals.cancelFile();
    // A cancelled dialog gives no value at all, which callers can tell apart from an empty name.
    EXPECT_EQ(window.askOpenFileName(), std::nullopt);
    // The name is typed without a suffix on purpose: "copy" has to come back as "copy.ini" through
    // the dialog's default suffix.
    modals.chooseFile(folder.filePath(QStringLiteral("copy")));
    EXPECT_EQ(window.askSaveFileName(), std::optional<std::string>(folder.filePath("copy.ini").toStdString()));

    // The three records are in the order the dialogs opened: open, cancelled open, save. The count
    // is asserted because they are indexed below.
    ASSERT_EQ(modals.fileDialogs().size(), 3u);
    const SeenFileDialog& first = modals.fileDialogs()[0];
    EXPECT_EQ(first.name, QStringLiteral("OpenDialog1"));
    EXPECT_EQ(first.filters, (QStringList{"Файлы INI (*.ini)", "Все файлы (*)"}));
    // The second dialog must offer the file chosen in the first one.
    EXPECT_EQ(modals.fileDialogs()[1].preselected, settings);
    EXPECT_TRUE(modals.fileDialogs()[1].nameSelected) << "typing replaces the name offered";
    const SeenFileDialog& save = modals.fileDialogs()[2];
    EXPECT_EQ(save.name, QStringLiteral("SaveDialog1"));
    EXPECT_EQ(save.filters, QStringList{"Файлы INI (*.ini)"});
    EXPECT_EQ(save.defaultSuffix, QStringLiteral("ini"));
    // The driver records the inverse of Qt's DontConfirmOverwrite option, so false means that the
    // dialog was opened with that option set and does not ask about an existing file itself.
    EXPECT_FALSE(save.confirmsOverwrite);
    // The dialogs above spoke Russian, so the English filter texts are rendered directly, without
    // switching the window's language.
    EXPECT_EQ(lomvara::Render(lomvara::MessageId::FilterIniFiles, lomvara::Language::English), "INI files (*.ini)");
    EXPECT_EQ(lomvara::Render(lomvara::MessageId::FilterAllFiles, lomvara::Language::English), "All files (*)");
}

TEST_F(MainWindow, AboutBoxShowsItsTextsAndReopensWhereItWasClosed) {
    makeForm();
    QString title;
    QStringList texts;
    QSize logoSize;
    bool staysOnEsc = false;
    QPoint closedAt;
    // The function runs later, inside the box's own event loop while trigger() is still on the
    // stack. It fills the locals above by reference, and they are compared once the box has
    // closed.
    modals.onceFocused<TForm2>([&](TForm2* box) {
        title = box->windowTitle();
        for (int i = 1; i <= 4; ++i)
            texts << box->findChild<QLabel*>(QStringLiteral("StaticText%1").arg(i))->text();
        logoSize = box->findChild<QLabel*>(QStringLiteral("Image1"))->pixmap().size();
        QTest::keyClick(box, Qt::Key_Escape);  // no button answers to Esc
        staysOnEsc = box->isVisible();
        // Moves the box away from where it first opened; otherwise a box that simply reopened at
        // its default place would pass too.
        box->move(box->pos() + QPoint(40, 30));
        closedAt = box->pos();
        QTest::keyClick(box->focusWidget(), Qt::Key_Return);
    });
    named<QAction>("N2")->trigger();
    // The closed box stays as a hidden child of the form, so it can still be found here and
    // checked again after the second opening.
    auto* about = form->findChild<TForm2*>();
    ASSERT_TRUE(about);
    EXPECT_TRUE(about->isHidden());
    EXPECT_EQ(title, QStringLiteral("О программе"));
    EXPECT_EQ(texts, (QStringList{"Имя продукта: Lomvara", "Версия продукта: 1.0.0",
                                  "По всем вопросам обращаться по адресу:", "support@lomvara.example"}));
    EXPECT_EQ(logoSize, QSize(179, 100));
    EXPECT_TRUE(staysOnEsc);

    QPoint reopenedAt;
    // Queued anew because each step answers one opening. This time Space closes the box, so both
    // keys that press the focused button are covered.
    modals.onceFocused<TForm2>([&](TForm2* box) {
        reopenedAt = box->pos();
        QTest::keyClick(box->focusWidget(), Qt::Key_Space);
    });
    named<QAction>("N2")->trigger();
    EXPECT_TRUE(about->isHidden());
    EXPECT_EQ(reopenedAt, closedAt);
}

// A page in the folder the program was started from is not the program's own (a download
// folder's, with scripts a browser would run): F1 never opens it.
TEST_F(MainWindow, HelpNeverOpensAPageFromTheCurrentFolder) {
    makeForm();
    OpenedUrls opened;
    // The current folder belongs to the whole process, so it is remembered here and set back at
    // the end for the tests that follow.
    const QString previous = QDir::currentPath();
    QTemporaryDir folder;
    QDir::setCurrent(folder.path());
    QFile(folder.filePath(QStringLiteral("help.html"))).open(QIODevice::WriteOnly);

    named<QAction>("N3")->trigger();

    EXPECT_TRUE(opened.urls.isEmpty()) << opened.urls.value(0).toString().toStdString();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // Also leaves the temporary folder before it is deleted, as Windows refuses to remove a folder
    // that is some process's current one.
    QDir::setCurrent(previous);
}

// Beside the program first, then the data folder found from it, then the installed one; the
// page in the window's language.
TEST(HelpDocument, IsThePagesBesideTheProgramThenInTheDataFolders) {
    QTemporaryDir root;
    const QDir top(root.path());
    ASSERT_TRUE(top.mkpath(QStringLiteral("bin")) && top.mkpath(QStringLiteral("share/lomvara")) &&
                top.mkpath(QStringLiteral("installed")));
    const QString program = top.filePath(QStringLiteral("bin"));
    const QString installed = top.filePath(QStringLiteral("installed"));
    // Creates an empty page and returns its absolute path, the form in which FindHelpDocument is
    // expected to give it.
    const auto put = [&](const QString& folder, const char* page) {
        QFile(QDir(folder).filePath(QLatin1String(page))).open(QIODevice::WriteOnly);
        return QFileInfo(QDir(folder).filePath(QLatin1String(page))).absoluteFilePath();
    };
    UseLanguage(lomvara::Language::Russian);
    // With no page in any of the folders the answer is an empty string.
    EXPECT_EQ(FindHelpDocument(program, installed), QString());
    // Pages are added from the lowest priority to the highest and none is removed, so each new one
    // must win over those already there: installed, then share/lomvara next to bin, then bin
    // itself.
    const QString inData = put(installed, "help.html");
    EXPECT_EQ(FindHelpDocument(program, installed), inData);
    const QString inShare = put(top.filePath(QStringLiteral("share/lomvara")), "help.html");
    EXPECT_EQ(FindHelpDocument(program, installed), inShare);
    const QString beside = put(program, "help.html");
    EXPECT_EQ(FindHelpDocument(program, installed), beside);
    UseLanguage(lomvara::Language::English);
    // Three Russian pages exist at this point and the answer is still empty: a page in another
    // language is not taken as a substitute.
    EXPECT_EQ(FindHelpDocument(program, installed), QString());
    const QString english = put(program, "help.en.html");
    EXPECT_EQ(FindHelpDocument(program, installed), english);
    // This test has no fixture to reset the language, so it restores Russian itself for tests that
    // run later in the same process.
    UseLanguage(lomvara::Language::Russian);
}

TEST_F(MainWindow, ExitClosesTheWindow) {
    TForm1& window = makeForm();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    named<QAction>("N7")->trigger();
    // Closing only hides the window; the fixture still owns the form, so it can be read here and
    // is destroyed in TearDown.
    EXPECT_FALSE(window.isVisible());
}

}  // namespace
