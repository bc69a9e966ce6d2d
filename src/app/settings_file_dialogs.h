#pragma once
// The settings files' open and save dialogs, and the File menu's recent files. Each dialog
// offers, within a run, the file last chosen in it; a new run starts in its last folder.

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <string>

#include "i18n/message.h"

class QFileDialog;
class QMenu;
class QWidget;
class WindowMemory;

// A dialog that opens one existing file, named for tests and made as the window's other file
// dialogs are (Qt's own, so it looks the same on every desktop).
QFileDialog* NewOpenFileDialog(QWidget* parent, const QString& title, const QString& objectName,
                               const QStringList& nameFilters);

class SettingsFileDialogs final {
public:
    SettingsFileDialogs(QWidget* window, WindowMemory& memory);

    // Modal; nothing when the user cancels. The file chosen joins the recent files.
    std::optional<std::string> askOpenFileName();
    std::optional<std::string> askSaveFileName();

    using OpenFile = std::function<void(const QString& path)>;
    using TellGone = std::function<void(const lomvara::Message& gone)>;

    // Adds the recent files' menu to the File menu, listed afresh at each opening of it so that
    // a file deleted meanwhile is noticed: a file chosen there goes to `open`; files gone since
    // are dropped from the list, and `tellGone` names them.
    void addRecentFilesMenu(QMenu* file, OpenFile open, TellGone tellGone);

private:
    void fillRecentFiles(QMenu* menu, const OpenFile& open, const TellGone& tellGone);
    QFileDialog* openDialog();
    QFileDialog* saveDialog();
    std::optional<std::string> askFileName(QFileDialog& dialog, QString& lastPath);

    QWidget* window_;
    WindowMemory& memory_;
    QFileDialog* OpenDialog1 = nullptr;  // made on first use: a non-native dialog is costly
    QFileDialog* SaveDialog1 = nullptr;
    QString lastOpenPath_;
    QString lastSavePath_;
};
