#pragma once
// The steps connect, the search and the settings write take on a port.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/clock.h"
#include "base/result.h"
#include "protocol/settings_write_plan.h"
#include "serial/link.h"

namespace lomvara {

// The texts of the four connection fields, as the user typed or the search wrote them.
struct ConnectionTexts {
    std::string port;
    std::string baudRate;
    std::string dataBits;
    std::string parity;
};

// Speed = leading decimal number of one of the line speeds, parity = exactly "No", "Odd"
// or "Even", data bits = leading decimal number 5..8. A text that gives none of these is
// an error naming the field, so the window never shows settings that are not in force.
Result<LineSettings> ParseConnectionSettings(const ConnectionTexts& texts);

// Opens the port named in the texts and applies their line settings.
Result<std::unique_ptr<Link>> OpenPortFromFields(PortOpener& opener, const ConnectionTexts& texts);

enum class ProbeAnswer { Answered, Silent };

// Discards stale input, writes the status probe and reads one byte. A late byte from an
// earlier attempt is never credited to this one.
Result<ProbeAnswer> ProbePrinter(Link& link);

// What one probe heard. Only a byte read within the link's read time-out, counted from before
// the probe was written, answers it; any other byte is late, or left over from an earlier probe.
struct ProbeHearing {
    ProbeAnswer answer = ProbeAnswer::Silent;
    bool byteHeard = false;  // a byte came, in time or not
    // The byte that answered; none when the probe went unanswered. Any byte is an answer: what
    // it says of the paper is told beside it, never instead of it.
    std::optional<std::uint8_t> answerByte{};
};
Result<ProbeHearing> ListenToProbe(Link& link);

// What the printer sends back once a command has gone out: every byte that arrives until
// kAnswerWindow after the command's last byte left, or until a read waits its time-out for
// nothing; at most kMaxAnswerBytes, so a printer that never stops talking holds nobody.
inline constexpr std::chrono::milliseconds kAnswerWindow{200};
inline constexpr std::size_t kMaxAnswerBytes = 256;
// The bytes past the first kMaxAnswerBytes are counted, not kept, so the answer can say it was cut.
struct CommandAnswer {
    Bytes bytes;
    std::size_t moreBytes = 0;
};
Result<CommandAnswer> ReadAnswer(Link& link, const Clock& clock);

// The settings with one field changed (None changes nothing).
Result<LineSettings> WithLineField(LineSettings settings, LineField field, int value);

// Lets the last frame leave at the old settings, then changes one field (None re-applies
// the settings as the port reports them).
Status ChangeLineSetting(Link& link, LineField field, int value);

// After a write of the printer's port settings the printer listens elsewhere: the
// connection's settings, changed as the plan changes the printer's own line.
LineSettings SettingsAfterWrite(LineSettings connection, const SettingsWritePlan& plan);

// Opens the port at the settings, gives the printer its settle time, sends the status probe
// once and closes the port again: whether the printer answers where it went. A printer that
// was found only by waiting longer for it is given the same wait here (`options`).
Result<ProbeAnswer> CheckPrinterAt(PortOpener& opener, Clock& clock, const std::string& port,
                                   const LineSettings& settings, const LinkOptions& options = {});
// The same, with the byte that answered.
Result<ProbeHearing> ListenForPrinterAt(PortOpener& opener, Clock& clock, const std::string& port,
                                        const LineSettings& settings, const LinkOptions& options = {});

}  // namespace lomvara
