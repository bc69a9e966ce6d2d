#include "base/standard_output.h"

#include <cerrno>
#include <cstdio>
#include <iostream>

#include "base/system_error_text.h"

namespace lomvara {

std::optional<Message> StandardOutputFailure() {
    errno = 0;
    std::cout.flush();
    const bool flushFailed = std::fflush(stdout) != 0 || !std::cout.good();
    const int error = errno;
    if (!flushFailed && !std::ferror(stdout)) return std::nullopt;

    // A write that failed earlier in the run has left no reason behind, only the stream's mark.
    Message reason = MessageId::OutputPartlyLost;
    if (StandardOutputWasClosed()) {
        reason = MessageId::OutputClosed;
    } else if (flushFailed && error != 0) {
        reason = SystemErrorText(error);
    }
    return Message{MessageId::OutputNotWritten, {{"reason", reason}}};
}

}  // namespace lomvara
