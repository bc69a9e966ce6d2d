#pragma once
// What went over the line, for the technician whose printer "is not found": every open and
// close, line settings, chunk written and read, wait and failure, each with its time since its
// port was opened. The window shows it and lomvara-cli --trace prints it, in one line format
// that stays the same whatever the language of the interface, so a log attached to a support
// request reads the same for everyone.
//
// Ports tried in parallel by the search record into the same log; every line names its port.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/clock.h"
#include "base/result.h"
#include "serial/link.h"

namespace lomvara {

enum class ExchangeEvent {
    Open,        // the port opened; settings: what it reported then
    OpenFailed,  // the port could not be opened
    Lines,       // the handshake lines as the port reported them on open
    Close,       // settings: the last in force
    Settings,    // line settings asked for
    Write,       // bytes handed to the port
    Read,        // one byte arrived
    NoAnswer,    // a read waited its full time-out for nothing
    Discard,     // pending input thrown away
    Drain,       // waited for the output to leave
    Wait,        // the program paused on purpose (the printer's settle time)
};

struct ExchangeFailure {
    ErrorKind kind;
    int systemError = 0;  // the system's error number; 0 when the failure is not the system's
};

struct ExchangeEntry {
    ExchangeEvent event = ExchangeEvent::Open;
    std::string port;
    std::chrono::microseconds sinceOpen{0};  // when the operation began
    LineSettings settings{};                 // Open, Close, Settings
    std::optional<LineSettings> carried;     // Settings: what the port reports, when not those asked
    std::vector<std::uint8_t> bytes;         // Write, Read
    std::chrono::microseconds duration{0};   // Read, NoAnswer, Drain, Wait
    std::optional<ExchangeFailure> failure;
    std::string wallTime;                    // Open, OpenFailed: "2026-12-16 13:05:02 +03:00"
    bool clearedAbandonedFlag = false;       // Open: the flag a killed program left was cleared
    std::optional<HandshakeLines> lines;     // Lines: none when the port cannot report them
    std::uint64_t number = 0;                // 1, 2, ... in the order recorded; set by the log
};

ExchangeFailure FailureOf(const Error& error);

// One entry as one or more lines (chunks longer than 16 bytes take a line per 16), without
// line breaks, control characters in the port's name escaped:
//     12.345 ms  /dev/ttyUSB0  write    1B 76                                            |.v|
std::vector<std::string> FormatExchangeEntry(const ExchangeEntry& entry);
// Every entry's lines, each ending in a line break.
std::string FormatExchangeEntries(const std::vector<ExchangeEntry>& entries);

// Thread-safe: the search's workers record into it at the same time.
class ExchangeLog {
public:
    // Enough for a search over several ports at every setting, small enough that a printer
    // that never stops talking cannot eat the memory.
    static constexpr std::size_t kDefaultCapacity = 20000;

    explicit ExchangeLog(const Clock& clock, std::size_t capacity = kDefaultCapacity);

    std::chrono::steady_clock::time_point now() const { return clock_.now(); }

    // Keeps the entry, timed from its port's open (an Open entry starts that count); the
    // oldest entry goes once the log is full.
    void record(ExchangeEntry entry, std::chrono::steady_clock::time_point began);
    // A pause that belongs to no call on a port: it is counted to the port opened last.
    void recordWait(std::chrono::milliseconds duration);

    // The local date and time, with its offset, that each open of a port is stamped with, so a
    // saved log can be matched to a receipt or another program's log. Without it, no stamp.
    using WallClock = std::function<std::string()>;
    void setWallClock(WallClock wallClock);

    // Called for every entry as it is recorded, on the recording thread, one call at a time.
    using Listener = std::function<void(const ExchangeEntry&)>;
    void setListener(Listener listener);

    // The kept entries numbered above `number`, oldest first.
    std::vector<ExchangeEntry> entriesAfter(std::uint64_t number) const;
    std::uint64_t lastNumber() const;
    void clear();

private:
    struct OpenPort {
        std::string name;
        std::chrono::steady_clock::time_point openedAt;
    };

    const Clock& clock_;
    const std::size_t capacity_;
    mutable std::mutex mutex_;
    std::deque<ExchangeEntry> entries_;
    std::uint64_t lastNumber_ = 0;
    std::vector<OpenPort> openPorts_;  // in the order opened
    Listener listener_;
    WallClock wallClock_;
};

}  // namespace lomvara
