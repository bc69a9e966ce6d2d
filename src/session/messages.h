#pragma once
// The messages the window and lomvara-cli share: both say the same in the same situation.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/result.h"
#include "serial/link.h"
#include "session/search.h"
#include "session/settings_write.h"

namespace lomvara {

// The two commands a user sends by hand.
enum class SentCommand { Cut, Raw };

// The message for a search that found nothing; it also lists the ports that could not be
// tried and why.
Message SearchNotFoundMessage(const SearchNotFound& notFound);

// The message of a printer that did not answer the probe. A port whose DSR and CTS are both
// low adds that the printer may be off or the cable carries no handshake lines: a printer
// that is on raises them, so wrong settings are then the less likely cause.
Message NoAnswerMessage(const std::optional<HandshakeLines>& lines);

// The port's handshake lines as the user reads them, or that the port cannot report them.
Message HandshakeLinesMessage(const std::string& port, const std::optional<HandshakeLines>& lines);

// The start of the search's patient pass, naming its ports.
Message SearchPatientPassMessage(std::span<const std::string> ports);

// The typed text that does not parse as hex bytes, and why.
Message CommandRefusedMessage(std::string_view text, const Error& error);
// A command the port failed to send.
Message CommandNotSentMessage(SentCommand command, const Error& error);

// Why the write stopped, what reached the printer and what did not, one line each; the
// caller adds what the user should do next.
Message InterruptedWriteReport(const SettingsWriteOutcome& outcome);

}  // namespace lomvara
