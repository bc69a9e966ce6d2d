// The raw command's field as a terminal's: Enter sends, Up and Down recall the commands sent,
// and the named commands of a shared file wait in a list; what it remembers lasts between runs.

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <gtest/gtest.h>

#include "language_setup.h"
#include "main_window.h"
#include "modal_driver.h"
#include "serial/serial_port.h"
#include "sim/pty_printer.h"
#include "window_memory.h"
#include "window_store.h"
#include "window_test_support.h"

namespace {

using lomvara::Bytes;
using lomvara::Control;

// Each test drives a real window against a simulated printer on a pseudo-terminal. The folder, the
// printer and the dialog driver live as long as the test, while start() may replace the window and
// its memory several times to play separate runs. Members are destroyed in reverse order, so the
// window goes before the memory and the port opener it was built with.
class CommandField : public ::testing::Test {
protected:
    static void SetUpTestSuite() { SetApplicationIdentity(); }
    void SetUp() override {
        // The language is shared by the whole process and one test switches it, so it is set here
        // and again in TearDown.
        UseLanguage(lomvara::Language::Russian);
        auto created = lomvara::sim::PtyPrinter::create();
        ASSERT_TRUE(created.ok()) << created.error().text();
        printer = std::move(*created);
    }
    // The window is destroyed before the check, so a box that it raised while closing would still
    // be counted as a stray one.
    void TearDown() override {
        window.reset();
        UseLanguage(lomvara::Language::Russian);
        EXPECT_EQ(modals.strayBoxes(), QStringList());
    }

