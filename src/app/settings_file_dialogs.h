#pragma once
// The settings files' open and save dialogs, and the File menu's recent files. Each dialog
// offers, within a run, the file last chosen in it; a new run starts in its last folder.

#include <QString>

#include <functional>
#include <optional>
#include <string>

#include "i18n/message.h"

class QFileDialog;
class QMenu;
class QWidget;
class WindowMemory;

class SettingsFileDialogs final {
public:
    SettingsFileDialogs(QWidget* window, WindowMemory& memory);

    // Modal; nothing when the user cancels. The file chosen joins the recent files.
    std::optional<std::string> askOpenFileName();
    std::optional<std::string> askSaveFileName();

    // Lists the recent files still there, each calling `open` with its path; files gone since
    // are dropped from the list, and the message returned names them.
    std::optional<lomvara::Message> fillRecentFiles(QMenu* menu, const std::function<void(const QString&)>& open);

private:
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
