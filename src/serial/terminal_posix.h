#pragma once
// For the pseudo-terminal printer, which holds the other side of a tty and must not include
// termios itself: the line speed in force (on a pty master it is the slave's), the line's
// settings as one value that changes whenever a program changes them, and raw mode, so that
// the tty neither echoes nor translates the bytes before a program sets it up.
// POSIX only; serial_port_posix.cpp implements them.

#include <optional>

namespace lomvara {

std::optional<int> TerminalLineSpeed(int fd);
std::optional<unsigned long long> TerminalLineState(int fd);
bool MakeTerminalRaw(int fd);

}  // namespace lomvara
