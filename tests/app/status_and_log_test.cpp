// What the window tells after each action: the status bar, the exchange log window, and Qt's
// own dialogs in Russian; under Qt's offscreen platform, on the pseudo-terminal printer.

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTime>

#include <chrono>
#include <memory>

#include <gtest/gtest.h>

#include "exchange_log_window.h"
#include "language_setup.h"
#include "main_window.h"
#include "modal_driver.h"
#include "serial/serial_port.h"
#include "sim/pty_printer.h"
#include "window_test_support.h"

namespace {

// Each test has a new printer and window, while the language is loaded once for the suite. Tests
// press buttons by object name and then compare the two status labels, the recorded boxes, the log
// window and the bytes the printer received.
class StatusAndLog : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        SetApplicationIdentity();
        // UseLanguage reports whether the translations were loaded; without them the Russian texts
        // expected of Qt's own dialogs could not appear.
        ASSERT_TRUE(UseLanguage(lomvara::Language::Russian)) << "qtbase_ru.qm (qt6-translations-l10n) is missing";
    }
    void SetUp() override {
        auto created = lomvara::sim::PtyPrinter::create();
        ASSERT_TRUE(created.ok());
        printer = std::move(*created);
        form = std::make_unique<TForm1>(opener, [] {
            return lomvara::Result<std::vector<lomvara::PortInfo>>(std::vector<lomvara::PortInfo>{});
        });
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }
    void TearDown() override {
        // The window goes first, while the printer it may still be connected to exists. Only then
        // is the driver asked for boxes nobody expected.
        form.reset();
        printer.reset();
        EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }));
        EXPECT_EQ(modals.strayBoxes(), QStringList());
    }

    template <class T>
    T* named(const char* name) const {
        return Named<T>(*form, name);
    }
    QString result() const { return named<QLabel>("StatusResult")->text(); }
    QString connection() const { return named<QLabel>("StatusConnection")->text(); }
    void click(const char* button) { QTest::mouseClick(named<QPushButton>(button), Qt::LeftButton); }

    // Checks nothing itself, so the caller has to look at the result.
    void connectAt(const char* speed) {
        form->setText(lomvara::Control::ComboBoxPorts, printer->path());
        form->setText(lomvara::Control::ComboBoxBaudRate, speed);
        form->setText(lomvara::Control::ComboBoxBitData, "8");
        form->setText(lomvara::Control::ComboBoxParity, "No");
        click("ButtonConnectPrinter");
    }
    // The text of the one box the driver answered.
    QString answeredBox() const {
        // Counts the boxes of the whole test, so it suits tests in which one box has been shown so
        // far. The EXPECT does not stop, hence the empty string instead of reading from an empty
        // list.
        EXPECT_EQ(modals.boxes().size(), 1u);
        return modals.boxes().empty() ? QString() : modals.boxes().back().text;
    }

    // The window is declared last and so destroyed first, before the opener and the printer.
    ModalDriver modals;
    lomvara::SerialPortOpener opener;
    std::unique_ptr<lomvara::sim::PtyPrinter> printer;
    std::unique_ptr<TForm1> form;
};

// The time comes first ("12:34:56  Подключено"), so results are compared by their end.
#define EXPECT_RESULT(expected)                                                                 \
    do {                                                                                        \
        EXPECT_TRUE(result().endsWith(QStringLiteral("  ") + QStringLiteral(expected)))         \
            << result().toStdString();                                                          \
        EXPECT_TRUE(QTime::fromString(result().left(8), QStringLiteral("HH:mm:ss")).isValid()); \
    } while (false)

