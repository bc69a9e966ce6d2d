/*
 * Plays a printer on the master side of a pseudo-terminal, with one thread doing the reading and
 * answering. That thread waits in poll for the program's bytes, a wake-up through an eventfd, or
 * the time the next answer is due. Bytes read are recorded with their speed and time and matched
 * against the status requests; answers queue until their time comes. Callers on other threads
 * change and read the shared state under mutex_, and sleep on changed_, which the thread signals
 * after reading, sending or unplugging.
 */
#include "sim/pty_printer.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "base/system_error_text.h"
#include "base/unique_fd.h"
#include "serial/terminal_posix.h"

namespace lomvara::sim {
namespace {

// The program's own probe frame: a simulator that kept a copy would go on answering a frame the
// program no longer sends. Its two bytes may arrive in two reads.
bool EndsStatusProbe(std::optional<std::uint8_t> previous, std::uint8_t byte) {
    static const Bytes probe = StatusProbeFrame();
    // With nothing read before, previous is empty and equals no byte, so a lone second byte never
    // matches. The size test comes first because it guards both indexes.
    return probe.size() == 2 && previous == probe[0] && byte == probe[1];
}

constexpr std::uint8_t kDle = 0x10;
constexpr std::uint8_t kEot = 0x04;
constexpr int kLineCheckMs = 5;

// Reads errno itself, so call it straight after the failing step, before another call can
// overwrite it.
Error PtyError(const char* step) {
    return {ErrorKind::Io, {MessageId::SimPtyFailed, {{"step", step}, {"reason", SystemErrorText(errno)}}}, errno};
}

// A real printer is a device of its own that answers in its own time, whatever the computer is
// busy with. The simulated one gets a real-time thread where the system allows it, so a loaded
// machine delays the program under test, never the printer's answer. Refused (an ordinary user
// without a real-time allowance), it runs as any thread.
void AnswerWithoutBeingStarved() {
    sched_param priority{};
    priority.sched_priority = 1;
    [[maybe_unused]] const int refused = ::pthread_setschedparam(::pthread_self(), SCHED_FIFO, &priority);
}

}  // namespace

// The slave can be opened only after grantpt and unlockpt. Until release() hands the descriptors
// to the printer, each UniqueFd closes its own on an early return.
Result<std::unique_ptr<PtyPrinter>> PtyPrinter::create() {
    UniqueFd master(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (master.get() < 0) return PtyError("posix_openpt");
    if (::grantpt(master.get()) != 0 || ::unlockpt(master.get()) != 0) return PtyError("unlockpt");
    char name[128];
    if (::ptsname_r(master.get(), name, sizeof name) != 0) return PtyError("ptsname");
    // sendDueAnswers writes with mutex_ held: a blocking write to a full line would lock out every
    // caller.
    if (::fcntl(master.get(), F_SETFL, O_NONBLOCK) != 0) return PtyError("fcntl");
    UniqueFd slave(::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (slave.get() < 0) return PtyError("open");
    // A fresh pty echoes and translates; a printer does neither, even before a program sets it up.
    if (!MakeTerminalRaw(slave.get())) return PtyError("tcsetattr");
    UniqueFd wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (wake.get() < 0) return PtyError("eventfd");
    return std::unique_ptr<PtyPrinter>(
        new PtyPrinter(master.release(), slave.release(), wake.release(), name));
}

PtyPrinter::PtyPrinter(int master, int slave, int wake, std::string path)
    : master_(master), slave_(slave), wake_(wake), path_(std::move(path)) {
    // Started in the body, when all members are initialised, since run() uses them at once. The
    // priority call acts on the calling thread, so it is made inside the new one.
    thread_ = std::thread([this] {
        AnswerWithoutBeingStarved();
        run();
    });
}

PtyPrinter::~PtyPrinter() {
    {
        std::lock_guard lock(mutex_);
        stopRequested_ = true;
    }
    // The eventfd keeps its count, so a wake-up sent before the thread reaches poll is not lost.
    // The descriptors are closed after the join, because the thread uses them until then.
    wakeThread();
    thread_.join();
    closeLine();
    ::close(wake_);
}

const std::string& PtyPrinter::path() const { return path_; }

void PtyPrinter::answerAtSpeeds(std::vector<int> speeds) {
    std::lock_guard lock(mutex_);
    mode_ = AnswerMode::AtSpeeds;
    answerSpeeds_ = std::move(speeds);
}

void PtyPrinter::answerAlways() {
    std::lock_guard lock(mutex_);
    mode_ = AnswerMode::Always;
}

void PtyPrinter::answerNever() {
    std::lock_guard lock(mutex_);
    mode_ = AnswerMode::Never;
}

void PtyPrinter::setAnswerDelay(std::chrono::milliseconds delay) {
    std::lock_guard lock(mutex_);
    // Added when a request is read: answers already queued keep their old due time.
    answerDelay_ = delay;
}

void PtyPrinter::setBusyAfterLineChange(std::chrono::milliseconds busy) {
    {
        std::lock_guard lock(mutex_);
        busyAfterChange_ = busy;
        // Takes the present settings as the baseline, so only a later change starts a busy period.
        // The wake-up then lets run() replace an endless wait with the regular check.
        lineState_ = TerminalLineState(master_);
    }
    wakeThread();
}

void PtyPrinter::setAnswerByte(std::uint8_t byte) {
    std::lock_guard lock(mutex_);
    answerByte_ = byte;
}

void PtyPrinter::stopReadingAfter(std::size_t byteCount) {
    {
        std::lock_guard lock(mutex_);
        // Counts from the printer's start, not from this call: a limit at or below what has
        // already arrived stops reading at once.
        readLimit_ = byteCount;
    }
    wakeThread();
}

void PtyPrinter::setPaper(PaperState paper) {
    std::lock_guard lock(mutex_);
    paper_ = paper;
    // Kept apart from answerByte_, so a later setAnswerByte changes the byte but does not end the
    // silence.
    silentForPaper_ = paper == PaperState::OutSilent;
    switch (paper) {
    case PaperState::Ok: answerByte_ = 0x00; break;
    case PaperState::NearEnd: answerByte_ = 0x03; break;
    case PaperState::Out:
    case PaperState::OutSilent: answerByte_ = 0x0C; break;
    }
}

void PtyPrinter::setCoverOpen(bool open) {
    std::lock_guard lock(mutex_);
    coverOpen_ = open;
}

void PtyPrinter::answerRealTimeWith(std::uint8_t byte) {
    std::lock_guard lock(mutex_);
    realTimeOverride_ = byte;
}

RealTimeStatus PtyPrinter::realTimeStatus() const {
    std::lock_guard lock(mutex_);
    return statusLocked();
}

RealTimeStatus PtyPrinter::statusLocked() const {
    const bool out = paper_ == PaperState::Out || paper_ == PaperState::OutSilent;
    // Out of paper, the near-end sensor sees none either.
    return {.online = !out && !coverOpen_, .coverOpen = coverOpen_, .paperEndStop = out,
            .rollNearEnd = out || paper_ == PaperState::NearEnd, .rollEnd = out};
}

std::optional<std::uint8_t> PtyPrinter::answerTo(std::uint8_t byte) const {
    // Looks at the bytes before this one, so the caller must update the history afterwards. For 10
    // 04 01, the answer comes at 01, when byteBeforeLast_ is 10 and lastByte_ is 04.
    if (EndsStatusProbe(lastByte_, byte))
        return silentForPaper_ ? std::nullopt : std::optional(answerByte_);
    if (byteBeforeLast_ != kDle || lastByte_ != kEot) return std::nullopt;
    for (const RealTimeRequest request : kRealTimeRequests)
        if (byte == static_cast<std::uint8_t>(request))
            return realTimeOverride_ ? *realTimeOverride_ : RealTimeStatusByte(request, statusLocked());
    return std::nullopt;
}

std::vector<ReceivedChunk> PtyPrinter::received() const {
    std::lock_guard lock(mutex_);
    return received_;
}

Bytes PtyPrinter::receivedBytes() const {
    std::lock_guard lock(mutex_);
    Bytes bytes;
    for (const auto& chunk : received_) bytes.insert(bytes.end(), chunk.bytes.begin(), chunk.bytes.end());
    return bytes;
}

bool PtyPrinter::waitForBytes(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return receivedCount_ >= count; });
}

std::size_t PtyPrinter::answersSent() const {
    std::lock_guard lock(mutex_);
    return answersSent_;
}

bool PtyPrinter::waitForAnswers(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return answersSent_ >= count; });
}

