/*
 * Shows the exchange log as text and keeps up with it by polling. While the window is visible, a
 * timer asks the log for entries numbered above shownUpTo_, formats each into lines and appends
 * those that pass the filter. A changed filter or a reopened window sets that number back to zero
 * and builds the text anew by the same route. Copying and saving do not read the text widget: they
 * format the log's entries afresh and put a header in front.
 */
#include "exchange_log_window.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include "language_setup.h"
#include "trace/log_header.h"
#include "plain_text.h"
#include "trace/exchange_log.h"
#include "settings_file/file_io.h"
#include "window_keys.h"
#include "window_memory.h"

using lomvara::MessageId;

namespace {

// Often enough to follow a connect as it happens; a flood of entries is shown in batches.
constexpr int kPollMilliseconds = 100;
// A typical line is about this wide: time, port, event, sixteen bytes and their text.
constexpr int kLineColumns = 112;

QPushButton* addButton(QWidget* parent, const char* name, const QString& caption) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setAutoDefault(false);
    return button;
}

}  // namespace

// The window flag gives it a frame of its own even with a parent, which still owns it.
ExchangeLogWindow::ExchangeLogWindow(lomvara::ExchangeLog& log, QWidget* parent)
    : QWidget(parent, Qt::Window), log_(log) {
    setObjectName(QStringLiteral("ExchangeLogWindow"));
    setWindowTitle(WithoutMnemonic(Text(MessageId::MenuExchangeLog)));
    CloseOnEscapeAndCtrlW(this);

    text_ = new QPlainTextEdit(this);
    text_->setObjectName(QStringLiteral("LogText"));
    text_->setReadOnly(true);
    text_->setLineWrapMode(QPlainTextEdit::NoWrap);
    text_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // The widget counts lines, not entries, and drops its oldest ones beyond this limit, so
    // following a long log does not make the text grow without end.
    text_->setMaximumBlockCount(static_cast<int>(lomvara::ExchangeLog::kDefaultCapacity));
    text_->setAccessibleName(windowTitle());

    auto* filterLabel = new QLabel(Text(MessageId::LogFilterLabel), this);
    filter_ = new QLineEdit(this);
    filter_->setObjectName(QStringLiteral("LogFilter"));
    filter_->setPlaceholderText(Text(MessageId::LogFilterHint));
    filter_->setClearButtonEnabled(true);
    filterLabel->setBuddy(filter_);
    filter_->setAccessibleName(Text(MessageId::LogFilterName));

    QPushButton* copy = addButton(this, "LogCopy", Text(MessageId::LogCopyAll));
    QPushButton* save = addButton(this, "LogSave", Text(MessageId::LogSaveToFile));
    QPushButton* clear = addButton(this, "LogClear", Text(MessageId::LogClear));
    QPushButton* closing = addButton(this, "LogClose", Text(MessageId::LogClose));

    auto* top = new QHBoxLayout;
    top->addWidget(filterLabel);
    top->addWidget(filter_, 1);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {copy, save, clear}) buttons->addWidget(button);
    buttons->addStretch();
    buttons->addWidget(closing);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(text_, 1);
    layout->addLayout(buttons);

    connect(filter_, &QLineEdit::textChanged, this, &ExchangeLogWindow::showAllAgain);
    connect(copy, &QPushButton::clicked, this, &ExchangeLogWindow::copyAll);
    connect(save, &QPushButton::clicked, this, &ExchangeLogWindow::saveToFile);
    connect(clear, &QPushButton::clicked, this, &ExchangeLogWindow::clearLog);
    connect(closing, &QPushButton::clicked, this, &QWidget::close);
    connect(&poll_, &QTimer::timeout, this, &ExchangeLogWindow::showNewEntries);
    // Only the interval is set here; the timer runs from showing to hiding.
    poll_.setInterval(kPollMilliseconds);

    const QFontMetrics metrics(text_->font());
    // Wide enough for 112 digits of the fixed font, the scroll bar and both side margins: at 8
    // pixels a digit the text alone takes 896. The height is that of 30 lines.
    resize(metrics.horizontalAdvance(QString(kLineColumns, QLatin1Char('0'))) +
               text_->verticalScrollBar()->sizeHint().width() + 2 * layout->contentsMargins().left(),
           metrics.lineSpacing() * 30);
}

// The filter judges single lines, not entries, so an entry of several lines may be there in part.
// Every line ends with a line break, which saving relies on for its count.
QString ExchangeLogWindow::linesPassing(bool filtered) const {
    QString text;
    for (const lomvara::ExchangeEntry& entry : log_.entriesAfter(0))
        for (const std::string& line : lomvara::FormatExchangeEntry(entry)) {
            const QString shown = QString::fromStdString(line);
            if (!filtered || passesFilter(shown)) text += shown + QLatin1Char('\n');
        }
    return text;
}

QString ExchangeLogWindow::shownText() const { return linesPassing(true); }
QString ExchangeLogWindow::allText() const { return linesPassing(false); }

QString ExchangeLogWindow::exported(const QString& lines) { return QString::fromStdString(lomvara::ExchangeLogHeader()) + lines; }

void ExchangeLogWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Catches up with what was recorded while the window was hidden, without waiting for the first
    // tick.
    showAllAgain();
    poll_.start();
}

