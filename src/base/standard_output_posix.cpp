#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "base/standard_output.h"

namespace lomvara {

namespace {

bool outputWasClosed = false;

bool IsClosed(int fd) { return ::fcntl(fd, F_GETFD) == -1 && errno == EBADF; }

}  // namespace

void GuardStandardStreams() {
    // A reader that went away (`| head`) makes the next write fail with EPIPE, which is said
    // as any failed output; left to SIGPIPE, the program would end on the spot, its port held.
    ::signal(SIGPIPE, SIG_IGN);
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

bool StandardOutputWasClosed() { return outputWasClosed; }

}  // namespace lomvara
