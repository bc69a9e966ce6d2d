#pragma once
// What the printer says of itself: the paper bits of its answer to the status probe, and the
// common ESC/POS real-time status requests (DLE EOT n). The series' own documentation names
// neither meaning, so both are read only where the bits match the pattern those printers keep,
// and nothing is claimed otherwise.

#include <array>
#include <cstdint>
#include <optional>

#include "protocol/command_set.h"

namespace lomvara {

// The paper as the probe's answer tells it. Bits 4 and 7 are always 0 in the roll-paper
// status byte; any other byte is shown alone. 00 is no claim that paper is there: the near-end
// sensor is optional, so "fine" cannot be told from "no sensor".
enum class ProbePaper { NotTold, NearEnd, Out };
ProbePaper DecodeProbeAnswer(std::uint8_t answer);

// The three requests, in the order they go out: printer, offline cause, roll paper sensor.
enum class RealTimeRequest : std::uint8_t { Printer = 1, OfflineCause = 2, RollPaper = 4 };
inline constexpr std::array<RealTimeRequest, 3> kRealTimeRequests = {
    RealTimeRequest::Printer, RealTimeRequest::OfflineCause, RealTimeRequest::RollPaper};
Bytes RealTimeStatusFrame(RealTimeRequest request);  // 10 04 n

// Every real-time status byte has the fixed bits 0xx1xx10: anything else is no such answer
// (an echo, line noise, a printer that does not know the request).
bool IsRealTimeStatusAnswer(std::uint8_t byte);

struct RealTimeStatus {
    bool online = true;
    bool coverOpen = false;
    bool feedButton = false;      // paper being fed by the feed button
    bool paperEndStop = false;    // printing stopped by paper end
    bool error = false;
    bool rollNearEnd = false;
    bool rollEnd = false;
};

// The three answers, in the order of kRealTimeRequests; each must pass IsRealTimeStatusAnswer.
RealTimeStatus DecodeRealTimeStatus(const std::array<std::uint8_t, 3>& answers);

// The byte a printer in that state answers to the request: the simulated printer answers so,
// and the tests read the decode back.
std::uint8_t RealTimeStatusByte(RealTimeRequest request, const RealTimeStatus& status);

}  // namespace lomvara
