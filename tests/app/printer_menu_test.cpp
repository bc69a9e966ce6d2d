// The Printer menu in each language: where it sits and when its items can be chosen, the test
// receipt's dialog, the printer's status, and the probe's answer in the status bar; under Qt's
// offscreen platform, on the pseudo-terminal printer.

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <memory>
#include <ostream>

#include <gtest/gtest.h>

#include "language_setup.h"
#include "main_window.h"
#include "modal_driver.h"
#include "serial/serial_port.h"
#include "sim/pty_printer.h"
#include "test_receipt_dialog.h"
#include "window_memory.h"
#include "window_test_support.h"

namespace {

using lomvara::Control;
using lomvara::ExchangeEvent;

constexpr int kPatienceMs = 20000;

// The texts one language is expected to show. The char fields hold UTF-8, which is why the tests
// pass them through QString::fromUtf8 before comparing.
struct Speaking {
    const char* name;
    lomvara::Language language;
    QStringList menus;  // the menu bar's titles, in order
    const char* printTestReceipt;
    const char* printerStatus;
    const char* dialogTitle;
    QStringList dialogButtons;
    const char* connectedPaperOut;
    const char* idleStatus;
    const char* sent;  // the start of the result once the receipt went out
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// Speaking; without it a failed test would print the parameter as raw bytes.
void PrintTo(const Speaking& speaking, std::ostream* out) { *out << speaking.name; }

// The ampersands belong to the expected texts, since an action's text() keeps its mnemonic mark.
// idleStatus has two lines: the box shows both, the status bar ends with the first.
const Speaking kLanguages[] = {
    {"Russian", lomvara::Language::Russian, {"&Файл", "&Вид", "&Принтер", "&Справка"}, "Печать пробного &чека…",
     "&Состояние принтера", "Пробный чек", {"&Печать", "Отмена"},
     "Подключено. Ответ принтера: 0C — датчик сообщает, что бумаги нет",
     "Принтер на связи (online)\nКрышка закрыта, ошибок нет, датчики бумаги не сообщают о её конце",
     "Пробный чек отправлен: "},
    {"English", lomvara::Language::English, {"&File", "&View", "&Printer", "&Help"}, "Print &test receipt…",
     "Printer &status", "Test receipt", {"&Print", "Cancel"},
     "Connected. Printer's answer: 0C — the paper sensor reports no paper",
     "The printer is online\nCover closed, no error, the paper sensors report no paper end", "Test receipt sent: "},
};

// Each test runs once per row of kLanguages with a new printer and window. The tests act through
// named widgets and actions, then read back the status label, the boxes the driver answered and
// the exchange log.
class PrinterMenu : public ::testing::TestWithParam<Speaking> {
protected:
    static void SetUpTestSuite() { SetApplicationIdentity(); }
    // The language set in SetUp outlasts the window, so Russian is put back for suites later in
    // the same process that expect its texts.
    static void TearDownTestSuite() { UseLanguage(lomvara::Language::Russian); }

    void SetUp() override {
        // The language comes before openWindow, so the window is built with its texts already in
        // that language.
        UseLanguage(GetParam().language);
        auto created = lomvara::sim::PtyPrinter::create();
        ASSERT_TRUE(created.ok());
        printer = std::move(*created);
        openWindow();
    }
    void TearDown() override {
        // The window goes first; the wait then runs the event loop until no modal widget is left,
        // and after that the driver is asked for boxes no test expected.
        form.reset();
        EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }));
        EXPECT_EQ(modals.strayBoxes(), QStringList());
    }

    // Can be called again within a test: the new window is built before the assignment destroys
    // the old one, and both are given the same `memory`, which is how a choice reaches the second.
    // The port list is a successful but empty result, so ports must be typed.
    void openWindow() {
        form = std::make_unique<TForm1>(opener, [] {
            return lomvara::Result<std::vector<lomvara::PortInfo>>(std::vector<lomvara::PortInfo>{});
        }, memory);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }

    template <class T>
    T* named(const char* name) const {
        return Named<T>(*form, name);
    }
    QString result() const { return named<QLabel>("StatusResult")->text(); }
    // The two blanks are what separates the leading time from the result. Including them means the
    // whole result has to match, not just the tail of a longer one.
    bool resultEndsWith(const QString& text) const { return result().endsWith(QStringLiteral("  ") + text); }

    // Connects the way a user does, through the fields and the button. ButtonCut being enabled
    // stands for a made connection; the ASSERT leaves this helper but not the test that called it.
    void connect() {
        form->setText(Control::ComboBoxPorts, printer->path());
        form->setText(Control::ComboBoxBaudRate, "115200");
        form->setText(Control::ComboBoxBitData, "8");
        form->setText(Control::ComboBoxParity, "No");
        QTest::mouseClick(named<QPushButton>("ButtonConnectPrinter"), Qt::LeftButton);
        ASSERT_TRUE(named<QPushButton>("ButtonCut")->isEnabled()) << result().toStdString();
    }

    // What went over the line since the log's entry `after`, the writes only.
    std::vector<lomvara::Bytes> writesAfter(std::uint64_t after) const {
        // One element per write event, so a test can tell one write of six bytes from two writes
        // of three.
        std::vector<lomvara::Bytes> writes;
        for (const auto& entry : form->exchangeLog().entriesAfter(after))
            if (entry.event == ExchangeEvent::Write) writes.emplace_back(entry.bytes.begin(), entry.bytes.end());
        return writes;
    }

    // Members are destroyed from the last to the first, so the window goes before the printer,
    // memory and opener it was given.
    ModalDriver modals;
    lomvara::SerialPortOpener opener;
    WindowMemory memory;
    std::unique_ptr<lomvara::sim::PtyPrinter> printer;
    std::unique_ptr<TForm1> form;
};

