// All termios and ioctl code of the program lives in this file. The rest of the program sees
// a port only through Link, so it builds and is tested without a tty, and the device quirks
// (exclusive access, pseudo-terminals that ignore data bits and parity, an unplugged adapter
// that reads as end of file) are dealt with in one place.

#include "serial/serial_port.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "base/system_error_text.h"
#include "base/unique_fd.h"
#include "serial/permission_advice_posix.h"
#include "serial/port_diagnosis_posix.h"
#include "serial/terminal_posix.h"

namespace lomvara {

namespace {

// Runs on the thread that requests the stop: it only makes the stop event readable.
struct WakeOnStop {
    int stopEvent;
    void operator()() const {
        const std::uint64_t one = 1;
        // Cannot fail short of a counter at its maximum, which leaves the event readable.
        [[maybe_unused]] const ssize_t written = ::write(stopEvent, &one, sizeof one);
    }
};

// The descriptors of the open ports, each stored as fd + 1 so that 0 marks a free slot: a
// signal handler reads them, and may do nothing more than read atomics and call ioctl(). The
// slots come in blocks chained as they fill; a block, once linked, stays for the program's life,
// so the handler can walk the chain at any moment and any number of ports is held.
struct PortSlots {
    static constexpr std::size_t kSize = 256;
    std::array<std::atomic<int>, kSize> slots{};
    std::atomic<PortSlots*> next{nullptr};
};
PortSlots firstPortSlots;

void RegisterOpenPort(int fd) {
    for (PortSlots* block = &firstPortSlots;;) {
        for (auto& slot : block->slots) {
            int free = 0;
            if (slot.compare_exchange_strong(free, fd + 1)) return;
        }
        PortSlots* next = block->next.load();
        if (next == nullptr) {
            auto* added = new PortSlots;
            added->slots[0] = fd + 1;
            if (block->next.compare_exchange_strong(next, added)) return;
            delete added;  // another thread linked a block first: look in it
        }
        block = next;
    }
}

void UnregisterOpenPort(int fd) {
    for (PortSlots* block = &firstPortSlots; block != nullptr; block = block->next.load())
        for (auto& slot : block->slots) {
            int mine = fd + 1;
            if (slot.compare_exchange_strong(mine, 0)) return;
        }
}

// A port that cannot be opened for lack of descriptors waits for one of ours to close, which
// every search and write does in time: many ports at a limit of descriptors all get their turn.
struct DescriptorTurns {
    std::mutex mutex;
    std::mutex opening;  // a port's room is told and taken in one turn
    std::condition_variable freed;
    int openPorts = 0;
    unsigned long closes = 0;
};
DescriptorTurns descriptorTurns;

void PortOpened() {
    std::lock_guard lock(descriptorTurns.mutex);
    ++descriptorTurns.openPorts;
}

void PortClosed() {
    {
        std::lock_guard lock(descriptorTurns.mutex);
        --descriptorTurns.openPorts;
        ++descriptorTurns.closes;
    }
    descriptorTurns.freed.notify_all();
}

// False when none of our ports is open to free one (the limit is someone else's), or on a stop.
bool AwaitFreedDescriptor(const std::stop_token& stop, const std::stop_token& cancel) {
    std::unique_lock lock(descriptorTurns.mutex);
    if (descriptorTurns.openPorts == 0) return false;
    const unsigned long closesBefore = descriptorTurns.closes;
    // Short waits: a stop is looked at between them.
    while (!stop.stop_requested() && !cancel.stop_requested())
        if (descriptorTurns.freed.wait_for(lock, std::chrono::milliseconds(100),
                                           [&] { return descriptorTurns.closes != closesBefore; }))
            return true;
    return false;
}

bool OutOfDescriptors(int error) { return error == EMFILE || error == ENFILE; }

// A port's holder check walks /proc with descriptors of its own. A port opened into the last
// free ones would leave the ports already open unable to claim theirs, and none would close
// to free any: it waits instead while the port's own two and a walk's would not be left. Told
// before the open, so that a real port's lines are not raised and dropped for nothing.
bool RoomForAPortAndAWalk() {
    constexpr std::size_t kDescriptorsForAPortAndAWalk = 2 + 4;
    std::array<int, kDescriptorsForAPortAndAWalk> spare{};
    std::size_t taken = 0;
    spare[0] = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (spare[0] >= 0)
        for (taken = 1; taken < spare.size() && (spare[taken] = ::fcntl(spare[0], F_DUPFD_CLOEXEC, 0)) >= 0;) ++taken;
    for (std::size_t i = 0; i < taken; ++i) ::close(spare[i]);
    return taken == spare.size();
}

bool OurPortsOpen() {
    std::lock_guard lock(descriptorTurns.mutex);
    return descriptorTurns.openPorts > 0;
}

constexpr std::array<int, 5> kFaultSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
std::array<struct sigaction, kFaultSignals.size()> actionsBeforeOurs{};

void OnFault(int signal, siginfo_t* info, void*) {
    ReleaseOpenPortsNow();
    for (std::size_t i = 0; i < kFaultSignals.size(); ++i)
        if (kFaultSignals[i] == signal) ::sigaction(signal, &actionsBeforeOurs[i], nullptr);
    // A faulting instruction faults again when the handler returns and meets the earlier
    // action; a signal that was sent (kill, abort) has to be raised again.
    if (info->si_code <= 0) ::raise(signal);
}

}  // namespace

void ReleaseOpenPortsNow() {
    for (const PortSlots* block = &firstPortSlots; block != nullptr; block = block->next.load())
        for (const auto& slot : block->slots) {
            const int stored = slot.load();
            if (stored != 0) ::ioctl(stored - 1, TIOCNXCL);
        }
}

void RaiseOpenFileLimit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == limit.rlim_max) return;
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);
}

