#include "termination_signals.h"

// A windowed program on Windows gets no such signals: it ends by its window's close, or is
// ended outright, and then Windows closes its port handle, which is all a port holds there.
void EndOnTerminationSignals(QCoreApplication&) {}
