#pragma once
// Another live process with a port open, as a cash-register program holds one, and the
// message that names it: for the tests of the ports and of the search over them.

#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace lomvara::test {

enum class Claim { None, ExclusiveFlag, Lock, MakesThePty };

// A child process named `name` that opens `path` with the claim and holds it until it is ended.
// With MakesThePty it makes a pseudo-terminal of its own instead and keeps both its sides, as
// the printer simulator does; slavePath() then names it.
class HoldingProcess {
public:
    HoldingProcess(const std::string& name, const std::string& path, Claim claim) {
        int ready[2];
        if (::pipe(ready) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            // Nothing of the test's own comes along: a master side inherited would make the
            // child the maker of the test's pseudo-terminal.
            for (int fd = 3; fd < 1024; ++fd)
                if (fd != ready[1]) ::close(fd);
            ::prctl(PR_SET_NAME, name.c_str());
            std::string said = hold(path, claim);
            [[maybe_unused]] const auto written = ::write(ready[1], said.data(), said.size());
            ::close(ready[1]);
            for (;;) ::pause();
        }
        ::close(ready[1]);
        char buffer[256];
        for (ssize_t n; (n = ::read(ready[0], buffer, sizeof buffer)) > 0;) said_.append(buffer, n);
        ::close(ready[0]);
    }
    ~HoldingProcess() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    HoldingProcess(const HoldingProcess&) = delete;
    HoldingProcess& operator=(const HoldingProcess&) = delete;

    int pid() const { return pid_; }
    // "held", or what went wrong; with MakesThePty the slave's path.
    const std::string& said() const { return said_; }

private:
    static std::string hold(const std::string& path, Claim claim) {
        if (claim == Claim::MakesThePty) {
            int master = -1;
            int slave = -1;
            char name[128];
            if (::openpty(&master, &slave, name, nullptr, nullptr) != 0) return "no pty";
            return name;
        }
        const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (fd < 0) return "cannot open";
        if (claim == Claim::ExclusiveFlag && ::ioctl(fd, TIOCEXCL) != 0) return "no flag";
        if (claim == Claim::Lock && ::flock(fd, LOCK_EX | LOCK_NB) != 0) return "no lock";
        return "held";
    }

    pid_t pid_ = -1;
    std::string said_;
};

struct Pty {
    Pty() { ::openpty(&master, &slave, name, nullptr, nullptr); }
    ~Pty() {
        ::close(slave);
        ::close(master);
    }
    int master = -1;
    int slave = -1;
    char name[128]{};
};

inline std::string HeldBy(const std::string& port, const HoldingProcess& holder) {
    return "Порт " + port + " занят программой cashdesk (процесс " + std::to_string(holder.pid()) +
           "). Закройте её и подключитесь снова.";
}

}  // namespace lomvara::test
