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
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

#include "exchange_log_window.h"
#include "serial/serial_port.h"
#include "language_setup.h"
#include "main_window.h"
#include "modal_widget.h"
#include "sim/pty_printer.h"

namespace {

// The dialog lists its folder in the background and may put back the name it offered until
// the listing is done; so type the name again until it holds, then accept at once.
void chooseFile(QFileDialog* dialog, const QString& path, int triesLeft = 250) {
    dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(path);
    if (dialog->selectedFiles().value(0) == path || triesLeft == 0) {
        static_cast<QDialog*>(dialog)->accept();  // QFileDialog hides it
        return;
    }
    QTimer::singleShot(20, dialog, [=] { chooseFile(dialog, path, triesLeft - 1); });
}

}  // namespace

class StatusAndLogTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        SetApplicationIdentity();
        QVERIFY2(UseLanguage(lomvara::Language::Russian), "qtbase_ru.qm (qt6-translations-l10n) is missing");
    }
    void init() {
        auto created = lomvara::sim::PtyPrinter::create();
        QVERIFY(created.ok());
        printer = std::move(*created);
        form = std::make_unique<TForm1>(opener, [] {
            return lomvara::Result<std::vector<lomvara::PortInfo>>(std::vector<lomvara::PortInfo>{});
        });
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    }
    void cleanup() {
        form.reset();
        printer.reset();
        QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);
    }

    void statusBarShowsThePortInUseAndEachResult();
    void portSettingsWriteSaysWhereThePrinterWentAndWhetherItAnswers();
    void logWindowListsTheExchangeAndSavesIt();
    void qtDialogsSpeakRussian();

private:
    template <class T>
    T* named(const char* name) const {
        auto* widget = form->findChild<T*>(QLatin1String(name));
        if (!widget) qWarning() << "missing" << name;
        return widget;
    }
    QString result() const { return named<QLabel>("StatusResult")->text(); }
    QString connection() const { return named<QLabel>("StatusConnection")->text(); }
    void click(const char* button) { QTest::mouseClick(named<QPushButton>(button), Qt::LeftButton); }

    void connectAt(const char* speed) {
        form->setText(lomvara::Control::ComboBoxPorts, printer->path());
        form->setText(lomvara::Control::ComboBoxBaudRate, speed);
        form->setText(lomvara::Control::ComboBoxBitData, "8");
        form->setText(lomvara::Control::ComboBoxParity, "No");
        click("ButtonConnectPrinter");
    }

    lomvara::SerialPortOpener opener;
    std::unique_ptr<lomvara::sim::PtyPrinter> printer;
    std::unique_ptr<TForm1> form;
};

// The time comes first ("12:34:56  Подключено"), so results are compared by their end.
#define QCOMPARE_RESULT(expected)                                                               \
    do {                                                                                        \
        QVERIFY2(result().endsWith(QStringLiteral("  ") + QStringLiteral(expected)),            \
                 qPrintable(result()));                                                         \
        QVERIFY(QTime::fromString(result().left(8), QStringLiteral("HH:mm:ss")).isValid());     \
    } while (false)

void StatusAndLogTest::statusBarShowsThePortInUseAndEachResult() {
    QCOMPARE(connection(), QStringLiteral("Не подключено"));
    connectAt("19200");
    QCOMPARE_RESULT("Подключено");
    const QString inUse = QString::fromStdString(printer->path()) + QStringLiteral(" · 19200 8-N-1 · подключено");
    QCOMPARE(connection(), inUse);

    // The fields may change while connected; the bytes still go at the port's settings.
    form->setText(lomvara::Control::ComboBoxBaudRate, "9600");
    click("ButtonCut");
    QCOMPARE_RESULT("Обрезка отправлена");
    QCOMPARE(connection(), inUse);

    form->setText(lomvara::Control::EditCmd, "1B 69");
    click("ButtonSetCmd");
    QCOMPARE_RESULT("Отправлено байт: 2");

    form->setText(lomvara::Control::ComboBoxWidthPaper, "80");
    form->setText(lomvara::Control::EditIDPrinter, "7");
    click("ButtonSetSettingsPrinter");
    QCOMPARE_RESULT("Записано настроек: 2");
    QCOMPARE(connection(), inUse);

    // A failure: the box, and its first line in the status bar.
    form->setText(lomvara::Control::EditIDPrinter, "999");
    QString box;
    dismissNextBox(box);
    click("ButtonSetSettingsPrinter");
    QVERIFY2(box.startsWith(QStringLiteral("Настройки не записаны")), qPrintable(box));
    QCOMPARE_RESULT("Настройки не записаны, ничего не отправлено:");

    click("ButtonDisconnectPrinter");
    QCOMPARE_RESULT("Отключено");
    QCOMPARE(connection(), QStringLiteral("Не подключено"));
}

