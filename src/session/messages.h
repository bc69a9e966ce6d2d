#pragma once
// The texts the window and lomvara-cli share: both say the same in the same situation.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/result.h"
#include "protocol/settings_write_plan.h"
#include "serial/link.h"
#include "session/connection.h"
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

// What the window's status bar says, and what lomvara-cli prints after a command or a settings
// write.

// "/dev/ttyUSB0 · 9600 8-N-1 · подключено": the port in use and the settings it runs at.
Message ConnectedStatus(std::string_view port, const LineSettings& settings);
Message BytesSentResult(std::size_t count);        // "Отправлено байт: 2"
Message SettingsWrittenResult(std::size_t count);  // "Записано настроек: 5"
// "Отправлено байт: 2. Ответ: 12", or "... Ответа нет": a command and what the printer answered.
Message BytesSentAndAnswerResult(std::size_t count, const CommandAnswer& answer);
// The answer in hex (and its printable bytes), with a word of what was cut off past the first
// kMaxAnswerBytes.
Message AnswerShown(const CommandAnswer& answer);
// "12", "41 42 0D (AB.)": the answer in hex, and as text when any of it is printable.
std::string AnswerText(const Bytes& answer);

// Where the printer went after a write of its port settings, and whether it answers there.
// Flow control is named as a cause only when the plan turned it on.
Message PrinterCheckResult(const LineSettings& settings, const Result<ProbeAnswer>& check,
                           const SettingsWritePlan& plan);

// Whether the plan turns on the printer's flow control (Hardware or Xon/Xoff): then a printer
// silent afterwards may want lines or characters the cable does not carry.
bool TurnsOnFlowControl(const SettingsWritePlan& plan);

// What a write of the printer's own port settings will change, asked before it starts: only
// the settings the plan sends are named, and the cable's needs when flow control takes lines
// or characters of its own. Nothing when the plan sends no port setting.
std::optional<Message> PortSettingsQuestion(const SettingsWritePlan& plan);

// "Код ID принтера 74": a setting named with the value it is about to get.
Message SettingValueNamed(PrinterSetting setting, const std::string& value);
// The question before a write that sends values the user never saw (SettingValueNamed each),
// with what PortSettingsQuestion says when the plan sends port settings too.
Message UnseenDefaultsQuestion(std::vector<Message> defaults, const SettingsWritePlan& plan);

}  // namespace lomvara
