#pragma once
// What the printer says of itself, read and told alike by both front ends: the paper bits of the
// probe's answer, and the real-time status asked for by the user.

#include <cstdint>
#include <optional>

#include "base/result.h"
#include "i18n/message.h"
#include "protocol/printer_status.h"
#include "serial/link.h"

namespace lomvara {

// "0C — датчик сообщает, что бумаги нет", "03 — бумага заканчивается (…)", or the byte alone.
Message ProbeAnswerMessage(std::uint8_t answer);
// "Подключено. Ответ принтера: 0C — …": the status bar once a probe was answered.
Message ConnectedAnswerStatus(std::uint8_t answer);

// Sends the three real-time requests one at a time, each once the last was answered, and reads
// one byte for each within the link's read time-out. Nothing when a request went unanswered or
// its byte lacks the fixed bits: the printer does not speak this language, or not now. Blocks
// for up to three read time-outs: the window calls it off its thread.
Result<std::optional<RealTimeStatus>> ReadRealTimeStatus(Link& link);

// One line for each condition the printer reports, online or offline first; or that it did not
// answer.
Message RealTimeStatusMessage(const std::optional<RealTimeStatus>& status);

}  // namespace lomvara
