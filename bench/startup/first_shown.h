#pragma once
// Reports the moment a window is first on screen: prints the resident memory of the process
// then, on one line to standard output, and ends the program.

class QWidget;

void ReportWhenFirstShown(QWidget& window);
