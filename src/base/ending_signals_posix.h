#pragma once
// The signals that end a program from outside without a fault of its own, which the window and
// lomvara-cli take alike: the port is closed as after any other ending, and the program ends
// with 128 + the signal, as a shell reports a program the signal ended. Left to their default
// action they would end it on the spot with the port's exclusive flag still set. Real-time
// signals keep their default.

#include <signal.h>

#include <array>

namespace lomvara {

inline constexpr std::array<int, 11> kEndingSignals = {SIGHUP,  SIGINT,    SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2,
                                                       SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ};

}  // namespace lomvara