void PtyPrinter::vanish() {
    std::unique_lock lock(mutex_);
    vanishRequested_ = true;
    wakeThread();
    // The wait releases mutex_, which the thread needs to close the master. A second call finds it
    // closed and returns at once.
    changed_.wait(lock, [&] { return master_ < 0; });
}

void PtyPrinter::wakeThread() const {
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(wake_, &one, sizeof one);
}

bool PtyPrinter::answersAt(int baudRate) const {
    switch (mode_) {
    case AnswerMode::Always: return true;
    case AnswerMode::Never: return false;
    case AnswerMode::AtSpeeds:
        return std::find(answerSpeeds_.begin(), answerSpeeds_.end(), baudRate) != answerSpeeds_.end();
    }
    return false;
}

void PtyPrinter::noteLineChange() {
    if (busyAfterChange_.count() == 0 || master_ < 0) return;
    const auto state = TerminalLineState(master_);
    if (state == lineState_) return;
    lineState_ = state;
    // A change seen at 100 ms with a busy time of 200 ms leaves requests read before 300 ms
    // unanswered; they are dropped, not postponed.
    busyUntil_ = std::chrono::steady_clock::now() + busyAfterChange_;
}

void PtyPrinter::unplug() {
    if (master_ >= 0) ::close(master_);
    master_ = -1;
    // Leaves sendDueAnswers nothing to write to the closed descriptor.
    pendingAnswers_.clear();
}

