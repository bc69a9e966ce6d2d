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
#include <QTimer>
#include <QtTest>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "exchange_log_window.h"
#include "main_window.h"
#include "serial/serial_port.h"
#include "sim/pty_printer.h"
#include "window/states.h"

namespace lomvara {
namespace {

// Answers the modal boxes and dialogs that come up, in order: each step gets the modal widget
// and says whether it is done with it (a file dialog may take several tries).
class ModalSteps {
public:
    using Step = std::function<bool(QWidget*)>;
    explicit ModalSteps(std::deque<Step> steps) : steps_(std::move(steps)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal == nullptr || steps_.empty()) return;
            if (steps_.front()(modal)) steps_.pop_front();
        });
        timer_.start(20);
    }
    bool done() const { return steps_.empty(); }

private:
    std::deque<Step> steps_;
    QTimer timer_;
};

ModalSteps::Step pressInBox(const char* button, QString* text) {
    return [=](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (box == nullptr) return false;
        *text = box->text();
        box->findChild<QPushButton*>(QLatin1String(button))->click();
        return true;
    };
}

// The dialog lists its folder in the background and may put back the name it offered until
// the listing is done: the name is typed again until it holds.
ModalSteps::Step chooseFile(const QString& path) {
    return [=](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        if (dialog == nullptr) return false;
        dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(path);
        if (dialog->selectedFiles().value(0) != path) return false;
        static_cast<QDialog*>(dialog)->accept();
        return true;
    };
}

const QRegularExpression kStamp(QStringLiteral("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d [+-]\\d\\d:\\d\\d"));

TEST(ExchangeLogSave, TheLogSaysWhenAndWhereItCameFromAndIsNeverSavedEmptyUnasked) {
    auto printer = std::move(*sim::PtyPrinter::create());
    SerialPortOpener opener;
    TForm1 window(opener, [] { return Result<std::vector<PortInfo>>(std::vector<PortInfo>{}); });
    window.show();
    window.setText(Control::ComboBoxPorts, printer->path());
    window.setText(Control::ComboBoxBaudRate, "9600");
    window.setText(Control::ComboBoxBitData, "8");
    window.setText(Control::ComboBoxParity, "No");
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("ButtonConnectPrinter")), Qt::LeftButton);
    ASSERT_TRUE(IsConnectedState(window));

    window.findChild<QAction*>(QStringLiteral("N9"))->trigger();
    auto* log = window.findChild<ExchangeLogWindow*>();
    const QStringList lines = log->allText().split(QLatin1Char('\n'));
    ASSERT_TRUE(lines.value(0).contains(QStringLiteral(" open ")));
    EXPECT_TRUE(lines.value(0).contains(kStamp)) << lines.value(0).toStdString();
    EXPECT_FALSE(lines.value(1).contains(kStamp)) << lines.value(1).toStdString();

    QTest::mouseClick(log->findChild<QPushButton*>(QStringLiteral("LogCopy")), Qt::LeftButton);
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
    QString question;
    {
        ModalSteps steps({pressInBox("ButtonCancel", &question)});
        QTest::mouseClick(log->findChild<QPushButton*>(QStringLiteral("LogSave")), Qt::LeftButton);
        EXPECT_TRUE(steps.done());
    }
    EXPECT_EQ(question, QStringLiteral("Фильтр скрывает все строки журнала. Сохранить все строки?"));
    {
        ModalSteps steps({pressInBox("ButtonGoAhead", &question), chooseFile(path)});
        QTest::mouseClick(log->findChild<QPushButton*>(QStringLiteral("LogSave")), Qt::LeftButton);
        EXPECT_TRUE(steps.done());
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString saved = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(saved.startsWith(QStringLiteral("Lomvara ")));
    EXPECT_TRUE(saved.endsWith(QStringLiteral("\n\n") + log->allText()));
    const auto count = log->allText().count(QLatin1Char('\n'));
    EXPECT_TRUE(window.findChild<QLabel*>(QStringLiteral("StatusResult"))
                    ->text()
                    .endsWith(QStringLiteral("Строк журнала сохранено: %1, файл %2").arg(count).arg(path)));
}

// «Вид → Читать ответ принтера»: the answer is read off the window's thread, shown in the
// status bar and in the log.
TEST(ExchangeLogSave, TheAnswerToARawCommandIsReadWhenAskedFor) {
    auto printer = std::move(*sim::PtyPrinter::create());
    SerialPortOpener opener;
    TForm1 window(opener, [] { return Result<std::vector<PortInfo>>(std::vector<PortInfo>{}); });
    window.show();
    window.setText(Control::ComboBoxPorts, printer->path());
    window.setText(Control::ComboBoxBaudRate, "9600");
    window.setText(Control::ComboBoxBitData, "8");
    window.setText(Control::ComboBoxParity, "No");
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("ButtonConnectPrinter")), Qt::LeftButton);
    ASSERT_TRUE(IsConnectedState(window));

    auto* readAnswer = window.findChild<QAction*>(QStringLiteral("ReadAnswer"));
    ASSERT_TRUE(readAnswer->isCheckable());
    EXPECT_FALSE(readAnswer->isChecked());
    readAnswer->trigger();
    window.setText(Control::EditCmd, "1B 76");
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("ButtonSetCmd")), Qt::LeftButton);
    auto* result = window.findChild<QLabel*>(QStringLiteral("StatusResult"));
    EXPECT_TRUE(result->text().endsWith(QStringLiteral("Отправлено байт: 2. Ответ: 12"))) << result->text().toStdString();

    window.findChild<QAction*>(QStringLiteral("N9"))->trigger();
    const QString log = window.findChild<ExchangeLogWindow*>()->allText();
    EXPECT_GE(log.count(QStringLiteral("read     12")), 2) << log.toStdString();  // the connect's and this one
}

}  // namespace
}  // namespace lomvara
