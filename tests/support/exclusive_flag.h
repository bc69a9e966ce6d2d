#pragma once
// Whether a tty's exclusive flag is set, read without taking the port: root opens a port past
// the flag, and the program's own open clears a flag that no running program holds, so
// neither shows whether a program that ended left the flag behind.

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace lomvara::test {

inline bool ExclusiveFlagSet(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno == EBUSY;
    int exclusive = 0;
    ::ioctl(fd, TIOCGEXCL, &exclusive);
    ::close(fd);
    return exclusive != 0;
}

}  // namespace lomvara::test