// The offer is a button: the port's name in it is shown as it is, never as markup.
TEST_F(StatusAndLog, StatusBarOffersThePrinterLastSeenWhileDisconnected) {
    auto* offer = named<QPushButton>("ButtonLastPrinter");
    EXPECT_TRUE(offer->isHidden());
    connectAt("19200");
    // Still hidden while connected; the offer appears with the disconnection.
    EXPECT_TRUE(offer->isHidden());
    click("ButtonDisconnectPrinter");
    ASSERT_TRUE(offer->isVisible());
    EXPECT_EQ(offer->text(), QStringLiteral("Последний принтер: ") + QString::fromStdString(printer->path()) +
                                 QStringLiteral(" · 19200 8-N-1 — Подключить"));

    // A different speed in the field shows that the offer connects at the remembered 19200 and
    // writes that back into the field.
    form->setText(lomvara::Control::ComboBoxBaudRate, "2400");
    click("ButtonLastPrinter");
    EXPECT_RESULT("Подключено. Ответ принтера: 12");
    EXPECT_EQ(form->text(lomvara::Control::ComboBoxBaudRate), "19200");
    EXPECT_TRUE(offer->isHidden());
}

TEST_F(StatusAndLog, StatusBarShowsThePortInUseAndEachResult) {
    EXPECT_EQ(connection(), QStringLiteral("Не подключено"));
    connectAt("19200");
    EXPECT_RESULT("Подключено. Ответ принтера: 12");
    // The expected text is fixed at 19200 here and compared again after the fields have changed.
    const QString inUse = QString::fromStdString(printer->path()) + QStringLiteral(" · 19200 8-N-1 · подключено");
    EXPECT_EQ(connection(), inUse);

    // The fields may change while connected; the bytes still go at the port's settings.
    form->setText(lomvara::Control::ComboBoxBaudRate, "9600");
    click("ButtonCut");
    EXPECT_RESULT("Обрезка отправлена");
    EXPECT_EQ(connection(), inUse);

    // Two hexadecimal bytes, which is the 2 in the result.
    form->setText(lomvara::Control::EditCmd, "1B 69");
    click("ButtonSetCmd");
    EXPECT_RESULT("Отправлено байт: 2");

    // Two fields filled, so the result counts two settings.
    form->setText(lomvara::Control::ComboBoxWidthPaper, "80");
    form->setText(lomvara::Control::EditIDPrinter, "7");
    click("ButtonSetSettingsPrinter");
    EXPECT_RESULT("Записано настроек: 2");
    EXPECT_EQ(connection(), inUse);

    // A failure: the box, and its first line in the status bar.
    form->setText(lomvara::Control::EditIDPrinter, "999");
    modals.answerBox();
    click("ButtonSetSettingsPrinter");
    const QString box = answeredBox();
    EXPECT_TRUE(box.startsWith(QStringLiteral("Настройки не записаны"))) << box.toStdString();
    EXPECT_RESULT("Настройки не записаны, ничего не отправлено:");

    click("ButtonDisconnectPrinter");
    EXPECT_RESULT("Отключено");
    EXPECT_EQ(connection(), QStringLiteral("Не подключено"));
}

// Both cases run in the same window. That works because a write of port settings leaves it
// disconnected, ready for connectAt in the next round.
TEST_F(StatusAndLog, PortSettingsWriteSaysWhereThePrinterWentAndWhetherItAnswers) {
    struct Case {
        bool answers;
        const char* result;
    };
    const Case cases[] = {
        {true, "Записано настроек: 2. Принтер отвечает на 9600 8-N-1 (ответ 12) — подключитесь заново"},
        {false, "Записано настроек: 2. Принтер не ответил на 9600 8-N-1: проверьте кабель"},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.answers ? "answers" : "silent");
        printer->answerAlways();
        connectAt("19200");
        // Silenced after connecting, so the printer answers at 19200 and is quiet when asked at
        // 9600.
        if (!entry.answers) printer->answerNever();
        // The speed and the paper width together make the count of 2 in the expected results.
        form->setText(lomvara::Control::ComboBoxSetBaudRate, "9600");
        form->setText(lomvara::Control::ComboBoxWidthPaper, "80");
        // The number of chunks so far, to show below that more came after the click.
        const std::size_t before = printer->received().size();
        modals.answerBox(QMessageBox::Ok);  // "Записать": the printer moves to 9600
        click("ButtonSetSettingsPrinter");

        EXPECT_TRUE(result().endsWith(QString::fromUtf8(entry.result))) << result().toStdString();
        // As before: disconnected, the fields empty, the port closed.
        EXPECT_EQ(connection(), QStringLiteral("Не подключено"));
        EXPECT_TRUE(named<QPushButton>("ButtonConnectPrinter")->isEnabled());
        EXPECT_EQ(form->text(lomvara::Control::ComboBoxPorts), std::string());
        EXPECT_EQ(form->text(lomvara::Control::ComboBoxSetBaudRate), std::string());
        EXPECT_FALSE(form->context().session.connected());
        // Probes at the new speed, after the write.
        EXPECT_TRUE(printer->waitForBytes(printer->receivedBytes().size(), std::chrono::seconds(1)));
        const auto chunks = printer->received();
        ASSERT_GT(chunks.size(), before);
        // The last chunk is the probe, received at 9600. It goes out in the silent case too; there
        // just the answer is missing.
        EXPECT_EQ(chunks.back().bytes, (lomvara::Bytes{0x1B, 0x76}));
        EXPECT_EQ(chunks.back().baudRate, 9600);
    }
}