INSTANTIATE_TEST_SUITE_P(Languages, PrinterMenu, ::testing::ValuesIn(kLanguages),
                         [](const ::testing::TestParamInfo<Speaking>& info) { return info.param.name; });

TEST_P(PrinterMenu, SitsBetweenViewAndHelpAndItsItemsOnlyWhileConnected) {
    QStringList titles;
    for (QAction* menu : form->menuBar()->actions()) titles << menu->text();
    EXPECT_EQ(titles, GetParam().menus);
    auto* printItem = named<QAction>("PrintTestReceipt");
    auto* statusItem = named<QAction>("PrinterStatus");
    EXPECT_EQ(printItem->text(), QString::fromUtf8(GetParam().printTestReceipt));
    EXPECT_EQ(statusItem->text(), QString::fromUtf8(GetParam().printerStatus));

    // Reads the items anew at each call and returns the names of the enabled ones in a fixed
    // order, so a mismatch names the item that changed.
    const auto others = [&] {
        QStringList enabled;
        for (const char* name : {"N5", "N6", "N7", "N9", "N3", "N2"})
            if (named<QAction>(name)->isEnabled()) enabled << QLatin1String(name);
        return enabled;
    };
    const QStringList all = {"N5", "N6", "N7", "N9", "N3", "N2"};
    EXPECT_FALSE(printItem->isEnabled());
    EXPECT_FALSE(statusItem->isEnabled());
    EXPECT_EQ(others(), all);
    connect();
    EXPECT_TRUE(printItem->isEnabled());
    EXPECT_TRUE(statusItem->isEnabled());
    EXPECT_EQ(others(), all);
    QTest::mouseClick(named<QPushButton>("ButtonDisconnectPrinter"), Qt::LeftButton);
    EXPECT_FALSE(printItem->isEnabled());
    EXPECT_FALSE(statusItem->isEnabled());
    EXPECT_EQ(others(), all);
}

TEST_P(PrinterMenu, StatusBarTellsTheProbesAnswerAndThePrinterStatusComesInABox) {
    // Set before connecting, because the answer read while connecting is what the status bar then
    // tells.
    printer->setPaper(lomvara::sim::PaperState::Out);
    connect();
    EXPECT_TRUE(resultEndsWith(QString::fromUtf8(GetParam().connectedPaperOut))) << result().toStdString();

    printer->setPaper(lomvara::sim::PaperState::Ok);
    // Taken after connecting, so the writes made by the connection itself do not count below.
    const std::uint64_t before = form->exchangeLog().lastNumber();
    // Must be armed before the trigger: the box runs its own loop inside trigger(), which returns
    // once the box is closed.
    modals.answerBox();
    named<QAction>("PrinterStatus")->trigger();
    ASSERT_EQ(modals.boxes().size(), 1u);
    const QString shown = QString::fromUtf8(GetParam().idleStatus);
    EXPECT_EQ(modals.boxes()[0].text, shown);
    EXPECT_EQ(modals.boxes()[0].format, Qt::PlainText);
    // Section 0 up to the first line break, so in English the bar must end with "The printer is
    // online".
    EXPECT_TRUE(resultEndsWith(shown.section(QLatin1Char('\n'), 0, 0))) << result().toStdString();
    // Three separate writes in this order, not one of nine bytes.
    EXPECT_EQ(writesAfter(before), (std::vector<lomvara::Bytes>{{0x10, 0x04, 0x01}, {0x10, 0x04, 0x02}, {0x10, 0x04, 0x04}}));
}

