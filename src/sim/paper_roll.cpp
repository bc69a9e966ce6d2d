#include "sim/paper_roll.h"

#include <algorithm>

#include "base/text.h"
#include "protocol/command_set.h"
#include "protocol/hex_command.h"
#include "protocol/test_receipt.h"

namespace lomvara::sim {
namespace {

constexpr std::uint8_t kLineFeed = 0x0A;
constexpr std::uint8_t kCarriageReturn = 0x0D;
constexpr std::uint8_t kDle = 0x10;
constexpr std::uint8_t kEsc = 0x1B;
constexpr std::uint8_t kGs = 0x1D;
// The columns follow the roll width written, read as the program writes it: a simulator with
// its own copy of the code would go on printing at a width the program no longer sets.
std::uint8_t RollWidthCode() { return SettingInfo(PrinterSetting::WidthPaper).code; }
std::uint8_t WideRollValue() { return *EncodeSettingValue(PrinterSetting::WidthPaper, "80"); }

// The ESC commands a printer takes but this one does not carry out, with their argument counts,
// so that one is shown whole rather than its arguments printed as text.
std::size_t EscArguments(std::uint8_t command) {
    switch (command) {
    case '!': case '-': case '3': case 'E': case 'G': case 'J': case 'M': case 'R': case 'a': case 'd':
    case 'r': case 'V': case '{': case 'U': return 1;
    case 'c': return 2;  // ESC c 3 n, ESC c 4 n, ESC c 5 n
    case 'p': return 3;
    default: return 0;
    }
}

std::size_t GsArguments(std::uint8_t command) {
    switch (command) {
    case '!': case 'B': case 'H': case 'f': case 'h': case 'w': case 'b': return 1;
    default: return 0;
    }
}

}  // namespace

PaperRoll::PaperRoll() : page_(*CodePageByNumber(kLatinCodePage)), columns_(kWidePaperColumns) {}

std::vector<PrintedReceipt> PaperRoll::feed(const Bytes& bytes) {
    pending_.insert(pending_.end(), bytes.begin(), bytes.end());
    while (!pending_.empty()) {
        const std::size_t used = readCommand();
        if (used == 0) break;
        pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(used));
    }
    return std::exchange(finished_, {});
}

std::size_t PaperRoll::readCommand() {
    const Bytes& b = pending_;
    const std::uint8_t first = b[0];
    const auto have = [&](std::size_t count) { return b.size() >= count; };
    if (first == kLineFeed) {
        endLine();
        return 1;
    }
    if (first == kCarriageReturn) return 1;  // the line ends at LF
    if (first == kDle) {
        if (!have(3)) return 0;
        // The real-time requests are answered, not printed.
        if (b[1] == 0x04 && (b[2] == 1 || b[2] == 2 || b[2] == 4)) return 3;
        unknown(1);
        return 1;
    }
    if (first == kEsc) {
        if (!have(2)) return 0;
        switch (b[1]) {
        case '@':
            page_ = *CodePageByNumber(kLatinCodePage);
            return 2;
        case 'v': return 2;  // the status probe
        case 'i':
        case 'm':
            cut();
            return 2;
        case 't': {
            if (!have(3)) return 0;
            const auto page = CodePageByNumber(b[2]);
            if (!page) {
                unknown(3);
                return 3;
            }
            page_ = *page;
            return 3;
        }
        case '&':
            if (!have(3)) return 0;
            if (b[2] != 'P') break;
            if (!have(5)) return 0;
            settings_[b[3]] = b[4];
            if (b[3] == RollWidthCode()) columns_ = b[4] == WideRollValue() ? kWidePaperColumns : kNarrowPaperColumns;
            return 5;
        default: break;
        }
        const std::size_t length = 2 + EscArguments(b[1]);
        if (!have(length)) return 0;
        unknown(length);
        return length;
    }
    if (first == kGs) {
        if (!have(2)) return 0;
        if (b[1] == 'V') {
            if (!have(3)) return 0;
            const std::size_t length = b[2] == 65 || b[2] == 66 ? 4 : 3;
            if (!have(length)) return 0;
            cut();
            return length;
        }
        const std::size_t length = 2 + GsArguments(b[1]);
        if (!have(length)) return 0;
        unknown(length);
        return length;
    }
    if (first < 0x20 || first == 0x7F) {
        unknown(1);
        return 1;
    }
    character(first);
    return 1;
}

void PaperRoll::character(std::uint8_t byte) { line_ += PrintedCharacter(page_, byte); }

void PaperRoll::unknown(std::size_t length) {
    line_ += "<" + FormatHex(Bytes(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(length))) + ">";
}

void PaperRoll::endLine() {
    for (std::string& piece : WrapAtColumns(line_, columns_)) lines_.push_back(std::move(piece));
    line_.clear();
}

void PaperRoll::cut() {
    // A printer prints what it holds before it cuts.
    if (!line_.empty()) endLine();
    finished_.push_back({columns_, std::exchange(lines_, {})});
}

}  // namespace lomvara::sim