// The offer to follow the printer stands while the user only looks at things; once another
// result ends it, the printer last seen is where the printer went.
TEST_F(StatusAndLog, TheOfferToFollowStandsThroughAListTheLogAndTheHelp) {
    // Has to outlive the trigger of N3 below, which opens the help.
    OpenedUrls opened;  // the help goes here instead of a browser
    connectAt("19200");
    form->setText(lomvara::Control::ComboBoxSetBaudRate, "38400");
    modals.answerBox(QMessageBox::Ok);
    click("ButtonSetSettingsPrinter");
    auto* follow = named<QPushButton>("ButtonConnectAtOffer");
    auto* lastPrinter = named<QPushButton>("ButtonLastPrinter");
    const QString offer = QStringLiteral("Подключиться на 38400 8-N-1");
    ASSERT_TRUE(follow->isVisible());
    EXPECT_EQ(follow->text(), offer);

    // None of these steps gives a result: a list opened and closed, the log window, the help, and
    // the return to the main window.
    named<QComboBox>("ComboBoxPorts")->showPopup();
    named<QComboBox>("ComboBoxPorts")->hidePopup();
    named<QAction>("N9")->trigger();
    named<QAction>("N3")->trigger();
    form->activateWindow();
    EXPECT_TRUE(follow->isVisible());
    EXPECT_EQ(follow->text(), offer);
    EXPECT_TRUE(lastPrinter->isHidden());

    // The port settings write emptied the fields, so this attempt fails with a box, and that
    // failure is the result that ends the offer.
    modals.answerBox(QMessageBox::Ok);
    click("ButtonConnectPrinter");  // the fields are empty: a result of its own
    EXPECT_FALSE(follow->isVisible());
    ASSERT_TRUE(lastPrinter->isVisible());
    // The speed the printer was moved to, although the window never connected at it.
    EXPECT_TRUE(lastPrinter->text().contains(QStringLiteral("38400 8-N-1"))) << lastPrinter->text().toStdString();
}

