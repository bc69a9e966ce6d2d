/*
 * Asks for the name of a settings file and keeps the recent files' menu in step with WindowMemory.
 * Both ask methods hand their dialog, with a last path of its own, to askFileName, which picks the
 * starting folder, runs the dialog and records an accepted choice. The menu is refilled from the
 * same memory whenever the File menu is about to show. Callers get a path only; no settings file
 * is read or written here.
 */
#include "settings_file_dialogs.h"

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMenu>

#include <utility>

#include "language_setup.h"
#include "window_memory.h"

using lomvara::MessageId;

namespace {

QLineEdit* NameField(const QFileDialog& dialog) { return dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")); }

// The name offered is selected, so that typing replaces it as in every other file dialog. The
// dialog puts the name back once its folder is listed, which takes the selection away: it is
// selected again then.
QMetaObject::Connection SelectNameOnceListed(QFileDialog& dialog) {
    QLineEdit* name = NameField(dialog);
    auto* model = dialog.findChild<QFileSystemModel*>();
    // Both children exist only in Qt's own dialog, hence DontUseNativeDialog below. Without them
    // the empty connection returned is harmless to disconnect.
    if (!name || !model) return {};
    name->selectAll();
    return QObject::connect(model, &QFileSystemModel::directoryLoaded, name, [name] {
        if (!name->hasSelectedText()) name->selectAll();
    });
}

}  // namespace

SettingsFileDialogs::SettingsFileDialogs(QWidget* window, WindowMemory& memory)
    : window_(window), memory_(memory) {}

std::optional<std::string> SettingsFileDialogs::askOpenFileName() {
    return askFileName(*openDialog(), lastOpenPath_);
}

std::optional<std::string> SettingsFileDialogs::askSaveFileName() {
    return askFileName(*saveDialog(), lastSavePath_);
}

std::optional<std::string> SettingsFileDialogs::askFileName(QFileDialog& dialog, QString& lastPath) {
    QMetaObject::Connection selectsName;
    // A path chosen earlier in this run wins over the remembered folder. That folder is stored
    // under the dialog's object name, so renaming a dialog loses it.
    if (!lastPath.isEmpty()) {
        dialog.setDirectory(QFileInfo(lastPath).absolutePath());
        dialog.selectFile(lastPath);
        selectsName = SelectNameOnceListed(dialog);
    } else if (const QString folder = memory_.folder(dialog.objectName()); !folder.isEmpty()) {
        dialog.setDirectory(folder);
    }
    const int answer = dialog.exec();
    // The dialog is reused, so a connection left in place would be joined by another at each call.
    QObject::disconnect(selectsName);
    // Cancelling leaves the last path, the folder and the recent files as they were.
    if (answer != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    lastPath = dialog.selectedFiles().constFirst();
    memory_.setFolder(dialog.objectName(), QFileInfo(lastPath).absolutePath());
    memory_.addRecentFile(lastPath);
    return lastPath.toStdString();
}

void SettingsFileDialogs::addRecentFilesMenu(QMenu* file, OpenFile open, TellGone tellGone) {
    QMenu* recent = file->addMenu(Text(MessageId::MenuRecentFiles));
    recent->setObjectName(QStringLiteral("RecentFiles"));
    recent->setEnabled(!memory_.recentFiles().isEmpty());
    // The lambda holds `this`, so this object must outlive every showing of the File menu.
    QObject::connect(file, &QMenu::aboutToShow, recent,
                     [this, recent, open = std::move(open), tellGone = std::move(tellGone)] {
                         fillRecentFiles(recent, open, tellGone);
                     });
}

void SettingsFileDialogs::fillRecentFiles(QMenu* menu, const OpenFile& open, const TellGone& tellGone) {
    menu->clear();
    QStringList gone;
    for (const QString& path : memory_.recentFiles()) {
        // A folder now bearing the name counts as gone too. With a.ini present and b.ini deleted,
        // the menu lists a.ini and tellGone gets "b.ini".
        if (!QFileInfo(path).isFile()) {
            gone << path;
            continue;
        }
        QAction* action = menu->addAction(path);
        QObject::connect(action, &QAction::triggered, menu, [open, path] { open(path); });
    }
    // Dropped only after the loop, and before the enabled state is worked out, so that a list with
    // no file left greys the menu.
    memory_.removeRecentFiles(gone);
    menu->setEnabled(!memory_.recentFiles().isEmpty());
    if (gone.isEmpty()) return;
    tellGone({MessageId::ResultRecentFilesGone, {{"files", gone.join(QStringLiteral(", ")).toStdString()}}});
}

QFileDialog* NewOpenFileDialog(QWidget* parent, const QString& title, const QString& objectName,
                               const QStringList& nameFilters) {
    auto* dialog = new QFileDialog(parent, title);
    dialog->setObjectName(objectName);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilters(nameFilters);
    return dialog;
}

QFileDialog* SettingsFileDialogs::openDialog() {
    if (!OpenDialog1)
        OpenDialog1 = NewOpenFileDialog(window_, Text(MessageId::OpenDialogTitle), QStringLiteral("OpenDialog1"),
                                        {Text(MessageId::FilterIniFiles), Text(MessageId::FilterAllFiles)});
    return OpenDialog1;
}

QFileDialog* SettingsFileDialogs::saveDialog() {
    if (!SaveDialog1) {
        SaveDialog1 = new QFileDialog(window_, Text(MessageId::SaveDialogTitle));
        SaveDialog1->setObjectName(QStringLiteral("SaveDialog1"));
        // An existing file's name is accepted without a question, so asking before an overwrite is
        // left to the caller.
        SaveDialog1->setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite);
        SaveDialog1->setAcceptMode(QFileDialog::AcceptSave);
        SaveDialog1->setFileMode(QFileDialog::AnyFile);
        SaveDialog1->setNameFilter(Text(MessageId::FilterIniFiles));
        // A name typed without a suffix gets this one: "printer" comes back as "printer.ini".
        SaveDialog1->setDefaultSuffix(QStringLiteral("ini"));
    }
    return SaveDialog1;
}
