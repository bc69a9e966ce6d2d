/*
 * Translates printer status bytes in both directions with bit masks and keeps no state. A probe
 * answer goes through ordered tests to one paper state. Real-time answers are recognised by their
 * fixed bits, then three of them are decoded together into one status. The encoder sets the same
 * masks the decoder tests, so a status encoded for the three requests decodes back to itself.
 */
#include "protocol/printer_status.h"

namespace lomvara {
namespace {

constexpr std::uint8_t kDle = 0x10;
constexpr std::uint8_t kEot = 0x04;

constexpr std::uint8_t kProbeFixedZeros = 0x90;  // bits 4 and 7
constexpr std::uint8_t kProbePaperEnd = 0x0C;    // bits 2-3
constexpr std::uint8_t kProbeNearEnd = 0x03;     // bits 0-1

// No real-time flag mask below touches these bits, so flags never spoil the check: 0x12 | 0x08 =
// 0x1A still matches.
constexpr std::uint8_t kFixedMask = 0x93;  // bits 0, 1, 4, 7
constexpr std::uint8_t kFixedBits = 0x12;  // bits 1 and 4 set, 0 and 7 clear

// DLE EOT 1
constexpr std::uint8_t kOffline = 0x08;
// DLE EOT 2
constexpr std::uint8_t kCoverOpen = 0x04;
constexpr std::uint8_t kFeedButton = 0x08;
constexpr std::uint8_t kPaperEndStop = 0x20;
constexpr std::uint8_t kError = 0x40;
// DLE EOT 4: each sensor takes two bits, and either set means it reports
constexpr std::uint8_t kRollNearEnd = 0x0C;
constexpr std::uint8_t kRollEnd = 0x60;

bool Any(std::uint8_t byte, std::uint8_t bits) { return (byte & bits) != 0; }
std::uint8_t If(bool on, std::uint8_t bits) { return on ? bits : 0; }

}  // namespace

ProbePaper DecodeProbeAnswer(std::uint8_t answer) {
    // The order decides: 0x12 has bit 4 set and tells nothing, while 0x0F carries both paper marks
    // and counts as Out, not NearEnd.
    if (Any(answer, kProbeFixedZeros)) return ProbePaper::NotTold;
    if (Any(answer, kProbePaperEnd)) return ProbePaper::Out;
    if (Any(answer, kProbeNearEnd)) return ProbePaper::NearEnd;
    return ProbePaper::NotTold;
}

Bytes RealTimeStatusFrame(RealTimeRequest request) { return {kDle, kEot, static_cast<std::uint8_t>(request)}; }

bool IsRealTimeStatusAnswer(std::uint8_t byte) { return (byte & kFixedMask) == kFixedBits; }

RealTimeStatus DecodeRealTimeStatus(const std::array<std::uint8_t, 3>& answers) {
    // Only flag bits are read here, so the caller checks the fixed bits first. {0x1A, 0x16, 0x12}
    // gives offline, cover open, roll present.
    const auto [printer, cause, roll] = answers;
    return {.online = !Any(printer, kOffline),
            .coverOpen = Any(cause, kCoverOpen),
            .feedButton = Any(cause, kFeedButton),
            .paperEndStop = Any(cause, kPaperEndStop),
            .error = Any(cause, kError),
            .rollNearEnd = Any(roll, kRollNearEnd),
            .rollEnd = Any(roll, kRollEnd)};
}

std::uint8_t RealTimeStatusByte(RealTimeRequest request, const RealTimeStatus& status) {
    switch (request) {
    case RealTimeRequest::Printer: return kFixedBits | If(!status.online, kOffline);
    case RealTimeRequest::OfflineCause:
        return kFixedBits | If(status.coverOpen, kCoverOpen) | If(status.feedButton, kFeedButton) |
               If(status.paperEndStop, kPaperEndStop) | If(status.error, kError);
    case RealTimeRequest::RollPaper: return kFixedBits | If(status.rollNearEnd, kRollNearEnd) | If(status.rollEnd, kRollEnd);
    }
    // Reached only by a request value outside the enumerators.
    return kFixedBits;
}

}  // namespace lomvara
