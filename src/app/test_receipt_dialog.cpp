/*
 * Runs the modal errand of choosing a character table, seeing the receipt it gives and printing
 * it. AskAndPrintTestReceipt opens the dialog at the remembered code page and hands it a builder.
 * At the start and at each change in the combo box, showReceipt calls that builder, keeps the
 * result in receipt_ and lays out a read-only column for each preview in it. Accepting stores the
 * chosen page and prints the receipt_ already on view, so nothing is rebuilt between preview and
 * printing.
 */
#include "test_receipt_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <utility>

#include "language_setup.h"
#include "plain_text.h"
#include "protocol/code_pages.h"
#include "window/printer_checks.h"
#include "window/window_context.h"
#include "window_memory.h"

using lomvara::MessageId;

namespace {

// Lines of paper in view at once; the rest scrolls.
constexpr int kPreviewLines = 30;

// The column belongs to parent and owns its heading and text box, so deleting the column, as
// showReceipt does, removes the whole preview.
QWidget* PreviewOf(const lomvara::ReceiptPreview& preview, QWidget* parent) {
    auto* column = new QWidget(parent);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* heading = new QLabel(Text({MessageId::TestReceiptColumns, {{"columns", static_cast<long long>(preview.columns)}}}), column);
    auto* paper = new QPlainTextEdit(column);
    paper->setObjectName(QStringLiteral("TestReceiptPreview%1").arg(preview.columns));
    paper->setReadOnly(true);
    paper->setLineWrapMode(QPlainTextEdit::NoWrap);
    paper->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Black on white whatever the desktop's colours: under a dark palette the shade rows would
    // show the full block light and the lightest shade dark, the contrast upside down.
    QPalette colours = paper->palette();
    colours.setColor(QPalette::Base, Qt::white);
    colours.setColor(QPalette::Text, Qt::black);
    paper->setPalette(colours);
    paper->setPlainText(QString::fromStdString(preview.text));
    heading->setBuddy(paper);
    // Measured after setFont, or the sizes would be those of the default font. A preview of 32
    // columns gets the width of 32 letters M, plus frame and document margin on both sides, plus
    // the vertical scroll bar.
    const QFontMetrics metrics(paper->font());
    const int frame = 2 * paper->frameWidth() + 2 * static_cast<int>(paper->document()->documentMargin());
    paper->setMinimumWidth(metrics.horizontalAdvance(QString(preview.columns, QLatin1Char('M'))) + frame +
                           paper->verticalScrollBar()->sizeHint().width());
    paper->setMinimumHeight(metrics.lineSpacing() * kPreviewLines + frame);
    layout->addWidget(heading);
    layout->addWidget(paper, 1);
    return column;
}

}  // namespace

TestReceiptDialog::TestReceiptDialog(QWidget* parent, Builder build, std::uint8_t codePage)
    : QDialog(parent), build_(std::move(build)) {
    setObjectName(QStringLiteral("TestReceiptDialog"));
    setWindowTitle(Text(MessageId::TestReceiptDialogTitle));

    codePages_ = new QComboBox(this);
    codePages_->setObjectName(QStringLiteral("ComboBoxCodePage"));
    // The first item added to an empty box becomes current by itself, so a codePage that matches
    // no listed table leaves the first one chosen.
    for (const lomvara::CodePage& page : lomvara::KnownCodePages()) {
        codePages_->addItem(Text({MessageId::TestReceiptCodePageItem,
                                  {{"number", static_cast<long long>(page.number)}, {"name", std::string(page.name)}}}),
                            page.number);
        if (page.number == codePage) codePages_->setCurrentIndex(codePages_->count() - 1);
    }
    auto* table = new QFormLayout;
    table->addRow(Text(MessageId::TestReceiptCodePage), codePages_);

    explanation_ = MakePlain(new QLabel(this));
    auto* previewRow = new QWidget(this);
    previews_ = new QHBoxLayout(previewRow);
    previews_->setContentsMargins(0, 0, 0, 0);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* print = buttons->addButton(Text(MessageId::ButtonPrint), QDialogButtonBox::AcceptRole);
    print->setObjectName(QStringLiteral("ButtonPrint"));
    QPushButton* cancel = buttons->addButton(Text(MessageId::Cancel), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("ButtonCancel"));
    print->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(table);
    layout->addWidget(explanation_);
    layout->addWidget(previewRow, 1);
    layout->addWidget(buttons);

    // Connected only once the box is filled: the selections made while filling would otherwise
    // reach showReceipt before previews_ exists. The first receipt therefore needs the explicit
    // call below.
    connect(codePages_, &QComboBox::currentIndexChanged, this, &TestReceiptDialog::showReceipt);
    showReceipt();
}

// Reads the number stored as the item's data, not its index, so the order of the list does not
// matter.
std::uint8_t TestReceiptDialog::codePage() const {
    return static_cast<std::uint8_t>(codePages_->currentData().toInt());
}

void TestReceiptDialog::showReceipt() {
    receipt_ = build_(codePage());
    // takeAt hands the item over without deleting it or its widget, so both are deleted here; it
    // returns null once the row is empty. Without this loop a new table's previews would line up
    // beside the old ones.
    while (QLayoutItem* item = previews_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // Every table listed is one the builder knows.
    explanation_->setText(Text({MessageId::TestReceiptExplanation,
                                {{"count", static_cast<long long>(receipt_->bytes.size())}}}));
    for (const lomvara::ReceiptPreview& preview : receipt_->previews)
        previews_->addWidget(PreviewOf(preview, previews_->parentWidget()), 0, Qt::AlignTop);
}

void AskAndPrintTestReceipt(QWidget* window, lomvara::WindowContext& context, WindowMemory& memory) {
    TestReceiptDialog dialog(window,
                             [&context](std::uint8_t codePage) {
                                 // The reference to context holds because the dialog ends within
                                 // this function. Input and language are taken anew at each build.
                                 return lomvara::BuildTestReceipt(
                                     lomvara::TestReceiptInputFor(context, codePage, lomvara::CurrentLanguage()));
                             },
                             memory.testReceiptCodePage());
    // Cancelling leaves both the remembered page and the printer untouched.
    if (dialog.exec() != QDialog::Accepted) return;
    // Remembered before printing, so the choice is kept however the printing turns out.
    memory.setTestReceiptCodePage(dialog.codePage());
    lomvara::PrintTestReceipt(context, dialog.receipt(), dialog.codePage());
}
