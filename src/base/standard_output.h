#pragma once
// A command-line program's result is what it writes to standard output. When that cannot get
// there (a full disk, a closed descriptor), the program must say so and fail, not report
// success. Platform code: standard_output_posix.cpp, standard_output_win32.cpp.

#include <optional>
#include <string>

#include "i18n/message.h"

namespace lomvara {

// For the start of main. A closed standard descriptor gets a stand-in, so that no port or file
// the program opens takes its number and receives text meant for the terminal; a closed
// standard output still refuses every write. A pipe whose reader is gone fails the write as
// well, rather than ending the program with SIGPIPE.
void GuardStandardStreams();

// For the end of main: flushes standard output and gives the message to show when any of it
// was lost.
std::optional<Message> StandardOutputFailure();

// Whether GuardStandardStreams found standard output closed; platform code.
bool StandardOutputWasClosed();

}  // namespace lomvara
