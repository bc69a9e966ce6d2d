#pragma once
// The raw command's field as a terminal's command line: Enter presses the send button, Up and
// Down recall the commands sent (remembered between runs), and a list offers the named
// commands of a file the team shares (settings_file/commands_file.h).

#include <QObject>
#include <QString>

#include <functional>

#include "i18n/message.h"
#include "window/command_history.h"

class QComboBox;
class QEvent;
class QFileDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class WindowMemory;

class CommandField final : public QObject {
public:
    using Say = std::function<void(const lomvara::Message&)>;

    // `showResult` puts a line in the status bar, `showMessage` a message box.
    CommandField(QLineEdit* edit, QPushButton* send, WindowMemory& memory, QWidget* window, Say showResult,
                 Say showMessage);

    // For the window's layout: the list and the label that names it.
    QLabel* listLabel() const { return label_; }
    QComboBox* list() const { return list_; }

    // File → open commands file: a file with faults names them and leaves the list as it was.
    void openCommandsFile();
    // At start, the file opened last time; what keeps it from loading goes to the status bar.
    void loadRememberedFile();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void load(const QString& path, const Say& sayFailure);
    void recall(bool older);
    QFileDialog* dialog();

    QLineEdit* edit_;
    QPushButton* send_;
    WindowMemory& memory_;
    QWidget* window_;
    Say showResult_;
    Say showMessage_;
    lomvara::CommandHistory history_;
    QLabel* label_;
    QComboBox* list_;
    QFileDialog* dialog_ = nullptr;  // made on first use
};
