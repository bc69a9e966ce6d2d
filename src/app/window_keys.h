#pragma once
// Keys that close or open parts of the program's windows. Handled as the keys come back
// unused from the focused field, so a field that wants a key keeps it.

class QWidget;
class QMenuBar;

// Esc and Ctrl+W close the window, as in other desktop programs' tool windows.
void CloseOnEscapeAndCtrlW(QWidget* window);

// F10 opens the menu bar's first menu, as on other desktops.
void OpenMenuBarOnF10(QWidget* window, QMenuBar* bar);
