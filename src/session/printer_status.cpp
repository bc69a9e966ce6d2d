/*
 * Asks the printer for its real-time status over a link, and words both that status and the byte
 * of a probe's answer. ReadRealTimeStatus decodes only a full set of valid answers, and its
 * optional result is what RealTimeStatusMessage takes. ConnectedAnswerStatus nests
 * ProbeAnswerMessage, so the byte reads the same in both places.
 */
#include "session/printer_status.h"

#include <vector>

#include "base/text.h"

namespace lomvara {

Message ProbeAnswerMessage(std::uint8_t answer) {
    const Argument byte{"byte", HexByte(answer)};
    switch (DecodeProbeAnswer(answer)) {
    case ProbePaper::Out: return {MessageId::ProbeAnswerPaperOut, {byte}};
    case ProbePaper::NearEnd: return {MessageId::ProbeAnswerPaperNearEnd, {byte}};
    case ProbePaper::NotTold: break;
    }
    return {MessageId::ProbeAnswerAlone, {byte}};
}

Message ConnectedAnswerStatus(std::uint8_t answer) {
    return {MessageId::StatusConnectedAnswer, {{"answer", ProbeAnswerMessage(answer)}}};
}

Result<std::optional<RealTimeStatus>> ReadRealTimeStatus(Link& link) {
    // Holds one byte per entry of kRealTimeRequests, by the same index, so the two sizes must
    // change together.
    std::array<std::uint8_t, 3> answers{};
    for (std::size_t i = 0; i < kRealTimeRequests.size(); ++i) {
        // A byte waiting now answered something else.
        if (auto discarded = link.discardInput(); !discarded.ok()) return discarded.error();
        if (auto written = link.write(RealTimeStatusFrame(kRealTimeRequests[i])); !written.ok()) return written.error();
        const auto byte = link.readByte();
        if (!byte.ok()) return byte.error();
        // Silence or a malformed byte is an empty result, not an error, which is kept for link
        // failures. The remaining requests are then not sent.
        if (!byte->has_value() || !IsRealTimeStatusAnswer(**byte)) return std::optional<RealTimeStatus>{};
        answers[i] = **byte;
    }
    return std::optional<RealTimeStatus>{DecodeRealTimeStatus(answers)};
}

Message RealTimeStatusMessage(const std::optional<RealTimeStatus>& status) {
    if (!status) return MessageId::RealTimeNoAnswer;
    std::vector<Message> lines = {status->online ? MessageId::RealTimeOnline : MessageId::RealTimeOffline};
    const std::pair<bool, MessageId> conditions[] = {
        {status->coverOpen, MessageId::RealTimeCoverOpen},     {status->feedButton, MessageId::RealTimeFeedButton},
        {status->paperEndStop, MessageId::RealTimePaperEndStop}, {status->error, MessageId::RealTimeError},
        {status->rollNearEnd, MessageId::RealTimeRollNearEnd}, {status->rollEnd, MessageId::RealTimeRollEnd},
    };
    for (const auto& [reported, text] : conditions)
        if (reported) lines.emplace_back(text);
    // A single line means only online or offline was added, so no condition was reported.
    if (lines.size() == 1) lines.emplace_back(MessageId::RealTimeNothingReported);
    return Lines(std::move(lines));
}

}  // namespace lomvara