void ReleasePortsOnFault() {
    struct sigaction action {};
    action.sa_sigaction = OnFault;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_SIGINFO;
    for (std::size_t i = 0; i < kFaultSignals.size(); ++i)
        ::sigaction(kFaultSignals[i], &action, &actionsBeforeOurs[i]);
}

struct SerialPort::Device {
    Device(int descriptor, bool pseudo, std::uint64_t walks, int event, std::stop_token stop, std::stop_token cancel)
        : fd(descriptor), pseudoTerminal(pseudo), walksBeforeLock(walks), stopEvent(event) {
        PortOpened();
        if (stopEvent.get() < 0) return;
        wakeOnStop.emplace(std::move(stop), WakeOnStop{stopEvent.get()});
        wakeOnCancel.emplace(std::move(cancel), WakeOnStop{stopEvent.get()});
    }

    int fd;
    // A pseudo-terminal always reports 8 data bits and no parity, whatever was asked.
    bool pseudoTerminal;
    // How many walks over the processes had begun when our lock was taken: a later one sees
    // anyone who opened the port before us.
    std::uint64_t walksBeforeLock;
    // Set by the claim: the exclusive flag is ours (and the emergency release's) from then on.
    bool exclusive = false;
    bool clearedAbandonedFlag = false;
    // Readable once a stop is requested; every wait on the port watches it too. -1 when
    // nobody can ask for a stop.
    UniqueFd stopEvent;
    // The program's stop and the caller's cancel; gone before their event.
    std::optional<std::stop_callback<WakeOnStop>> wakeOnStop;
    std::optional<std::stop_callback<WakeOnStop>> wakeOnCancel;
};

