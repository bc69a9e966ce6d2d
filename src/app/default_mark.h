#pragma once
// The mark of a field that holds a settings file's default rather than a value of the file: a
// tint of the field's own colour, so that it reads in a light palette and in a dark one, and a
// tooltip that says why. The user's edit takes it away.

class QWidget;

void MarkDefault(QWidget* field, bool marked);
bool IsMarkedDefault(const QWidget* field);
// A line edit, or an editable combo box: typing into it, or choosing from its list, unmarks it.
void UnmarkWhenEdited(QWidget* field);
