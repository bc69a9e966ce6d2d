#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <iostream>

#include "base/standard_output.h"
#include "base/system_error_text.h"

namespace lomvara {

namespace {

bool outputWasClosed = false;

bool IsClosed(int fd) { return ::fcntl(fd, F_GETFD) == -1 && errno == EBADF; }

}  // namespace

void GuardStandardStreams() {
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (!IsClosed(fd)) continue;
        // /dev/full fails every write, as the closed descriptor would have.
        const bool isOutput = fd == STDOUT_FILENO;
        const int standIn = ::open(isOutput ? "/dev/full" : "/dev/null",
                                   fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        if (standIn >= 0 && standIn != fd) {
            ::dup2(standIn, fd);
            ::close(standIn);
        }
        if (isOutput) outputWasClosed = true;
    }
}

std::optional<std::string> StandardOutputFailure() {
    errno = 0;
    std::cout.flush();
    const bool flushFailed = std::fflush(stdout) != 0 || !std::cout.good();
    const int error = errno;
    if (!flushFailed && !std::ferror(stdout)) return std::nullopt;

    // A write that failed earlier in the run has left no reason behind, only the stream's mark.
    std::string reason = "часть вывода не записана";
    if (outputWasClosed) {
        reason = "стандартный вывод закрыт";
    } else if (flushFailed && error != 0) {
        reason = SystemErrorText(error);
    }
    return "Не удалось вывести результат: " + reason + ".";
}

}  // namespace lomvara
