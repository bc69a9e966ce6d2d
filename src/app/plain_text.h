#pragma once
// Texts that carry a port name, a file name or anything the user typed are never read as
// markup. Qt takes a text that merely looks like HTML for rich text: a port typed as
// "<img src=/some/fifo>" would make a message box open that file on the GUI thread.

#include <QMessageBox>
#include <QString>

class QLabel;
class QWidget;

// A modal box with the application's name as title and one OK button, its text shown as written.
void ShowPlainMessage(QWidget* parent, const QString& text, QMessageBox::Icon icon = QMessageBox::NoIcon);

// A question with a button that goes ahead (the Ok button, captioned) and Cancel, the text
// shown as written; true when the user went ahead. `byDefault` is what Enter presses.
bool AskPlainQuestion(QWidget* parent, const QString& question, const QString& goAhead,
                      QMessageBox::StandardButton byDefault);

// A tooltip always renders rich text when it looks like it: hand it escaped.
QString PlainToolTip(const QString& text);

// A label whose text is always shown as written.
QLabel* MakePlain(QLabel* label);
