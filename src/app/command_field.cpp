/*
 * Turns a line edit and its send button into a command line with recall, and fills a list with
 * named commands read from a file. A click on the button, by mouse or through Enter, puts the
 * field's text into the history and hands the whole history to the window memory; Up and Down walk
 * that same history. The file chosen in the dialog and the one remembered from last time go
 * through one loading step, which differs only in where a failure is told. Neither recalling nor
 * choosing a command sends it.
 */
#include "command_field.h"

#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <string>
#include <vector>

#include "language_setup.h"
#include "plain_text.h"
#include "protocol/hex_command.h"
#include "settings_file_dialogs.h"
#include "settings_file/commands_file.h"
#include "window_memory.h"

using lomvara::MessageId;

namespace {

lomvara::CommandHistory historyFrom(const QStringList& remembered) {
    std::vector<std::string> entries;
    for (const QString& command : remembered) entries.push_back(command.toStdString());
    return lomvara::CommandHistory(std::move(entries));
}

QStringList entriesOf(const lomvara::CommandHistory& history) {
    QStringList commands;
    for (const std::string& command : history.entries()) commands << QString::fromStdString(command);
    return commands;
}

}  // namespace

CommandField::CommandField(QLineEdit* edit, QPushButton* send, WindowMemory& memory, QWidget* window,
                           Say showResult, Say showMessage)
    : QObject(window),
      edit_(edit),
      send_(send),
      memory_(memory),
      window_(window),
      showResult_(std::move(showResult)),
      showMessage_(std::move(showMessage)),
      history_(historyFrom(memory.commandHistory())) {
    // Pressed only as a click could press it: not while the window is disconnected.
    connect(edit_, &QLineEdit::returnPressed, this, [this] {
        if (send_->isEnabled()) send_->click();
    });
    // Enter arrives here too, since it clicks the button, so the history is added to in one place
    // only.
    connect(send_, &QPushButton::clicked, this, [this] {
        history_.add(edit_->text().toStdString());
        memory_.setCommandHistory(entriesOf(history_));
    });
    // The filter sees the keys before the line edit does, which lets Up and Down be taken from it.
    edit_->installEventFilter(this);

    list_ = new QComboBox(window);
    list_->setObjectName(QStringLiteral("ComboBoxCommands"));
    list_->setPlaceholderText(Text(MessageId::CommandsNoFile));
    list_->setEnabled(false);
    label_ = new QLabel(Text(MessageId::LabelCommands), window);
    label_->setObjectName(QStringLiteral("LabelCommands"));
    label_->setBuddy(list_);
    // A command chosen waits in the field, where it can be looked at, changed and sent.
    connect(list_, &QComboBox::activated, this, [this](int index) {
        // The item's data holds the bytes as hex text, so the field gets the command itself and
        // not its name.
        edit_->setText(list_->itemData(index).toString());
        edit_->setFocus();
    });
}

// Returning true ends the key's handling here; every other event goes on to the field as usual.
bool CommandField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edit_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            recall(key == Qt::Key_Up);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

// Going back passes the field's present text along, going forward needs none. When the history has
// nothing to give, the field stays as it is.
void CommandField::recall(bool older) {
    const auto shown = older ? history_.older(edit_->text().toStdString()) : history_.newer();
    if (shown) edit_->setText(QString::fromStdString(*shown));
}

void CommandField::openCommandsFile() {
    QFileDialog& chooser = *dialog();
    if (const QString last = memory_.commandsFile(); !last.isEmpty()) {
        chooser.setDirectory(QFileInfo(last).absolutePath());
        chooser.selectFile(last);
    }
    if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty()) return;
    load(chooser.selectedFiles().constFirst(), showMessage_);
}

void CommandField::loadRememberedFile() {
    if (const QString path = memory_.commandsFile(); !path.isEmpty()) load(path, showResult_);
}

// The file is read in full before the list is touched, so a failure leaves both the old list and
// the remembered path in place.
void CommandField::load(const QString& path, const Say& sayFailure) {
    const auto commands = lomvara::ReadCommandsFile(path.toStdString());
    if (!commands.ok()) {
        sayFailure(commands.error().message);
        return;
    }
    list_->clear();
    for (const lomvara::NamedCommand& command : *commands) {
        const QString hex = QString::fromStdString(lomvara::FormatHex(command.bytes));
        list_->addItem(QString::fromStdString(command.name), hex);
        list_->setItemData(list_->count() - 1, PlainToolTip(hex), Qt::ToolTipRole);
    }
    // With no current item the box shows its placeholder instead of looking as if the first
    // command had been chosen.
    list_->setCurrentIndex(-1);
    // A file may load well and yet hold no commands: the list then stays disabled and its
    // placeholder says so.
    list_->setEnabled(list_->count() > 0);
    list_->setPlaceholderText(Text(list_->count() > 0 ? MessageId::CommandsChoose : MessageId::CommandsNone));
    list_->setToolTip(PlainToolTip(Text({MessageId::CommandsFrom, {{"file", path.toStdString()}}})));
    memory_.setCommandsFile(path);
    showResult_({MessageId::ResultCommandsLoaded,
                 {{"file", path.toStdString()}, {"count", static_cast<long long>(commands->size())}}});
}

QFileDialog* CommandField::dialog() {
    if (!dialog_)
        dialog_ = NewOpenFileDialog(window_, Text(MessageId::MenuOpenCommands), QStringLiteral("OpenCommandsDialog"),
                                    {Text(MessageId::CommandsDialogFiles), Text(MessageId::FilterAllFiles)});
    return dialog_;
}