void StatusAndLogTest::portSettingsWriteSaysWhereThePrinterWentAndWhetherItAnswers() {
    struct Case {
        bool answers;
        const char* result;
    };
    const Case cases[] = {
        {true, "Записано настроек: 2. Принтер отвечает на 9600 8-N-1 — подключитесь заново"},
        {false, "Записано настроек: 2. Принтер не ответил на 9600 8-N-1: проверьте кабель "
                "(управление потоком?)"},
    };
    for (const Case& entry : cases) {
        printer->answerAlways();
        connectAt("19200");
        if (!entry.answers) printer->answerNever();
        form->setText(lomvara::Control::ComboBoxSetBaudRate, "9600");
        form->setText(lomvara::Control::ComboBoxWidthPaper, "80");
        const std::size_t before = printer->received().size();
        whenModalShows<QMessageBox>([](QMessageBox* box) {
            box->findChild<QPushButton*>(QStringLiteral("ButtonGoAhead"))->click();
        });
        click("ButtonSetSettingsPrinter");

        QVERIFY2(result().endsWith(QString::fromUtf8(entry.result)), qPrintable(result()));
        // As before: disconnected, the fields empty, the port closed.
        QCOMPARE(connection(), QStringLiteral("Не подключено"));
        QVERIFY(named<QPushButton>("ButtonConnectPrinter")->isEnabled());
        QCOMPARE(form->text(lomvara::Control::ComboBoxPorts), std::string());
        QCOMPARE(form->text(lomvara::Control::ComboBoxSetBaudRate), std::string());
        QCOMPARE(form->context().port, nullptr);
        // One probe, at the new speed, after the write.
        QVERIFY(printer->waitForBytes(printer->receivedBytes().size(), std::chrono::seconds(1)));
        const auto chunks = printer->received();
        QVERIFY(chunks.size() > before);
        QCOMPARE(chunks.back().bytes, (lomvara::Bytes{0x1B, 0x76}));
        QCOMPARE(chunks.back().baudRate, 9600);
    }
}

void StatusAndLogTest::logWindowListsTheExchangeAndSavesIt() {
    named<QAction>("N9")->trigger();
    auto* logWindow = named<ExchangeLogWindow>("ExchangeLogWindow");
    QVERIFY(logWindow && logWindow->isVisible());
    QCOMPARE(named<QAction>("N9")->shortcut(), QKeySequence(QStringLiteral("Ctrl+L")));
    auto* text = named<QPlainTextEdit>("LogText");

    connectAt("19200");
    form->setText(lomvara::Control::ComboBoxWidthPaper, "80");
    click("ButtonSetSettingsPrinter");
    const QString port = QString::fromStdString(printer->path());
    QTRY_VERIFY(text->toPlainText().contains(QStringLiteral("write    1B 26 50 35 50")));
    const QStringList lines = text->toPlainText().split(QLatin1Char('\n'));
    auto lineWith = [&](const QString& part) {
        for (const QString& line : lines)
            if (line.contains(part)) return line;
        return QString();
    };
    QVERIFY(lineWith(QStringLiteral("open ")).contains(port));
    QVERIFY(lineWith(QStringLiteral("set      19200 8-N-1")).contains(port));
    QVERIFY(lineWith(QStringLiteral("write    1B 76")).endsWith(QStringLiteral("|.v|")));
    QVERIFY(lineWith(QStringLiteral("read     12")).contains(QStringLiteral("after ")));
    // The batch goes out after the printer's settle time.
    const QString wait = lineWith(QStringLiteral("wait     100.000 ms"));
    const QString batch = lineWith(QStringLiteral("write    1B 26 50 35 50"));
    QVERIFY2(batch.section(QStringLiteral(" ms"), 0, 0).trimmed().toDouble() >=
                 wait.section(QStringLiteral(" ms"), 0, 0).trimmed().toDouble() + 100.0,
             qPrintable(wait + QLatin1Char('\n') + batch));

    // The filter leaves one kind of line; copy takes what is shown.
    named<QLineEdit>("LogFilter")->setText(QStringLiteral("write"));
    for (const QString& line : text->toPlainText().split(QLatin1Char('\n')))
        QVERIFY2(line.contains(QStringLiteral("write")), qPrintable(line));
    click("LogCopy");
    // After the header that says where the log came from.
    QVERIFY(QApplication::clipboard()->text().startsWith(QStringLiteral("Lomvara ")));
    QVERIFY(QApplication::clipboard()->text().endsWith(QStringLiteral("\n\n") + logWindow->shownText()));
    QCOMPARE(logWindow->shownText().count(QLatin1Char('\n')), 2);

    // Saved whole and atomically; a failure is told and loses nothing.
    QTemporaryDir folder;
    const QString saved = folder.filePath(QStringLiteral("support.txt"));
    auto saveAs = [&](const QString& path) {
        whenModalShows<QFileDialog>([path](QFileDialog* dialog) { chooseFile(dialog, path); });
        QTest::mouseClick(logWindow->findChild<QPushButton*>(QStringLiteral("LogSave")), Qt::LeftButton);
    };
    saveAs(saved);
    QFile file(saved);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString content = QString::fromUtf8(file.readAll());
    QVERIFY(content.startsWith(QStringLiteral("Lomvara ")));
    QVERIFY(content.endsWith(QStringLiteral("\n\n") + logWindow->shownText()));

    QString box;
    dismissNextBox(box);
    // A folder that takes no new file, even from root.
    logWindow->saveTo(QStringLiteral("/proc/lomvara-support.txt"));
    QVERIFY2(box.startsWith(QStringLiteral("Не удалось сохранить файл")), qPrintable(box));
}

void StatusAndLogTest::qtDialogsSpeakRussian() {
    QFileDialog dialog(form.get());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    auto* buttons = dialog.findChild<QDialogButtonBox*>();
    QVERIFY(buttons);
    QCOMPARE(buttons->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Отмена"));
}

QTEST_MAIN(StatusAndLogTest)
#include "status_and_log_test.moc"
