/*
 * Keeps a bounded list of what happened on the ports and turns its entries into text lines.
 * Entries come in through record(), which takes the lock, times the entry against its port's open,
 * numbers it, hands it to the listener and stores it; recordWait() first picks a port, then goes
 * the same way. The formatting functions keep no state: an entry becomes one body per row, and
 * each body then gets a prefix of time, port and event word. One mutex guards the entries, the
 * open ports and both callbacks.
 */
#include "trace/exchange_log.h"

#include <algorithm>
#include <cstdio>
#include <span>
#include <string_view>

#include "base/text.h"
#include "base/visible_text.h"

namespace lomvara {

namespace {

constexpr std::size_t kBytesPerRow = 16;

std::string_view EventWord(ExchangeEvent event) {
    switch (event) {
    // Both share one word; the failure text that follows tells a refused open apart.
    case ExchangeEvent::Open:
    case ExchangeEvent::OpenFailed: return "open";
    case ExchangeEvent::Lines: return "lines";
    case ExchangeEvent::Close: return "close";
    case ExchangeEvent::Settings: return "set";
    case ExchangeEvent::Write: return "write";
    case ExchangeEvent::Read: return "read";
    case ExchangeEvent::NoAnswer: return "timeout";
    case ExchangeEvent::Discard: return "discard";
    case ExchangeEvent::Drain: return "drain";
    case ExchangeEvent::Wait: return "wait";
    }
    // Reached only by a value outside the enumeration. Leaving out a default lets compilers warn
    // when a new event has no word.
    return "?";
}

std::string_view KindWord(ErrorKind kind) {
    switch (kind) {
    case ErrorKind::InvalidInput: return "refused";
    case ErrorKind::NotFound: return "not-found";
    case ErrorKind::Busy: return "busy";
    case ErrorKind::Permission: return "permission";
    case ErrorKind::NotSerial: return "not-serial";
    case ErrorKind::Io: return "io";
    case ErrorKind::Timeout: return "timeout";
    case ErrorKind::Vanished: return "vanished";
    case ErrorKind::Cancelled: return "cancelled";
    }
    return "?";
}

std::string Milliseconds(std::chrono::microseconds time) {
    char text[32];
    // Three decimals keep the single microseconds: 12345 becomes "12.345 ms".
    std::snprintf(text, sizeof text, "%.3f ms", static_cast<double>(time.count()) / 1000.0);
    return text;
}

std::string FailureText(const ExchangeFailure& failure) {
    std::string text = "failed: " + std::string(KindWord(failure.kind));
    if (failure.systemError != 0) text += " (errno " + std::to_string(failure.systemError) + ")";
    return text;
}

// 16 bytes at most: the hex column padded to its full width, then the printable ones.
std::string HexRow(const std::vector<std::uint8_t>& bytes, std::size_t from) {
    const auto row = std::span(bytes).subspan(from, std::min(bytes.size() - from, kBytesPerRow));
    std::string hex = Join(row, " ", HexByte);
    // 16 bytes take 16 * 3 - 1 = 47 characters: two digits each and a space between. A row of 2
    // bytes has 5 and gets 42 spaces, so the bars line up.
    hex.resize(kBytesPerRow * 3 - 1, ' ');
    return hex + "  |" + PrintableAscii(row) + "|";
}

std::string LinePrefix(const ExchangeEntry& entry, std::string_view word) {
    char time[32];
    std::snprintf(time, sizeof time, "%10.3f ms  ",
                  static_cast<double>(entry.sinceOpen.count()) / 1000.0);
    std::string column(word);
    // Pads to 8 but never cuts: "write+16" just fits, while "write+112" keeps its 9 characters and
    // shifts the rest of its line.
    column.resize(std::max<std::size_t>(column.size(), 8), ' ');
    return time + EscapeControlCharacters(entry.port, LineBreaks::Escape) + "  " + column + ' ';
}

std::string LinesText(const std::optional<HandshakeLines>& lines) {
    if (!lines) return "not reported by the port";
    const auto state = [](bool on) { return on ? "on" : "off"; };
    return std::string("CTS ") + state(lines->cts) + "  DSR " + state(lines->dsr) + "  DCD " +
           state(lines->dcd) + "  RI " + state(lines->ri);
}

// What follows the event word on the entry's one line (chunks of bytes are laid out apart).
std::string Details(const ExchangeEntry& entry) {
    switch (entry.event) {
    case ExchangeEvent::Open:
        if (entry.clearedAbandonedFlag)
            return LineSettingsText(entry.settings) + "  exclusive flag left by an ended program cleared";
        return LineSettingsText(entry.settings);
    case ExchangeEvent::Lines: return LinesText(entry.lines);
    case ExchangeEvent::Close:
    case ExchangeEvent::Settings:
        if (entry.carried)
            return LineSettingsText(entry.settings) + "  the port carries " + LineSettingsText(*entry.carried);
        return LineSettingsText(entry.settings);
    case ExchangeEvent::NoAnswer: return "no byte within " + Milliseconds(entry.duration);
    case ExchangeEvent::Drain:
    case ExchangeEvent::Wait: return Milliseconds(entry.duration);
    // A write or read gets here only without bytes, as a failed read does; FormatExchangeEntry
    // appends the failure itself.
    case ExchangeEvent::OpenFailed:
    case ExchangeEvent::Discard:
    case ExchangeEvent::Write:
    case ExchangeEvent::Read: break;
    }
    return {};
}

// Parts of one line, two spaces apart; an empty part takes no room.
void Append(std::string& line, const std::string& part) {
    if (part.empty()) return;
    if (!line.empty()) line += "  ";
    line += part;
}

}  // namespace

ExchangeFailure FailureOf(const Error& error) { return {error.kind, error.systemError}; }

std::vector<std::string> FormatExchangeEntry(const ExchangeEntry& entry) {
    std::vector<std::string> bodies;
    // There must be at least one body, even an empty one, because the steps below use
    // bodies.back(). A chunk of 20 bytes gives two bodies, and the failure, duration and stamp go
    // on the second.
    if (entry.bytes.empty()) bodies.push_back(Details(entry));
    for (std::size_t from = 0; from < entry.bytes.size(); from += kBytesPerRow)
        bodies.push_back(HexRow(entry.bytes, from));
    if (entry.failure) Append(bodies.back(), FailureText(*entry.failure));
    if (entry.event == ExchangeEvent::Read) Append(bodies.back(), "after " + Milliseconds(entry.duration));
    Append(bodies.back(), entry.wallTime);

    const std::string word(EventWord(entry.event));
    std::vector<std::string> lines;
    for (std::size_t row = 0; row < bodies.size(); ++row) {
        // The suffix is the row's offset in the chunk: the second row of a write is "write+16".
        const std::string rowWord = row == 0 ? word : word + "+" + std::to_string(row * kBytesPerRow);
        // The prefix pads the event word, so a body with no text, as for a successful discard,
        // would leave spaces at the end of the line.
        std::string line = LinePrefix(entry, rowWord) + bodies[row];
        while (line.back() == ' ') line.pop_back();
        lines.push_back(std::move(line));
    }
    return lines;
}

std::string FormatExchangeEntries(const std::vector<ExchangeEntry>& entries) {
    std::string text;
    for (const ExchangeEntry& entry : entries)
        for (const std::string& line : FormatExchangeEntry(entry)) text += line + '\n';
    return text;
}

// A capacity of 0 is raised to 1, so the entry just recorded stays.
ExchangeLog::ExchangeLog(const Clock& clock, std::size_t capacity)
    : clock_(clock), capacity_(std::max<std::size_t>(capacity, 1)) {}

void ExchangeLog::record(ExchangeEntry entry, std::chrono::steady_clock::time_point began) {
    std::lock_guard lock(mutex_);
    const auto open = std::find_if(openPorts_.begin(), openPorts_.end(),
                                   [&](const OpenPort& port) { return port.name == entry.port; });
    if (wallClock_ && (entry.event == ExchangeEvent::Open || entry.event == ExchangeEvent::OpenFailed))
        entry.wallTime = wallClock_();
    if (entry.event == ExchangeEvent::Open) {
        // A port opened again without a recorded close moves to the end, since recordWait() takes
        // the last element as the port opened last.
        if (open != openPorts_.end()) openPorts_.erase(open);
        openPorts_.push_back({entry.port, began});
        entry.sinceOpen = {};
    } else if (open != openPorts_.end()) {
        // Timed before a close removes the port from the list. An entry whose port is not listed
        // keeps the sinceOpen it came with.
        entry.sinceOpen = std::chrono::duration_cast<std::chrono::microseconds>(began - open->openedAt);
        if (entry.event == ExchangeEvent::Close) openPorts_.erase(open);
    }
    entry.number = ++lastNumber_;
    // Called before the move below empties the entry, and under the lock, so the listener sees
    // entries in number order. It must not call a method of this log that locks, since mutex_ is
    // not recursive.
    if (listener_) listener_(entry);
    entries_.push_back(std::move(entry));
    if (entries_.size() > capacity_) entries_.pop_front();
}

void ExchangeLog::recordWait(std::chrono::milliseconds duration) {
    ExchangeEntry entry;
    entry.event = ExchangeEvent::Wait;
    entry.duration = duration;
    {
        // This lock has to end before record(), which takes the same mutex. With no port open the
        // entry's port name stays empty.
        std::lock_guard lock(mutex_);
        if (!openPorts_.empty()) entry.port = openPorts_.back().name;
    }
    record(std::move(entry), clock_.now());
}

void ExchangeLog::setWallClock(WallClock wallClock) {
    std::lock_guard lock(mutex_);
    wallClock_ = std::move(wallClock);
}

void ExchangeLog::setListener(Listener listener) {
    std::lock_guard lock(mutex_);
    listener_ = std::move(listener);
}

std::vector<ExchangeEntry> ExchangeLog::entriesAfter(std::uint64_t number) const {
    std::lock_guard lock(mutex_);
    if (entries_.empty() || number >= lastNumber_) return {};
    // The kept entries are numbered without gaps.
    const std::uint64_t firstKept = entries_.front().number;
    // If 5 to 9 are kept and number is 7, skip is 7 - 5 + 1 = 3 and the result starts at 8. The
    // early return above keeps skip below the size.
    const auto skip = static_cast<std::ptrdiff_t>(number < firstKept ? 0 : number - firstKept + 1);
    return {entries_.begin() + skip, entries_.end()};
}

std::uint64_t ExchangeLog::lastNumber() const {
    std::lock_guard lock(mutex_);
    return lastNumber_;
}

void ExchangeLog::clear() {
    std::lock_guard lock(mutex_);
    // The numbering and the open ports stay, so a number a caller remembers still works with
    // entriesAfter(), and later entries keep their time since the open.
    entries_.clear();
}

}  // namespace lomvara
