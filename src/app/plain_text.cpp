/*
 * Shows text literally in message boxes, tooltips and labels. Boxes and labels are switched to
 * Qt's plain text format, while a tooltip has no such setting and gets its text escaped instead.
 */
#include "plain_text.h"

#include "language_setup.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTextDocument>

void ShowPlainMessage(QWidget* parent, const QString& text, QMessageBox::Icon icon) {
    QMessageBox box(icon, QApplication::applicationDisplayName(), text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

bool AskPlainQuestion(QWidget* parent, const QString& question, const QString& goAhead,
                      QMessageBox::StandardButton byDefault) {
    QMessageBox box(QMessageBox::Question, QApplication::applicationDisplayName(), question,
                    QMessageBox::Ok | QMessageBox::Cancel, parent);
    box.setTextFormat(Qt::PlainText);
    box.button(QMessageBox::Ok)->setText(goAhead);
    box.button(QMessageBox::Ok)->setObjectName(QStringLiteral("ButtonGoAhead"));
    box.button(QMessageBox::Cancel)->setText(Text(lomvara::MessageId::Cancel));
    box.button(QMessageBox::Cancel)->setObjectName(QStringLiteral("ButtonCancel"));
    box.setDefaultButton(byDefault);
    // Esc and the close box count as Cancel, so dismissing the question returns false whatever
    // byDefault is.
    box.setEscapeButton(QMessageBox::Cancel);
    return box.exec() == QMessageBox::Ok;
}

QString PlainToolTip(const QString& text) {
    // The tooltip asks the same question before it renders; a text it would show plain stays
    // as it is.
    if (!Qt::mightBeRichText(text)) return text;
    // Angle brackets become entities, so a typed tag is drawn as its own characters;
    // WhiteSpaceNormal still lets a long text wrap.
    return Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
}

QLabel* MakePlain(QLabel* label) {
    label->setTextFormat(Qt::PlainText);
    return label;
}