void ExchangeLogWindow::hideEvent(QHideEvent* event) {
    // Nobody reads a hidden log: it keeps recording, and is shown afresh when opened again.
    poll_.stop();
    QWidget::hideEvent(event);
    emit hidden();
}

void ExchangeLogWindow::showNewEntries() {
    const auto entries = log_.entriesAfter(shownUpTo_);
    if (entries.empty()) return;
    // Moved on before the filter is applied, so entries with no passing line are not formatted
    // again at each tick. They are not lost: a change of the filter starts again from zero.
    shownUpTo_ = entries.back().number;
    QStringList lines;
    for (const lomvara::ExchangeEntry& entry : entries)
        for (const std::string& line : lomvara::FormatExchangeEntry(entry)) {
            QString shown = QString::fromStdString(line);
            if (passesFilter(shown)) lines << std::move(shown);
        }
    if (lines.isEmpty()) return;
    // Follows the newest lines unless the user has scrolled back to read.
    QScrollBar* bar = text_->verticalScrollBar();
    // Must be read before appending, which can raise the maximum: a bar at 40 of 40 is following,
    // but compared after the maximum has grown to 45 it would seem scrolled back.
    const bool following = bar->value() == bar->maximum();
    text_->appendPlainText(lines.join(QLatin1Char('\n')));
    if (following) bar->setValue(bar->maximum());
}

void ExchangeLogWindow::showAllAgain() {
    text_->clear();
    // Zero stands for nothing shown yet, so the call below fetches all the entries the log still
    // holds.
    shownUpTo_ = 0;
    showNewEntries();
}

// A plain search for the text, regardless of case. Spaces around it are ignored, so a filter of
// spaces alone lets every line through.
bool ExchangeLogWindow::passesFilter(const QString& line) const {
    const QString wanted = filter_->text().trimmed();
    return wanted.isEmpty() || line.contains(wanted, Qt::CaseInsensitive);
}

void ExchangeLogWindow::copyAll() { QApplication::clipboard()->setText(exported(shownText())); }

bool ExchangeLogWindow::askSaveAllLines() {
    return AskPlainQuestion(this, Text(MessageId::LogFilterHidesEverything), Text(MessageId::LogSaveAllLines),
                            QMessageBox::Ok);
}

void ExchangeLogWindow::saveToFile() {
    // An empty file saved without a word looks like a log of nothing happening.
    QString lines = shownText();
    // Asks only when the filter is what hides everything. A log that is itself empty goes on
    // without a question.
    if (lines.isEmpty() && !allText().isEmpty()) {
        if (!askSaveAllLines()) return;
        lines = allText();
    }
    // The lines were gathered before this dialog opens, so entries recorded while the user picks a
    // name are not in the file.
    QFileDialog dialog(this, Text(MessageId::LogSaveTitle));
    dialog.setObjectName(QStringLiteral("LogSaveDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(Text(MessageId::LogTextFiles));
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    if (!lastSavePath_.isEmpty()) {
        dialog.setDirectory(QFileInfo(lastSavePath_).absolutePath());
        dialog.selectFile(lastSavePath_);
    } else {
        dialog.selectFile(QStringLiteral("lomvara-log.txt"));
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    // Kept before the write is tried, so after a failure the next dialog still offers the same
    // place and name.
    lastSavePath_ = dialog.selectedFiles().constFirst();
    saveTo(lastSavePath_, lines);
}

void ExchangeLogWindow::saveTo(const QString& path, const QString& lines) {
    const auto written = lomvara::WriteFileAtomically(path.toStdString(), exported(lines).toStdString());
    if (written.ok()) {
        // Counts the log's lines without the header: three lines hold three line breaks and are
        // reported as 3.
        emit saved(static_cast<int>(lines.count(QLatin1Char('\n'))), path);
        return;
    }
    ShowPlainMessage(this, QString::fromStdString(written.error().text()));
}

// Empties the log itself and not just the view, so copying and saving lose the old entries too.
// The number is taken from the log afterwards, so the next poll asks only for what comes after it.
void ExchangeLogWindow::clearLog() {
    log_.clear();
    text_->clear();
    shownUpTo_ = log_.lastNumber();
}

// The caller's pointer is filled at the first call and the same window is reused later, with its
// filter and last save path. The saved callback is connected only at that first call; one passed
// later is not used. The memory is held by reference and must outlive the window.
void ShowExchangeLog(ExchangeLogWindow*& window, lomvara::ExchangeLog& log, WindowMemory& memory, QWidget* parent,
                     const std::function<void(int lineCount, const QString& path)>& saved) {
    if (!window) {
        window = new ExchangeLogWindow(log, parent);
        // If there is no valid geometry to restore, the size set by the constructor stays.
        window->restoreGeometry(memory.logWindowGeometry());
        QObject::connect(window, &ExchangeLogWindow::hidden, window,
                         [window, &memory] { memory.setLogWindowGeometry(window->saveGeometry()); });
        QObject::connect(window, &ExchangeLogWindow::saved, window, saved);
    }
    window->show();
    // Showing a window that is already visible changes nothing, so it is also brought to the front
    // and given the focus.
    window->raise();
    window->activateWindow();
}
