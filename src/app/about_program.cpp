/*
 * Builds a modal dialog in its constructor: a logo, lines of centred text and an OK button in one
 * column, then a fixed size and a starting place. After that it only reacts to the user: a click
 * on the button accepts the dialog, and a key press is looked at here before QDialog sees it.
 */
#include "about_program.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "base/version.h"
#include "language_setup.h"

using lomvara::MessageId;

namespace {

QLabel* addText(QWidget* parent, QVBoxLayout* layout, const char* name, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setAlignment(Qt::AlignHCenter);
    layout->addWidget(label);
    return label;
}

}  // namespace

TForm2::TForm2(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(Text(MessageId::AboutTitle));
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    auto* logo = new QLabel(this);
    logo->setObjectName(QStringLiteral("Image1"));
    logo->setPixmap(QPixmap(QStringLiteral(":/lomvara/logo.png")));
    layout->addWidget(logo, 0, Qt::AlignHCenter);
    addText(this, layout, "StaticText1", Text({MessageId::AboutProductName, {{"name", "Lomvara"}}}));
    addText(this, layout, "StaticText2", Text({MessageId::AboutProductVersion, {{"version", lomvara::kVersion}}}));
    addText(this, layout, "StaticText3", Text(MessageId::AboutContact));
    addText(this, layout, "StaticText4", QStringLiteral("support@lomvara.example"));

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("Button1"));
    // Enter reaches this button through QDialog's own key handling, so keyPressEvent has to pass
    // on what it does not swallow.
    ok->setDefault(true);
    layout->addSpacing(layout->spacing());
    layout->addWidget(ok, 0, Qt::AlignHCenter);
    connect(ok, &QPushButton::clicked, this, &TForm2::Button1Click);

    setFixedSize(sizeHint());
    // Placed once, before the first showing: a hidden dialog keeps its place, so every later
    // showing opens where the user last left it.
    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    // Needs the final size, so it follows setFixedSize. With a free area of 1920 by 1040 at the
    // origin and a box of 300 by 200, the centres are (959, 519) and (149, 99), which puts the
    // corner at (810, 420).
    move(screen->availableGeometry().center() - rect().center());
}

void TForm2::Button1Click() { accept(); }

// No button answers to Esc: the box closes by OK, Enter, Space or its close button.
void TForm2::keyPressEvent(QKeyEvent* event) {
    // QDialog would reject the dialog on Esc.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