TEST_P(PrinterMenu, TestReceiptDialogShowsThePaperAndPrintsAtTheTableChosenWhichIsRemembered) {
    connect();
    // Copies of what the dialog showed, kept for checking once it is closed. A codePage still at
    // -1 means that `look` never ran.
    struct Seen {
        QString title;
        QStringList buttons;
        std::vector<int> previewColumns;  // by the previews' names
        int codePage = -1;
        QString preview;
        std::pair<QColor, QColor> paperColours;
    };
    const auto look = [](TestReceiptDialog* dialog, Seen& seen) {
        seen.title = dialog->windowTitle();
        for (QPushButton* button : dialog->findChildren<QPushButton*>()) seen.buttons << button->text();
        // The order of buttons can differ with the platform's layout, so both the found and the
        // expected captions are sorted.
        std::sort(seen.buttons.begin(), seen.buttons.end());
        // A preview that is absent gives null from findChild and is left out: {32, 48} means both
        // papers, {48} the wide one alone.
        for (int columns : {32, 48})
            if (dialog->findChild<QPlainTextEdit*>(QStringLiteral("TestReceiptPreview%1").arg(columns)))
                seen.previewColumns.push_back(columns);
        seen.codePage = dialog->codePage();
        if (auto* paper = dialog->findChild<QPlainTextEdit*>()) {
            seen.preview = paper->toPlainText();
            // Paper is white whatever the desktop's colours, or the shades read upside down.
            seen.paperColours = {paper->palette().color(QPalette::Base), paper->palette().color(QPalette::Text)};
        }
    };
    QStringList buttons = GetParam().dialogButtons;
    std::sort(buttons.begin(), buttons.end());

    // Cancelled: nothing goes out. The width field is empty: both papers are shown.
    Seen both;
    // Runs inside the dialog's own loop, so it is armed before the trigger; reject() ends that
    // loop, and `both` is filled when trigger() returns.
    modals.onceFocused<TestReceiptDialog>([&](TestReceiptDialog* dialog) {
        look(dialog, both);
        dialog->reject();
    });
    std::uint64_t before = form->exchangeLog().lastNumber();
    named<QAction>("PrintTestReceipt")->trigger();
    EXPECT_EQ(both.title, QString::fromUtf8(GetParam().dialogTitle));
    EXPECT_EQ(both.buttons, buttons);
    EXPECT_EQ(both.previewColumns, (std::vector<int>{32, 48}));
    // 17 is what the dialog offers before any choice was made, which makes the 0 at the end of the
    // test proof of remembering.
    EXPECT_EQ(both.codePage, 17);
    EXPECT_TRUE(writesAfter(before).empty());

    // At 80 mm only the wide paper; the Latin table chosen and printed.
    form->setText(Control::ComboBoxWidthPaper, "80");
    Seen wide;
    lomvara::Bytes shownBytes;
    modals.onceFocused<TestReceiptDialog>([&](TestReceiptDialog* dialog) {
        auto* table = dialog->findChild<QComboBox*>(QStringLiteral("ComboBoxCodePage"));
        // findData looks for the table number kept as the item's data, not for row 0 of the list.
        table->setCurrentIndex(table->findData(0));
        look(dialog, wide);
        // Copied after the table was chosen and before the click that prints, so these are the
        // bytes the log and the printer must show.
        shownBytes = dialog->receipt().bytes;
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("ButtonPrint")), Qt::LeftButton);
    });
    before = form->exchangeLog().lastNumber();
    // The connection has already sent bytes, so the wait below counts from here.
    const std::size_t received = printer->receivedBytes().size();
    named<QAction>("PrintTestReceipt")->trigger();
    EXPECT_EQ(wide.previewColumns, (std::vector<int>{48}));
    EXPECT_EQ(wide.codePage, 0);
    EXPECT_EQ(wide.paperColours, (std::pair<QColor, QColor>{Qt::white, Qt::black}));
    EXPECT_EQ(wide.preview.count(QLatin1Char('\n')) > 30, true) << "the whole receipt";
    // With no bytes the wait below would ask for nothing new and prove nothing.
    ASSERT_FALSE(shownBytes.empty());
    EXPECT_EQ(writesAfter(before), std::vector<lomvara::Bytes>{shownBytes}) << "in the exchange log, in one write";
    ASSERT_TRUE(printer->waitForBytes(received + shownBytes.size(), std::chrono::milliseconds(kPatienceMs)));
    // Uses contains and not resultEndsWith, as the text goes on after the number of bytes.
    EXPECT_TRUE(result().contains(QString::fromUtf8(GetParam().sent) + QString::number(shownBytes.size())))
        << result().toStdString();

    // The table chosen is offered next time, in another window too.
    openWindow();
    // The new window starts disconnected, and the menu item cannot be chosen until it connects.
    connect();
    Seen again;
    modals.onceFocused<TestReceiptDialog>([&](TestReceiptDialog* dialog) {
        look(dialog, again);
        dialog->reject();
    });
    named<QAction>("PrintTestReceipt")->trigger();
    EXPECT_EQ(again.codePage, 0);
}

}  // namespace
