// A saved exchange log says when, where and by what it was made, and never comes out empty
// without a word; on the pseudo-terminal printer.

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "exchange_log_window.h"
#include "main_window.h"
#include "modal_driver.h"
#include "window_test_support.h"
#include "serial/serial_port.h"
#include "sim/pty_printer.h"
#include "window/states.h"

namespace lomvara {
namespace {

// Matches a full date, a time to the second and a signed offset from UTC, such as "2024-01-31
// 09:05:00 +03:00". A time without its date or offset does not match.
const QRegularExpression kStamp(QStringLiteral("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d [+-]\\d\\d:\\d\\d"));

// A window connected to the pseudo-terminal printer at 9600 8-N-1.
class ExchangeLogSave : public ::testing::Test {
protected:
    // The port is typed in because the window's port list is empty. The assertion stops a test
    // whose connect failed, since the log would then lack the lines it reads.
    void SetUp() override {
        SetApplicationIdentity();
        window.show();
        window.setText(Control::ComboBoxPorts, printer->path());
        window.setText(Control::ComboBoxBaudRate, "9600");
        window.setText(Control::ComboBoxBitData, "8");
        window.setText(Control::ComboBoxParity, "No");
        QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("ButtonConnectPrinter")), Qt::LeftButton);
        ASSERT_TRUE(IsConnectedState(window));
    }

    // Declared before the window, so destroyed after it: the printer's end of the line stays open
    // while the window still holds its port. The opener comes before the window for the same
    // reason, as the window is constructed with it.
    std::unique_ptr<sim::PtyPrinter> printer = std::move(*sim::PtyPrinter::create());
    SerialPortOpener opener;
    TForm1 window{opener, [] { return Result<std::vector<PortInfo>>(std::vector<PortInfo>{}); }};
};

TEST_F(ExchangeLogSave, TheLogSaysWhenAndWhereItCameFromAndIsNeverSavedEmptyUnasked) {

    window.findChild<QAction*>(QStringLiteral("N9"))->trigger();
    auto* log = window.findChild<ExchangeLogWindow*>();
    const QStringList lines = log->allText().split(QLatin1Char('\n'));
    // The fixture has already connected, so the log starts with the line for the opened port. That
    // line carries the full stamp; the one after it must not.
    ASSERT_TRUE(lines.value(0).contains(QStringLiteral(" open ")));
    EXPECT_TRUE(lines.value(0).contains(kStamp)) << lines.value(0).toStdString();
    EXPECT_FALSE(lines.value(1).contains(kStamp)) << lines.value(1).toStdString();

    QTest::mouseClick(log->findChild<QPushButton*>(QStringLiteral("LogCopy")), Qt::LeftButton);
    // Takes the first five pieces of the copied text: four header lines and the blank one that
    // parts them from the log. A shorter text gives fewer pieces, so the size is asserted before
    // any index is used.
    const QStringList header = QApplication::clipboard()->text().split(QLatin1Char('\n')).mid(0, 5);
    ASSERT_EQ(header.size(), 5);
    EXPECT_TRUE(header[0].startsWith(QStringLiteral("Lomvara ") + QApplication::applicationVersion()));
    EXPECT_TRUE(header[1].startsWith(QStringLiteral("Date: ")) && header[1].contains(kStamp));
    EXPECT_TRUE(header[2].startsWith(QStringLiteral("System: ")));
    EXPECT_EQ(header[3], QStringLiteral("Language: Russian"));
    EXPECT_EQ(header[4], QString());

    // A filter that hides every line: Cancel saves nothing; "Save all" saves every line.
    log->findChild<QLineEdit*>(QStringLiteral("LogFilter"))->setText(QStringLiteral("no such line"));
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("support.txt"));
    ModalDriver modals;
    // The answer is queued before the click, because the click does not return until the box has
    // been closed.
    modals.answerBox(QMessageBox::Cancel);
    QTest::mouseClick(log->findChild<QPushButton*>(QStringLiteral("LogSave")), Qt::LeftButton);
    ASSERT_EQ(modals.boxes().size(), 1u);
    EXPECT_EQ(modals.boxes()[0].text, QStringLiteral("Фильтр скрывает все строки журнала. Сохранить все строки?"));
    EXPECT_TRUE(modals.boxes()[0].buttons.contains(QStringLiteral("Сохранить все")));
    // Cancel has to end the save at the question: the file dialog must not even open.
    EXPECT_TRUE(modals.fileDialogs().empty());
    // The second attempt needs both answers in advance, first for the question and then for the
    // file dialog that follows it.
    modals.answerBox(QMessageBox::Ok);
    modals.chooseFile(path);
    QTest::mouseClick(log->findChild<QPushButton*>(QStringLiteral("LogSave")), Qt::LeftButton);
    // The driver's record covers both attempts, so one dialog in total means the cancelled attempt
    // opened none.
    EXPECT_EQ(modals.fileDialogs().size(), 1u);
    EXPECT_EQ(modals.strayBoxes(), QStringList());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString saved = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(saved.startsWith(QStringLiteral("Lomvara ")));
    // Two newlines end the header and leave a blank line; after them the file must hold the whole
    // log, including the lines the filter still hides.
    EXPECT_TRUE(saved.endsWith(QStringLiteral("\n\n") + log->allText()));
    // Counts newlines, not the pieces of a split: a log of three lines that each end in a newline
    // gives 3, where splitting would give 4 with an empty last piece.
    const auto count = log->allText().count(QLatin1Char('\n'));
    EXPECT_TRUE(window.findChild<QLabel*>(QStringLiteral("StatusResult"))
                    ->text()
                    .endsWith(QStringLiteral("Строк журнала сохранено: %1, файл %2").arg(count).arg(path)));
}

// «Вид → Читать ответ принтера»: the answer is read off the window's thread, shown in the
// status bar and in the log.
TEST_F(ExchangeLogSave, TheAnswerToARawCommandIsReadWhenAskedFor) {

    auto* readAnswer = window.findChild<QAction*>(QStringLiteral("ReadAnswer"));
    ASSERT_TRUE(readAnswer->isCheckable());
    // Off by default; the trigger below is what turns reading on, so it has to come before the
    // command is sent.
    EXPECT_FALSE(readAnswer->isChecked());
    readAnswer->trigger();
    window.setText(Control::EditCmd, "1B 76");
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("ButtonSetCmd")), Qt::LeftButton);
    auto* result = window.findChild<QLabel*>(QStringLiteral("StatusResult"));
    // "1B 76" is two bytes, hence the count of 2. The answer is compared right after the click
    // with no wait, so the handler must not return before the answer has been read and shown.
    EXPECT_TRUE(result->text().endsWith(QStringLiteral("Отправлено байт: 2. Ответ: 12"))) << result->text().toStdString();

    window.findChild<QAction*>(QStringLiteral("N9"))->trigger();
    const QString log = window.findChild<ExchangeLogWindow*>()->allText();
    // Connecting reads an answer of 12 as well, so a single match would not prove that the raw
    // command's answer reached the log.
    EXPECT_GE(log.count(QStringLiteral("read     12")), 2) << log.toStdString();  // the connect's and this one
}

}  // namespace
}  // namespace lomvara