    // A run of the program with the store of every run of this test.
    TForm1& start() {
        // The old window must go before the memory it was given is replaced. The new memory reads
        // the same Lomvara.conf in the test's folder, so the file is the one way for a second run
        // to know what the first one did.
        window.reset();
        memory = std::make_unique<WindowMemory>(FileWindowStore(folder.filePath(QStringLiteral("Lomvara.conf"))));
        // The port list is empty on purpose: no port of the machine running the tests gets in, and
        // connect() types the printer's path itself.
        window = std::make_unique<TForm1>(
            opener, [] { return lomvara::Result<std::vector<lomvara::PortInfo>>(std::vector<lomvara::PortInfo>{}); },
            *memory);
        window->show();
        QCoreApplication::processEvents();  // the start's own handler
        return *window;
    }
    // A failed ASSERT in here returns from this helper only. The test is marked as failed, but its
    // next lines still run.
    void connect() {
        window->setText(Control::ComboBoxPorts, printer->path());
        window->setText(Control::ComboBoxBaudRate, "9600");
        window->setText(Control::ComboBoxBitData, "8");
        window->setText(Control::ComboBoxParity, "No");
        QTest::mouseClick(named<QPushButton>("ButtonConnectPrinter"), Qt::LeftButton);
        ASSERT_TRUE(window->context().session.connected());
    }
    // The text arrives as key events to the focused field, as from a user, and not through
    // setText. An empty text just focuses and clears the field.
    void type(const QString& text) {
        edit()->setFocus();
        edit()->clear();
        QTest::keyClicks(edit(), text);
    }
    void sendWithEnter(const QString& text) {
        type(text);
        QTest::keyClick(edit(), Qt::Key_Return);
    }
    void key(Qt::Key pressed) { QTest::keyClick(edit(), pressed); }
    // The function returns a value, so it can use EXPECT but not ASSERT. The file is closed when
    // the QFile leaves scope, so the content is on disk before the caller gets the path.
    QString writeFile(const char* name, const QByteArray& content) {
        const QString path = folder.filePath(QLatin1String(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }
    // The choice is prepared first because the file dialog opens while trigger() is running, when
    // the test can no longer act.
    void openCommandsFile(const QString& path) {
        modals.chooseFile(path);
        named<QAction>("OpenCommandsFile")->trigger();
    }

    template <class T>
    T* named(const char* name) const {
        return Named<T>(*window, name);
    }
    QLineEdit* edit() const { return named<QLineEdit>("EditCmd"); }
    QComboBox* list() const { return named<QComboBox>("ComboBoxCommands"); }
    QString result() const { return named<QLabel>("StatusResult")->text(); }
    QStringList items() const {
        QStringList names;
        for (int i = 0; i < list()->count(); ++i) names << list()->itemText(i);
        return names;
    }

    QTemporaryDir folder;
    ModalDriver modals;
    lomvara::SerialPortOpener opener;
    std::unique_ptr<lomvara::sim::PtyPrinter> printer;
    std::unique_ptr<WindowMemory> memory;
    std::unique_ptr<TForm1> window;
};

// Only as a click could press it: while disconnected Enter sends nothing and says nothing.
TEST_F(CommandField, EnterPressesTheSendButtonWhenItIsEnabled) {
    start();
    sendWithEnter(QStringLiteral("1B 69"));
    EXPECT_TRUE(modals.boxes().empty());
    EXPECT_TRUE(printer->receivedBytes().empty());

    connect();
    // Connecting may send bytes of its own, so the count is taken after it and only the bytes past
    // that point are compared. The wait is for the total: this count plus the two bytes of "1B
    // 69".
    const std::size_t before = printer->receivedBytes().size();
    sendWithEnter(QStringLiteral("1B 69"));
    EXPECT_TRUE(printer->waitForBytes(before + 2, std::chrono::seconds(10)));
    const Bytes received = printer->receivedBytes();
    EXPECT_EQ(Bytes(received.begin() + static_cast<std::ptrdiff_t>(before), received.end()), (Bytes{0x1B, 0x69}));
    EXPECT_TRUE(result().endsWith(QStringLiteral("Отправлено байт: 2"))) << result().toStdString();
}

// Recall works like a terminal's: Up goes from the newest command to the oldest and stops there,
// and Down comes back to the text that was being typed.
TEST_F(CommandField, UpAndDownRecallTheCommandsSentAlsoInTheNextRun) {
    start();
    connect();
    sendWithEnter(QStringLiteral("1B 40"));
    sendWithEnter(QStringLiteral("1B 69"));
    // This text is never sent. It stands for a draft that recalling must not lose.
    type(QStringLiteral("10 04"));
    key(Qt::Key_Up);
    EXPECT_EQ(edit()->text(), QStringLiteral("1B 69"));
    key(Qt::Key_Up);
    EXPECT_EQ(edit()->text(), QStringLiteral("1B 40"));
    key(Qt::Key_Up);
    EXPECT_EQ(edit()->text(), QStringLiteral("1B 40"));
    // The third Up did not move, as "1B 40" was already the oldest. Two Downs are therefore
    // enough: the first returns to "1B 69", the second restores the draft "10 04".
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    EXPECT_EQ(edit()->text(), QStringLiteral("10 04"));

    // In the new run only sent commands are remembered, oldest first. The draft "10 04" is absent
    // from the history, so one Up gives "1B 69".
    start();
    type(QString());
    key(Qt::Key_Up);
    EXPECT_EQ(edit()->text(), QStringLiteral("1B 69"));
    EXPECT_EQ(memory->commandHistory(), (QStringList{"1B 40", "1B 69"}));
}

// A command chosen waits in the field; the file is opened again at the next start.
TEST_F(CommandField, TheCommandsListOffersTheFilesNamedCommandsAndRemembersTheFile) {
    start();
    EXPECT_FALSE(list()->isEnabled());
    EXPECT_EQ(list()->placeholderText(), QStringLiteral("Файл команд не открыт"));
    EXPECT_EQ(named<QLabel>("LabelCommands")->buddy(), list());
    // The file mixes the forms the reader accepts: a whole-line comment, a Cyrillic name, and
    // lower-case digits without a space followed by a comment. Two commands remain.
    const QString path = writeFile("commands.txt", "# shop\nОбрезка = 1B 69\nInit = 1b40  # reset\n");
    openCommandsFile(path);
    EXPECT_EQ(items(), (QStringList{QStringLiteral("Обрезка"), QStringLiteral("Init")}));
    EXPECT_EQ(list()->placeholderText(), QStringLiteral("Выберите команду"));
    EXPECT_TRUE(result().endsWith(QStringLiteral("Загружен файл команд %1, команд: 2").arg(path)))
        << result().toStdString();
    // Emitting the signal stands in for a user's choice. Index 1 is Init, whose "1b40" reaches the
    // field in the spaced upper-case form "1B 40".
    list()->activated(1);
    EXPECT_EQ(edit()->text(), QStringLiteral("1B 40"));
    EXPECT_EQ(modals.fileDialogs().back().filters,
              (QStringList{QStringLiteral("Файлы команд (*.txt)"), QStringLiteral("Все файлы (*)")}));

    // No file is chosen in this run: the list is filled from the path remembered by the previous
    // one.
    start();
    EXPECT_EQ(items(), (QStringList{QStringLiteral("Обрезка"), QStringLiteral("Init")}));
    EXPECT_TRUE(list()->isEnabled());
}

// A faulty file names its lines, in either language, and the list keeps what it had.
TEST_F(CommandField, AFaultyCommandsFileIsNamedLineByLineAndChangesNothing) {
    const QString good = writeFile("good.txt", "Init = 1B 40\n");
    const QString bad = writeFile("bad.txt", "Init = 1B 40\nCut 1B 69\nBeep = 07 0\n");
    // Both languages run over the same stored memory, and each run loads the good file before it
    // tries the bad one.
    for (const auto language : {lomvara::Language::Russian, lomvara::Language::English}) {
        UseLanguage(language);
        start();
        openCommandsFile(good);
        // Two dialogs follow each other within one trigger(), first the file choice and then the
        // box listing the faults, so both answers are prepared beforehand.
        modals.chooseFile(bad);
        modals.answerBox();
        named<QAction>("OpenCommandsFile")->trigger();
        EXPECT_EQ(items(), QStringList{QStringLiteral("Init")});
    }
    // One box per language, Russian first. This is an ASSERT because the lines below index into
    // the list.
    ASSERT_EQ(modals.boxes().size(), 2u);
    EXPECT_EQ(modals.boxes()[0].text, QStringLiteral("Файл команд %1 не прочитан:\n"
                                                     "Строка 2: нет «=»: команда записывается как «Имя = 1B 40»\n"
                                                     "Строка 3: «Beep»: В позиции 4 байт из одной цифры «0»: байт "
                                                     "записывается двумя цифрами")
                                          .arg(bad));
    EXPECT_EQ(modals.boxes()[1].text, QStringLiteral("The commands file %1 was not read:\n"
                                                     "Line 2: no \"=\": a command is written as \"Name = 1B 40\"\n"
                                                     "Line 3: \"Beep\": At position 4 a byte of one digit \"0\": a "
                                                     "byte is written with two digits")
                                          .arg(bad));
    // The file that loaded stays the one opened at the next start.
    EXPECT_EQ(memory->commandsFile(), good);
}

// Tabbing onto a status bar's offer shows where the focus is: the button looks other than
// it does once the focus has moved on.
TEST_F(CommandField, TheStatusBarsOffersShowTheirFocus) {
    TForm1& shown = start();
    const lomvara::PrinterAddress address{printer->path(), {38400, 8, lomvara::Parity::None}};
    // Both offers are given an address, so that both buttons are visible and can be reached with
    // Tab.
    shown.showOffers({address, address});
    for (const char* name : {"ButtonConnectAtOffer", "ButtonLastPrinter"}) {
        SCOPED_TRACE(name);
        auto* offer = named<QPushButton>(name);
        ASSERT_TRUE(offer->isVisible());
        // Only a widget in the active window can hold the keyboard focus.
        QApplication::setActiveWindow(&shown);
        // The limit of 60 presses makes a button that Tab cannot reach fail at the next ASSERT
        // instead of looping forever.
        for (int presses = 0; presses < 60 && !offer->hasFocus(); ++presses) QTest::keyClick(&shown, Qt::Key_Tab);
        ASSERT_TRUE(offer->hasFocus());
        // The picture is taken with the focus on the button, then compared with one taken after
        // Tab has moved on. Equal pixels would mean that a keyboard user cannot see where the
        // focus is.
        const QImage focused = offer->grab().toImage();
        QTest::keyClick(&shown, Qt::Key_Tab);
        ASSERT_FALSE(offer->hasFocus());
        EXPECT_NE(offer->grab().toImage(), focused);
    }
}

}  // namespace
