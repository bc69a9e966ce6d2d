#pragma once
// The help page compiled into the program, in a window of its own: shown when no help file is
// found beside the program or in its data folder, or the desktop has nothing to open it with.

#include <QWidget>

class HelpWindow final : public QWidget {
    Q_OBJECT

public:
    explicit HelpWindow(QWidget* parent);
};

// F1: a page found on disk opens in the desktop's viewer, where the technician may keep it open
// beside the window; without one, or without a viewer, the built-in copy shows in `window`,
// made on first use.
void ShowHelp(HelpWindow*& window, QWidget* parent);
