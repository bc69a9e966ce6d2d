#pragma once
// Ctrl+C in the terminal that started the window, a kill (SIGTERM, SIGQUIT, SIGUSR1, ...) or
// that terminal closing (SIGHUP) end the program as the window's own close does: every event
// loop returns, modal ones included, the window is destroyed and with it the port is closed,
// its exclusive flag cleared (left set, it would refuse every later open). The program's
// status is then 128 + the signal, as a shell reports a program the signal ended. A fault of
// the program (SIGSEGV, SIGABRT, ...) cannot take that path; it still clears the port's flag
// on its way. The platform's file implements it: termination_signals_posix.cpp,
// termination_signals_win32.cpp.

class QCoreApplication;

// Call once, with the application that runs the window.
void EndOnTerminationSignals(QCoreApplication& application);
