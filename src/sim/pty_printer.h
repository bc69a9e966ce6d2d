#pragma once
// A printer on a pseudo-terminal: the program opens path() as it would open a serial adapter,
// and the printer records what arrives, with the line speed in force at the time, and answers
// the status probe as told. Tests, benchmarks and lomvara-printer-sim use it.
// A pty forces 8 data bits and no parity, so only the speed of the line can be observed here.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/result.h"
#include "protocol/command_set.h"
#include "protocol/printer_status.h"

namespace lomvara::sim {

// The paper as the printer's sensors see it. The probe is answered 00, 03 or 0C, or, out of
// paper, not at all for a printer that stays silent then (OutSilent).
enum class PaperState { Ok, NearEnd, Out, OutSilent };

struct ReceivedChunk {
    Bytes bytes;
    int baudRate;  // the slave's speed when the bytes were read
    std::chrono::steady_clock::time_point at;
};

class PtyPrinter {
public:
    static Result<std::unique_ptr<PtyPrinter>> create();
    ~PtyPrinter();  // stops the thread, closes everything

    PtyPrinter(const PtyPrinter&) = delete;
    PtyPrinter& operator=(const PtyPrinter&) = delete;

    const std::string& path() const;  // the slave, e.g. /dev/pts/7

    // Answer the probe only when it arrives at one of these line speeds.
    void answerAtSpeeds(std::vector<int> speeds);
    void answerAlways();
    void answerNever();
    void setAnswerDelay(std::chrono::milliseconds delay);  // answer late
    // Leaves probes unanswered for this long after each change of the line's settings, like
    // a printer finishing the line it prints. The change is seen within a few milliseconds.
    void setBusyAfterLineChange(std::chrono::milliseconds busy);
    void setAnswerByte(std::uint8_t byte);
    // The paper and the cover: the probe's answer byte (as setAnswerByte) and the answers to the
    // real-time status requests 10 04 01/02/04 follow them.
    void setPaper(PaperState paper);
    void setCoverOpen(bool open);
    // What the real-time requests are answered; the printer answers them at the speeds and with
    // the delay it answers the probe.
    RealTimeStatus realTimeStatus() const;
    // Answers every real-time request with this byte instead, whatever the state: a printer
    // that does not know the requests and answers something else.
    void answerRealTimeWith(std::uint8_t byte);
    // Reads no more once this many bytes have arrived, like a printer whose buffer stays full:
    // what the program writes after that piles up in the tty until it blocks.
    void stopReadingAfter(std::size_t byteCount);

    std::vector<ReceivedChunk> received() const;  // everything read, in order
    Bytes receivedBytes() const;
    bool waitForBytes(std::size_t count, std::chrono::milliseconds timeout) const;
    std::size_t answersSent() const;
    bool waitForAnswers(std::size_t count, std::chrono::milliseconds timeout) const;

    // Closes the master, as if the adapter were unplugged; returns once it is closed. The pty's
    // number stays taken until the printer is destroyed, so no printer created meanwhile (by
    // another test) answers at the vanished path.
    void vanish();

private:
    using TimePoint = std::chrono::steady_clock::time_point;

    PtyPrinter(int master, int slave, int wake, std::string path);
    void run();
    void readFromProgram();
    void sendDueAnswers();
    std::optional<TimePoint> nextAnswerDue() const;
    void wakeThread() const;
    bool answersAt(int baudRate) const;  // with mutex_ held
    std::optional<std::uint8_t> answerTo(std::uint8_t byte) const;  // with mutex_ held
    RealTimeStatus statusLocked() const;
    void noteLineChange();               // with mutex_ held
    void unplug();                       // with mutex_ held
    void closeLine();                    // with mutex_ held

    int master_;
    // Held open so the tty outlives the program's close and reopen: a master without any
    // slave open reads EIO and the tty would lose its settings between connects. Also keeps
    // the pty's number reserved after vanish().
    int slave_;
    int wake_;  // eventfd that breaks the thread out of poll
    std::string path_;

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    enum class AnswerMode { Always, Never, AtSpeeds } mode_ = AnswerMode::Always;
    std::vector<int> answerSpeeds_;
    std::chrono::milliseconds answerDelay_{0};
    std::chrono::milliseconds busyAfterChange_{0};
    std::optional<unsigned long long> lineState_;
    TimePoint busyUntil_{};
    std::uint8_t answerByte_ = 0x12;
    bool silentForPaper_ = false;
    PaperState paper_ = PaperState::Ok;
    bool coverOpen_ = false;
    std::optional<std::uint8_t> realTimeOverride_;
    std::vector<ReceivedChunk> received_;
    std::size_t receivedCount_ = 0;
    std::size_t readLimit_ = SIZE_MAX;
    // A request may be split between two reads: the last two bytes read before this read.
    std::optional<std::uint8_t> lastByte_;
    std::optional<std::uint8_t> byteBeforeLast_;
    std::deque<std::pair<TimePoint, std::uint8_t>> pendingAnswers_;
    std::size_t answersSent_ = 0;
    bool vanishRequested_ = false;
    bool stopRequested_ = false;

    std::thread thread_;
};

}  // namespace lomvara::sim