void PtyPrinter::closeLine() {
    unplug();
    if (slave_ >= 0) ::close(slave_);
    slave_ = -1;
}

std::optional<PtyPrinter::TimePoint> PtyPrinter::nextAnswerDue() const {
    if (pendingAnswers_.empty()) return std::nullopt;
    // The front need not be due first: after the delay is shortened, a later request can be due
    // before an earlier one.
    return std::min_element(pendingAnswers_.begin(), pendingAnswers_.end())->first;
}

void PtyPrinter::run() {
    for (;;) {
        int timeoutMs = -1;
        bool reading = true;
        {
            std::lock_guard lock(mutex_);
            if (stopRequested_) return;
            reading = receivedCount_ < readLimit_;
            // The thread closes the master itself, so it is never closed under its own poll or
            // read.
            if (vanishRequested_ && master_ >= 0) {
                unplug();
                changed_.notify_all();
            }
            noteLineChange();
            // No event marks a change of the line's settings: look at it often while it matters.
            if (busyAfterChange_.count() > 0) timeoutMs = kLineCheckMs;
            if (const auto due = nextAnswerDue()) {
                // Rounded up: 0.3 ms left becomes 1, where 0 would make poll return at once, over
                // and over, until the answer is due.
                const auto left = std::chrono::ceil<std::chrono::milliseconds>(
                    *due - std::chrono::steady_clock::now());
                // An overdue answer gives 0, since poll takes a negative timeout as waiting
                // without end.
                const int untilDue = static_cast<int>(std::max<std::int64_t>(left.count(), 0));
                timeoutMs = timeoutMs < 0 ? untilDue : std::min(timeoutMs, untilDue);
            }
        }
        // poll skips a negative descriptor: a closed line, or one the printer no longer reads.
        pollfd watched[2] = {{wake_, POLLIN, 0}, {reading ? master_ : -1, POLLIN, 0}};
        if (::poll(watched, 2, timeoutMs) < 0 && errno != EINTR) return;
        if (watched[0].revents & POLLIN) {
            std::uint64_t count = 0;
            // Resets the count to zero, so several wake-ups merge into one and poll can sleep
            // again.
            [[maybe_unused]] const auto read = ::read(wake_, &count, sizeof count);
        }
        if (watched[1].revents & POLLIN) readFromProgram();
        sendDueAnswers();
    }
}

void PtyPrinter::readFromProgram() {
    std::uint8_t buffer[4096];
    std::size_t wanted = sizeof buffer;
    {
        std::lock_guard lock(mutex_);
        // With a limit of 100 and 60 bytes received, asks for at most 40; the rest stays in the
        // tty.
        wanted = std::min(wanted, readLimit_ - receivedCount_);
    }
    // Needs no lock: while the thread runs, only the thread itself changes master_.
    const ssize_t count = ::read(master_, buffer, wanted);
    if (count <= 0) return;
    const auto at = std::chrono::steady_clock::now();
    const int baudRate = TerminalLineSpeed(master_).value_or(0);

    std::lock_guard lock(mutex_);
    // Checked again before busy is judged, so a change made just before these bytes counts even if
    // the regular check has not seen it.
    noteLineChange();
    const bool busy = at < busyUntil_;
    for (ssize_t i = 0; i < count; ++i) {
        if (const auto answer = answerTo(buffer[i]); answer && !busy && answersAt(baudRate))
            pendingAnswers_.emplace_back(at + answerDelay_, *answer);
        // Moves on for unanswered bytes too, so a request split between reads is still recognised.
        byteBeforeLast_ = lastByte_;
        lastByte_ = buffer[i];
    }
    received_.push_back({Bytes(buffer, buffer + count), baudRate, at});
    receivedCount_ += static_cast<std::size_t>(count);
    changed_.notify_all();
}

void PtyPrinter::sendDueAnswers() {
    std::lock_guard lock(mutex_);
    // One time for both passes: the answers written are exactly those erased, so none is sent
    // twice or lost.
    const auto now = std::chrono::steady_clock::now();
    const auto due = [&](const auto& answer) { return answer.first <= now; };
    for (const auto& answer : pendingAnswers_) {
        if (!due(answer)) continue;
        [[maybe_unused]] const auto written = ::write(master_, &answer.second, 1);
        ++answersSent_;
    }
    if (std::erase_if(pendingAnswers_, due) > 0) changed_.notify_all();
}

}  // namespace lomvara::sim
