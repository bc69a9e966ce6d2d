// What the window shows of texts it did not write itself: a port, a value or a command the
// user typed reaches message boxes and the status bar as written, never as markup; and every
// result fits the status bar of the fixed window whole, or says where the whole text is.

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QtTest>

#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "i18n/catalogue.h"
#include "language_setup.h"
#include "main_window.h"
#include "modal_driver.h"
#include "result_label.h"
#include "serial/serial_port.h"
#include "sim/pty_printer.h"
#include "window/connection.h"
#include "window/states.h"

namespace lomvara {
namespace {

// Wrapping turns blanks into line breaks, so texts are compared with all whitespace removed: "a b"
// and "a\nb" both become "ab".
QString withoutBlanks(QString text) { return text.remove(QRegularExpression(QStringLiteral("\\s"))); }

// Reads a tooltip as Qt would render it: "&lt;b&gt;" comes back as "<b>", while an unescaped tag
// would vanish and the comparison with the original would fail.
QString fromTooltip(const QString& tooltip) {
    QTextDocument document;
    document.setHtml(tooltip);
    return document.toPlainText();
}

// Drives a real window on the pseudo-terminal printer and compares what its label, tooltips and
// boxes show with the text that was put in. The driver records each box, so a test can read its
// text after it is closed.
class ShownText : public ::testing::Test {
protected:
    void SetUp() override {
        SetApplicationIdentity();
        UseLanguage(Language::Russian);
        auto created = sim::PtyPrinter::create();
        ASSERT_TRUE(created.ok());
        printer = std::move(*created);
        window = std::make_unique<TForm1>(opener, [] { return Result<std::vector<PortInfo>>(std::vector<PortInfo>{}); });
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    void TearDown() override {
        // A test may leave the language at English, also when an ASSERT ends it early.
        UseLanguage(Language::Russian);
        EXPECT_EQ(modals.strayBoxes(), QStringList());
    }

    ResultLabel* result() const { return window->findChild<ResultLabel*>(QStringLiteral("StatusResult")); }
    void click(StateButton button) {
        QTest::mouseClick(window->findChild<QPushButton*>(QString::fromUtf8(StateButtonName(button))),
                          Qt::LeftButton);
    }
    // Speed is a string and is not checked here, so a test can type anything into it.
    void fillConnection(const std::string& port, const std::string& speed) {
        window->setText(Control::ComboBoxPorts, port);
        window->setText(Control::ComboBoxBaudRate, speed);
        window->setText(Control::ComboBoxBitData, "8");
        window->setText(Control::ComboBoxParity, "No");
    }

    ModalDriver modals;
    SerialPortOpener opener;
    std::unique_ptr<sim::PtyPrinter> printer;
    std::unique_ptr<TForm1> window;
};

// Rich text would load the image: from a FIFO nobody writes, the window would hang there.
TEST_F(ShownText, MarkupTypedIntoAnyFieldIsShownAsWritten) {
    QTemporaryDir folder;
    const std::string fifo = folder.filePath(QStringLiteral("fifo")).toStdString();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Both tags matter: the image points to the FIFO, and the bold one would lose its brackets if
    // the text were rendered.
    const std::string markup = "<img src=\"" + fifo + "\"><b>x</b>";

    auto expectShownAsWritten = [&](const char* what) {
        SCOPED_TRACE(what);
        ASSERT_FALSE(modals.boxes().empty());
        // The newest box, so this has to be called right after the action that showed it.
        const SeenBox& box = modals.boxes().back();
        EXPECT_EQ(box.format, Qt::PlainText);
        EXPECT_TRUE(box.text.contains(QString::fromStdString(markup))) << box.text.toStdString();
        EXPECT_EQ(result()->textFormat(), Qt::PlainText);
        // Qt renders a tooltip as rich text when it looks like markup, so the tag may appear there
        // in escaped form but not raw.
        EXPECT_FALSE(result()->toolTip().contains(QStringLiteral("<img")));
    };
    // Each action below shows one box.
    auto clickAnswered = [&](StateButton button) {
        // Armed first: the click does not return until the box is closed.
        modals.answerBox();
        click(button);
    };

    // A speed that is valid, so the port is what the box has to quote; the next case swaps the
    // two.
    fillConnection(markup, "9600");
    clickAnswered(StateButton::ButtonConnectPrinter);
    expectShownAsWritten("port");
    fillConnection(printer->path(), markup);
    clickAnswered(StateButton::ButtonConnectPrinter);
    expectShownAsWritten("speed");

    // Commands and settings need a connection, so this time both fields are valid and no box is
    // expected.
    fillConnection(printer->path(), "9600");
    click(StateButton::ButtonConnectPrinter);
    ASSERT_TRUE(IsConnectedState(*window));
    window->setText(Control::EditCmd, markup);
    clickAnswered(StateButton::ButtonSetCmd);
    expectShownAsWritten("command");
    for (Control field : kPrinterSettingsFields) {
        // Clears the other fields, among them the one tried in the round before, so the box can be
        // about this field alone.
        for (Control other : kPrinterSettingsFields) window->setText(other, "");
        window->setText(field, markup);
        clickAnswered(StateButton::ButtonSetSettingsPrinter);
        expectShownAsWritten(ControlName(field).data());
    }
}

// Every catalogue text, its placeholders filled with a long port path, in both languages, with
// each offer the status bar can show beside it: the result keeps two lines of the bar's width.
TEST_F(ShownText, EveryResultIsShownWholeOrSaysWhereTheWholeTextIs) {
    // A path without blanks, so a wrapped line cannot simply end between two words of it.
    const std::string longPath = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0";
    const PrinterAddress longAddress{longPath, {115200, 8, Parity::Even}};
    // No offer, then each of the two on its own.
    const StatusOffers offers[] = {{}, {longAddress, std::nullopt}, {std::nullopt, longAddress}};
    for (Language language : {Language::Russian, Language::English}) {
        UseLanguage(language);
        // A window of its own for each language, built after the switch; the fixture's window was
        // built in Russian.
        TForm1 form(opener, [] { return Result<std::vector<PortInfo>>(std::vector<PortInfo>{}); });
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        const QSize fixedSize = form.size();
        auto* label = form.findChild<ResultLabel*>(QStringLiteral("StatusResult"));
        auto* lastPrinter = form.findChild<QPushButton*>(QStringLiteral("ButtonLastPrinter"));
        auto* connectAt = form.findChild<QPushButton*>(QStringLiteral("ButtonConnectAtOffer"));
        // Set by the first cut result in each language, the one whose click is tried; later cut
        // results are checked without opening a box.
        bool clickedOnce = false;
        for (const StatusOffers& offer : offers) {
            form.showOffers(offer);
            // Lets the layout take in the offer before any width is read.
            QApplication::processEvents();
            SCOPED_TRACE(offer.connectAt ? "connect at" : offer.lastPrinter ? "last printer" : "no offer");
            EXPECT_EQ(form.size(), fixedSize);
            const int width = label->contentsRect().width();
            // One average character of slack is allowed between the label's width and the bar's.
            EXPECT_GE(label->width(), form.statusBar()->contentsRect().width() - label->fontMetrics().averageCharWidth())
                << "the result has the bar's width, whatever is offered";
            if (offer.lastPrinter) {
                EXPECT_TRUE(lastPrinter->isVisible());
                EXPECT_LE(lastPrinter->geometry().right(), lastPrinter->parentWidget()->contentsRect().right());
                EXPECT_EQ(fromTooltip(lastPrinter->toolTip()), Text(LastPrinterCaption(longAddress)));
            }
            if (offer.connectAt) {
                EXPECT_EQ(connectAt->text(), Text(ConnectAtCaption(longAddress)));
            }
            // Relies on the message ids running from 0 to kMessageCount - 1 without gaps.
            for (std::size_t index = 0; index < kMessageCount; ++index) {
                const auto id = static_cast<MessageId>(index);
                std::vector<Argument> arguments;
                // Names come from the catalogue text itself, and each placeholder gets the long
                // path, even one that normally holds a number. A text without placeholders gets an
                // empty list.
                for (std::string_view name : Placeholders(CatalogueText(id, language)))
                    arguments.emplace_back(std::string(name), longPath);
                form.showResult({id, arguments});
                const QString whole = label->text();
                SCOPED_TRACE(whole.toStdString());
                const QStringList lines = label->shownLines();
                ASSERT_LE(lines.size(), ResultLabel::kMaxLines);
                for (const QString& line : lines) EXPECT_LE(label->fontMetrics().horizontalAdvance(line), width);
                // Holds for cut and uncut results alike: the tooltip has the whole text in both
                // cases.
                EXPECT_EQ(withoutBlanks(fromTooltip(label->toolTip())), withoutBlanks(whole));
                if (!label->isElided()) {
                    EXPECT_EQ(withoutBlanks(lines.join(QString())), withoutBlanks(whole));
                    continue;
                }
                // A cut result ends in an ellipsis and shows the hand cursor, since a click on it
                // opens the whole text.
                EXPECT_TRUE(lines.back().endsWith(QChar(0x2026)));
                EXPECT_EQ(label->cursor().shape(), Qt::PointingHandCursor);
                if (clickedOnce) continue;
                clickedOnce = true;
                modals.answerBox();
                QTest::mouseClick(label, Qt::LeftButton);
                ASSERT_FALSE(modals.boxes().empty());
                EXPECT_EQ(modals.boxes().back().text, whole);
            }
        }
        // If no result had been cut, the click and its box would have gone untested without
        // notice.
        EXPECT_TRUE(clickedOnce);

        // The result that used to be cut mid-sentence is read whole.
        form.showResult({MessageId::ResultWrittenAndChecked,
                         {{"written", Message(MessageId::ResultSettingsWritten, {{"count", 2LL}})},
                          {"check", Message(MessageId::ResultPrinterAnswers, {{"settings", "19200 8-N-1"}})}}});
        EXPECT_FALSE(label->isElided()) << label->text().toStdString();
    }
}

// Lines a text breaks by hand can be short enough to share the label's last line: such a text
// is shown whole and says nothing of a cut; a longer one still is cut and says so.
TEST(ResultLabelLines, ShortHandBrokenLinesShareTheLastLineUncut) {
    ResultLabel label(nullptr);
    // Wide enough for 40 x's. The second and third hand-broken lines of the first case, 16 and 7
    // characters, fit together in that, while 80 x's need twice the width.
    label.resize(label.fontMetrics().horizontalAdvance(QString(40, QLatin1Char('x'))), label.sizeHint().height());
    const struct {
        QString text;
        bool elided;
    } cases[] = {
        {QStringLiteral("Порт открыт.\nПринтер ответил.\nГотово."), false},
        {QStringLiteral("Порт открыт.\nПринтер ответил.\n"), false},
        {QStringLiteral("Порт открыт.\nПринтер ответил.\n") + QString(80, QLatin1Char('x')), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        label.setResult(c.text);
        EXPECT_EQ(label.isElided(), c.elided);
        EXPECT_EQ(label.cursor().shape(), c.elided ? Qt::PointingHandCursor : Qt::ArrowCursor);
        if (!c.elided) {
            // The joined lines lose the breaks made by hand, so whitespace is left out of the
            // comparison.
            EXPECT_EQ(withoutBlanks(label.shownLines().join(QString())), withoutBlanks(c.text));
        }
    }
}

// After a write that moved the printer, the status bar offers to follow it; one press does.
TEST_F(ShownText, AfterAPortSettingsWriteOnePressFollowsThePrinter) {
    fillConnection(printer->path(), "9600");
    click(StateButton::ButtonConnectPrinter);
    ASSERT_TRUE(IsConnectedState(*window));
    // The speed to be written to the printer, a different field from the one that holds the
    // connection's speed.
    window->setText(Control::ComboBoxSetBaudRate, "19200");
    // Agrees to the question asked before the write; armed first, as the question blocks the
    // click.
    modals.answerBox(QMessageBox::Ok);  // "Записать"
    click(StateButton::ButtonSetSettingsPrinter);
    auto* offer = window->findChild<QPushButton*>(QStringLiteral("ButtonConnectAtOffer"));
    ASSERT_TRUE(offer->isVisible());
    EXPECT_EQ(offer->text(), QStringLiteral("Подключиться на 19200 8-N-1"));
    EXPECT_FALSE(result()->isElided()) << result()->text().toStdString() << " in " << result()->width() << " px";
    // The write has emptied the port field, so the offer must carry the address itself.
    EXPECT_EQ(window->text(Control::ComboBoxPorts), "");

    QTest::mouseClick(offer, Qt::LeftButton);
    EXPECT_TRUE(IsConnectedState(*window));
    // The press fills the connection fields again, with the same port and the new speed, 19200 in
    // place of 9600.
    EXPECT_EQ(window->text(Control::ComboBoxPorts), printer->path());
    EXPECT_EQ(window->text(Control::ComboBoxBaudRate), "19200");
    EXPECT_FALSE(offer->isVisible());
}

}  // namespace
}  // namespace lomvara
