#include "termination_signals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "base/ending_signals_posix.h"
#include "serial/serial_port.h"

namespace {

// The pipe from the handler to the event loop: a handler may do little more than write().
int signalPipe[2] = {-1, -1};

void OnEndingSignal(int signal) {
    const int savedErrno = errno;
    const auto number = static_cast<unsigned char>(signal);
    // A full pipe already holds a signal to act on.
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &number, 1);
    errno = savedErrno;
}

}  // namespace

void EndOnTerminationSignals(QCoreApplication& application) {
    lomvara::ReleasePortsOnFault();
    // A write to a closed pipe is a failed write, not the end of the program.
    ::signal(SIGPIPE, SIG_IGN);
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;  // the signals keep their default
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &application);
    QObject::connect(notifier, &QSocketNotifier::activated, &application, [] {
        unsigned char number = 0;
        if (::read(signalPipe[0], &number, 1) == 1) QCoreApplication::exit(128 + number);
    });
    struct sigaction action {};
    action.sa_handler = OnEndingSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : lomvara::kEndingSignals) {
        struct sigaction previous {};
        // A signal the program was started with ignored (SIGHUP under nohup, say) stays so.
        if (::sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler != SIG_IGN)
            ::sigaction(signal, &action, nullptr);
    }
}
