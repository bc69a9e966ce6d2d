#include "modal_driver.h"

#include <QAbstractButton>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>

namespace {

// Turns of the driver's timer a typed file name is given to hold (see TypeFileName).
constexpr int kTypingTurns = 500;

// Whether the dialog took the typed path as its choice; it adds its default suffix to a name
// typed without one, and may speak in other separators than the test.
bool Holds(const QFileDialog& dialog, const QString& path) {
    const QString chosen = QDir::cleanPath(QDir::fromNativeSeparators(dialog.selectedFiles().value(0)));
    const QString typed = QDir::cleanPath(QDir::fromNativeSeparators(path));
    return chosen == typed || chosen == typed + QLatin1Char('.') + dialog.defaultSuffix();
}

// The dialog lists its folder in the background and may clear the typed name, or put back the
// one it offered, until the listing is done; so the name is typed again on each turn until it
// holds, then the dialog is accepted at once.
bool TypeFileName(QFileDialog& dialog, const QString& path, bool lastTurn) {
    dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(path);
    if (!Holds(dialog, path) && !lastTurn) return false;
    static_cast<QDialog&>(dialog).accept();  // QFileDialog's own accept() is protected
    return true;
}

}  // namespace

ModalDriver::ModalDriver() {
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { poll(); });
    timer_.start(10);
}

void ModalDriver::answerBox(QMessageBox::StandardButton button) {
    steps_.push_back([this, button](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (box == nullptr) return false;
        QStringList buttons;
        for (const QAbstractButton* shown : box->buttons()) buttons << shown->text();
        boxes_.push_back({box->windowTitle(), box->text(), box->icon(), buttons, box->textFormat()});
        if (QAbstractButton* pressed = box->button(button))
            pressed->click();
        else
            box->done(button);  // closed all the same: the test fails on what the box showed
        return true;
    });
}

void ModalDriver::chooseFile(const QString& path) {
    steps_.push_back([this, path, turns = 0](QWidget* modal) mutable {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        if (dialog == nullptr) return false;
        if (turns++ == 0) see(*dialog);
        return TypeFileName(*dialog, path, turns >= kTypingTurns);
    });
}

void ModalDriver::cancelFile() {
    steps_.push_back([this](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        if (dialog == nullptr) return false;
        see(*dialog);
        dialog->reject();
        return true;
    });
}

void ModalDriver::see(const QFileDialog& dialog) {
    const auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    fileDialogs_.push_back({dialog.objectName(), dialog.nameFilters(), dialog.defaultSuffix(),
                            !dialog.testOption(QFileDialog::DontConfirmOverwrite),
                            dialog.selectedFiles().value(0),
                            name && !name->text().isEmpty() && name->selectedText() == name->text()});
}

void ModalDriver::poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr) return;
    // An answer may open a modal loop of its own (a file dialog asking about the file): inside
    // it only stray boxes are closed, and the answer goes on once its call returns.
    if (!answering_ && !steps_.empty()) {
        answering_ = true;
        const bool answered = steps_.front()(modal);
        answering_ = false;
        if (answered) {
            steps_.pop_front();
            return;
        }
    }
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        strayBoxes_ << box->text();
        box->done(QMessageBox::Ok);
    }
}