namespace {

using SteadyClock = std::chrono::steady_clock;

// Opening and transferring give some error numbers different meanings: ENXIO on open is a
// device node without a device, during a transfer it is an adapter that was pulled out.
enum class Stage { Open, Transfer };

int OwnPid() { return static_cast<int>(::getpid()); }

Error PortErrorText(int err, const std::string& path, Stage stage) {
    switch (err) {
    case ENOENT:
        if (stage == Stage::Open) return MissingPortError(path, ReadMissingPortScene("/"));
        return {ErrorKind::NotFound, {MessageId::PortNotFound, {{"port", path}}}};
    case ENODEV:
    case ENXIO:
    case EIO:
        if (stage == Stage::Transfer)
            return {ErrorKind::Vanished, {MessageId::PortVanished, {{"port", path}}}};
        if (err != EIO) return {ErrorKind::NotFound, {MessageId::PortNotFound, {{"port", path}}}};
        break;
    case EBUSY:
    case EWOULDBLOCK:
        // Who holds it is named when the failure is reported (NameBusyPortHolders): a search
        // opening port after port cannot wait for a walk over every process at each.
        return {ErrorKind::Busy, {MessageId::PortBusy, {{"port", path}}}};
    case EACCES:
    case EPERM:
        return PermissionError(path);
    case ENOTTY:
    case EISDIR:
        return {ErrorKind::NotSerial, {MessageId::PortNotSerial, {{"port", path}}}};
    default:
        break;
    }
    return {ErrorKind::Io, {MessageId::PortSystemError, {{"port", path}, {"reason", SystemErrorText(err)}}}};
}

// The one place where the system's error numbers become errors the user can act on.
Error PortError(int err, const std::string& path, Stage stage) {
    Error error = PortErrorText(err, path, stage);
    error.systemError = err;
    return error;
}

struct SpeedCode {
    int bitsPerSecond;
    speed_t code;
};

constexpr std::array<SpeedCode, 30> kSpeedCodes{{
    {50, B50},         {75, B75},         {110, B110},       {134, B134},
    {150, B150},       {200, B200},       {300, B300},       {600, B600},
    {1200, B1200},     {1800, B1800},     {2400, B2400},     {4800, B4800},
    {9600, B9600},     {19200, B19200},   {38400, B38400},   {57600, B57600},
    {115200, B115200}, {230400, B230400}, {460800, B460800}, {500000, B500000},
    {576000, B576000}, {921600, B921600}, {1000000, B1000000}, {1152000, B1152000},
    {1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000},
    {3500000, B3500000}, {4000000, B4000000},
}};

std::optional<speed_t> SpeedCodeOf(int bitsPerSecond) {
    for (const auto& entry : kSpeedCodes)
        if (entry.bitsPerSecond == bitsPerSecond) return entry.code;
    return std::nullopt;
}

int BitsPerSecondOf(speed_t code) {
    for (const auto& entry : kSpeedCodes)
        if (entry.code == code) return entry.bitsPerSecond;
    return 0;
}

tcflag_t DataSizeFlag(int dataBits) {
    switch (dataBits) {
    case 5: return CS5;
    case 6: return CS6;
    case 7: return CS7;
    default: return CS8;
    }
}

int DataBitsOf(tcflag_t cflag) {
    switch (cflag & CSIZE) {
    case CS5: return 5;
    case CS6: return 6;
    case CS7: return 7;
    default: return 8;
    }
}

// Our settings on top of what the port reported; everything not named here stays as it was.
void SetLine(termios& attrs, speed_t speed, const LineSettings& settings) {
    ::cfsetispeed(&attrs, speed);
    ::cfsetospeed(&attrs, speed);
    attrs.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
    attrs.c_cflag |= DataSizeFlag(settings.dataBits) | CLOCAL | CREAD;
    if (settings.parity != Parity::None) attrs.c_cflag |= PARENB;
    if (settings.parity == Parity::Odd) attrs.c_cflag |= PARODD;
    // Raw bytes both ways: the printer's frames are binary and its answer may be any byte.
    attrs.c_iflag &= ~(IXON | IXOFF | IXANY | IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR |
                       ICRNL);
    attrs.c_oflag &= ~OPOST;
    attrs.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    // Reads never wait in the driver: poll() does the waiting, with our time-outs.
    attrs.c_cc[VMIN] = 0;
    attrs.c_cc[VTIME] = 0;
}

bool LineTaken(const termios& wanted, const termios& actual) {
    const tcflag_t compared = CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS;
    return ::cfgetispeed(&wanted) == ::cfgetispeed(&actual) &&
           ::cfgetospeed(&wanted) == ::cfgetospeed(&actual) &&
           (wanted.c_cflag & compared) == (actual.c_cflag & compared);
}

// Linux keeps the slaves of pseudo-terminals under these majors (Unix98 ptys).
bool IsPseudoTerminal(int fd) {
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISCHR(status.st_mode)) return false;
    const unsigned int deviceMajor = major(status.st_rdev);
    return deviceMajor >= 136 && deviceMajor <= 143;
}

