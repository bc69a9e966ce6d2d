#pragma once
// What the window's status bar says, and what lomvara-cli prints after a settings write that
// moved the printer's port, beside the shared messages.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "protocol/settings_write_plan.h"
#include "serial/link.h"
#include "session/connection.h"

namespace lomvara {

// "/dev/ttyUSB0 · 9600 8-N-1 · подключено": the port in use and the settings it runs at.
Message ConnectedStatus(std::string_view port, const LineSettings& settings);
Message BytesSentResult(std::size_t count);        // "Отправлено байт: 2"
Message SettingsWrittenResult(std::size_t count);  // "Записано настроек: 5"
// "Отправлено байт: 2. Ответ: 12", or "... Ответа нет": a command and what the printer answered.
Message BytesSentAndAnswerResult(std::size_t count, const Bytes& answer);
// "12", "41 42 0D (AB.)": the answer in hex, and as text when any of it is printable.
std::string AnswerText(const Bytes& answer);

// Where the printer went after a write of its port settings, and whether it answers there.
Message PrinterCheckResult(const LineSettings& settings, const Result<ProbeAnswer>& check);

// What a write of the printer's own port settings will change, asked before it starts: only
// the settings the plan sends are named, and the cable's needs when flow control takes lines
// or characters of its own. Nothing when the plan sends no port setting.
std::optional<Message> PortSettingsQuestion(const SettingsWritePlan& plan);

}  // namespace lomvara
