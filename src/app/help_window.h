#pragma once
// The help page compiled into the program, in a window of its own: shown when no help file is
// found beside the program or in its data folder, or the desktop has nothing to open it with.

#include <QWidget>

class HelpWindow final : public QWidget {
    Q_OBJECT

public:
    explicit HelpWindow(QWidget* parent);
};