enum class Readiness { Ready, NotYet, Stopped, Failed };

// poll() on the port that wakes for a stop as well. A stop wins over a port that is ready, so
// that it also ends a transfer that flows; Failed leaves errno as poll() set it.
Readiness AwaitPort(int fd, int stopEvent, short events, int milliseconds) {
    std::array<pollfd, 2> watch{{{fd, events, 0}, {stopEvent, POLLIN, 0}}};
    const int ready = ::poll(watch.data(), stopEvent >= 0 ? 2 : 1, milliseconds);
    if (ready < 0) return errno == EINTR ? Readiness::NotYet : Readiness::Failed;
    if (watch[1].revents != 0) return Readiness::Stopped;
    return ready > 0 ? Readiness::Ready : Readiness::NotYet;
}

int MillisecondsLeft(SteadyClock::time_point deadline) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - SteadyClock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Walks over every process's descriptors, shared by the ports that look for a holder at the
// same time: a walk that began after a port's lock was taken sees anyone who opened the port
// before it, so one walk serves every port locked before it began; a port locked during a walk
// waits for the next one. A search's ports, claimed side by side, pay a few walks in all.
class SharedWalks {
public:
    std::uint64_t begun() {
        std::lock_guard lock(mutex_);
        return begun_;
    }

    std::shared_ptr<const OpenFiles> beganAfter(std::uint64_t walksBefore) {
        std::unique_lock lock(mutex_);
        for (;;) {
            if (latest_ && latestNumber_ > walksBefore) return latest_;
            if (!walking_) break;
            walked_.wait(lock);
        }
        walking_ = true;
        const std::uint64_t number = ++begun_;
        lock.unlock();
        std::shared_ptr<const OpenFiles> files;
        try {
            files = std::make_shared<const OpenFiles>(WalkProcesses());
        } catch (...) {
            lock.lock();
            walking_ = false;
            walked_.notify_all();
            throw;
        }
        lock.lock();
        walking_ = false;
        if (files->complete()) {
            latest_ = files;
            latestNumber_ = number;
        }
        walked_.notify_all();
        return files;
    }

private:
    // The descriptors a walk lacked are most often a port's own short reads, given back
    // within moments; a walk still short of them after a second is told as such.
    static OpenFiles WalkProcesses() {
        constexpr int kRetries = 50;
        for (int retry = 0;; ++retry) {
            OpenFiles files = OpenFiles::Read("/proc", OwnPid());
            if (files.complete() || retry == kRetries) return files;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    std::mutex mutex_;
    std::condition_variable walked_;
    std::uint64_t begun_ = 0;
    bool walking_ = false;
    std::shared_ptr<const OpenFiles> latest_;
    std::uint64_t latestNumber_ = 0;
};
SharedWalks sharedWalks;

// Anyone who opened the port before our lock was taken, seen by a walk begun after it.
std::optional<Error> OtherProgramHolding(const std::string& path, int fd, std::uint64_t walksBeforeLock) {
    struct stat status {};
    if (::fstat(fd, &status) != 0) return std::nullopt;
    const std::shared_ptr<const OpenFiles> walked = sharedWalks.beganAfter(walksBeforeLock);
    const OpenFiles& openFiles = *walked;
    // A walk short of descriptors could take the maker of a pseudo-terminal for its holder.
    if (!openFiles.complete()) return PortError(EMFILE, path, Stage::Open);
    std::error_code unresolved;
    // A lock file is named by the device's own name, not by a link's.
    const auto device = std::filesystem::canonical(path, unresolved);
    const std::string deviceName = (unresolved ? std::filesystem::path(path) : device).filename().string();
    if (openFiles.holdersOf(status).empty() && !UucpLockHolder("/", deviceName, OwnPid()))
        return std::nullopt;
    Error error = BusyPortError(path, ReadBusyPortScene("/", path, ::geteuid() == 0, OwnPid(), openFiles));
    error.systemError = EBUSY;
    return error;
}

}  // namespace

void NameBusyPortHolders(std::span<const FailedOpen> failures) {
    const auto unnamed = [](const Error& error) {
        return error.kind == ErrorKind::Busy && error.message.id == MessageId::PortBusy &&
               (error.systemError == EBUSY || error.systemError == EWOULDBLOCK);
    };
    if (std::ranges::none_of(failures, [&](const FailedOpen& failure) { return unnamed(*failure.error); })) return;
    const OpenFiles openFiles = OpenFiles::Read("/proc", OwnPid());
    for (const FailedOpen& failure : failures) {
        if (!unnamed(*failure.error)) continue;
        const std::string path = DevicePath(failure.port);
        const int systemError = failure.error->systemError;
        *failure.error = BusyPortError(path, ReadBusyPortScene("/", path, ::geteuid() == 0, OwnPid(), openFiles));
        failure.error->systemError = systemError;
    }
}

std::string DevicePath(std::string_view portName) {
    if (portName.find('/') != std::string_view::npos) return std::string(portName);
    return "/dev/" + std::string(portName);
}

std::string DeviceIdentity(std::string_view portName) {
    const std::string path = DevicePath(portName);
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return "name " + path;
    if (S_ISCHR(status.st_mode)) return "device " + std::to_string(status.st_rdev);
    return "file " + std::to_string(status.st_dev) + ":" + std::to_string(status.st_ino);
}

Result<std::unique_ptr<SerialPort>> SerialPort::open(const std::string& portName,
                                                     std::stop_token stop,
                                                     const LinkOptions& options) {
    std::string path = DevicePath(portName);
    const bool stoppable = stop.stop_possible() || options.stop.stop_possible();
    int opened = -1;
    int event = -1;
    for (;;) {
        int error = 0;
        bool roomKept = false;
        {
            std::lock_guard turn(descriptorTurns.opening);
            if (!RoomForAPortAndAWalk() && OurPortsOpen()) {
                error = EMFILE;
                roomKept = true;
            } else {
                opened = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
                error = opened < 0 ? errno : 0;
                if (error == 0 && stoppable && (event = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) < 0) {
                    error = errno;
                    ::close(opened);
                }
            }
        }
        if (error == 0) break;
        if (!OutOfDescriptors(error)) return PortError(error, path, Stage::Open);
        if (AwaitFreedDescriptor(stop, options.stop)) continue;
        // Our last port may close before the wait begins: the next turn then opens this one.
        const bool stopped = stop.stop_requested() || options.stop.stop_requested();
        if (!roomKept || stopped) return PortError(error, path, Stage::Open);
    }
    UniqueFd fd(opened);
    UniqueFd stopEvent(event);

    termios attrs{};
    if (::tcgetattr(fd.get(), &attrs) != 0) return PortError(errno, path, Stage::Open);
    // TIOCEXCL keeps other programs from opening the device after us; flock also stops a
    // privileged process, which TIOCEXCL lets through. The lock comes first so that a refused
    // open never touches the exclusive flag of the program that holds the port.
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) return PortError(errno, path, Stage::Open);
    const std::uint64_t walksBeforeLock = sharedWalks.begun();
    const bool pseudoTerminal = IsPseudoTerminal(fd.get());
    auto device = std::make_unique<Device>(fd.release(), pseudoTerminal, walksBeforeLock, stopEvent.release(),
                                           std::move(stop), options.stop);
    std::unique_ptr<SerialPort> port(new SerialPort(std::move(device), std::move(path), options.readTimeout));
    if (options.holderCheck == HolderCheck::AtOpen)
        if (Status claimed = port->claim(); !claimed.ok()) return claimed.error();
    return port;
}

