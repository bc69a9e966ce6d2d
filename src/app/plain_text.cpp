#include "plain_text.h"

#include <QApplication>
#include <QLabel>
#include <QTextDocument>

void ShowPlainMessage(QWidget* parent, const QString& text, QMessageBox::Icon icon) {
    QMessageBox box(icon, QApplication::applicationDisplayName(), text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

QString PlainToolTip(const QString& text) {
    // The tooltip asks the same question before it renders; a text it would show plain stays
    // as it is.
    if (!Qt::mightBeRichText(text)) return text;
    return Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
}

QLabel* MakePlain(QLabel* label) {
    label->setTextFormat(Qt::PlainText);
    return label;
}
