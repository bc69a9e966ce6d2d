/*
 * Marks a field with a dynamic property, a tooltip and a tinted background, and takes all three
 * away again. The property is the state: it answers whether a field is marked and stops a second
 * marking from tinting the tint.
 */
#include "default_mark.h"

#include <QColor>
#include <QComboBox>
#include <QLineEdit>
#include <QPalette>

#include "language_setup.h"

namespace {

constexpr const char* kDefaultMark = "lomvaraDefault";
const QColor kDefaultTint{230, 160, 0};

// Mixed into the field's colour rather than put in its place, so that the text keeps its contrast.
QColor Tinted(const QColor& base, const QColor& tint) {
    // On a white field, 255 in each channel, the tint 230, 160, 0 gives 247, 226, 178: seven
    // tenths of the base and three of the tint, cut to whole numbers.
    constexpr double share = 0.3;
    const auto mix = [](double a, double b) { return static_cast<int>(a * (1 - share) + b * share); };
    return QColor(mix(base.red(), tint.red()), mix(base.green(), tint.green()), mix(base.blue(), tint.blue()));
}

}  // namespace

void MarkDefault(QWidget* field, bool marked) {
    if (IsMarkedDefault(field) == marked) return;
    field->setProperty(kDefaultMark, marked);
    field->setToolTip(marked ? Text(lomvara::MessageId::FieldDefaultNotInFile) : QString());
    if (!marked) {
        // An empty palette lets the field inherit its colours again.
        field->setPalette(QPalette());
        return;
    }
    QPalette tinted = field->palette();
    tinted.setColor(QPalette::Base, Tinted(tinted.color(QPalette::Base), kDefaultTint));
    field->setPalette(tinted);
}

bool IsMarkedDefault(const QWidget* field) { return field->property(kDefaultMark).toBool(); }

void UnmarkWhenEdited(QWidget* field) {
    auto* edit = qobject_cast<QLineEdit*>(field);
    if (auto* combo = qobject_cast<QComboBox*>(field)) {
        edit = combo->lineEdit();
        QObject::connect(combo, &QComboBox::activated, field, [field] { MarkDefault(field, false); });
    }
    // Text set by the program does not emit this signal, so filling a field keeps its mark.
    QObject::connect(edit, &QLineEdit::textEdited, field, [field] { MarkDefault(field, false); });
}