// Only root gets this far past another's TIOCEXCL. With the lock free, the flag belongs to no
// running program of ours: one killed outright left it, and a tty another process keeps open
// (the other side of a pty, a getty) would otherwise refuse everyone until reboot. A live
// program that holds the port without a lock (TIOCEXCL alone, as Qt Serial Port takes it, a
// UUCP lock file, or no claim at all) keeps it: root would pass its flag, and the probes would
// reach the device it is talking to. Until this has passed, the port is left as it was found.
Status SerialPort::claim() {
    if (claimed_) return *claimed_;
    if (auto held = OtherProgramHolding(path_, device_->fd, device_->walksBeforeLock)) {
        claimed_ = *held;
        return *claimed_;
    }
    int exclusive = 0;
    device_->clearedAbandonedFlag = ::ioctl(device_->fd, TIOCGEXCL, &exclusive) == 0 && exclusive;
    if (::ioctl(device_->fd, TIOCEXCL) != 0) {
        claimed_ = PortError(errno, path_, Stage::Open);
        return *claimed_;
    }
    device_->exclusive = true;
    RegisterOpenPort(device_->fd);
    claimed_ = Status{};
    return *claimed_;
}

SerialPort::SerialPort(std::unique_ptr<Device> device, std::string path,
                       std::chrono::milliseconds readTimeout)
    : device_(std::move(device)), path_(std::move(path)), readTimeout_(readTimeout) {}

