#pragma once
// Modal boxes and dialogs run their own event loop inside exec(), so a test cannot answer them
// after the call that opens them: a driver armed beforehand answers them from a timer of its
// own, which keeps firing inside every such loop.

#include <QApplication>
#include <QMessageBox>
#include <QStringList>
#include <QTimer>

#include <deque>
#include <functional>
#include <vector>

class QFileDialog;

// What a message box showed before the driver answered it.
struct SeenBox {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
    Qt::TextFormat format = Qt::AutoText;  // how the box read its text: plain, rich, or guessed
};

// What a file dialog offered before the driver answered it.
struct SeenFileDialog {
    QString name;
    QStringList filters;
    QString defaultSuffix;
    bool confirmsOverwrite = true;
    QString preselected;  // the path the dialog offered on opening
    bool nameSelected = false;  // the name field's whole text selected, so typing replaces it
};

// Answers the modal widgets that show while it lives, in the order the answers were asked
// for. A message box that no answer waits for is closed with OK and its text kept, so that a
// surprise shows as a failed check rather than a test that hangs.
class ModalDriver {
public:
    ModalDriver();
    ModalDriver(const ModalDriver&) = delete;
    ModalDriver& operator=(const ModalDriver&) = delete;

    // The next message box: what it shows is kept, then the button is pressed.
    void answerBox(QMessageBox::StandardButton button = QMessageBox::Ok);
    // The next file dialog: the path is typed as a user would and the dialog accepted (its own
    // checks still run); or the dialog is cancelled.
    void chooseFile(const QString& path);
    void cancelFile();
    // The next modal widget of type T, once it has a focus widget: keys sent before then reach
    // nobody, which a starved machine shows.
    template <class T>
    void onceFocused(std::function<void(T*)> act) {
        steps_.push_back([act = std::move(act)](QWidget* modal) {
            auto* widget = qobject_cast<T*>(modal);
            if (widget == nullptr || widget->focusWidget() == nullptr) return false;
            act(widget);
            return true;
        });
    }

    const std::vector<SeenBox>& boxes() const { return boxes_; }
    const std::vector<SeenFileDialog>& fileDialogs() const { return fileDialogs_; }
    const QStringList& strayBoxes() const { return strayBoxes_; }

private:
    // One awaited modal widget, tried on each one that shows: true once it is answered.
    using Step = std::function<bool(QWidget* modal)>;

    void poll();
    void see(const QFileDialog& dialog);

    std::deque<Step> steps_;
    bool answering_ = false;
    std::vector<SeenBox> boxes_;
    std::vector<SeenFileDialog> fileDialogs_;
    QStringList strayBoxes_;
    QTimer timer_;
};