TEST_F(StatusAndLog, LogWindowListsTheExchangeAndSavesIt) {
    named<QAction>("N9")->trigger();
    auto* logWindow = named<ExchangeLogWindow>("ExchangeLogWindow");
    ASSERT_TRUE(logWindow && logWindow->isVisible());
    EXPECT_EQ(named<QAction>("N9")->shortcut(), QKeySequence(QStringLiteral("Ctrl+L")));
    auto* text = named<QPlainTextEdit>("LogText");

    connectAt("19200");
    form->setText(lomvara::Control::ComboBoxWidthPaper, "80");
    click("ButtonSetSettingsPrinter");
    const QString port = QString::fromStdString(printer->path());
    // The log window's text may lag behind the write. The batch is the last thing looked for, so
    // once it is there the lines can be split and searched.
    ASSERT_TRUE(QTest::qWaitFor([&] { return text->toPlainText().contains(QStringLiteral("write    1B 26 50 35 50")); }));
    const QStringList lines = text->toPlainText().split(QLatin1Char('\n'));
    // Returns the first line with this part, or an empty string, which then fails the check made
    // on it.
    auto lineWith = [&](const QString& part) {
        for (const QString& line : lines)
            if (line.contains(part)) return line;
        return QString();
    };
    EXPECT_TRUE(lineWith(QStringLiteral("open ")).contains(port));
    EXPECT_TRUE(lineWith(QStringLiteral("lines    not reported by the port")).contains(port));  // a pty has none
    EXPECT_TRUE(lineWith(QStringLiteral("set      19200 8-N-1")).contains(port));
    // The text column at the end of a line: 1B has no printable form and shows as a dot, 76 is the
    // letter v.
    EXPECT_TRUE(lineWith(QStringLiteral("write    1B 76")).endsWith(QStringLiteral("|.v|")));
    // A read also tells how long the answer took.
    EXPECT_TRUE(lineWith(QStringLiteral("read     12")).contains(QStringLiteral("after ")));
    // The batch goes out after the printer's settle time.
    const QString wait = lineWith(QStringLiteral("wait     100.000 ms"));
    const QString batch = lineWith(QStringLiteral("write    1B 26 50 35 50"));
    // Each line starts with its time in ms, and the section before the first " ms" is that number.
    // If the wait is stamped 250.125, the batch may not be earlier than 350.125.
    EXPECT_GE(batch.section(QStringLiteral(" ms"), 0, 0).trimmed().toDouble(),
              wait.section(QStringLiteral(" ms"), 0, 0).trimmed().toDouble() + 100.0)
        << (wait + QLatin1Char('\n') + batch).toStdString();

    // The filter leaves one kind of line; copy takes what is shown.
    named<QLineEdit>("LogFilter")->setText(QStringLiteral("write"));
    for (const QString& line : text->toPlainText().split(QLatin1Char('\n')))
        EXPECT_TRUE(line.contains(QStringLiteral("write"))) << line.toStdString();
    click("LogCopy");
    // After the header that says where the log came from.
    EXPECT_TRUE(QApplication::clipboard()->text().startsWith(QStringLiteral("Lomvara ")));
    // The filter is still set, so what is copied is the header, an empty line and the filtered
    // lines, not the whole log.
    EXPECT_TRUE(QApplication::clipboard()->text().endsWith(QStringLiteral("\n\n") + logWindow->shownText()));
    // Two line breaks, so three writes are left by the filter.
    EXPECT_EQ(logWindow->shownText().count(QLatin1Char('\n')), 2);

    // Saved whole and atomically; a failure is told and loses nothing.
    QTemporaryDir folder;
    const QString saved = folder.filePath(QStringLiteral("support.txt"));
    // The save dialog blocks inside the click, so its answer is prepared first.
    modals.chooseFile(saved);
    QTest::mouseClick(Named<QPushButton>(*logWindow, "LogSave"), Qt::LeftButton);
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString content = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(content.startsWith(QStringLiteral("Lomvara ")));
    // The saved file has the same form as the copy: header, empty line, then the lines shown.
    EXPECT_TRUE(content.endsWith(QStringLiteral("\n\n") + logWindow->shownText()));

    modals.answerBox();
    // A folder that takes no new file, even from root.
    logWindow->saveTo(QStringLiteral("/proc/lomvara-support.txt"));
    const QString box = answeredBox();
    EXPECT_TRUE(box.startsWith(QStringLiteral("Не удалось сохранить файл"))) << box.toStdString();
}

TEST_F(StatusAndLog, QtDialogsSpeakRussian) {
    QFileDialog dialog(form.get());
    // A native dialog would have no Qt button box to find. With Qt's own, the caption comes from
    // the translations loaded for the suite.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    auto* buttons = dialog.findChild<QDialogButtonBox*>();
    ASSERT_TRUE(buttons);
    EXPECT_EQ(buttons->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Отмена"));
}

}  // namespace
