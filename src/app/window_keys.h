#pragma once
// Keys that close or open parts of the program's windows. Handled as the keys come back
// unused from the focused field, so a field that wants a key keeps it.

class QWidget;
class QMenuBar;

// Esc and Ctrl+W close the window, as in other desktop programs' tool windows.
void CloseOnEscapeAndCtrlW(QWidget* window);

// Alt pressed and released alone focuses the menu bar, as it does on Windows, and F10 opens its
// first menu, as on other desktops: whatever the desktop's style would do by itself.
void ReachMenuBarByKeyboard(QWidget* window, QMenuBar* bar);
