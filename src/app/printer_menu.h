#pragma once
// The Printer menu's items talk to the printer, so they are there exactly when the send buttons
// are: the connected state sets the buttons, and the items follow the one given.

#include <QList>

class QAction;
class QWidget;

void EnableWhileEnabled(const QList<QAction*>& actions, QWidget* sendButton);
