// A port another live process has open is busy and named, however that process holds it, and
// its claim stays; the program that made a pseudo-terminal holds its master side and is no
// holder. Real processes on real pseudo-terminals.

#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <thread>
#include <memory>
#include <vector>
#include <string>

#include <gtest/gtest.h>

#include "serial/port_diagnosis_posix.h"
#include "serial/serial_port.h"
#include "support/exclusive_flag.h"
#include "support/holding_process.h"
#include "support/temp_folder.h"
#include "trace/recording_link.h"

namespace lomvara {
namespace {

using test::Claim;
using test::HeldBy;
using test::HoldingProcess;
using test::Pty;

// Opened alone, as connect opens a port, and in a report of several, as ports --check and a
// search report them: named either way, also when the port is given by a link to its device.
TEST(PortHolders, ALiveProgramHoldingAPortKeepsItAndIsNamed) {
    test::TempFolder folder;
    const struct {
        const char* how;
        Claim claim;
    } cases[] = {
        {"open, no claim at all", Claim::None},
        {"the exclusive flag without a lock (Qt Serial Port)", Claim::ExclusiveFlag},
        {"a lock", Claim::Lock},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        Pty pty;
        ::close(pty.slave);
        pty.slave = -1;
        HoldingProcess holder("cashdesk", pty.name, c.claim);
        ASSERT_EQ(holder.said(), "held");
        const std::string link = (folder.path() / "usb-Kassa-if00").string();
        std::filesystem::remove(link);
        std::filesystem::create_symlink(pty.name, link);

        SerialPortOpener opener;
        for (const std::string& port : {std::string(pty.name), link}) {
            auto alone = opener.openAlone(port);
            ASSERT_FALSE(alone.ok()) << port;
            EXPECT_EQ(alone.error().kind, ErrorKind::Busy);
            EXPECT_EQ(alone.error().text(), HeldBy(port, holder));
        }
        auto first = SerialPort::open(pty.name);
        ASSERT_FALSE(first.ok());
        Error reported = first.error();
        const FailedOpen failure{pty.name, &reported};
        NameBusyPortHolders({&failure, 1});
        EXPECT_EQ(reported.text(), HeldBy(pty.name, holder));

        if (c.claim == Claim::ExclusiveFlag) {
            EXPECT_TRUE(test::ExclusiveFlagSet(pty.name)) << "the flag was cleared";
        }
    }
}

// The simulator makes its pseudo-terminal and keeps both sides: the port is free for us, and a
// flag a killed program left on it is cleared as before. Among holders, the one with the lock
// is named, never the maker.
TEST(PortHolders, TheMakerOfAPseudoTerminalIsNoHolder) {
    HoldingProcess maker("simulator", "", Claim::MakesThePty);
    const std::string port = maker.said();
    ASSERT_TRUE(port.starts_with("/dev/pts/")) << port;
    {
        auto opened = SerialPort::open(port);
        ASSERT_TRUE(opened.ok()) << opened.error().text();
        EXPECT_FALSE(opened.value()->clearedAbandonedFlag());
    }
    {
        HoldingProcess locker("cashdesk", port, Claim::Lock);
        ASSERT_EQ(locker.said(), "held");
        SerialPortOpener opener;
        auto busy = opener.openAlone(port);
        ASSERT_FALSE(busy.ok());
        EXPECT_EQ(busy.error().text(), HeldBy(port, locker));
    }
    if (::geteuid() != 0) GTEST_SKIP() << "only root opens a port past a flag another process left";
    {
        HoldingProcess killed("killed", port, Claim::ExclusiveFlag);
        ASSERT_EQ(killed.said(), "held");
    }
    ASSERT_TRUE(test::ExclusiveFlagSet(port));
    auto opened = SerialPort::open(port);
    ASSERT_TRUE(opened.ok()) << opened.error().text();
    EXPECT_TRUE(opened.value()->clearedAbandonedFlag());
}

// After a stuck ending or a fault, the emergency release clears the flag of every port the
// program has open, however many: it once kept 256 and skipped every port opened after.
TEST(OpenPorts, TheEmergencyReleaseReachesEveryOpenPort) {
    constexpr int kPorts = 300;
    std::vector<std::unique_ptr<Pty>> ptys;
    std::vector<std::unique_ptr<SerialPort>> ports;
    for (int i = 0; i < kPorts; ++i) {
        ptys.push_back(std::make_unique<Pty>());
        ASSERT_GE(ptys.back()->master, 0) << "pty " << i;
        ::close(ptys.back()->slave);
        ptys.back()->slave = -1;
        auto port = SerialPort::open(ptys.back()->name);
        ASSERT_TRUE(port.ok()) << port.error().text();
        ports.push_back(std::move(*port));
    }
    ReleaseOpenPortsNow();
    int stillExclusive = 0;
    for (const auto& pty : ptys) stillExclusive += test::ExclusiveFlagSet(pty->name);
    EXPECT_EQ(stillExclusive, 0);
}

// Processes start and end while /proc is walked: their folders vanish mid-walk, and the walk
// goes on without an exception.
TEST(OpenPorts, AWalkOverProcessesThatComeAndGoEndsNormally) {
    std::atomic<bool> walking{true};
    std::thread churn([&] {
        while (walking) {
            const pid_t child = ::fork();
            if (child == 0) ::_exit(0);
            if (child > 0) ::waitpid(child, nullptr, 0);
        }
    });
    for (int walk = 0; walk < 50; ++walk) {
        const OpenFiles files = OpenFiles::Read("/proc", static_cast<int>(::getpid()));
        struct stat none {};
        none.st_mode = S_IFCHR;
        none.st_rdev = makedev(0, 0);
        EXPECT_TRUE(files.holdersOf(none).empty());
    }
    walking = false;
    churn.join();
}

}  // namespace
}  // namespace lomvara