SerialPort::~SerialPort() {
    // The exclusive flag belongs to the tty, not to our descriptor: a tty kept open elsewhere
    // would refuse our next open if it stayed set. A port never claimed keeps the flag it had.
    if (device_->exclusive) {
        ::ioctl(device_->fd, TIOCNXCL);
        UnregisterOpenPort(device_->fd);
    }
    ::close(device_->fd);
    device_.reset();  // its stop event too, before a port waiting for a descriptor is told
    PortClosed();
}

bool SerialPort::clearedAbandonedFlag() const { return device_->clearedAbandonedFlag; }

// A tty whose device is gone is hung up for good. Asking for no event reads nothing: the
// hang-up and error flags come whatever is asked. Safe beside a transfer on another thread.
bool SerialPort::deviceGone() const {
    pollfd entry{device_->fd, 0, 0};
    if (::poll(&entry, 1, 0) < 0) return false;
    return (entry.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

// A pseudo-terminal has no modem lines: the kernel refuses the question (ENOTTY, EINVAL).
std::optional<HandshakeLines> SerialPort::handshakeLines() {
    int bits = 0;
    if (::ioctl(device_->fd, TIOCMGET, &bits) != 0) return std::nullopt;
    return HandshakeLines{(bits & TIOCM_CTS) != 0, (bits & TIOCM_DSR) != 0, (bits & TIOCM_CAR) != 0,
                          (bits & TIOCM_RNG) != 0};
}

Result<LineSettings> SerialPort::lineSettings() {
    termios attrs{};
    if (::tcgetattr(device_->fd, &attrs) != 0) return PortError(errno, path_, Stage::Transfer);
    LineSettings settings;
    settings.baudRate = BitsPerSecondOf(::cfgetospeed(&attrs));
    settings.dataBits = DataBitsOf(attrs.c_cflag);
    if (attrs.c_cflag & PARENB)
        settings.parity = (attrs.c_cflag & PARODD) ? Parity::Odd : Parity::Even;
    return settings;
}

Status SerialPort::applyLineSettings(const LineSettings& settings) {
    const auto speed = SpeedCodeOf(settings.baudRate);
    // B0 would hang up the line rather than set a speed.
    if (!speed || settings.baudRate == 0 || settings.dataBits < 5 || settings.dataBits > 8)
        return RefusedSettingsError(path_, settings);
    if (Status claimed = claim(); !claimed.ok()) return claimed.error();

    termios old{};
    if (::tcgetattr(device_->fd, &old) != 0) return PortError(errno, path_, Stage::Transfer);
    termios wanted = old;
    // A pty keeps 8 data bits and no parity whatever is asked, and recent kernels refuse some
    // requests for others with EINVAL (7 data bits asked twice, say): ask for what it keeps.
    LineSettings onLine = settings;
    if (device_->pseudoTerminal) onLine = {settings.baudRate, 8, Parity::None};
    SetLine(wanted, *speed, onLine);
    if (::tcsetattr(device_->fd, TCSANOW, &wanted) != 0) {
        const int err = errno;
        ::tcsetattr(device_->fd, TCSANOW, &old);
        if (err == EINVAL) return RefusedSettingsError(path_, settings);
        return PortError(err, path_, Stage::Transfer);
    }
    // tcsetattr succeeds when any part was taken, so only reading back shows a refusal.
    termios actual{};
    if (::tcgetattr(device_->fd, &actual) != 0) return PortError(errno, path_, Stage::Transfer);
    if (!LineTaken(wanted, actual)) {
        ::tcsetattr(device_->fd, TCSANOW, &old);
        return RefusedSettingsError(path_, settings);
    }
    return {};
}

Status SerialPort::write(std::span<const std::uint8_t> bytes) {
    if (Status claimed = claim(); !claimed.ok()) return claimed.error();
    const auto settings = lineSettings();
    if (!settings.ok()) return settings.error();
    const auto timeout = WriteTimeout(bytes.size(), *settings);
    const auto deadline = SteadyClock::now() + timeout;
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const int left = MillisecondsLeft(deadline);
        if (left == 0) return WriteTimedOutError(path_, timeout);
        const Readiness ready = AwaitPort(device_->fd, device_->stopEvent.get(), POLLOUT, left);
        if (ready == Readiness::Stopped) return StoppedError(path_);
        if (ready == Readiness::Failed) return PortError(errno, path_, Stage::Transfer);
        if (ready == Readiness::NotYet) continue;
        const ssize_t written = ::write(device_->fd, bytes.data() + sent, bytes.size() - sent);
        if (written < 0) {
            if (errno == EAGAIN || errno == EINTR) continue;
            return PortError(errno, path_, Stage::Transfer);
        }
        sent += static_cast<std::size_t>(written);
    }
    return {};
}

Result<std::optional<std::uint8_t>> SerialPort::readByte() {
    if (Status claimed = claim(); !claimed.ok()) return claimed.error();
    const auto deadline = SteadyClock::now() + readTimeout_;
    for (;;) {
        const int left = MillisecondsLeft(deadline);
        if (left == 0) return std::optional<std::uint8_t>{};
        const Readiness ready = AwaitPort(device_->fd, device_->stopEvent.get(), POLLIN, left);
        if (ready == Readiness::Stopped) return StoppedError(path_);
        if (ready == Readiness::Failed) return PortError(errno, path_, Stage::Transfer);
        if (ready == Readiness::NotYet) continue;
        std::uint8_t byte = 0;
        const ssize_t count = ::read(device_->fd, &byte, 1);
        if (count == 1) return std::optional<std::uint8_t>{byte};
        // Readable with nothing to read: the other end is gone (a hung-up tty reads as EOF).
        if (count == 0) return PortError(EIO, path_, Stage::Transfer);
        if (errno != EAGAIN && errno != EINTR) return PortError(errno, path_, Stage::Transfer);
    }
}

Status SerialPort::discardInput() {
    if (Status claimed = claim(); !claimed.ok()) return claimed.error();
    if (::tcflush(device_->fd, TCIFLUSH) != 0) return PortError(errno, path_, Stage::Transfer);
    return {};
}

Status SerialPort::drainOutput() {
    if (Status claimed = claim(); !claimed.ok()) return claimed.error();
    if (::tcdrain(device_->fd) != 0) return PortError(errno, path_, Stage::Transfer);
    return {};
}

std::optional<int> TerminalLineSpeed(int fd) {
    termios attrs{};
    if (::tcgetattr(fd, &attrs) != 0) return std::nullopt;
    return BitsPerSecondOf(::cfgetospeed(&attrs));
}

std::optional<unsigned long long> TerminalLineState(int fd) {
    termios attrs{};
    if (::tcgetattr(fd, &attrs) != 0) return std::nullopt;
    const tcflag_t format = CSIZE | PARENB | PARODD | CMSPAR | CSTOPB;
    return (static_cast<unsigned long long>(::cfgetospeed(&attrs)) << 32) | (attrs.c_cflag & format);
}

bool MakeTerminalRaw(int fd) {
    termios attrs{};
    if (::tcgetattr(fd, &attrs) != 0) return false;
    ::cfmakeraw(&attrs);
    return ::tcsetattr(fd, TCSANOW, &attrs) == 0;
}

}  // namespace lomvara
